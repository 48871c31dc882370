#pragma once
// The editor's document: the four parameters, the 96 character cells and both
// tables, as plain values. The editor window is its view: the controls are
// written from it in one place and read into it in one place. Undo keeps one
// document per step; saving, sending, find, the duplicate marks, the checks
// and the export read the present one.
//
//   EditorSnapshot   the document
//   CaptureEditor    the document that the editor window's controls show (the one read)
//   ShowSnapshot     the controls brought from one document to another, writing only what
//                    differs (the one write)

#include <array>
#include <string>
#include <vector>

#include "ui/talvorn_ui.h"

struct ResidentRow {
  long long apartment = 0;
  std::string name;  // UTF-8, as the cell shows it: without the spaces that pad it
  bool operator==(const ResidentRow&) const = default;
};

struct EditorSnapshot {
  std::array<int, 4> parameters{};  // in the order of ui::baza_date::kParameterDefs
  std::array<std::string, ui::baza_date::kCellCount> cells;  // "" for an empty cell
  std::vector<ResidentRow> residents;
  std::vector<long long> codes;
  bool operator==(const EditorSnapshot&) const = default;
};

EditorSnapshot CaptureEditor(int panel);
// from: what the controls show now.
void ShowSnapshot(int panel, const EditorSnapshot& from, const EditorSnapshot& to);
