// The database editor on the offscreen platform: the editor window and the
// model dialog, open, save and close with real files, the two tables and the
// character grid, driven with real mouse and key events; dialogs answered by
// the test.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <deque>
#include <string>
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
#include "tests/support/modal_box.h"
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
  QWidget* CellWidget(int k) { return ControlWidget(editor(), cell_ctrls[k]); }
  // The cell that has the editor window's keyboard focus, or -1.
  int FocusedCell() {
    QWidget* focus = PanelWidget(editor())->focusWidget();
    for (int k = 0; k < kCellCount; ++k)
      if (CellWidget(k) == focus) return k;
    return -1;
  }

  // Types into the active cell of a table, as a user does: the first key
  // starts editing in place, the rest go to the cell's editor; Return ends it.
  void TypeInActiveCell(int table, const QString& text) {
    QLineEdit* cellEditor = StartTyping(table, text[0].toLatin1());
    ASSERT_NE(cellEditor, nullptr);
    QTest::keyClicks(cellEditor, text.mid(1));
    EndEditing(Table(table), cellEditor);
  }

  // The first key typed on a table starts editing its active cell: the cell's editor.
  QLineEdit* StartTyping(int table, char first) {
    QTableWidget* t = Table(table);
    QTest::keyClick(t, first);
    return qobject_cast<QLineEdit*>(t->indexWidget(t->currentIndex()));
  }

  // Return in a cell's editor: the view takes the value once the key has been handled.
  void EndEditing(QTableWidget* t, QWidget* cellEditor) {
    const QModelIndex cell = t->currentIndex();
    QTest::keyClick(cellEditor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t->indexWidget(cell) == nullptr; }, kDeadlineMs));
  }

  // The control whose widget has the window's keyboard focus (a character
  // cell's own control included), or 0.
  int FocusedControl(int panel) {
    QWidget* focus = PanelWidget(panel)->focusWidget();
    for (int control = 2; focus && control < 256; ++control) {
      QWidget* w = ControlWidget(panel, control);
      if (w && (w == focus || w->isAncestorOf(focus))) return control;
    }
    return 0;
  }

  Point Active(int table) {
    Point p{};
    GetActiveTableCell(editor(), table, &p);
    return p;
  }

  // A file dragged from a file manager (which also offers its path as text)
  // and dropped on a widget, as the desktop delivers it.
  void Drop(QWidget* target, const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    data.setText(QString::fromStdString(path));
    QDragEnterEvent enter(QPoint(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(4, 4), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
  }

  // Starts editing the active cell with F2: its editor.
  QLineEdit* EditActiveCell(int table) {
    QTableWidget* t = Table(table);
    QTest::keyClick(t, Qt::Key_F2);
    return qobject_cast<QLineEdit*>(t->indexWidget(t->currentIndex()));
  }

  void Paste(QWidget* box, const char* utf8) {
    QApplication::clipboard()->setText(QString::fromUtf8(utf8));
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
  }
};

// ---- the window and the model dialog ---------------------------------------------------

TEST_F(EditorTest, ANewMorvaneDatabaseShowsTheEditorInItsInitialState) {
  NewDatabase(model_dialog::MORVANE_PANEL);
  QWidget* window = PanelWidget(editor());
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(PanelWidget(main_panel)->isVisible());
  EXPECT_EQ(window->windowTitle(), "Gestionare Baza de date - baza de date noua");
  EXPECT_EQ(window->size(), QSize(942, 678));
  EXPECT_EQ(g_editor.model, MODEL_MORVANE);
  EXPECT_EQ(g_editor.modified, 0);

  EXPECT_EQ(Text(editor(), TEXT_PANEL_TYPE), "Panou de bloc Morvane");
  EXPECT_EQ(Text(editor(), NEW_INH), "Locatar nou");
  EXPECT_EQ(Text(editor(), SAVE_DB), "Salveaza B.D.");
  EXPECT_EQ(ControlWidget(editor(), NEW_INH)->size(), QSize(98, 26));
  EXPECT_EQ(ControlWidget(editor(), SAVE_DB)->size(), QSize(107, 26));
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
    QWidget* box = ControlWidget(editor(), p.control);
    EXPECT_EQ(Value(p.control), p.initial) << p.label;
    EXPECT_EQ(box->accessibleName().toStdString(), p.label);
    // The arrows stop at the range's ends.
    for (int i = 0; i < 25; ++i) QTest::keyClick(box, Qt::Key_Down);
    EXPECT_EQ(Value(p.control), p.minimum) << p.label;
    for (int i = 0; i < 25; ++i) QTest::keyClick(box, Qt::Key_Up);
    EXPECT_EQ(Value(p.control), p.maximum) << p.label;
  }

  QTableWidget* residents = Table(TABLE);
  EXPECT_EQ(residents->rowCount(), 0);
  EXPECT_EQ(residents->horizontalHeaderItem(0)->text(), "Nr.Ap.");
  EXPECT_EQ(residents->horizontalHeaderItem(1)->text(), "Nume");
  EXPECT_EQ(residents->columnWidth(0), 59);
  EXPECT_EQ(residents->columnWidth(1), 236);
  QTableWidget* codes = Table(LISTA_TAG);
  EXPECT_EQ(codes->rowCount(), 0);
  EXPECT_EQ(codes->columnWidth(0), 153);
  EXPECT_EQ(codes->accessibleName(),
            "Coduri de acces");  // its label above says "Codurile de acces RFID"

  // Six rows of 16 cells, 18 x 21, neighbours sharing their border; cell k
  // is STRING for k = 0 and STRING_<k+1> after it.
  const PanelDef* def = FindPanelDef(ui::kResource, ui::BAZA_DATE);
  const QPoint origin = CellWidget(0)->pos();
  for (int k = 0; k < kCellCount; ++k) {
    QWidget* cell = CellWidget(k);
    EXPECT_EQ(Cell(k), "");
    EXPECT_EQ(cell->size(), QSize(18, 21)) << k;
    EXPECT_EQ(cell->x(), origin.x() + 17 * (k % 16)) << k;
    const int row = k / 16;
    if (row == 1 || row > 2) {
      EXPECT_EQ(cell->y(), CellWidget(k - 16)->y() + 20) << k;
    }
    auto it = std::find_if(def->controls.begin(), def->controls.end(),
                           [&](const ControlDef& d) { return d.id == cell_ctrls[k]; });
    ASSERT_NE(it, def->controls.end());
    EXPECT_EQ(std::string(it->constant), k == 0 ? "STRING" : "STRING_" + std::to_string(k + 1));
  }
  // The advertisement block stands below the heading "Reclama", under the address block.
  EXPECT_GT(CellWidget(32)->y(), ControlWidget(editor(), TEXTMSG_3)->y());
  EXPECT_GT(ControlWidget(editor(), TEXTMSG_3)->y(), CellWidget(16)->y());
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
  QWidget* dialog = PanelWidget(editor());
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(PanelWidget(main_panel)->isVisible());
  EXPECT_EQ(dialog->windowTitle(), "Select Panel Type");
  EXPECT_EQ(dialog->size(), QSize(265, 132));
  EXPECT_EQ(Text(editor(), model_dialog::TEXTMSG), "Selectati modelul panoului :");
  EXPECT_EQ(Text(editor(), model_dialog::MORVANE_PANEL), "BLOC MORVANE");
  EXPECT_EQ(Text(editor(), model_dialog::KESTRIN_PANEL), "BLOC KESTRIN");
  QWidget* morvane = ControlWidget(editor(), model_dialog::MORVANE_PANEL);
  QWidget* kestrin = ControlWidget(editor(), model_dialog::KESTRIN_PANEL);
  EXPECT_LT(morvane->y(), kestrin->y());
  EXPECT_EQ(morvane->x(), kestrin->x());
  EXPECT_FALSE(static_cast<QCheckBox*>(morvane)->isChecked());

  // Other keys and the close box do nothing.
  QTest::keyClick(dialog, Qt::Key_A);
  QTest::keyClick(morvane, Qt::Key_Return);
  dialog->close();
  EXPECT_EQ(PanelWidget(editor()), dialog);
  EXPECT_TRUE(dialog->isVisible());

  QTest::keyClick(morvane, Qt::Key_Escape);
  EXPECT_EQ(PanelWidget(editor()), nullptr);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_TRUE(PanelWidget(main_panel)->isVisible());
  EXPECT_EQ(g_editor.model, MODEL_NONE);
  EXPECT_TRUE(asked.empty());
}

