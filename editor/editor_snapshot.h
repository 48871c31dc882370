#pragma once
// What the editor shows, as plain values: the four parameters, the 96
// character cells and both tables. Undo keeps one per step; the duplicate
// marks, the export and the benchmarks read the present one.
//
//   EditorSnapshot   the editor's content
//   CaptureEditor    the snapshot of the editor window's controls
//   ShowSnapshot     the controls brought from one snapshot to another, writing only what differs

#include <array>
#include <string>
#include <vector>

#include "ui/talvorn_ui.h"

struct ResidentRow {
  long long apartment = 0;
  std::string name;  // UTF-8, as the cell shows it
  bool operator==(const ResidentRow&) const = default;
};

struct EditorSnapshot {
  std::array<int, 4> parameters{};
  std::array<std::string, ui::baza_date::kCellCount> cells;
  std::vector<ResidentRow> residents;
  std::vector<long long> codes;
  bool operator==(const EditorSnapshot&) const = default;
};

EditorSnapshot CaptureEditor(int panel);
// from: what the controls show now.
void ShowSnapshot(int panel, const EditorSnapshot& from, const EditorSnapshot& to);
