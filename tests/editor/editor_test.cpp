// The database editor on the offscreen platform: the editor window and the
// model dialog, open, save and close with real files, the two tables and the
// character grid, driven with real mouse and key events; dialogs answered by
// the test.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "db/charset.h"
#include "db/mss_file.h"
#include "editor/char_grid.h"
#include "editor/editor_commands.h"
#include "editor/editor_state.h"
#include "editor/find.h"
#include "editor/tables.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "tests/editor/editor_fixture.h"
#include "tests/support/full_database.h"
#include "transfer/link_record.h"
#include "ui/file_errors.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"
#include "ui/window_defs.h"

namespace {

using namespace ui::baza_date;
namespace main_window = ui::panel;
namespace model_dialog = ui::panel_type;

// A Morvane database whose texts and names use letters of the character set
// beyond ASCII, and whose codes reach the 24-bit limit.
PanelImage MorvaneFixture() {
  PanelImage image;
  WriteParameters(image,
                  {.lock_time = 12, .panel_address = 3, .address_time = 4, .advert_time = 15});
  AddressText address = TextOfAscii<AddressText>("Str. Lalelelor 12");
  address[20] = 0xE3;  // ă
  WriteAddressText(image, address);
  WriteAdvertText(image, TextOfAscii<AdvertText>("Bine ati venit"));
  const std::vector<std::uint8_t> romanian = {'I', 'o', 'n', 'e', 0xBA, 't', 'i'};  // Ioneşti
  const std::vector<std::uint8_t> sixteen(16, 'Z');
  std::vector<Resident> residents;
  for (auto [apartment, name] : {std::pair{1, romanian}, {2, sixteen}, {17, romanian}}) {
    const NameBytes stored = FormatName(name);
    residents.push_back({static_cast<std::uint16_t>(apartment), {stored.begin(), stored.end()}});
  }
  WriteResidents(image, residents);
  const std::uint32_t codes[] = {1193046, 0, 16777215};
  WriteAccessCodes(image, codes);
  return image;
}

// A Kestrin file that also holds texts and residents, which the editor must not read.
PanelImage KestrinFixture() {
  PanelImage image = MorvaneFixture();
  WriteParameters(image, {.lock_time = 9, .panel_address = 2, .address_time = 6, .advert_time = 7});
  return image;
}

class EditorTest : public EditorFixture {
 protected:
  // Whether the window is known and shown on screen; its title.
  static bool Shown(int panel) {
    int visible = 0;
    return GetPanelAttribute(panel, ATTR_VISIBLE, &visible) == PLAT_OK && visible;
  }
  static bool Exists(int panel) {
    int visible = 0;
    return GetPanelAttribute(panel, ATTR_VISIBLE, &visible) == PLAT_OK;
  }
  static std::string Title(int panel) {
    std::string title;
    GetPanelAttribute(panel, ATTR_TITLE, &title);
    return title;
  }
  // A place's size and its top left corner, for comparing them whole.
  static std::pair<int, int> Size(const Rect& r) { return {r.width, r.height}; }
  static std::tuple<int, int, int, int> Box(const Rect& r) {
    return {r.left, r.top, r.width, r.height};
  }
  static std::tuple<int, int, int, int> Moved(const Rect& r, int dx, int dy) {
    return {r.left + dx, r.top + dy, r.width, r.height};
  }
  Rect Place(int control) { return ControlRect(editor(), control); }
  void NewDatabase(int modelControl) {
    Click(main_panel, main_window::NEW_DB);
    Click(g_editor.editor_panel, modelControl);
  }

  std::string Text(int panel, int control) {
    std::string t;
    GetCtrlVal(panel, control, &t);
    return t;
  }
  int Value(int control) {
    int v = -1;
    GetCtrlVal(editor(), control, &v);
    return v;
  }
  int Dimmed(int panel, int control) {
    int d = -1;
    GetCtrlAttribute(panel, control, ATTR_DIMMED, &d);
    return d;
  }
  std::string Name(int row) {
    std::string t;
    GetTableCellVal(editor(), TABLE, MakePoint(2, row), &t);
    return t;
  }
  std::string Cell(int k) { return Text(editor(), cell_ctrls[k]); }
  // The cell that has the editor window's keyboard focus, or -1.
  int FocusedCell() {
    const int focus = FocusedControl(editor());
    for (int k = 0; k < kCellCount; ++k)
      if (cell_ctrls[k] == focus) return k;
    return -1;
  }
  // A key to one of the character cells, as Key does to any control.
  void CellKey(int k, int key) { Key(cell_ctrls[k], key); }

  // Types into the active cell of a table, as a user does: the first key
  // starts editing in place, the rest go to the cell's editor; Return ends it.
  void TypeInActiveCell(int table, const std::string& text) {
    ASSERT_TRUE(StartTyping(table, text[0]));
    TypeText(editor(), table, text.substr(1));
    EndEditing(table);
  }

  // The first key typed on a table starts editing its active cell: whether
  // the cell's editor is open.
  bool StartTyping(int table, char first) {
    Key(table, first);
    return CellEditorOpen(editor(), table);
  }
  std::string Typed(int table) { return CellEditorText(editor(), table); }

  Point Active(int table) {
    Point p{};
    GetActiveTableCell(editor(), table, &p);
    return p;
  }

  // A file dragged from a file manager (which also offers its path as text)
  // and dropped on a control, as the desktop delivers it.
  void Drop(int panel, int control, const std::string& path) {
    EXPECT_TRUE(DropFiles(panel, control, {path}));
  }

  // Starts editing the active cell with F2: whether its editor is open.
  bool EditActiveCell(int table) {
    Key(table, FunctionKey(2));
    return CellEditorOpen(editor(), table);
  }