TEST_F(EditorTest, TheModelDialogClosesWhenTheMainWindowTakesTheFocus) {
  Click(main_panel, main_window::NEW_DB);
  // Discarded windows are deleted by the event loop that the wait runs.
  QPointer<QWidget> dialog = PanelWidget(editor());
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialog && dialog->isActiveWindow(); }, kDeadlineMs));
  PanelWidget(main_panel)->activateWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog || !dialog->isVisible(); }, kDeadlineMs));
  EXPECT_EQ(PanelWidget(editor()), nullptr);
  EXPECT_TRUE(PanelWidget(main_panel)->isVisible());
}

TEST_F(EditorTest, AModelChoiceOpensTheEditorExactlyOnce) {
  Click(main_panel, main_window::NEW_DB);
  const int dialog = editor();
  QWidget* dialogWindow = PanelWidget(dialog);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogWindow->isActiveWindow(); }, kDeadlineMs));
  Click(dialog, model_dialog::KESTRIN_PANEL);
  const int opened = editor();
  ASSERT_NE(opened, dialog);
  QWidget* window = PanelWidget(opened);
  ASSERT_NE(window, nullptr);
  // The dialog's loss of focus comes after the choice; it must close nothing.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }, kDeadlineMs));
  DispatchPanelEvent(dialog, EVENT_LOST_FOCUS, 0, 0);
  EXPECT_EQ(editor(), opened);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(PanelWidget(main_panel)->isVisible());
  int editors = 0;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) editors += w->windowTitle().startsWith("Gestionare Baza de date") ? 1 : 100;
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

  ASSERT_NE(PanelWidget(editor()), nullptr);
  EXPECT_FALSE(PanelWidget(main_panel)->isVisible());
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
  const std::string folderPath = folder.path().toStdString();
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
  QFile::setPermissions(QString::fromStdString(unreadable), QFileDevice::WriteOwner);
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
  Link().State().programming_mode = true;
  Link().State().panel_model = MODEL_MORVANE;
  g_editor.modified = 1;
  Save(Path("copy.mss"));

  EXPECT_EQ(ReadFile(Path("copy.mss")), original);
  EXPECT_EQ(asked.back().buttonCode, 1);
  EXPECT_EQ(asked.back().typeList, "");
  EXPECT_EQ(g_editor.modified, 0);
  EXPECT_NE(PanelWidget(editor()), nullptr);  // the editor stays open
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
}

