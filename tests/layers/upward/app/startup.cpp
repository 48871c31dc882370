#include "app/startup_report.h"