  // Ctrl+V in the control (a table's cell being edited keeps the key).
  void Paste(int control, const char* utf8) {
    SetClipboardText(utf8);
    Key(control, 'v', KEYMOD_CTRL);
  }
};

// ---- the window and the model dialog ---------------------------------------------------

TEST_F(EditorTest, ANewMorvaneDatabaseShowsTheEditorInItsInitialState) {
  NewDatabase(model_dialog::MORVANE_PANEL);
  ASSERT_TRUE(Exists(editor()));
  EXPECT_TRUE(Shown(editor()));
  EXPECT_FALSE(Shown(main_panel));
  EXPECT_EQ(Title(editor()), "Gestionare Baza de date - baza de date noua");
  EXPECT_EQ(Size(WindowRect(editor())), std::pair(942, 678));
  EXPECT_EQ(g_editor.model, MODEL_MORVANE);
  EXPECT_EQ(g_editor.modified, 0);

  EXPECT_EQ(Text(editor(), TEXT_PANEL_TYPE), "Panou de bloc Morvane");
  EXPECT_EQ(Text(editor(), NEW_INH), "Locatar nou");
  EXPECT_EQ(Text(editor(), SAVE_DB), "Salveaza B.D.");
  EXPECT_EQ(Size(Place(NEW_INH)), std::pair(98, 26));
  EXPECT_EQ(Size(Place(SAVE_DB)), std::pair(107, 26));
  EXPECT_EQ(Text(editor(), TEXTMSG), "Parametri de configurare");
  EXPECT_EQ(Text(editor(), TEXTMSG_2), "Adresa");
  EXPECT_EQ(Text(editor(), TEXTMSG_3), "Reclama");

  struct Parameter {
    int control;
    const char* label;
    int initial, minimum, maximum;
  } parameters[] = {
      {NUMERIC_ACCESS, "Temporizare yala (secunde)", 5, 1, 20},
      {NUMERIC_ADD_TIME, "Timp ecran adresa (secunde)", 5, 1, 15},
      {NUMERIC_ADV_TIME, "Timp ecran reclama (secunde)", 5, 1, 15},
      {NUMERIC_PANEL_ADDRESS, "Adresa panoului", 1, 1, 4},
  };
  for (const Parameter& p : parameters) {
    EXPECT_EQ(Value(p.control), p.initial) << p.label;
    EXPECT_EQ(AccessibleOf(editor(), p.control).name, p.label);
    // The arrows stop at the range's ends.
    for (int i = 0; i < 25; ++i) Key(p.control, VKEY_DOWN);
    EXPECT_EQ(Value(p.control), p.minimum) << p.label;
    for (int i = 0; i < 25; ++i) Key(p.control, VKEY_UP);
    EXPECT_EQ(Value(p.control), p.maximum) << p.label;
  }

  EXPECT_EQ(Rows(TABLE), 0);
  EXPECT_EQ(TableColumnTitle(editor(), TABLE, 1), "Nr.Ap.");
  EXPECT_EQ(TableColumnTitle(editor(), TABLE, 2), "Nume");
  EXPECT_EQ(TableColumnWidth(editor(), TABLE, 1), 59);
  EXPECT_EQ(TableColumnWidth(editor(), TABLE, 2), 236);
  EXPECT_EQ(Rows(LISTA_TAG), 0);
  EXPECT_EQ(TableColumnWidth(editor(), LISTA_TAG, 1), 153);
  EXPECT_EQ(AccessibleOf(editor(), LISTA_TAG).name,
            "Coduri de acces");  // its label above says "Codurile de acces RFID"

  // Six rows of 16 cells, 18 x 21, neighbours sharing their border; cell k
  // is STRING for k = 0 and STRING_<k+1> after it.
  const PanelDef* def = FindPanelDef(ui::kResource, ui::BAZA_DATE);
  const Rect origin = Place(cell_ctrls[0]);
  for (int k = 0; k < kCellCount; ++k) {
    const Rect cell = Place(cell_ctrls[k]);
    EXPECT_EQ(Cell(k), "");
    EXPECT_EQ(Size(cell), std::pair(18, 21)) << k;
    EXPECT_EQ(cell.left, origin.left + 17 * (k % 16)) << k;
    const int row = k / 16;
    if (row == 1 || row > 2) {
      EXPECT_EQ(cell.top, Place(cell_ctrls[k - 16]).top + 20) << k;
    }
    auto it = std::find_if(def->controls.begin(), def->controls.end(),
                           [&](const ControlDef& d) { return d.id == cell_ctrls[k]; });
    ASSERT_NE(it, def->controls.end());
    EXPECT_EQ(std::string(it->constant), k == 0 ? "STRING" : "STRING_" + std::to_string(k + 1));
  }
  // The advertisement block stands below the heading "Reclama", under the address block.
  EXPECT_GT(Place(cell_ctrls[32]).top, Place(TEXTMSG_3).top);
  EXPECT_GT(Place(TEXTMSG_3).top, Place(cell_ctrls[16]).top);
  for (int control : {TABLE, NEW_INH, NUMERIC_ADD_TIME, NUMERIC_ACCESS, LISTA_TAG, SAVE_DB})
    EXPECT_EQ(Dimmed(editor(), control), 0);
}

TEST_F(EditorTest, ANewKestrinDatabaseDimsTheKestrinSet) {
  NewDatabase(model_dialog::KESTRIN_PANEL);
  EXPECT_EQ(g_editor.model, MODEL_KESTRIN);
  EXPECT_EQ(Text(editor(), TEXT_PANEL_TYPE), "Panou de bloc Kestrin");
  for (int control : {TABLE, NEW_INH, NUMERIC_ADD_TIME, NUMERIC_ADV_TIME, NUMERIC_PANEL_ADDRESS})
    EXPECT_EQ(Dimmed(editor(), control), 1) << control;
  for (int k = 0; k < kCellCount; ++k) EXPECT_EQ(Dimmed(editor(), cell_ctrls[k]), 1) << k;
  for (int control : {NUMERIC_ACCESS, LISTA_TAG, SAVE_DB}) EXPECT_EQ(Dimmed(editor(), control), 0);
}

TEST_F(EditorTest, TheModelDialogAsksOverTheMainWindow) {
  Click(main_panel, main_window::NEW_DB);
  const int dialog = editor();
  ASSERT_TRUE(Exists(dialog));
  EXPECT_TRUE(Shown(dialog));
  EXPECT_TRUE(Shown(main_panel));
  EXPECT_EQ(Title(dialog), "Select Panel Type");
  EXPECT_EQ(Size(WindowRect(dialog)), std::pair(265, 132));
  EXPECT_EQ(Text(editor(), model_dialog::TEXTMSG), "Selectati modelul panoului :");
  EXPECT_EQ(Text(editor(), model_dialog::MORVANE_PANEL), "BLOC MORVANE");
  EXPECT_EQ(Text(editor(), model_dialog::KESTRIN_PANEL), "BLOC KESTRIN");
  const Rect morvane = ControlRect(dialog, model_dialog::MORVANE_PANEL);
  const Rect kestrin = ControlRect(dialog, model_dialog::KESTRIN_PANEL);
  EXPECT_LT(morvane.top, kestrin.top);
  EXPECT_EQ(morvane.left, kestrin.left);
  int checked = -1;
  GetCtrlVal(dialog, model_dialog::MORVANE_PANEL, &checked);
  EXPECT_EQ(checked, 0);

  // Other keys and the close box do nothing.
  PressKey(dialog, 0, 'a');
  PressKey(dialog, model_dialog::MORVANE_PANEL, VKEY_ENTER);
  CloseWindowByUser(dialog);
  EXPECT_EQ(editor(), dialog);
  EXPECT_TRUE(Shown(dialog));

  PressKey(dialog, model_dialog::MORVANE_PANEL, VKEY_ESCAPE);
  EXPECT_EQ(editor(), 0);
  EXPECT_FALSE(Shown(dialog));
  EXPECT_TRUE(Shown(main_panel));
  EXPECT_EQ(g_editor.model, MODEL_NONE);
  EXPECT_TRUE(asked.empty());
}

TEST_F(EditorTest, TheModelDialogClosesWhenTheMainWindowTakesTheFocus) {
  Click(main_panel, main_window::NEW_DB);
  // Discarded windows are deleted by the event loop that the wait runs.
  const int dialog = editor();
  ASSERT_TRUE(SettleUntil([&] { return WindowActive(dialog); }, kDeadlineMs));
  ActivateWindow(main_panel);
  ASSERT_TRUE(SettleUntil([&] { return !Shown(dialog); }, kDeadlineMs));
  EXPECT_EQ(editor(), 0);
  EXPECT_TRUE(Shown(main_panel));
}

TEST_F(EditorTest, AModelChoiceOpensTheEditorExactlyOnce) {
  Click(main_panel, main_window::NEW_DB);
  const int dialog = editor();
  ASSERT_TRUE(SettleUntil([&] { return WindowActive(dialog); }, kDeadlineMs));
  Click(dialog, model_dialog::KESTRIN_PANEL);
  const int opened = editor();
  ASSERT_NE(opened, dialog);
  ASSERT_TRUE(Exists(opened));
  // The dialog's loss of focus comes after the choice; it must close nothing.
  ASSERT_TRUE(SettleUntil([&] { return WindowActive(opened); }, kDeadlineMs));
  DispatchPanelEvent(dialog, EVENT_LOST_FOCUS, 0, 0);
  EXPECT_EQ(editor(), opened);
  EXPECT_TRUE(Shown(opened));
  EXPECT_FALSE(Shown(main_panel));
  int editors = 0;
  for (const std::string& title : ShownWindowTitles())
    editors += title.rfind("Gestionare Baza de date", 0) == 0 ? 1 : 100;
  EXPECT_EQ(editors, 1);  // the editor, and no other window on screen
  EXPECT_EQ(Text(editor(), TEXT_PANEL_TYPE), "Panou de bloc Kestrin");
}

// ---- open ---------------------------------------------------------------------------------

TEST_F(EditorTest, OpeningAMorvaneFileFillsEveryControl) {
  SetCtrlAttribute(main_panel, main_window::SEND_DB, ATTR_DIMMED, 0);
  SetCtrlVal(main_panel, main_window::LOAD_TYPE, "Panou bloc Morvane");
  SetCtrlVal(main_panel, main_window::LOAD_PATH, "/tmp/loaded.mss");
  g_editor.modified = 1;
  Open(WriteFile("morvane.mss", FileBytes(MODEL_MORVANE, MorvaneFixture())));

  ASSERT_TRUE(Exists(editor()));
  EXPECT_FALSE(Shown(main_panel));
  EXPECT_EQ(g_editor.model, MODEL_MORVANE);
  EXPECT_EQ(g_editor.modified, 0);
  EXPECT_EQ(asked.at(0).typeList, ".mss");
  EXPECT_EQ(asked.at(0).buttonCode, 3);
  EXPECT_EQ(Text(editor(), TEXT_PANEL_TYPE), "Model panou: Bloc Morvane");
  EXPECT_EQ(Value(NUMERIC_ACCESS), 12);
  EXPECT_EQ(Value(NUMERIC_PANEL_ADDRESS), 3);
  EXPECT_EQ(Value(NUMERIC_ADD_TIME), 4);
  EXPECT_EQ(Value(NUMERIC_ADV_TIME), 15);
  EXPECT_EQ(Cell(0), "S");
  EXPECT_EQ(Cell(16), "2");
  EXPECT_EQ(Cell(17), " ");
  EXPECT_EQ(Cell(20), "\u0103");
  EXPECT_EQ(Cell(32), "B");
  EXPECT_EQ(Cell(95), " ");
  ASSERT_EQ(Rows(TABLE), 3);
  EXPECT_EQ(Number(TABLE, 1, 3), 17);
  EXPECT_EQ(Name(1), "Ione\u015Fti");  // shown without the padding
  EXPECT_EQ(Name(2), "ZZZZZZZZZZZZZZZZ");
  ASSERT_EQ(Rows(LISTA_TAG), 3);
  EXPECT_EQ(Number(LISTA_TAG, 1, 1), 1193046);
  EXPECT_EQ(Number(LISTA_TAG, 1, 3), 16777215);
  for (int control :
       std::initializer_list<int>{TABLE, NEW_INH, NUMERIC_PANEL_ADDRESS, cell_ctrls[5]})
    EXPECT_EQ(Dimmed(editor(), control), 0);

  EXPECT_EQ(Text(main_panel, main_window::LOAD_TYPE), "Panel Type:");
  EXPECT_EQ(Text(main_panel, main_window::LOAD_PATH), "");
  EXPECT_EQ(Dimmed(main_panel, main_window::SEND_DB), 1);
}

TEST_F(EditorTest, OpeningAKestrinFileReadsNeitherTextsNorResidents) {
  Open(WriteFile("kestrin.mss", FileBytes(MODEL_KESTRIN, KestrinFixture())));
  EXPECT_EQ(g_editor.model, MODEL_KESTRIN);
  EXPECT_EQ(Text(editor(), TEXT_PANEL_TYPE), "Model panou: Bloc Kestrin");
  EXPECT_EQ(Value(NUMERIC_ACCESS), 9);
  EXPECT_EQ(Value(NUMERIC_PANEL_ADDRESS), 2);
  EXPECT_EQ(Value(NUMERIC_ADD_TIME), 6);
  EXPECT_EQ(Value(NUMERIC_ADV_TIME), 7);
  EXPECT_EQ(Rows(TABLE), 0);
  EXPECT_EQ(Rows(LISTA_TAG), 3);
  EXPECT_EQ(Cell(0), "");
  for (int control :
       std::initializer_list<int>{TABLE, NEW_INH, NUMERIC_ADD_TIME, NUMERIC_ADV_TIME,
                                  NUMERIC_PANEL_ADDRESS, cell_ctrls[0], cell_ctrls[95]})
    EXPECT_EQ(Dimmed(editor(), control), 1);

  // Saved again: empty texts and no residents; the dimmed parameters as read.
  Save(Path("kestrin-again.mss"));
  PanelImage expected;
  WriteParameters(expected,
                  {.lock_time = 9, .panel_address = 2, .address_time = 6, .advert_time = 7});
  WriteAddressText(expected, TextOfAscii<AddressText>(""));
  WriteAdvertText(expected, TextOfAscii<AdvertText>(""));
  WriteResidents(expected, {});
  const std::uint32_t codes[] = {1193046, 0, 16777215};
  WriteAccessCodes(expected, codes);
  EXPECT_EQ(ReadFile(Path("kestrin-again.mss")), FileBytes(MODEL_KESTRIN, expected));
}

TEST_F(EditorTest, OpeningResetsTheLoadedFileDisplayUnlessTheFileIsRefused) {
  const auto loaded = [&] {
    SetCtrlAttribute(main_panel, main_window::SEND_DB, ATTR_DIMMED, 0);
    SetCtrlVal(main_panel, main_window::LOAD_TYPE, "Panou bloc Kestrin");
    SetCtrlVal(main_panel, main_window::LOAD_PATH, "/tmp/loaded.mss");
  };
  const auto displayKept = [&] {
    return Text(main_panel, main_window::LOAD_TYPE) == "Panou bloc Kestrin" &&
           Text(main_panel, main_window::LOAD_PATH) == "/tmp/loaded.mss" &&
           Dimmed(main_panel, main_window::SEND_DB) == 0;
  };
  std::vector<std::uint8_t> badModel = FileBytes(MODEL_MORVANE, MorvaneFixture());
  badModel[1] = 0xF3;
  std::vector<std::uint8_t> shortFile = FileBytes(MODEL_MORVANE, MorvaneFixture());
  shortFile.resize(8709);
  const std::string folderPath = folder.path();
  struct Case {
    const char* name;
    std::string path;
    const char* message;  // nullptr: none
  } cases[] = {
      {"bad model", WriteFile("f3.mss", badModel), kMssInvalidText},
      {"too short", WriteFile("short.mss", shortFile), kMssInvalidText},
      {"too long", WriteFile("long.mss", std::vector<std::uint8_t>(20001, 0xF2)), kMssTooLongText},
  };
  for (const Case& c : cases) {
    loaded();
    asked.clear();
    Open(c.path);
    EXPECT_EQ(editor(), 0) << c.name;
    EXPECT_TRUE(displayKept()) << c.name;
    const std::vector<DialogRequest> boxes = Messages();
    ASSERT_EQ(boxes.size(), 1u) << c.name;
    EXPECT_EQ(boxes[0].title, "Eroare");
    EXPECT_EQ(boxes[0].text, c.message) << c.name;
  }

  // A file that cannot be read: its path and the system's reason; nothing reset.
  loaded();
  asked.clear();
  const std::string unreadable =
      WriteFile("locked.mss", FileBytes(MODEL_MORVANE, MorvaneFixture()));
  std::filesystem::permissions(unreadable, std::filesystem::perms::owner_write);
  if (ReadFile(unreadable).empty()) {  // (root reads it all the same)
    Open(unreadable);
    EXPECT_EQ(editor(), 0);
    EXPECT_TRUE(displayKept());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].title, "Eroare");
    EXPECT_EQ(Messages()[0].text,
              FileErrorText(FileAccess::Read, unreadable, "Permisiune refuzata"));
  }
  loaded();
  asked.clear();
  Open(Path("missing.mss"));
  EXPECT_EQ(editor(), 0);
  EXPECT_TRUE(displayKept());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, FileErrorText(FileAccess::Read, Path("missing.mss"),
                                              "Nu exista un astfel de fisier sau folder"));

  // Cancelled: the display is reset all the same.
  loaded();
  Open("");
  EXPECT_EQ(editor(), 0);
  EXPECT_EQ(Text(main_panel, main_window::LOAD_TYPE), "Panel Type:");
  EXPECT_EQ(Text(main_panel, main_window::LOAD_PATH), "");
  EXPECT_EQ(Dimmed(main_panel, main_window::SEND_DB), 1);
}