// ---- close --------------------------------------------------------------------------------

TEST_F(EditorTest, CloseAsksOnlyWhenSomethingChanged) {
  const std::string file = WriteFile("morvane.mss", FileBytes(MODEL_MORVANE, MorvaneFixture()));
  QWidget* closed = nullptr;
  const auto closeBox = [&] {
    closed = PanelWidget(editor());
    closed->close();
  };

  // Nothing changed: no question.
  Open(file);
  closeBox();
  EXPECT_EQ(editor(), 0);
  EXPECT_FALSE(closed->isVisible());
  EXPECT_TRUE(PanelWidget(main_panel)->isVisible());
  EXPECT_TRUE(Messages().empty());

  // Escape, or the box's close button, answer nothing: the editor stays open
  // with its edits, and the next close asks again.
  Open(file);
  QTest::keyClick(ControlWidget(editor(), NUMERIC_ACCESS), Qt::Key_Up);
  EXPECT_EQ(g_editor.modified, 1);
  SetDialogResponder({});  // the real box
  const std::function<void(QMessageBox*)> dismissals[] = {
      [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); },
      [](QMessageBox* box) { box->close(); },
  };
  for (const auto& dismiss : dismissals) {
    QString question;
    AnswerNextMessageBox([&](QMessageBox* box) {
      question = box->text();
      dismiss(box);
    });
    closeBox();
    EXPECT_EQ(question, kCloseQuestionText);
    EXPECT_EQ(PanelWidget(editor()), closed);
    EXPECT_TRUE(closed->isVisible());
    EXPECT_FALSE(PanelWidget(main_panel)->isVisible());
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
  QTest::keyClick(ControlWidget(editor(), NUMERIC_ACCESS), Qt::Key_Up);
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
  EXPECT_EQ(PanelWidget(editor())->focusWidget(), Table(TABLE));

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
  QTableWidget* t = Table(TABLE);
  ClickCell(TABLE, 2, 3);
  QTest::keyClick(t, Qt::Key_Delete);
  ASSERT_EQ(Rows(TABLE), 254);
  EXPECT_EQ(Number(TABLE, 1, 2), 2);
  EXPECT_EQ(Number(TABLE, 1, 3), 4);  // the rows below moved up, numbers unchanged
  EXPECT_EQ(g_editor.modified, 1);

  // While a name is being typed, Delete edits the text.
  ClickCell(TABLE, 2, 5);
  TypeInActiveCell(TABLE, "Ana");  // ends editing; edit again and delete inside the text
  QTest::keyClick(t, Qt::Key_F2);
  QWidget* cellEditor = t->indexWidget(t->currentIndex());
  ASSERT_NE(cellEditor, nullptr);
  QTest::keyClick(cellEditor, Qt::Key_Home);
  QTest::keyClick(cellEditor, Qt::Key_Delete);
  EndEditing(t, cellEditor);
  EXPECT_EQ(Rows(TABLE), 254);
  EXPECT_EQ(Name(5), "na");

  // No active cell: nothing goes.
  t->setCurrentIndex(QModelIndex());
  QTest::keyClick(t, Qt::Key_Delete);
  EXPECT_EQ(Rows(TABLE), 254);
}

