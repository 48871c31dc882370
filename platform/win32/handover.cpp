// One program per user on Windows: not built yet. Every start runs alone, as
// on Linux without a private runtime folder; a second start opens its file in
// a second program, whose port the first one holds.

#include "platform/platform.h"

int HandOverToRunningProgram(const std::string& /*argument*/, HandOverCallbackPtr /*callback*/,
                             void* /*callbackData*/) {
  return 0;
}
