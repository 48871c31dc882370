// Figures of the database editor with a full Morvane database (both texts,
// 255 residents, 1000 access codes), on whichever platform the build has (Qt
// offscreen on Linux, Win32 under wine), through the platform's own seams:
//  (a) "Deschide" with the file chosen: the command itself (file read, window
//      loaded and filled), and until the editor is shown (the event loop has
//      handled everything the open left pending, its paints included);
//  (b) "Salveaza B.D." with the file chosen: image built from the controls,
//      encoded and written atomically;
//  (e) one find step ("Urmatorul"), for a code that only the last row holds:
//      every cell is read and compared, and the match is scrolled into view.
//  (c) an edited apartment cell that makes a duplicate: the edit's step
//      recorded and the duplicate marks brought up to date, and the marks alone;
//  (d) one undo step (Ctrl+Z) of that edit, and until the window has repainted;
//  (f) 1000 writes of a table cell, 1000 marks of one, and the editor's
//      window loaded empty.
// Prints figures only.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/callbacks.h"
#include "db/mss_file.h"
#include "editor/duplicate_marks.h"
#include "editor/editor_state.h"
#include "editor/undo.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "tests/support/full_database.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Print(const char* what, std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::printf("  %-40s median %8.3f ms   best %8.3f ms   worst %8.3f ms   (%zu)\n", what,
              values[values.size() / 2], values.front(), values.back(), values.size());
}

}  // namespace

// editor_bench [ROUNDS]: 20 rounds unless told.
int main(int argc, char** argv) {
  if (!StartTestPlatform(argc, argv)) return 1;
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  InstallTalvorn();
  main_panel = LoadPanel(0, ui::kResource, ui::PANEL);
  DisplayPanel(main_panel);
  Settle();

  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("talvorn-editor-bench-" + std::to_string(main_panel));
  std::filesystem::create_directories(folder);
  const std::string full = (folder / "full.mss").string();
  const std::string saved = (folder / "saved.mss").string();
  const MssFileBytes bytes = EncodeMssFile(MODEL_MORVANE, FullMorvaneImage());
  WriteFileAtomically(full, bytes.data(), bytes.size());
  std::string answer;
  SetDialogResponder(
      [&answer](const DialogRequest&) { return DialogAnswer{.result = 1, .path = answer}; });

  std::vector<double> command, shown, save, edit, marks, undo, undo_painted, find, writes,
      cell_marks;
  for (int round = 0; round < rounds; ++round) {
    answer = full;
    const Clock::time_point start = Clock::now();
    DispatchCtrlEvent(main_panel, ui::panel::OPEN_DB, EVENT_COMMIT, 0, 0);
    const Clock::time_point opened = Clock::now();
    int visible = 0;
    if (!g_editor.editor_panel ||
        GetPanelAttribute(g_editor.editor_panel, ATTR_VISIBLE, &visible) != PLAT_OK || !visible) {
      std::fprintf(stderr, "editor_bench: the editor did not open\n");
      return 1;
    }
    Settle();
    const Clock::time_point painted = Clock::now();
    command.push_back(Ms(opened - start));
    shown.push_back(Ms(painted - start));

    // The first apartment becomes 2, as the second: both are marked.
    const int editor = g_editor.editor_panel;
    SetTableCellVal(editor, ui::baza_date::TABLE, MakePoint(1, 1), 2LL);
    const Clock::time_point editStart = Clock::now();
    DispatchCtrlEvent(editor, ui::baza_date::TABLE, EVENT_VAL_CHANGED, 1, 1);
    edit.push_back(Ms(Clock::now() - editStart));
    const EditorSnapshot present = CaptureEditor(editor);
    const Clock::time_point marksStart = Clock::now();
    MarkDuplicates(editor, present);
    marks.push_back(Ms(Clock::now() - marksStart));
    Settle();

    const Clock::time_point undoStart = Clock::now();
    if (!UndoStep(editor)) {
      std::fprintf(stderr, "editor_bench: nothing to undo\n");
      return 1;
    }
    undo.push_back(Ms(Clock::now() - undoStart));
    Settle();
    undo_painted.push_back(Ms(Clock::now() - undoStart));

    // Cell writes and marks alone, as an open or an undo makes them: each
    // code written again as it stands.
    std::vector<long long> codes(1000);
    for (int row = 1; row <= 1000; ++row)
      GetTableCellVal(editor, ui::baza_date::LISTA_TAG, MakePoint(1, row), &codes[row - 1]);
    const Clock::time_point writesStart = Clock::now();
    for (int row = 1; row <= 1000; ++row)
      SetTableCellVal(editor, ui::baza_date::LISTA_TAG, MakePoint(1, row), codes[row - 1]);
    Settle();
    writes.push_back(Ms(Clock::now() - writesStart));
    const Clock::time_point marksAloneStart = Clock::now();
    for (int row = 1; row <= 1000; ++row)
      SetTableCellMark(editor, ui::baza_date::LISTA_TAG, MakePoint(1, row), row % 2, "dublura");
    Settle();
    cell_marks.push_back(Ms(Clock::now() - marksAloneStart));

    // The last code of the full database (row 1000).
    SetCtrlVal(g_editor.editor_panel, ui::baza_date::FIND_TEXT, "16760224");
    for (int step = 0; step < 5; ++step) {
      const Clock::time_point findStart = Clock::now();
      DispatchCtrlEvent(g_editor.editor_panel, ui::baza_date::FIND_NEXT, EVENT_COMMIT, 0, 0);
      find.push_back(Ms(Clock::now() - findStart));
    }
    Point found{};
    GetActiveTableCell(g_editor.editor_panel, ui::baza_date::LISTA_TAG, &found);
    if (found.y != 1000) {
      std::fprintf(stderr, "editor_bench: the find did not reach the last code\n");
      return 1;
    }

    answer = saved;
    const Clock::time_point saveStart = Clock::now();
    DispatchCtrlEvent(g_editor.editor_panel, ui::baza_date::SAVE_DB, EVENT_COMMIT, 0, 0);
    save.push_back(Ms(Clock::now() - saveStart));

    DispatchPanelEvent(g_editor.editor_panel, EVENT_CLOSE, 0, 0);
    Settle();
  }
  std::printf("(a) open a full database (255 residents, 1000 codes)\n");
  Print("open command", command);
  Print("open until the editor is shown", shown);
  std::printf("(b) save it\n");
  Print("save command", save);
  std::printf("(c) an edit that makes a duplicate apartment\n");
  Print("edit recorded and duplicates marked", edit);
  Print("duplicate marks alone", marks);
  std::printf("(d) undo that edit\n");
  Print("undo step", undo);
  Print("undo step until repainted", undo_painted);
  std::printf("(e) find in it\n");
  Print("find step (the last of 1510 cells)", find);
  std::vector<double> load;
  for (int round = 0; round < rounds; ++round) {
    const Clock::time_point loadStart = Clock::now();
    const int empty = LoadPanel(0, ui::kResource, ui::BAZA_DATE);
    load.push_back(Ms(Clock::now() - loadStart));
    DiscardPanel(empty);
    Settle();
  }
  std::printf("(f) table cells alone, and the editor's window alone\n");
  Print("1000 cell writes", writes);
  Print("1000 cell marks", cell_marks);
  Print("editor window loaded, empty", load);
  std::fflush(stdout);
  DiscardPanel(main_panel);
  main_panel = 0;
  std::filesystem::remove_all(folder);
  EndTestPlatform();
  return 0;
}
