#include "transfer/transfer_job.h"
