/*
 * Computes where a control and its label stand, moving or growing controls by how much a resized
 * window exceeds its definition.
 */
#include "platform/follow_size.h"

#include <algorithm>

ControlPlace FollowedPlace(const ControlDef& d, const PanelDef& window, int width, int height) {
  // A definition 400 wide shown 500 wide gives dx = 100, moving a MOVE_RIGHT control at x 10 to
  // 110; shown 350 wide, dx is 0.
  const int dx = std::max(0, width - window.width), dy = std::max(0, height - window.height);
  return {d.x + (d.follow & MOVE_RIGHT ? dx : 0), d.y + (d.follow & MOVE_DOWN ? dy : 0),
          d.width + (d.follow & GROW_WIDTH ? dx : 0), d.height + (d.follow & GROW_HEIGHT ? dy : 0)};
}

int FollowedLastColumnWidth(const ControlDef& d, const PanelDef& window, int width) {
  if (d.columns.empty()) return 0;
  const int dx = std::max(0, width - window.width);
  return d.columns.back().width + (d.follow & GROW_WIDTH ? dx : 0);
}

ControlPlace LabelPlace(const ControlDef& d, int width, int height) {
  if (d.kind == ControlKind::Numeric)
    return {d.x - width - 6, d.y + (d.height - height) / 2, width, height};
  return {d.x, d.y - height - 2, width, height};
}
