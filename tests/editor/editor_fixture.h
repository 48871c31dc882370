#pragma once
// What the editor's tests share: the main window on the offscreen platform,
// dialogs answered from a queue and recorded, real files in a temporary
// folder, and clicks and keys on the editor's controls as a user gives them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/mss_file.h"
#include "editor/editor_state.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "tests/support/full_database.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#include "transfer/link_record.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

inline constexpr int kDeadlineMs = 5000;

inline std::vector<std::uint8_t> FileBytes(PanelModel model, const PanelImage& image) {
  const MssFileBytes bytes = EncodeMssFile(model, image);
  return {bytes.begin(), bytes.end()};
}

// Residents 1, 2 and 17; codes 1193046, 0 and 16777215.
inline std::vector<std::uint8_t> MorvaneFile() {
  PanelImage image;
  WriteParameters(image,
                  {.lock_time = 12, .panel_address = 3, .address_time = 4, .advert_time = 15});
  WriteAddressText(image, TextOfAscii<AddressText>("Str. Lalelelor 12"));
  WriteAdvertText(image, TextOfAscii<AdvertText>("Bine ati venit"));
  std::vector<Resident> residents;
  for (auto [apartment, name] : {std::pair{1, "Ionescu"}, {2, "Popa"}, {17, "Dinu"}}) {
    const std::string text = name;
    const NameBytes stored = FormatName(std::vector<std::uint8_t>(text.begin(), text.end()));
    residents.push_back({static_cast<std::uint16_t>(apartment), {stored.begin(), stored.end()}});
  }
  WriteResidents(image, residents);
  const std::uint32_t codes[] = {1193046, 0, 16777215};
  WriteAccessCodes(image, codes);
  const MssFileBytes bytes = EncodeMssFile(MODEL_MORVANE, image);
  return {bytes.begin(), bytes.end()};
}

class EditorFixture : public ::testing::Test, protected ScriptedDialogs {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder.ok());
    g_editor = {};
    Link().ResetState();
    main_panel = LoadPanel(0, ui::kResource, ui::PANEL);
    DisplayPanel(main_panel);
    SetProjectDirForTesting(folder.path());
    AnswerDialogs();
  }
  // Dialogs are answered from `answers` and recorded in `asked`.
  void AnswerDialogs() { Install(); }
  void TearDown() override {
    ResetPlatformForTesting();
    main_panel = 0;
    g_editor = {};
  }

  std::string Path(const char* name) { return folder.filePath(name); }
  std::string WriteFile(const char* name, const std::vector<std::uint8_t>& bytes) {
    EXPECT_TRUE(WriteBytes(Path(name), bytes));
    return Path(name);
  }
  std::string WriteFile(const char* name, const std::string& text) {
    return WriteFile(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  std::vector<std::uint8_t> ReadFile(const std::string& path) { return ReadBytes(path); }

  int editor() const { return g_editor.editor_panel; }
  void Click(int panel, int control) { ::Click(panel, control); }
  void Click(int control) { Click(editor(), control); }
  void Key(int control, int key, int modifiers = KEYMOD_NONE) {
    PressKey(editor(), control, key, modifiers);
  }

  // Shortcuts act in the active window only, as on a desktop.
  void Activate(int panel) {
    ActivateWindow(panel);
    ASSERT_TRUE(SettleUntil([&] { return WindowActive(panel); }, kDeadlineMs));
  }

  // A key to the window's focused control (its shortcuts included).
  void Keys(int panel, int key, int modifiers = KEYMOD_NONE) { PressKey(panel, 0, key, modifiers); }

  // "Deschide" with the file dialog answered by a path (empty: cancelled).
  void Open(const std::string& path) {
    if (!path.empty()) answers.push_back({.result = 1, .path = path});
    Click(main_panel, ui::panel::OPEN_DB);
  }
  // "Salveaza B.D." with the file dialog answered by a path (empty: cancelled).
  void Save(const std::string& path) {
    if (!path.empty()) answers.push_back({.result = 2, .path = path});
    Click(editor(), ui::baza_date::SAVE_DB);
  }

  // A plain click on a table cell (column, row from 1).
  void ClickCell(int table, int column, int row, int modifiers = KEYMOD_NONE) {
    ::ClickCell(editor(), table, MakePoint(column, row), modifiers);
  }
  // Types a cell's new text as a user does: the first key starts editing in
  // place, Return ends it.
  void TypeInCell(int table, int column, int row, const std::string& text) {
    ASSERT_TRUE(EditCell(editor(), table, MakePoint(column, row), text));
  }

  // Enter in the cell being edited: the table takes its text once the key has
  // been handled.
  void EndEditing(int table) {
    ASSERT_TRUE(CellEditorOpen(editor(), table));
    Key(table, VKEY_ENTER);
    ASSERT_TRUE(SettleUntil([&] { return !CellEditorOpen(editor(), table); }, kDeadlineMs));
  }

  int Rows(int table) {
    int rows = -1;
    GetNumTableRows(editor(), table, &rows);
    return rows;
  }
  long long Number(int table, int column, int row) {
    long long v = -1;
    GetTableCellVal(editor(), table, MakePoint(column, row), &v);
    return v;
  }

  TempFolder folder;
};