// ---- save ---------------------------------------------------------------------------------

TEST_F(EditorTest, AnOpenedFileIsSavedByteForByte) {
  const std::vector<std::uint8_t> original = FileBytes(MODEL_MORVANE, MorvaneFixture());
  Open(WriteFile("morvane.mss", original));
  SetCtrlAttribute(main_panel, main_window::SAVE_DB, ATTR_DIMMED, 0);
  Link().Serve(MessageBytesOf(Message::MSG_MORVANE_PROGRAMMING));
  g_editor.modified = 1;
  Save(Path("copy.mss"));

  EXPECT_EQ(ReadFile(Path("copy.mss")), original);
  EXPECT_EQ(asked.back().buttonCode, 1);
  EXPECT_EQ(asked.back().typeList, "");
  EXPECT_EQ(g_editor.modified, 0);
  EXPECT_TRUE(Exists(editor()));  // the editor stays open
  // The link forgets the panel's mode but not its model.
  EXPECT_EQ(Text(main_panel, main_window::COM_STATUS), "Panou neconectat");
  EXPECT_EQ(Dimmed(main_panel, main_window::SAVE_DB), 1);
  EXPECT_FALSE(Link().State().programming_mode);
  EXPECT_EQ(Link().State().panel_model, MODEL_MORVANE);
}

// Every byte from 0x01 to 0xFF in the names, and to 0xFE in the texts, is saved as it was read.
TEST_F(EditorTest, EveryByteOfTextsAndNamesIsSavedAsItWasRead) {
  PanelImage image;
  WriteParameters(image, {.lock_time = 1, .panel_address = 1, .address_time = 1, .advert_time = 1});
  AddressText address;
  AdvertText advert;
  for (int k = 0; k < 96; ++k)
    (k < 32 ? address[k] : advert[k - 32]) = static_cast<std::uint8_t>(k + 1);
  WriteAddressText(image, address);
  WriteAdvertText(image, advert);
  std::vector<Resident> residents;
  for (int first = 1; first <= 0xFF; first += 16) {
    std::vector<std::uint8_t> name;
    for (int b = first; b < first + 16 && b <= 0xFF; ++b)
      name.push_back(static_cast<std::uint8_t>(b));
    const NameBytes stored = FormatName(name);
    residents.push_back({static_cast<std::uint16_t>(first), {stored.begin(), stored.end()}});
  }
  WriteResidents(image, residents);
  WriteAccessCodes(image, {});
  // The bytes above 0x60 in the texts too, but for 0xFF, which a text reads as a space.
  for (int b = 97; b < 0xFF; ++b) advert[(b - 97) % 64] = static_cast<std::uint8_t>(b);
  PanelImage rest = image;
  WriteAdvertText(rest, advert);

  for (const PanelImage& fixture : {image, rest}) {
    const std::vector<std::uint8_t> original = FileBytes(MODEL_MORVANE, fixture);
    Open(WriteFile("bytes.mss", original));
    Save(Path("bytes-again.mss"));
    EXPECT_EQ(ReadFile(Path("bytes-again.mss")), original);
    DispatchPanelEvent(editor(), EVENT_CLOSE, 0, 0);
  }
}

TEST_F(EditorTest, ParametersOutsideTheirRangeAreBroughtToTheNearestBound) {
  PanelImage erased;  // all 0xFF
  Open(WriteFile("erased.mss", FileBytes(MODEL_MORVANE, erased)));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].title, "Atentie");
  EXPECT_EQ(
      Messages()[0].text,
      "Valori aduse in domeniul permis: Temporizare yala (secunde) 255 -> 20, Adresa panoului "
      "255 -> 4, Timp ecran adresa (secunde) 255 -> 15, Timp ecran reclama (secunde) 255 -> 15");
  EXPECT_EQ(Value(NUMERIC_ACCESS), 20);
  EXPECT_EQ(Value(NUMERIC_PANEL_ADDRESS), 4);
  EXPECT_EQ(Value(NUMERIC_ADD_TIME), 15);
  EXPECT_EQ(Value(NUMERIC_ADV_TIME), 15);
  EXPECT_EQ(Rows(TABLE), 0);
  EXPECT_EQ(Rows(LISTA_TAG), 0);
  EXPECT_EQ(Cell(0), " ");

  Save(Path("saved.mss"));
  PanelImage expected;
  WriteParameters(expected,
                  {.lock_time = 20, .panel_address = 4, .address_time = 15, .advert_time = 15});
  WriteAddressText(expected, TextOfAscii<AddressText>(""));
  WriteAdvertText(expected, TextOfAscii<AdvertText>(""));
  WriteResidents(expected, {});
  WriteAccessCodes(expected, {});
  EXPECT_EQ(ReadFile(Path("saved.mss")), FileBytes(MODEL_MORVANE, expected));
}

