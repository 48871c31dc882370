#include "transfer/receive.h"