// The selection is made as users make it: a click, then Shift- or Ctrl-clicks,
// and Ctrl with the arrows to move the active cell without changing the selection.
TEST_F(EditorTest, DeleteInTheCodeTableRemovesExactlyTheSelectedRows) {
  // Codes 1000, each row holds its own number: code of row r = (r - 1) * 16777 + 1.
  const auto rowOfCode = [](long long code) { return static_cast<int>((code - 1) / 16777 + 1); };
  struct Step {
    Qt::KeyboardModifiers modifiers;
    int row;  // clicked; 0: Ctrl with an arrow instead
    Qt::Key arrow = Qt::Key_unknown;
  };
  constexpr Qt::KeyboardModifiers kPlain = Qt::NoModifier, kShift = Qt::ShiftModifier,
                                  kCtrl = Qt::ControlModifier;
  const Step ctrlUp{kCtrl, 0, Qt::Key_Up}, ctrlDown{kCtrl, 0, Qt::Key_Down};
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
      {"an active cell without a selection", {{kPlain, 5}}, 5, {}},
  };
  const std::string file = WriteFile("full.mss", FileBytes(MODEL_MORVANE, FullMorvaneImage()));
  for (const Case& c : cases) {
    Open(file);
    for (const Step& step : c.steps) {
      if (step.row)
        ClickCell(LISTA_TAG, 1, step.row, step.modifiers);
      else
        QTest::keyClick(Table(LISTA_TAG), step.arrow, step.modifiers);
    }
    Point active{};
    GetActiveTableCell(editor(), LISTA_TAG, &active);
    EXPECT_EQ(active.y, c.active_row) << c.name;
    QTest::keyClick(Table(LISTA_TAG), Qt::Key_Delete);

    std::vector<int> kept;
    for (int row = 1; row <= 1000; ++row)
      if (std::find(c.removed.begin(), c.removed.end(), row) == c.removed.end())
        kept.push_back(row);
    std::vector<int> left;
    for (int row = 1; row <= Rows(LISTA_TAG); ++row)
      left.push_back(rowOfCode(Number(LISTA_TAG, 1, row)));
    EXPECT_EQ(left, kept) << c.name;
    EXPECT_EQ(g_editor.modified, !c.removed.empty()) << c.name;
    g_editor.modified = 0;
    DispatchPanelEvent(editor(), EVENT_CLOSE, 0, 0);
  }

  // While a code is being edited, Delete edits its text and no selected row goes.
  Open(file);
  ClickCell(LISTA_TAG, 1, 2);
  ClickCell(LISTA_TAG, 1, 4, kShift);
  QLineEdit* cellEditor = EditActiveCell(LISTA_TAG);
  ASSERT_NE(cellEditor, nullptr);
  EXPECT_EQ(cellEditor->text(), "50332");
  QTest::keyClick(cellEditor, Qt::Key_Home);
  QTest::keyClick(cellEditor, Qt::Key_Delete);
  EndEditing(Table(LISTA_TAG), cellEditor);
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
    QTableWidget* t = Table(c.table);
    QTest::keyClick(t, c.typed[0]);
    auto* cellEditor = qobject_cast<QLineEdit*>(t->indexWidget(t->currentIndex()));
    const bool digits = c.typed[0] >= '0' && c.typed[0] <= '9';
    if (cellEditor && !digits) {
      QTest::keyClick(cellEditor, Qt::Key_Escape);
    } else if (cellEditor) {
      QTest::keyClicks(cellEditor, QString(c.typed).mid(1));
      EXPECT_EQ(cellEditor->text().toStdString(), c.typed);  // no digit dropped
      if (c.said.empty()) {
        EndEditing(t, cellEditor);
      } else {
        QTest::keyClick(cellEditor, Qt::Key_Return);  // not taken: the editor stays
        EXPECT_NE(t->indexWidget(t->currentIndex()), nullptr);
        QTest::keyClick(cellEditor, Qt::Key_Escape);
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
  QTableWidget* t = Table(TABLE);
  QLineEdit* cellEditor = StartTyping(TABLE, 'P');
  ASSERT_NE(cellEditor, nullptr);
  QTest::keyClicks(cellEditor, "opescu-Ionescu Maria");
  EXPECT_EQ(cellEditor->text(), "Popescu-Ionescu ");  // typing stops at 16
  EndEditing(t, cellEditor);

  const char* pasted = "\u0162\u0103ran \u015Eerban-Constantin";  // Ţăran Şerban-Constantin
  const char* cut = "\u0162\u0103ran \u015Eerban-Con";
  Click(editor(), NEW_INH);
  cellEditor = EditActiveCell(TABLE);
  ASSERT_NE(cellEditor, nullptr);
  Paste(cellEditor, pasted);
  EXPECT_EQ(cellEditor->text().toStdString(), cut);  // cut at once, before the cell is left
  EndEditing(t, cellEditor);
  EXPECT_EQ(Name(1), "Popescu-Ionescu ");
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
  QTableWidget* t = Table(TABLE);
  QLineEdit* cellEditor = StartTyping(TABLE, 'J');
  ASSERT_NE(cellEditor, nullptr);
  QTest::sendKeyEvent(QTest::Click, cellEditor, Qt::Key_unknown, QString::fromUtf8("\u00F8"),
                      Qt::NoModifier);
  EXPECT_EQ(cellEditor->text(), "J");  // ø is refused as it is typed
  QTest::keyClicks(cellEditor, "rgensen");
  QTest::sendKeyEvent(QTest::Click, cellEditor, Qt::Key_unknown, QString::fromUtf8("\u0219"),
                      Qt::NoModifier);
  EndEditing(t, cellEditor);
  EXPECT_EQ(Name(1), "Jrgensen\u015F");  // ș is stored, and then shown, as 1250's ş
  EXPECT_EQ(g_editor.modified, 1);

  // A paste that holds such a character is refused whole.
  cellEditor = EditActiveCell(TABLE);
  ASSERT_NE(cellEditor, nullptr);
  Paste(cellEditor, "J\u00F8rgensen");
  EXPECT_EQ(cellEditor->text(), "Jrgensen\u015F");
  EndEditing(t, cellEditor);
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
  EXPECT_EQ(Table(TABLE)->item(1, 0)->text(), "300");
  EXPECT_EQ(Number(TABLE, 1, 3), 256);
  EXPECT_TRUE(Messages().empty());
  Save(Path("flats-again.mss"));
  EXPECT_EQ(ReadFile(Path("flats-again.mss")), original);

  // Left without a change, the cell keeps its number; a new row takes the
  // lowest free number.
  ClickCell(TABLE, 1, 2);
  QLineEdit* cellEditor = EditActiveCell(TABLE);
  ASSERT_NE(cellEditor, nullptr);
  EndEditing(Table(TABLE), cellEditor);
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
    Qt::Key key;
    int focus;          // the cell that has the focus afterwards
    const char* value;  // the first cell's value afterwards ("x" before the key)
  } cases[] = {
      {0, Qt::Key_Up, 0, "x"},
      {0, Qt::Key_Down, 16, "x"},
      {0, Qt::Key_Left, 0, "x"},
      {0, Qt::Key_Right, 1, "x"},
      {0, Qt::Key_A, 1, "a"},
      {15, Qt::Key_Up, 15, "x"},
      {15, Qt::Key_Down, 31, "x"},
      {15, Qt::Key_Left, 14, "x"},
      {15, Qt::Key_Right, 16, "x"},
      {15, Qt::Key_A, 16, "a"},
      {16, Qt::Key_Up, 0, "x"},
      {16, Qt::Key_Down, 32, "x"},
      {16, Qt::Key_Left, 15, "x"},
      {16, Qt::Key_Right, 17, "x"},
      {16, Qt::Key_A, 17, "a"},
      {31, Qt::Key_Up, 15, "x"},
      {31, Qt::Key_Down, 47, "x"},
      {31, Qt::Key_Left, 30, "x"},
      {31, Qt::Key_Right, 31, "x"},
      {31, Qt::Key_A, 31, "a"},
      {32, Qt::Key_Up, 16, "x"},
      {32, Qt::Key_Down, 48, "x"},
      {32, Qt::Key_Left, 32, "x"},
      {32, Qt::Key_Right, 33, "x"},
      {32, Qt::Key_A, 33, "a"},
      {47, Qt::Key_Up, 31, "x"},
      {47, Qt::Key_Down, 63, "x"},
      {47, Qt::Key_Left, 46, "x"},
      {47, Qt::Key_Right, 48, "x"},
      {47, Qt::Key_A, 48, "a"},
      {80, Qt::Key_Up, 64, "x"},
      {80, Qt::Key_Down, 80, "x"},
      {80, Qt::Key_Left, 79, "x"},
      {80, Qt::Key_Right, 81, "x"},
      {80, Qt::Key_A, 81, "a"},
      {95, Qt::Key_Up, 79, "x"},
      {95, Qt::Key_Down, 95, "x"},
      {95, Qt::Key_Left, 94, "x"},
      {95, Qt::Key_Right, 95, "x"},
      {95, Qt::Key_A, 95, "a"},
      // Backspace blanks the cell and moves back, except at a block's start.
      {5, Qt::Key_Backspace, 4, " "},
      {0, Qt::Key_Backspace, 0, "x"},
      {32, Qt::Key_Backspace, 32, "x"},
      {33, Qt::Key_Backspace, 32, " "},
      // Other special keys are the cell's own: Delete empties it.
      {40, Qt::Key_Delete, 40, ""},
  };
  for (const Case& c : cases) {
    for (int k = 0; k < kCellCount; ++k) SetCtrlVal(editor(), cell_ctrls[k], "x");
    SetActiveCtrl(editor(), cell_ctrls[c.cell]);
    QLineEdit* box = static_cast<QLineEdit*>(CellWidget(c.cell));
    box->home(false);
    QTest::keyClick(box, c.key);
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
  QTest::keyClick(CellWidget(30), Qt::Key_A);
  EXPECT_EQ(g_editor.modified, 1);
  QTest::keyClick(CellWidget(31), Qt::Key_B);
  QTest::keyClick(CellWidget(31), Qt::Key_C);  // replaces B; the focus stays in 31
  EXPECT_EQ(Cell(30), "a");
  EXPECT_EQ(Cell(31), "c");
  EXPECT_EQ(Cell(32), "");
  EXPECT_EQ(FocusedCell(), 31);
  QTest::keyClick(CellWidget(31), Qt::Key_Space);
  EXPECT_EQ(Cell(31), " ");

  // A letter of the character set is stored as its byte; one without a byte is
  // refused and the cell keeps its value.
  SetActiveCtrl(editor(), cell_ctrls[2]);
  QTest::sendKeyEvent(QTest::Click, CellWidget(2), Qt::Key_unknown, QString::fromUtf8("\u021B"),
                      Qt::NoModifier);
  EXPECT_EQ(Cell(2), "\u0163");
  EXPECT_EQ(FocusedCell(), 3);
  SetCtrlVal(editor(), cell_ctrls[3], "q");
  QTest::sendKeyEvent(QTest::Click, CellWidget(3), Qt::Key_unknown, QString::fromUtf8("\u0436"),
                      Qt::NoModifier);
  EXPECT_EQ(Cell(3), "q");
  EXPECT_EQ(FocusedCell(), 3);

  // A paste is held to the same set: a character without a byte is refused.
  SetActiveCtrl(editor(), cell_ctrls[5]);
  Paste(CellWidget(5), "\u00F8");
  EXPECT_EQ(Cell(5), "");
  Paste(CellWidget(5), "\u00E9");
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
  QTest::keyClick(CellWidget(4), Qt::Key_A);
  QTest::keyClick(CellWidget(4), Qt::Key_Backspace);
  EXPECT_EQ(Cell(4), "");
  EXPECT_EQ(g_editor.modified, 0);
}

// ---- daily work: size, counts and title, keyboard, find, files from the desktop -----------

TEST_F(EditorTest, AResizedEditorShowsMoreRowsAndKeepsTheGridAndParameters) {
  Open(WriteFile("full.mss", FileBytes(MODEL_MORVANE, FullMorvaneImage())));
  QWidget* window = PanelWidget(editor());
  EXPECT_EQ(window->size(), QSize(942, 678));
  EXPECT_EQ(window->minimumSize(), QSize(942, 678));
  const auto visibleRows = [&](int table) {
    QTableWidget* t = Table(table);
    return t->rowAt(t->viewport()->height() - 1) - t->rowAt(0) + 1;
  };
  const int residents = visibleRows(TABLE), codes = visibleRows(LISTA_TAG);
  const QRect cell = CellWidget(40)->geometry(),
              lockTime = ControlWidget(editor(), NUMERIC_ACCESS)->geometry();

  window->resize(1200, 900);  // 258 wider, 222 higher
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == QSize(1200, 900); }, kDeadlineMs));
  const int rowHeight = Table(TABLE)->rowHeight(0);
  EXPECT_GE(visibleRows(TABLE), residents + 222 / rowHeight - 1);
  EXPECT_GE(visibleRows(LISTA_TAG), codes + 222 / rowHeight - 1);
  EXPECT_GT(visibleRows(TABLE), residents + 3);
  EXPECT_EQ(Table(TABLE)->columnWidth(0), 59);
  EXPECT_EQ(Table(TABLE)->columnWidth(1), 236 + 258);
  EXPECT_EQ(Table(LISTA_TAG)->columnWidth(0), 153);
  EXPECT_EQ(CellWidget(40)->geometry(), cell.translated(258, 0));
  EXPECT_EQ(ControlWidget(editor(), NUMERIC_ACCESS)->geometry(), lockTime.translated(258, 0));
  EXPECT_EQ(ControlWidget(editor(), RESIDENT_COUNT)->y(), Table(TABLE)->geometry().bottom() + 5);
}

