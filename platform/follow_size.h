#pragma once
// Where a control of a resizable window stands when the window is larger
// than its definition: the rule of the definitions' Follow flags, the same on
// every system. Plain code, shared by the Qt and the Win32 backends.

#include "platform/window_def.h"

struct ControlPlace {
  int x, y, width, height;
  bool operator==(const ControlPlace&) const = default;
};

// The control's place in a window whose inside is `width` x `height`; a
// window smaller than its definition moves and grows nothing.
ControlPlace FollowedPlace(const ControlDef& d, const PanelDef& window, int width, int height);
// The width of a table's last column there: it takes the extra width of a
// table that grows wider.
int FollowedLastColumnWidth(const ControlDef& d, const PanelDef& window, int width);
