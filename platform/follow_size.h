#pragma once
// Where a control and its label stand: a box's label beside or above it, and
// a control of a resizable window when the window is larger than its
// definition (the definitions' Follow flags). The same on every system; plain
// code, shared by the Qt and the Win32 backends.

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

// Where a box's label of `width` x `height` (its text measured in the
// system's font) stands: left of a number box, 6 pixels from it and centred
// on its height; above any other box, 2 pixels from it. The label's whole
// text shows: it is never cut to the box's width.
ControlPlace LabelPlace(const ControlDef& d, int width, int height);