TEST_F(EditorTest, TheTitleNamesTheFileAndMarksUnsavedChangesAndTheCountsFollowTheRows) {
  const auto title = [&] { return PanelWidget(editor())->windowTitle().toStdString(); };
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
  ClickCell(LISTA_TAG, 1, 2, Qt::ShiftModifier);
  QTest::keyClick(Table(LISTA_TAG), Qt::Key_Delete);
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
       {main_window::HELP, main_window::NEW_DB, main_window::OPEN_DB, main_window::LOAD_DB,
        main_window::ERASE_PANEL, main_window::LOAD_PATH, main_window::READ_DB,
        main_window::CONFIRM_READ, main_window::BACKUP_FIRST, main_window::VERIFY_AFTER}},
      // Each block of the character grid is one stop; the arrows move inside it.
      {"Morvane editor",
       model_dialog::MORVANE_PANEL,
       {LISTA_TAG, NEW_INH, SAVE_DB, TABLE, cell_ctrls[0], cell_ctrls[32], NUMERIC_ACCESS,
        NUMERIC_PANEL_ADDRESS, NUMERIC_ADD_TIME, NUMERIC_ADV_TIME, FIND_TEXT, FIND_NEXT,
        FIND_PREVIOUS, IMPORT_RESIDENTS, EXPORT_RESIDENTS, IMPORT_CODES, EXPORT_CODES}},
      {"Kestrin editor",
       model_dialog::KESTRIN_PANEL,
       {LISTA_TAG, SAVE_DB, NUMERIC_ACCESS, FIND_TEXT, FIND_NEXT, FIND_PREVIOUS, IMPORT_CODES,
        EXPORT_CODES}},
  };
  for (const Case& c : cases) {
    if (c.model_control) NewDatabase(c.model_control);
    const int panel = c.model_control ? editor() : main_panel;
    Activate(panel);
    SetActiveCtrl(panel, c.order.front());
    std::vector<int> forward{FocusedControl(panel)}, back{FocusedControl(panel)};
    for (std::size_t i = 0; i < c.order.size(); ++i) {
      Keys(panel, Qt::Key_Tab);
      forward.push_back(FocusedControl(panel));
    }
    for (std::size_t i = 0; i < c.order.size(); ++i) {
      Keys(panel, Qt::Key_Backtab, Qt::ShiftModifier);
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
  QTableWidget* t = Table(TABLE);
  QTest::keyClick(t, Qt::Key_Down);  // the arrows move inside the table
  EXPECT_EQ(Active(TABLE).y, 2);
  QTest::keyClick(t, Qt::Key_M);
  QWidget* cellEditor = t->indexWidget(t->currentIndex());
  ASSERT_NE(cellEditor, nullptr);
  QTest::keyClicks(cellEditor, "aria");
  QTest::keyClick(cellEditor, Qt::Key_Tab);
  EXPECT_EQ(FocusedControl(editor()), cell_ctrls[0]);
  EXPECT_EQ(Name(2), "maria");
  EXPECT_EQ(Active(TABLE).y, 2);
}

TEST_F(EditorTest, ButtonsArePressedAndShortcutsActFromTheKeyboard) {
  // Main window: Ctrl+O asks for a file as "Deschide" does, F1 is "Ajutor",
  // Ctrl+N is "Creaza"; in the model choice Space picks the focused model.
  Activate(main_panel);
  Keys(main_panel, Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, DialogRequest::FileSelect);
  EXPECT_EQ(asked[0].buttonCode, 3);
  Keys(main_panel, Qt::Key_F1);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Fisierul de ajutor nu exista.");
  Keys(main_panel, Qt::Key_N, Qt::ControlModifier);
  ASSERT_NE(editor(), 0);
  Activate(editor());
  EXPECT_EQ(FocusedControl(editor()), model_dialog::MORVANE_PANEL);
  Keys(editor(), Qt::Key_Space);
  ASSERT_EQ(g_editor.model, MODEL_MORVANE);

  // Editor: Space presses the focused "Locatar nou"; Ctrl+S saves with the name
  // still being typed; F1 is help here too; Ctrl+W is the close box.
  Activate(editor());
  SetActiveCtrl(editor(), NEW_INH);
  Keys(editor(), Qt::Key_Space);
  EXPECT_EQ(Rows(TABLE), 1);
  QTableWidget* t = Table(TABLE);
  QTest::keyClick(t, 'A');
  QWidget* cellEditor = t->indexWidget(t->currentIndex());
  ASSERT_NE(cellEditor, nullptr);
  QTest::keyClicks(cellEditor, "na");  // still typing
  answers.push_back({.result = 2, .path = Path("keys.mss")});
  Keys(editor(), Qt::Key_S, Qt::ControlModifier);
  const std::vector<Resident> saved =
      ReadResidents(DecodeMssFile(ReadFile(Path("keys.mss"))).image);
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(std::string(saved[0].name.begin(), saved[0].name.begin() + 4), "Ana ");
  EXPECT_EQ(g_editor.modified, 0);
  Keys(editor(), Qt::Key_F1);
  EXPECT_EQ(Messages().back().text, "Fisierul de ajutor nu exista.");
  Click(editor(), NEW_INH);
  const std::size_t before = Messages().size();
  Keys(editor(), Qt::Key_W, Qt::ControlModifier);  // asks; the answer is no
  ASSERT_EQ(Messages().size(), before + 1);
  EXPECT_EQ(Messages().back().text, kCloseQuestionText);
  EXPECT_EQ(editor(), 0);
  EXPECT_TRUE(PanelWidget(main_panel)->isVisible());
}

TEST_F(EditorTest, FindGoesForwardAndBackThroughNamesApartmentsAndCodes) {
  // Residents: 1 Ioneşti, 2 ZZZZZZZZZZZZZZZZ, 17 Ioneşti; codes 1193046, 0, 16777215.
  Open(WriteFile("fixture.mss", FileBytes(MODEL_MORVANE, MorvaneFixture())));
  Activate(editor());
  Keys(editor(), Qt::Key_F, Qt::ControlModifier);
  ASSERT_EQ(FocusedControl(editor()), FIND_TEXT);
  QTest::keyClicks(ControlWidget(editor(), FIND_TEXT), "IONESTI");
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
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
  walk("IONESTI", {{Qt::Key_Return, {}, TABLE, {2, 1}, "1 din 2"},
                   {Qt::Key_Return, {}, TABLE, {2, 3}, "2 din 2"},
                   {Qt::Key_F3, {}, TABLE, {2, 1}, "1 din 2"},
                   {Qt::Key_F3, Qt::ShiftModifier, TABLE, {2, 3}, "2 din 2"},
                   {Qt::Key_F3, Qt::ShiftModifier, TABLE, {2, 1}, "1 din 2"}});

  Keys(editor(), Qt::Key_F, Qt::ControlModifier);  // selects the text: typing replaces it
  QTest::keyClicks(ControlWidget(editor(), FIND_TEXT), "1");
  walk("1", {{Qt::Key_Return, {}, TABLE, {1, 1}, "1 din 4"},
             {Qt::Key_Return, {}, TABLE, {1, 3}, "2 din 4"},
             {Qt::Key_Return, {}, LISTA_TAG, {1, 1}, "3 din 4"},
             {Qt::Key_Return, {}, LISTA_TAG, {1, 3}, "4 din 4"},
             {Qt::Key_Return, {}, TABLE, {1, 1}, "1 din 4"},
             {Qt::Key_F3, Qt::ShiftModifier, LISTA_TAG, {1, 3}, "4 din 4"}});

  Keys(editor(), Qt::Key_F, Qt::ControlModifier);
  QTest::keyClicks(ControlWidget(editor(), FIND_TEXT), "Popescu");
  walk("Popescu", {{Qt::Key_Return, {}, LISTA_TAG, {1, 3}, kFindNothingText}});
}

TEST_F(EditorTest, AMatchFarDownIsScrolledIntoView) {
  Open(WriteFile("full.mss", FileBytes(MODEL_MORVANE, FullMorvaneImage())));
  SetCtrlVal(editor(), FIND_TEXT, "locatar 250");
  Click(editor(), FIND_NEXT);
  EXPECT_EQ(Active(TABLE).y, 250);
  QTableWidget* t = Table(TABLE);
  const QRect shown = t->visualRect(t->model()->index(249, 1));
  EXPECT_TRUE(t->viewport()->rect().contains(shown)) << shown.y();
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
  Drop(ControlWidget(main_panel, main_window::NEW_DB), shortFile);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Messages().size() == 1; }, kDeadlineMs));
  EXPECT_EQ(Messages()[0].title, "Eroare");
  EXPECT_EQ(editor(), 0);
  EXPECT_EQ(Text(main_panel, main_window::LOAD_PATH), "/somewhere/loaded.mss");

  Drop(ControlWidget(main_panel, main_window::LOAD_PATH), fixture);
  ASSERT_TRUE(QTest::qWaitFor([&] { return editor() > 0; }, kDeadlineMs));
  EXPECT_FALSE(PanelWidget(main_panel)->isVisible());
  EXPECT_EQ(Rows(TABLE), 3);
  EXPECT_EQ(Text(main_panel, main_window::LOAD_PATH), "");
  EXPECT_EQ(PanelWidget(editor())->windowTitle(), "Gestionare Baza de date - dropped.mss");

  // On the editor, over a character cell (which would take the path as text):
  // unsaved changes are asked about first, as by the close box.
  Click(editor(), NEW_INH);
  Drop(CellWidget(5), full);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Rows(TABLE) == 255; }, kDeadlineMs));
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1].text, kCloseQuestionText);
  EXPECT_EQ(PanelWidget(editor())->windowTitle(), "Gestionare Baza de date - full.mss");
  EXPECT_EQ(g_editor.modified, 0);
}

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
    Drop(CellWidget(5), path);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Messages().empty(); }, kDeadlineMs));
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, box);
    EXPECT_EQ(g_editor.modified, 1);
    g_editor.modified = 0;
    DispatchPanelEvent(editor(), EVENT_CLOSE, 0, 0);
  }
}

}  // namespace
