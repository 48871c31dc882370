#pragma once
// The start of one transfer on the panel's port, the same for the main
// window's jobs and for talvorn-mss: whatever the panel sent before is
// discarded, the reply countdown is armed and the first request goes out. It
// needs no window.
//
//   StartReadOn    MSG_READ: the panel sends its first line
//   StartWriteOn   MSG_WRITE and behind it the first data block of SendData at
//                  `offset` (behind a file's header, or 0 for the erase image)
// Both work on link.com_port and return false when a byte could not be written
// (the adapter is gone): the link then stands as a running transfer, which the
// caller gives up.

#include "protocol/link_state.h"

bool StartReadOn(LinkState& link);
bool StartWriteOn(LinkState& link, int offset);