// A parameter that the user can change is shown in its control's range, and
// the open names each value it changed; the three that a Kestrin database dims
// are written back as the file holds them.
TEST_F(EditorTest, OnlyParametersTheUserSeesAreBroughtIntoRangeAndTheNoticeNamesThem) {
  struct Case {
    const char* name;
    PanelModel model;
    PanelParameters in_file;
    const char* notice;  // nullptr: none
    PanelParameters saved;
  } cases[] = {
      {"Morvane, lock time 0",
       MODEL_MORVANE,
       {0, 2, 5, 5},
       "Valori aduse in domeniul permis: Temporizare yala (secunde) 0 -> 1",
       {1, 2, 5, 5}},
      {"Morvane, screen times 0 and 16",
       MODEL_MORVANE,
       {5, 2, 0, 16},
       "Valori aduse in domeniul permis: Timp ecran adresa (secunde) 0 -> 1, Timp ecran reclama "
       "(secunde) 16 -> 15",
       {5, 2, 1, 15}},
      {"Morvane, in range", MODEL_MORVANE, {20, 4, 1, 15}, nullptr, {20, 4, 1, 15}},
      {"Kestrin, FF 00 FF dimmed",
       MODEL_KESTRIN,
       {9, 0xFF, 0x00, 0xFF},
       nullptr,
       {9, 0xFF, 0x00, 0xFF}},
      {"Kestrin, lock time 0",
       MODEL_KESTRIN,
       {0, 0xFF, 0x00, 0xFF},
       "Valori aduse in domeniul permis: Temporizare yala (secunde) 0 -> 1",
       {1, 0xFF, 0x00, 0xFF}},
  };
  // Databases as the editor writes them, so that a save is compared byte for byte.
  const auto database = [](const PanelParameters& parameters) {
    PanelImage image;
    WriteParameters(image, parameters);
    WriteAddressText(image, TextOfAscii<AddressText>(""));
    WriteAdvertText(image, TextOfAscii<AdvertText>(""));
    WriteResidents(image, {});
    const std::uint32_t codes[] = {1193046};
    WriteAccessCodes(image, codes);
    return image;
  };
  for (const Case& c : cases) {
    asked.clear();
    Open(WriteFile("parameters.mss", FileBytes(c.model, database(c.in_file))));
    const std::vector<DialogRequest> boxes = Messages();
    if (c.notice) {
      ASSERT_EQ(boxes.size(), 1u) << c.name;
      EXPECT_EQ(boxes[0].title, "Atentie");
      EXPECT_EQ(boxes[0].text, c.notice) << c.name;
    } else {
      EXPECT_TRUE(boxes.empty()) << c.name;
    }
    Save(Path("parameters-again.mss"));
    EXPECT_EQ(ReadFile(Path("parameters-again.mss")), FileBytes(c.model, database(c.saved)))
        << c.name;
    DispatchPanelEvent(editor(), EVENT_CLOSE, 0, 0);
  }
}

TEST_F(EditorTest, OneOrTwoResidentRowsAreFilledUpToThreeBeforeSaving) {
  for (int rows : {1, 2}) {
    NewDatabase(model_dialog::MORVANE_PANEL);
    for (int i = 0; i < rows; ++i) Click(editor(), NEW_INH);
    SetTableCellVal(editor(), TABLE, MakePoint(2, 1), "Pop");
    Save("");  // cancelled: the rows are added all the same and stay
    ASSERT_EQ(Rows(TABLE), 3) << rows;
    EXPECT_EQ(g_editor.modified, 1);
    Save(Path("filled.mss"));
    ASSERT_EQ(Rows(TABLE), 3);
    EXPECT_EQ(Number(TABLE, 1, 3), 0);
    EXPECT_EQ(Name(3), "");

    const MssDecodeResult saved = DecodeMssFile(ReadFile(Path("filled.mss")));
    EXPECT_EQ(saved.image.bytes[kLastResidentOffset], 2);
    const std::vector<Resident> residents = ReadResidents(saved.image);
    ASSERT_EQ(residents.size(), 3u);
    EXPECT_EQ(residents[0].apartment, 1);
    EXPECT_EQ(BytesToUtf8(residents[0].name), "Pop             ");
    EXPECT_EQ(residents[2].apartment, 0);
    EXPECT_EQ(BytesToUtf8(residents[2].name), "                ");
    // Reopened, the database has three rows.
    DispatchPanelEvent(editor(), EVENT_CLOSE, 0, 0);
    Open(Path("filled.mss"));
    EXPECT_EQ(Rows(TABLE), 3);
    DispatchPanelEvent(editor(), EVENT_CLOSE, 0, 0);
  }
}

TEST_F(EditorTest, AFailedWriteIsReportedAndChangesNothing) {
  // The once-a-second connection watch writes the status line too: held, so
  // that only the save could have written it.
  SetCtrlAttribute(main_panel, main_window::TIMER, ATTR_ENABLED, 0);
  Open(WriteFile("morvane.mss", FileBytes(MODEL_MORVANE, MorvaneFixture())));
  SetCtrlAttribute(main_panel, main_window::SAVE_DB, ATTR_DIMMED, 0);
  g_editor.modified = 1;
  asked.clear();
  const std::string target = Path("no-such-folder/x.mss");
  Save(target);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].title, "Eroare");
  EXPECT_EQ(Messages()[0].text.rfind("Fisierul " + target + " nu poate fi scris: ", 0), 0u)
      << Messages()[0].text;
  EXPECT_EQ(g_editor.modified, 1);
  EXPECT_EQ(Dimmed(main_panel, main_window::SAVE_DB), 0);
  EXPECT_EQ(Text(main_panel, main_window::COM_STATUS), "");
  SetCtrlAttribute(main_panel, main_window::TIMER, ATTR_ENABLED, 1);
}

// ---- close --------------------------------------------------------------------------------

TEST_F(EditorTest, CloseAsksOnlyWhenSomethingChanged) {
  const std::string file = WriteFile("morvane.mss", FileBytes(MODEL_MORVANE, MorvaneFixture()));
  int closed = 0;
  const auto closeBox = [&] {
    closed = editor();
    CloseWindowByUser(closed);
  };

  // Nothing changed: no question.
  Open(file);
  closeBox();
  EXPECT_EQ(editor(), 0);
  EXPECT_FALSE(Shown(closed));
  EXPECT_TRUE(Shown(main_panel));
  EXPECT_TRUE(Messages().empty());

  // Escape, or the box's close button, answer nothing: the editor stays open
  // with its edits, and the next close asks again.
  Open(file);
  Key(NUMERIC_ACCESS, VKEY_UP);
  EXPECT_EQ(g_editor.modified, 1);
  SetDialogResponder({});  // the real box
  for (BoxDismissal dismissal : {BoxDismissal::Escape, BoxDismissal::CloseButton}) {
    std::string question;
    DismissNextMessageBox(dismissal, &question);
    closeBox();
    EXPECT_EQ(question, kCloseQuestionText);
    EXPECT_EQ(editor(), closed);
    EXPECT_TRUE(Shown(closed));
    EXPECT_FALSE(Shown(main_panel));
    EXPECT_EQ(g_editor.modified, 1);
    EXPECT_EQ(Value(NUMERIC_ACCESS), 13);
  }
  AnswerDialogs();

  // "Nu": closed without saving.
  asked.clear();
  closeBox();
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].kind, DialogRequest::Confirm);
  EXPECT_EQ(Messages()[0].title, "Atentie");
  EXPECT_EQ(Messages()[0].text, "Doriti salvarea modificarilor efectuate asupra bazei de date?");
  EXPECT_EQ(editor(), 0);
  EXPECT_EQ(g_editor.modified, 0);
  EXPECT_EQ(asked.size(), 1u);  // no file dialog

  // "Da" then a cancelled file dialog: nothing written, the editor stays, and
  // the next close asks again.
  Open(file);
  Key(NUMERIC_ACCESS, VKEY_UP);
  asked.clear();
  answers.push_back({.result = 1, .path = ""});
  closeBox();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].kind, DialogRequest::FileSelect);
  EXPECT_NE(editor(), 0);
  EXPECT_EQ(g_editor.modified, 1);

  // "Da" and a file: saved; the editor stays; the next close asks nothing.
  asked.clear();
  answers.push_back({.result = 1, .path = ""});
  answers.push_back({.result = 2, .path = Path("closed.mss")});
  closeBox();
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_NE(editor(), 0);
  EXPECT_EQ(g_editor.modified, 0);
  const MssDecodeResult saved = DecodeMssFile(ReadFile(Path("closed.mss")));
  EXPECT_EQ(ReadLockTime(saved.image), 13);
  asked.clear();
  closeBox();
  EXPECT_TRUE(asked.empty());
  EXPECT_EQ(editor(), 0);
}

// ---- tables -------------------------------------------------------------------------------

