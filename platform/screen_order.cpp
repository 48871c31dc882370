/*
 * Groups controls, sorted by left edge, into columns of overlapping horizontal extent, then lists
 * each column top to bottom and the columns left to right.
 */
#include "platform/screen_order.h"

#include <algorithm>
#include <numeric>

std::vector<std::size_t> ScreenOrder(const std::vector<ScreenPlace>& places) {
  std::vector<std::size_t> byLeft(places.size());
  std::iota(byLeft.begin(), byLeft.end(), std::size_t{0});
  std::stable_sort(byLeft.begin(), byLeft.end(),
                   [&](std::size_t a, std::size_t b) { return places[a].left < places[b].left; });
  std::vector<std::vector<std::size_t>> columns;
  int columnRight = 0;
  for (std::size_t i : byLeft) {
    const ScreenPlace& s = places[i];
    // A control that starts at or past the column's right edge opens a new column: with lefts and
    // rights A 0–100, B 50–150 and C 150–200, A and B share a column and C starts the next.
    if (columns.empty() || s.left >= columnRight) columns.emplace_back();
    columns.back().push_back(i);
    columnRight = columns.back().size() == 1 ? s.right : std::max(columnRight, s.right);
  }
  std::vector<std::size_t> order;
  for (std::vector<std::size_t>& column : columns) {
    std::stable_sort(column.begin(), column.end(), [&](std::size_t a, std::size_t b) {
      const ScreenPlace& p = places[a];
      const ScreenPlace& q = places[b];
      // Controls with equal tops go left to right.
      return p.top != q.top ? p.top < q.top : p.left < q.left;
    });
    order.insert(order.end(), column.begin(), column.end());
  }
  return order;
}
