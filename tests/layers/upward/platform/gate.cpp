#include "ui/talvorn_ui.h"