TEST_F(EditorTest, NewResidentTakesTheNextApartmentAndTheFocus) {
  NewDatabase(model_dialog::MORVANE_PANEL);
  Click(editor(), NEW_INH);
  EXPECT_EQ(g_editor.modified, 1);
  ASSERT_EQ(Rows(TABLE), 1);
  EXPECT_EQ(Number(TABLE, 1, 1), 1);
  EXPECT_EQ(Name(1), "");
  Point active{};
  GetActiveTableCell(editor(), TABLE, &active);
  EXPECT_EQ(active.x, 2);
  EXPECT_EQ(active.y, 1);
  EXPECT_EQ(FocusedControl(editor()), TABLE);

  // The name is typed at once, in place.
  TypeInActiveCell(TABLE, "Radu");
  EXPECT_EQ(Name(1), "Radu");

  SetTableCellVal(editor(), TABLE, MakePoint(1, 1), 17);
  Click(editor(), NEW_INH);
  EXPECT_EQ(Number(TABLE, 1, 2), 18);
  // After 255 the lowest free number.
  SetTableCellVal(editor(), TABLE, MakePoint(1, 2), 255);
  Click(editor(), NEW_INH);
  EXPECT_EQ(Number(TABLE, 1, 3), 1);
  int first = 0;
  GetCtrlAttribute(editor(), TABLE, ATTR_FIRST_VISIBLE_ROW, &first);
  EXPECT_GE(first, 1);
}

TEST_F(EditorTest, TheResidentTableStopsAt255Rows) {
  Open(WriteFile("full.mss", FileBytes(MODEL_MORVANE, FullMorvaneImage())));
  ASSERT_EQ(Rows(TABLE), 255);
  EXPECT_EQ(g_editor.modified, 0);
  Click(editor(), NEW_INH);
  EXPECT_EQ(Rows(TABLE), 255);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].title, "Atentie");
  EXPECT_EQ(Messages()[0].text, "S-a ajuns la numarul maxim de locuitori (255)");
  EXPECT_EQ(g_editor.modified, 1);
}

TEST_F(EditorTest, DeleteRemovesTheActiveResidentRowUnlessANameIsBeingTyped) {
  Open(WriteFile("full.mss", FileBytes(MODEL_MORVANE, FullMorvaneImage())));
  ClickCell(TABLE, 2, 3);
  Key(TABLE, VKEY_DELETE);
  ASSERT_EQ(Rows(TABLE), 254);
  EXPECT_EQ(Number(TABLE, 1, 2), 2);
  EXPECT_EQ(Number(TABLE, 1, 3), 4);  // the rows below moved up, numbers unchanged
  EXPECT_EQ(g_editor.modified, 1);

  // While a name is being typed, Delete edits the text.
  ClickCell(TABLE, 2, 5);
  TypeInActiveCell(TABLE, "Ana");  // ends editing; edit again and delete inside the text
  ASSERT_TRUE(EditActiveCell(TABLE));
  Key(TABLE, VKEY_HOME);
  Key(TABLE, VKEY_DELETE);
  EndEditing(TABLE);
  EXPECT_EQ(Rows(TABLE), 254);
  EXPECT_EQ(Name(5), "na");

  // No active cell: nothing goes.
  ClearActiveCell(editor(), TABLE);
  Key(TABLE, VKEY_DELETE);
  EXPECT_EQ(Rows(TABLE), 254);
}

// The selection is made as users make it: a click, then Shift- or Ctrl-clicks,
// and Ctrl with the arrows to move the active cell without changing the selection.
TEST_F(EditorTest, DeleteInTheCodeTableRemovesExactlyTheSelectedRows) {
  // Codes 1000, each row holds its own number: code of row r = (r - 1) * 16777 + 1.
  const auto rowOfCode = [](long long code) { return static_cast<int>((code - 1) / 16777 + 1); };
  struct Step {
    int modifiers;
    int row;  // clicked; 0: Ctrl with an arrow instead
    int arrow = 0;
  };
  constexpr int kPlain = KEYMOD_NONE, kShift = KEYMOD_SHIFT, kCtrl = KEYMOD_CTRL;
  const Step ctrlUp{kCtrl, 0, VKEY_UP}, ctrlDown{kCtrl, 0, VKEY_DOWN};
  struct Case {
    const char* name;
    std::vector<Step> steps;
    int active_row;
    std::vector<int> removed;
  } cases[] = {
      {"selection above the active cell", {{kPlain, 2}, {kShift, 4}}, 4, {2, 3, 4}},
      {"selection below the active cell", {{kPlain, 6}, {kShift, 4}}, 4, {4, 5, 6}},
      {"selection around the active cell",
       {{kPlain, 2}, {kShift, 6}, ctrlUp, ctrlUp},
       4,
       {2, 3, 4, 5, 6}},
      {"active cell below the selection",
       {{kPlain, 2}, {kShift, 4}, ctrlDown, ctrlDown, ctrlDown},
       7,
       {2, 3, 4}},
      {"rows apart", {{kPlain, 2}, {kShift, 3}, {kCtrl, 7}}, 7, {2, 3, 7}},
      {"the last rows", {{kPlain, 998}, {kShift, 1000}}, 1000, {998, 999, 1000}},
      {"a plain click selects its row", {{kPlain, 5}}, 5, {5}},
      {"Ctrl+click rows apart", {{kCtrl, 2}, {kCtrl, 4}}, 4, {2, 4}},
      {"a row Ctrl+clicked twice", {{kPlain, 2}, {kCtrl, 4}, {kCtrl, 4}}, 4, {2}},
  };
  const std::string file = WriteFile("full.mss", FileBytes(MODEL_MORVANE, FullMorvaneImage()));
  for (const Case& c : cases) {
    Open(file);
    for (const Step& step : c.steps) {
      if (step.row)
        ClickCell(LISTA_TAG, 1, step.row, step.modifiers);
      else
        Key(LISTA_TAG, step.arrow, step.modifiers);
    }
    Point active{};
    GetActiveTableCell(editor(), LISTA_TAG, &active);
    EXPECT_EQ(active.y, c.active_row) << c.name;
    Key(LISTA_TAG, VKEY_DELETE);

    std::vector<int> kept;
    for (int row = 1; row <= 1000; ++row)
      if (std::find(c.removed.begin(), c.removed.end(), row) == c.removed.end())
        kept.push_back(row);
    std::vector<int> left;
    for (int row = 1; row <= Rows(LISTA_TAG); ++row)
      left.push_back(rowOfCode(Number(LISTA_TAG, 1, row)));
    EXPECT_EQ(left, kept) << c.name;
    EXPECT_EQ(g_editor.modified, !c.removed.empty()) << c.name;
    Key(LISTA_TAG, 'z', KEYMOD_CTRL);  // one step brings them all back
    EXPECT_EQ(Rows(LISTA_TAG), 1000) << c.name;
    g_editor.modified = 0;
    DispatchPanelEvent(editor(), EVENT_CLOSE, 0, 0);
  }

  // While a code is being edited, Delete edits its text and no selected row goes.
  Open(file);
  ClickCell(LISTA_TAG, 1, 2);
  ClickCell(LISTA_TAG, 1, 4, kShift);
  ASSERT_TRUE(EditActiveCell(LISTA_TAG));
  EXPECT_EQ(Typed(LISTA_TAG), "50332");
  Key(LISTA_TAG, VKEY_HOME);
  Key(LISTA_TAG, VKEY_DELETE);
  EndEditing(LISTA_TAG);
  EXPECT_EQ(Rows(LISTA_TAG), 1000);
  EXPECT_EQ(Number(LISTA_TAG, 1, 4), 332);
}

