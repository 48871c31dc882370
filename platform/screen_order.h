#pragma once
// The order in which Tab visits a window's controls: the order they stand in
// on screen. Plain code, shared by the Qt and the Win32 platforms.

#include <cstddef>
#include <vector>

struct ScreenPlace {
  int left, right, top;
};

// Indexes into places, in Tab order. Columns are runs of controls whose
// horizontal extents overlap, left to right (a wide control joins the columns
// it spans); within a column the controls go top to bottom, and left to right
// along a row.
std::vector<std::size_t> ScreenOrder(const std::vector<ScreenPlace>& places);