// A number outside the column's range is never cut to another one: it stays in
// the cell's editor, Return does not take it, the line beside the tables says
// why, and the cell keeps what it had.
TEST_F(EditorTest, TypedNumbersOutsideTheRangeAreRefusedVisiblyNeverCut) {
  Open(WriteFile("morvane.mss", FileBytes(MODEL_MORVANE, MorvaneFixture())));
  const std::string apartments = RefusedNumberText(TABLE), codes = RefusedNumberText(LISTA_TAG);
  const struct {
    int table, row;
    const char* typed;
    long long expected;
    std::string said;
  } cases[] = {
      {TABLE, 1, "300", 1, apartments},
      {TABLE, 2, "255", 255, ""},
      {TABLE, 3, "x", 17, ""},  // letters do not get in at all
      {LISTA_TAG, 1, "20000000", 1193046, codes},
      {LISTA_TAG, 1, "16777216", 1193046, codes},
      {LISTA_TAG, 2, "16777215", 16777215, ""},
      {LISTA_TAG, 3, "0", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    g_editor.modified = 0;
    SetCtrlVal(editor(), STATUS_LINE, "");
    ClickCell(c.table, 1, c.row);
    const bool editing = StartTyping(c.table, c.typed[0]);
    const bool digits = c.typed[0] >= '0' && c.typed[0] <= '9';
    if (editing && !digits) {
      Key(c.table, VKEY_ESCAPE);
    } else if (editing) {
      TypeText(editor(), c.table, std::string(c.typed).substr(1));
      EXPECT_EQ(Typed(c.table), c.typed);  // no digit dropped
      if (c.said.empty()) {
        EndEditing(c.table);
      } else {
        Key(c.table, VKEY_ENTER);  // not taken: the editor stays
        EXPECT_TRUE(CellEditorOpen(editor(), c.table));
        Key(c.table, VKEY_ESCAPE);
      }
    }
    EXPECT_EQ(Number(c.table, 1, c.row), c.expected);
    EXPECT_EQ(Text(editor(), STATUS_LINE), c.said);
    EXPECT_EQ(g_editor.modified, c.said.empty() && c.expected != 17);  // an edit marks the change
  }
}

// What a name cell shows is what the save stores: 16 characters of the
// panel's set, typed or pasted.
TEST_F(EditorTest, ANameTakesAtMost16CharactersTypedOrPasted) {
  NewDatabase(model_dialog::MORVANE_PANEL);
  Click(editor(), NEW_INH);
  ASSERT_TRUE(StartTyping(TABLE, 'P'));
  TypeText(editor(), TABLE, "opescu Ionescu-Maria");
  EXPECT_EQ(Typed(TABLE), "Popescu Ionescu-");  // typing stops at 16
  EndEditing(TABLE);

  const char* pasted = "\u0162\u0103ran \u015Eerban-Constantin";  // Ţăran Şerban-Constantin
  const char* cut = "\u0162\u0103ran \u015Eerban-Con";
  Click(editor(), NEW_INH);
  ASSERT_TRUE(EditActiveCell(TABLE));
  Paste(TABLE, pasted);
  EXPECT_EQ(Typed(TABLE), cut);  // cut at once, before the cell is left
  EndEditing(TABLE);
  EXPECT_EQ(Name(1), "Popescu Ionescu-");
  EXPECT_EQ(Name(2), cut);

  Save(Path("names.mss"));
  const std::vector<Resident> saved =
      ReadResidents(DecodeMssFile(ReadFile(Path("names.mss"))).image);
  ASSERT_GE(saved.size(), 2u);
  EXPECT_EQ(BytesToUtf8(saved[0].name), Name(1));
  EXPECT_EQ(BytesToUtf8(saved[1].name), Name(2));
}

TEST_F(EditorTest, ANameRefusesCharactersThePanelCannotStore) {
  NewDatabase(model_dialog::MORVANE_PANEL);
  Click(editor(), NEW_INH);
  ASSERT_TRUE(StartTyping(TABLE, 'J'));
  Key(TABLE, 0xF8);
  EXPECT_EQ(Typed(TABLE), "J");  // ø is refused as it is typed
  TypeText(editor(), TABLE, "rgensen");
  Key(TABLE, 0x219);
  EndEditing(TABLE);
  EXPECT_EQ(Name(1), "Jrgensen\u015F");  // ș is stored, and then shown, as 1250's ş
  EXPECT_EQ(g_editor.modified, 1);

  // A paste that holds such a character is refused whole.
  ASSERT_TRUE(EditActiveCell(TABLE));
  Paste(TABLE, "J\u00F8rgensen");
  EXPECT_EQ(Typed(TABLE), "Jrgensen\u015F");
  EndEditing(TABLE);
  EXPECT_EQ(Name(1), "Jrgensen\u015F");
}

// A file's apartment numbers are 16 bits: they are shown and saved as stored;
// the column's range is for typing and for new rows.
TEST_F(EditorTest, ApartmentNumbersAbove255AreKeptAsStored) {
  PanelImage image = MorvaneFixture();
  std::vector<Resident> residents = ReadResidents(image);
  residents[1].apartment = 300;
  residents[2].apartment = 256;
  WriteResidents(image, residents);
  const std::vector<std::uint8_t> original = FileBytes(MODEL_MORVANE, image);
  Open(WriteFile("flats.mss", original));
  EXPECT_EQ(TableCellText(editor(), TABLE, MakePoint(1, 2)), "300");
  EXPECT_EQ(Number(TABLE, 1, 3), 256);
  EXPECT_TRUE(Messages().empty());
  Save(Path("flats-again.mss"));
  EXPECT_EQ(ReadFile(Path("flats-again.mss")), original);

  // Left without a change, the cell keeps its number; a new row takes the
  // lowest free number.
  ClickCell(TABLE, 1, 2);
  ASSERT_TRUE(EditActiveCell(TABLE));
  EndEditing(TABLE);
  EXPECT_EQ(Number(TABLE, 1, 2), 300);
  EXPECT_EQ(g_editor.modified, 0);
  Click(editor(), NEW_INH);
  EXPECT_EQ(Number(TABLE, 1, 4), 2);
}

// ---- the character grid ----------------------------------------------------------------

TEST_F(EditorTest, GridMovementFollowsTheBlocks) {
  NewDatabase(model_dialog::MORVANE_PANEL);
  struct Case {
    int cell;
    int key;
    int focus;          // the cell that has the focus afterwards
    const char* value;  // the first cell's value afterwards ("x" before the key)
  } cases[] = {
      {0, VKEY_UP, 0, "x"},
      {0, VKEY_DOWN, 16, "x"},
      {0, VKEY_LEFT, 0, "x"},
      {0, VKEY_RIGHT, 1, "x"},
      {0, 'a', 1, "a"},
      {15, VKEY_UP, 15, "x"},
      {15, VKEY_DOWN, 31, "x"},
      {15, VKEY_LEFT, 14, "x"},
      {15, VKEY_RIGHT, 16, "x"},
      {15, 'a', 16, "a"},
      {16, VKEY_UP, 0, "x"},
      {16, VKEY_DOWN, 32, "x"},
      {16, VKEY_LEFT, 15, "x"},
      {16, VKEY_RIGHT, 17, "x"},
      {16, 'a', 17, "a"},
      {31, VKEY_UP, 15, "x"},
      {31, VKEY_DOWN, 47, "x"},
      {31, VKEY_LEFT, 30, "x"},
      {31, VKEY_RIGHT, 31, "x"},
      {31, 'a', 31, "a"},
      {32, VKEY_UP, 16, "x"},
      {32, VKEY_DOWN, 48, "x"},
      {32, VKEY_LEFT, 32, "x"},
      {32, VKEY_RIGHT, 33, "x"},
      {32, 'a', 33, "a"},
      {47, VKEY_UP, 31, "x"},
      {47, VKEY_DOWN, 63, "x"},
      {47, VKEY_LEFT, 46, "x"},
      {47, VKEY_RIGHT, 48, "x"},
      {47, 'a', 48, "a"},
      {80, VKEY_UP, 64, "x"},
      {80, VKEY_DOWN, 80, "x"},
      {80, VKEY_LEFT, 79, "x"},
      {80, VKEY_RIGHT, 81, "x"},
      {80, 'a', 81, "a"},
      {95, VKEY_UP, 79, "x"},
      {95, VKEY_DOWN, 95, "x"},
      {95, VKEY_LEFT, 94, "x"},
      {95, VKEY_RIGHT, 95, "x"},
      {95, 'a', 95, "a"},
      // Backspace blanks the cell and moves back, except at a block's start.
      {5, VKEY_BACKSPACE, 4, " "},
      {0, VKEY_BACKSPACE, 0, "x"},
      {32, VKEY_BACKSPACE, 32, "x"},
      {33, VKEY_BACKSPACE, 32, " "},
      // Other special keys are the cell's own: Delete empties it.
      {40, VKEY_DELETE, 40, ""},
  };
  for (const Case& c : cases) {
    for (int k = 0; k < kCellCount; ++k) SetCtrlVal(editor(), cell_ctrls[k], "x");
    SetActiveCtrl(editor(), cell_ctrls[c.cell]);
    CellKey(c.cell, VKEY_HOME);
    CellKey(c.cell, c.key);
    const std::string what = std::to_string(c.cell) + " " + std::to_string(c.key);
    EXPECT_EQ(FocusedCell(), c.focus) << what;
    EXPECT_EQ(Cell(c.cell), c.value) << what;
    if (c.focus != c.cell) {
      EXPECT_EQ(Cell(c.focus), "x") << what;  // the cell moved to is untouched
    }
  }
}

TEST_F(EditorTest, TypingFillsTheCellsAndStopsAtABlocksEnd) {
  NewDatabase(model_dialog::MORVANE_PANEL);
  SetActiveCtrl(editor(), cell_ctrls[30]);
  CellKey(30, 'a');
  EXPECT_EQ(g_editor.modified, 1);
  CellKey(31, 'b');
  CellKey(31, 'c');  // replaces B; the focus stays in 31
  EXPECT_EQ(Cell(30), "a");
  EXPECT_EQ(Cell(31), "c");
  EXPECT_EQ(Cell(32), "");
  EXPECT_EQ(FocusedCell(), 31);
  CellKey(31, ' ');
  EXPECT_EQ(Cell(31), " ");

  // A letter of the character set is stored as its byte; one without a byte is
  // refused and the cell keeps its value.
  SetActiveCtrl(editor(), cell_ctrls[2]);
  CellKey(2, 0x21B);
  EXPECT_EQ(Cell(2), "\u0163");
  EXPECT_EQ(FocusedCell(), 3);
  SetCtrlVal(editor(), cell_ctrls[3], "q");
  CellKey(3, 0x436);
  EXPECT_EQ(Cell(3), "q");
  EXPECT_EQ(FocusedCell(), 3);

  // A paste is held to the same set: a character without a byte is refused.
  SetActiveCtrl(editor(), cell_ctrls[5]);
  Paste(cell_ctrls[5], "\u00F8");
  EXPECT_EQ(Cell(5), "");
  Paste(cell_ctrls[5], "\u00E9");
  EXPECT_EQ(Cell(5), "\u00E9");

  Save(Path("typed.mss"));
  const AddressText address = ReadAddressText(DecodeMssFile(ReadFile(Path("typed.mss"))).image);
  EXPECT_EQ(address[2], 0xFE);
  EXPECT_EQ(address[5], 0xE9);
  EXPECT_EQ(address[3], 'q');
  EXPECT_EQ(address[30], 'a');
  EXPECT_EQ(address[31], ' ');
}

TEST_F(EditorTest, DimmedCellsTakeNoKeys) {
  NewDatabase(model_dialog::KESTRIN_PANEL);
  CellKey(4, 'a');
  CellKey(4, VKEY_BACKSPACE);
  EXPECT_EQ(Cell(4), "");
  EXPECT_EQ(g_editor.modified, 0);
}

// ---- daily work: size, counts and title, keyboard, find, files from the desktop -----------

TEST_F(EditorTest, AResizedEditorShowsMoreRowsAndKeepsTheGridAndParameters) {
  Open(WriteFile("full.mss", FileBytes(MODEL_MORVANE, FullMorvaneImage())));
  EXPECT_EQ(Size(WindowRect(editor())), std::pair(942, 678));
  EXPECT_EQ(Size(WindowMinimumSize(editor())), std::pair(942, 678));
  const auto visibleRows = [&](int table) { return TableRowsShown(editor(), table); };
  const int residents = visibleRows(TABLE), codes = visibleRows(LISTA_TAG);
  const Rect cell = Place(cell_ctrls[40]), lockTime = Place(NUMERIC_ACCESS);

  ResizeWindow(editor(), 1200, 900);  // 258 wider, 222 higher
  ASSERT_TRUE(
      SettleUntil([&] { return Size(WindowRect(editor())) == std::pair(1200, 900); }, kDeadlineMs));
  const int rowHeight = TableRowHeight(editor(), TABLE);
  EXPECT_GE(visibleRows(TABLE), residents + 222 / rowHeight - 1);
  EXPECT_GE(visibleRows(LISTA_TAG), codes + 222 / rowHeight - 1);
  EXPECT_GT(visibleRows(TABLE), residents + 3);
  EXPECT_EQ(TableColumnWidth(editor(), TABLE, 1), 59);
  EXPECT_EQ(TableColumnWidth(editor(), TABLE, 2), 236 + 258);
  EXPECT_EQ(TableColumnWidth(editor(), LISTA_TAG, 1), 153);
  EXPECT_EQ(Box(Place(cell_ctrls[40])), Moved(cell, 258, 0));
  EXPECT_EQ(Box(Place(NUMERIC_ACCESS)), Moved(lockTime, 258, 0));
  const Rect table = Place(TABLE);
  EXPECT_EQ(Place(RESIDENT_COUNT).top, table.top + table.height - 1 + 5);
}

TEST_F(EditorTest, TheTitleNamesTheFileAndMarksUnsavedChangesAndTheCountsFollowTheRows) {
  const auto title = [&] { return Title(editor()); };
  NewDatabase(model_dialog::MORVANE_PANEL);
  EXPECT_EQ(title(), "Gestionare Baza de date - baza de date noua");
  EXPECT_EQ(Text(editor(), RESIDENT_COUNT), "0 / 255");
  EXPECT_EQ(Text(editor(), CODE_COUNT), "0 / 1000");
  Click(editor(), NEW_INH);
  EXPECT_EQ(title(), "Gestionare Baza de date - *baza de date noua");
  EXPECT_EQ(Text(editor(), RESIDENT_COUNT), "1 / 255");
  Save(Path("bloc.mss"));
  EXPECT_EQ(title(), "Gestionare Baza de date - bloc.mss");
  EXPECT_EQ(Text(editor(), RESIDENT_COUNT), "3 / 255");  // filled up to three by the save

  DispatchPanelEvent(editor(), EVENT_CLOSE, 0, 0);
  Open(WriteFile("fixture.mss", FileBytes(MODEL_MORVANE, MorvaneFixture())));
  EXPECT_EQ(title(), "Gestionare Baza de date - fixture.mss");
  EXPECT_EQ(Text(editor(), RESIDENT_COUNT), "3 / 255");
  EXPECT_EQ(Text(editor(), CODE_COUNT), "3 / 1000");
  ClickCell(LISTA_TAG, 1, 1);
  ClickCell(LISTA_TAG, 1, 2, KEYMOD_SHIFT);
  Key(LISTA_TAG, VKEY_DELETE);
  EXPECT_EQ(Text(editor(), CODE_COUNT), "1 / 1000");
  EXPECT_EQ(title(), "Gestionare Baza de date - *fixture.mss");
  // A save whose file dialog was cancelled keeps the mark.
  Save("");
  EXPECT_EQ(title(), "Gestionare Baza de date - *fixture.mss");
  Save(Path("renamed.mss"));
  EXPECT_EQ(title(), "Gestionare Baza de date - renamed.mss");
}

TEST_F(EditorTest, TabVisitsTheControlsInTheOrderTheyStandOnScreen) {
  struct Case {
    const char* window;
    int model_control;  // 0: the main window
    std::vector<int> order;
  } cases[] = {
      {"main window",
       0,
       {main_window::HELP, main_window::NEW_DB, main_window::HISTORY, main_window::OPEN_DB,
        main_window::LOAD_DB, main_window::ERASE_PANEL, main_window::LOAD_PATH,
        main_window::READ_DB, main_window::CONFIRM_READ, main_window::BACKUP_FIRST,
        main_window::VERIFY_AFTER}},
      // Each block of the character grid is one stop; the arrows move inside it.
      {"Morvane editor",
       model_dialog::MORVANE_PANEL,
       {LISTA_TAG, NEW_INH, VERIFY, SAVE_DB, TABLE, cell_ctrls[0], cell_ctrls[32], NUMERIC_ACCESS,
        NUMERIC_PANEL_ADDRESS, NUMERIC_ADD_TIME, NUMERIC_ADV_TIME, FIND_TEXT, FIND_NEXT,
        FIND_PREVIOUS, IMPORT_RESIDENTS, EXPORT_RESIDENTS, IMPORT_CODES, EXPORT_CODES}},
      {"Kestrin editor",
       model_dialog::KESTRIN_PANEL,
       {LISTA_TAG, VERIFY, SAVE_DB, NUMERIC_ACCESS, FIND_TEXT, FIND_NEXT, FIND_PREVIOUS,
        IMPORT_CODES, EXPORT_CODES}},
  };
  for (const Case& c : cases) {
    if (c.model_control) NewDatabase(c.model_control);
    const int panel = c.model_control ? editor() : main_panel;
    Activate(panel);
    SetActiveCtrl(panel, c.order.front());
    std::vector<int> forward{FocusedControl(panel)}, back{FocusedControl(panel)};
    for (std::size_t i = 0; i < c.order.size(); ++i) {
      Keys(panel, VKEY_TAB);
      forward.push_back(FocusedControl(panel));
    }
    for (std::size_t i = 0; i < c.order.size(); ++i) {
      Keys(panel, VKEY_TAB, KEYMOD_SHIFT);
      back.push_back(FocusedControl(panel));
    }
    std::vector<int> expected = c.order;
    expected.push_back(c.order.front());  // round again
    EXPECT_EQ(forward, expected) << c.window;
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(back, expected) << c.window;
    if (c.model_control) DispatchPanelEvent(editor(), EVENT_CLOSE, 0, 0);
  }
}

TEST_F(EditorTest, TabLeavesATableKeepingWhatWasTyped) {
  Open(WriteFile("fixture.mss", FileBytes(MODEL_MORVANE, MorvaneFixture())));
  Activate(editor());
  ClickCell(TABLE, 2, 1);
  Key(TABLE, VKEY_DOWN);  // the arrows move inside the table
  EXPECT_EQ(Active(TABLE).y, 2);
  ASSERT_TRUE(StartTyping(TABLE, 'm'));
  TypeText(editor(), TABLE, "aria");
  Key(TABLE, VKEY_TAB);
  EXPECT_EQ(FocusedControl(editor()), cell_ctrls[0]);
  EXPECT_EQ(Name(2), "maria");
  EXPECT_EQ(Active(TABLE).y, 2);
}

TEST_F(EditorTest, ButtonsArePressedAndShortcutsActFromTheKeyboard) {
  // Main window: Ctrl+O asks for a file as "Deschide" does, F1 is "Ajutor",
  // Ctrl+N is "Creaza"; in the model choice Space picks the focused model.
  Activate(main_panel);
  Keys(main_panel, 'o', KEYMOD_CTRL);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, DialogRequest::FileSelect);
  EXPECT_EQ(asked[0].buttonCode, 3);
  Keys(main_panel, FunctionKey(1));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Fisierul de ajutor nu exista.");
  Keys(main_panel, 'n', KEYMOD_CTRL);
  ASSERT_NE(editor(), 0);
  Activate(editor());
  EXPECT_EQ(FocusedControl(editor()), model_dialog::MORVANE_PANEL);
  Keys(editor(), ' ');
  ASSERT_EQ(g_editor.model, MODEL_MORVANE);

  // Editor: Space presses the focused "Locatar nou"; Ctrl+S saves with the name
  // still being typed; F1 is help here too; Ctrl+W is the close box.
  Activate(editor());
  SetActiveCtrl(editor(), NEW_INH);
  Keys(editor(), ' ');
  EXPECT_EQ(Rows(TABLE), 1);
  ASSERT_TRUE(StartTyping(TABLE, 'A'));
  TypeText(editor(), TABLE, "na");  // still typing
  answers.push_back({.result = 2, .path = Path("keys.mss")});
  Keys(editor(), 's', KEYMOD_CTRL);
  const std::vector<Resident> saved =
      ReadResidents(DecodeMssFile(ReadFile(Path("keys.mss"))).image);
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(std::string(saved[0].name.begin(), saved[0].name.begin() + 4), "Ana ");
  EXPECT_EQ(g_editor.modified, 0);
  Keys(editor(), FunctionKey(1));
  EXPECT_EQ(Messages().back().text, "Fisierul de ajutor nu exista.");
  Click(editor(), NEW_INH);
  const std::size_t before = Messages().size();
  Keys(editor(), 'w', KEYMOD_CTRL);  // asks; the answer is no
  ASSERT_EQ(Messages().size(), before + 1);
  EXPECT_EQ(Messages().back().text, kCloseQuestionText);
  EXPECT_EQ(editor(), 0);
  EXPECT_TRUE(Shown(main_panel));
}

TEST_F(EditorTest, FindGoesForwardAndBackThroughNamesApartmentsAndCodes) {
  // Residents: 1 Ioneşti, 2 ZZZZZZZZZZZZZZZZ, 17 Ioneşti; codes 1193046, 0, 16777215.
  Open(WriteFile("fixture.mss", FileBytes(MODEL_MORVANE, MorvaneFixture())));
  Activate(editor());
  Keys(editor(), 'f', KEYMOD_CTRL);
  ASSERT_EQ(FocusedControl(editor()), FIND_TEXT);
  TypeText(editor(), FIND_TEXT, "IONESTI");
  struct Step {
    int key;
    int modifiers;
    int table;
    Point cell;
    const char* result;
  };
  const auto walk = [&](const char* query, std::initializer_list<Step> steps) {
    for (const Step& s : steps) {
      Keys(editor(), s.key, s.modifiers);
      const Point p = Active(s.table);
      EXPECT_EQ(std::pair(p.x, p.y), std::pair(s.cell.x, s.cell.y)) << query << " " << s.result;
      EXPECT_EQ(Text(editor(), FIND_RESULT), s.result) << query;
      EXPECT_EQ(FocusedControl(editor()), FIND_TEXT);  // the search goes on from the box
    }
  };
  walk("IONESTI", {{VKEY_ENTER, KEYMOD_NONE, TABLE, {2, 1}, "1 din 2"},
                   {VKEY_ENTER, KEYMOD_NONE, TABLE, {2, 3}, "2 din 2"},
                   {FunctionKey(3), KEYMOD_NONE, TABLE, {2, 1}, "1 din 2"},
                   {FunctionKey(3), KEYMOD_SHIFT, TABLE, {2, 3}, "2 din 2"},
                   {FunctionKey(3), KEYMOD_SHIFT, TABLE, {2, 1}, "1 din 2"}});

  Keys(editor(), 'f', KEYMOD_CTRL);  // selects the text: typing replaces it
  TypeText(editor(), FIND_TEXT, "1");
  walk("1", {{VKEY_ENTER, KEYMOD_NONE, TABLE, {1, 1}, "1 din 4"},
             {VKEY_ENTER, KEYMOD_NONE, TABLE, {1, 3}, "2 din 4"},
             {VKEY_ENTER, KEYMOD_NONE, LISTA_TAG, {1, 1}, "3 din 4"},
             {VKEY_ENTER, KEYMOD_NONE, LISTA_TAG, {1, 3}, "4 din 4"},
             {VKEY_ENTER, KEYMOD_NONE, TABLE, {1, 1}, "1 din 4"},
             {FunctionKey(3), KEYMOD_SHIFT, LISTA_TAG, {1, 3}, "4 din 4"}});

  Keys(editor(), 'f', KEYMOD_CTRL);
  TypeText(editor(), FIND_TEXT, "Popescu");
  walk("Popescu", {{VKEY_ENTER, KEYMOD_NONE, LISTA_TAG, {1, 3}, kFindNothingText}});
}

TEST_F(EditorTest, AMatchFarDownIsScrolledIntoView) {
  Open(WriteFile("full.mss", FileBytes(MODEL_MORVANE, FullMorvaneImage())));
  SetCtrlVal(editor(), FIND_TEXT, "locatar 250");
  Click(editor(), FIND_NEXT);
  EXPECT_EQ(Active(TABLE).y, 250);
  EXPECT_TRUE(TableCellShown(editor(), TABLE, MakePoint(2, 250)));
}

TEST_F(EditorTest, FindFoldsCaseAndDiacritics) {
  struct Case {
    const char* text;
    const char* folded;
  } cases[] = {
      {"Ioneşti", "ionesti"}, {"ȘTEFĂNIȚĂ", "stefanita"}, {"Învârtire", "invartire"},
      {"ŢţŞş", "ttss"},       {"Nr. 17", "nr. 17"},       {"äß", "äß"},  // not Romanian: kept
  };
  for (const Case& c : cases) EXPECT_EQ(FoldForFind(c.text), c.folded) << c.text;
  const std::vector<std::string> cells = {"ana", "", "maria", "ana"};
  EXPECT_EQ(NextMatch(cells, "an", -1, true), 0);
  EXPECT_EQ(NextMatch(cells, "an", -1, false), 3);
  EXPECT_EQ(NextMatch(cells, "an", 3, true), 0);
  EXPECT_EQ(NextMatch(cells, "an", 0, false), 3);
  EXPECT_EQ(NextMatch(cells, "ria", 2, true), 2);  // the only match, found again
  EXPECT_EQ(NextMatch(cells, "x", -1, true), -1);
  EXPECT_EQ(NextMatch({}, "a", -1, true), -1);
}

TEST_F(EditorTest, AFileDroppedOnEitherWindowOpensAsDeschideWouldOpenIt) {
  const std::string fixture = WriteFile("dropped.mss", FileBytes(MODEL_MORVANE, MorvaneFixture()));
  const std::string full = WriteFile("full.mss", FileBytes(MODEL_MORVANE, FullMorvaneImage()));
  const std::string shortFile = WriteFile("short.mss", std::vector<std::uint8_t>(100, 0xF2));
  SetCtrlVal(main_panel, main_window::LOAD_PATH, "/somewhere/loaded.mss");

  // A refused file: the usual box, and the main window as it was.
  Drop(main_panel, main_window::NEW_DB, shortFile);
  ASSERT_TRUE(SettleUntil([&] { return Messages().size() == 1; }, kDeadlineMs));
  EXPECT_EQ(Messages()[0].title, "Eroare");
  EXPECT_EQ(editor(), 0);
  EXPECT_EQ(Text(main_panel, main_window::LOAD_PATH), "/somewhere/loaded.mss");

  Drop(main_panel, main_window::LOAD_PATH, fixture);
  ASSERT_TRUE(SettleUntil([&] { return editor() > 0; }, kDeadlineMs));
  EXPECT_FALSE(Shown(main_panel));
  EXPECT_EQ(Rows(TABLE), 3);
  EXPECT_EQ(Text(main_panel, main_window::LOAD_PATH), "");
  EXPECT_EQ(Title(editor()), "Gestionare Baza de date - dropped.mss");

  // On the editor, over a character cell (which would take the path as text):
  // unsaved changes are asked about first, as by the close box.
  Click(editor(), NEW_INH);
  Drop(editor(), cell_ctrls[5], full);
  ASSERT_TRUE(SettleUntil([&] { return Rows(TABLE) == 255; }, kDeadlineMs));
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1].text, kCloseQuestionText);
  EXPECT_EQ(Title(editor()), "Gestionare Baza de date - full.mss");
  EXPECT_EQ(g_editor.modified, 0);
}

#ifndef _WIN32  // a FIFO and /dev/zero are the POSIX systems' own
// A device has no end to read to and a FIFO no content to open: whichever way
// such a path comes (Deschide, Incarca, a drop on an editor with unsaved
// edits), the one box is "Eroare" with the path and why, and nothing changes,
// not even the editor's edits (no close question comes before the refusal).
TEST_F(EditorTest, ADeviceOrAFifoIsRefusedWithoutWaitingOrReading) {
  const std::string fifo = Path("fifo.mss");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string reason = "Nu este un fisier obisnuit (este un dispozitiv sau o conducta)";
  for (const std::string& path : {std::string("/dev/zero"), fifo}) {
    SCOPED_TRACE(path);
    const std::string box = FileErrorText(FileAccess::Read, path, reason);
    asked.clear();
    Open(path);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].title, "Eroare");
    EXPECT_EQ(Messages()[0].text, box);
    EXPECT_EQ(editor(), 0);

    asked.clear();
    SetCtrlVal(main_panel, main_window::LOAD_PATH, "/somewhere/loaded.mss");
    answers.push_back({.result = 1, .path = path});
    Click(main_panel, main_window::LOAD_DB);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, box);
    EXPECT_EQ(Text(main_panel, main_window::LOAD_PATH), "/somewhere/loaded.mss");

    NewDatabase(model_dialog::MORVANE_PANEL);
    Click(editor(), NEW_INH);
    ASSERT_EQ(g_editor.modified, 1);
    asked.clear();
    Drop(editor(), cell_ctrls[5], path);
    ASSERT_TRUE(SettleUntil([&] { return !Messages().empty(); }, kDeadlineMs));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, box);
    EXPECT_EQ(g_editor.modified, 1);
    g_editor.modified = 0;
    DispatchPanelEvent(editor(), EVENT_CLOSE, 0, 0);
  }
}
#endif

}  // namespace
