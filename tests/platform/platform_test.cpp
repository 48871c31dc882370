// The platform layer against real parts: a pseudo-terminal for the serial port,
// real windows and real modal dialogs on the offscreen platform.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <csignal>

#include <numeric>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/qt/platform_testing_qt.h"
#include "tests/support/modal_box.h"
#include "tests/support/pty.h"
#include "ui/talvorn_ui.h"
#include "ui/window_defs.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QTableWidget>

namespace {

using Bytes = std::vector<unsigned char>;
constexpr int kPort = 3;

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(InitPlatform(0, nullptr)); }
  void TearDown() override { ResetPlatformForTesting(); }

  void OpenPort(TestPty& pty) {
    ASSERT_TRUE(pty.ok());
    SetComPortDevice(kPort, pty.path());
    ASSERT_EQ(OpenComConfig(kPort, "", 9600, 0, 8, 1, 48, 48), 0);
  }
};

Bytes ReadAtLeast(TestPty& pty, std::size_t count) {
  Bytes got;
  for (int i = 0; i < 20 && got.size() < count; ++i) {
    const Bytes more = pty.Read(std::chrono::milliseconds(100));
    got.insert(got.end(), more.begin(), more.end());
  }
  return got;
}

TEST_F(PlatformTest, SerialPortPassesEveryByteValueBothWays) {
  TestPty pty;
  OpenPort(pty);
  Bytes all(256);
  std::iota(all.begin(), all.end(), 0);

  EXPECT_EQ(ComWrt(kPort, reinterpret_cast<const char*>(all.data()), 256), 256);
  EXPECT_EQ(ReadAtLeast(pty, 256), all);

  pty.Write(all);
  ASSERT_TRUE(QTest::qWaitFor([] { return GetInQLen(kPort) == 256; }, 3000));
  Bytes got(256);
  EXPECT_EQ(ComRd(kPort, reinterpret_cast<char*>(got.data()), 256), 256);
  EXPECT_EQ(got, all);
  EXPECT_EQ(GetInQLen(kPort), 0);

  pty.Write({1, 2, 3});
  ASSERT_TRUE(QTest::qWaitFor([] { return GetInQLen(kPort) == 3; }, 3000));
  EXPECT_EQ(FlushInQ(kPort), 0);
  EXPECT_EQ(GetInQLen(kPort), 0);
}

TEST_F(PlatformTest, UnopenedPortsRefuseEveryOperation) {
  char c = 0;
  EXPECT_EQ(ComWrt(9, &c, 1), PLAT_ERR_PORT_NOT_OPEN);
  EXPECT_EQ(ComRd(9, &c, 1), PLAT_ERR_PORT_NOT_OPEN);
  EXPECT_EQ(GetInQLen(9), PLAT_ERR_PORT_NOT_OPEN);
  EXPECT_EQ(CloseCom(9), PLAT_ERR_PORT_NOT_OPEN);
  SetComPortDevice(9, "/nonexistent/tty");
  EXPECT_EQ(OpenComConfig(9, "", 9600, 0, 8, 1, 48, 48), PLAT_ERR_OPEN_FAILED);
}

Bytes g_chunks;
int g_notifications = 0;
void ReadChunk(int port, int mask, void*) {
  EXPECT_EQ(mask, LWRS_RXFLAG);
  ++g_notifications;
  const int n = GetInQLen(port);
  Bytes chunk(static_cast<std::size_t>(n));
  ComRd(port, reinterpret_cast<char*>(chunk.data()), n);
  g_chunks.insert(g_chunks.end(), chunk.begin(), chunk.end());
}

TEST_F(PlatformTest, NotificationRunsOnceTheEventCharacterHasArrived) {
  TestPty pty;
  OpenPort(pty);
  g_chunks.clear();
  g_notifications = 0;
  ASSERT_EQ(InstallComCallback(kPort, LWRS_RXFLAG, 1, 0x0A, ReadChunk, nullptr), 0);

  pty.Write({0x1C, 0x0D});
  // The bytes reach the queue only through the port's own notification, which
  // has then been handled.
  ASSERT_TRUE(QTest::qWaitFor([] { return GetInQLen(kPort) == 2; }, 3000));
  EXPECT_EQ(g_notifications, 0);
  pty.Write({0x41, 0x0A});
  ASSERT_TRUE(QTest::qWaitFor([] { return g_notifications == 1; }, 3000));
  EXPECT_EQ(g_chunks, (Bytes{0x1C, 0x0D, 0x41, 0x0A}));
}

TEST_F(PlatformTest, LostDeviceMakesWritesFail) {
  TestPty pty;
  OpenPort(pty);
  const char poll[5] = {0x1C, char(0xE3), 0x3E, 0x0D, 0x0A};
  EXPECT_EQ(ComWrt(kPort, poll, 5), 5);
  pty.Close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ComWrt(kPort, poll, 5) < 0; }, 3000));
  EXPECT_FALSE(ComIsOpen(kPort));
  EXPECT_EQ(CloseCom(kPort), 0);

  TestPty back;  // the adapter comes back: the same number opens again
  OpenPort(back);
  EXPECT_EQ(ComWrt(kPort, poll, 5), 5);
  EXPECT_EQ(ReadAtLeast(back, 5).size(), 5u);
}

// One at a time: a timer callback shows a real modal message box; while it is
// open, bytes with line feeds arrive and further ticks fall due. Nothing runs
// inside the callback, nothing is lost, and the deferred notification and tick
// come once the callback has returned.
struct GateLog {
  TestPty* pty = nullptr;
  int running = 0;
  bool nested = false;
  int ticks = 0;
  int ticksAfterBox = 0;
  bool boxClosed = false;
  Bytes received;
  int comAfterBox = 0;
  std::string afterBox;  // 'c' notification, 't' tick, in the order they ran
};
GateLog g_gate;

int TickWithModalBox(int, int, int event, void*, int, int) {
  if (event != EVENT_TIMER_TICK) return 0;
  g_gate.nested = g_gate.nested || g_gate.running > 0;
  ++g_gate.running;
  ++g_gate.ticks;
  if (g_gate.ticks == 1) {
    g_gate.pty->Write({0x11, 0x0A});
    QTimer::singleShot(200, [] { g_gate.pty->Write({0x22, 0x0A}); });
    QTimer::singleShot(400, [] { g_gate.pty->Write({0x33, 0x0A}); });
    QTimer::singleShot(700, [] {
      if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) box->done(0);
    });
    MessagePopup("Eroare", "Comunicatia a esuat");
    g_gate.boxClosed = true;
  } else if (g_gate.boxClosed) {
    ++g_gate.ticksAfterBox;
    g_gate.afterBox += 't';
  }
  --g_gate.running;
  return 0;
}

void ComDuringGate(int port, int, void*) {
  g_gate.nested = g_gate.nested || g_gate.running > 0;
  ++g_gate.running;
  if (g_gate.boxClosed) {
    ++g_gate.comAfterBox;
    g_gate.afterBox += 'c';
  }
  const int n = GetInQLen(port);
  Bytes chunk(static_cast<std::size_t>(n));
  ComRd(port, reinterpret_cast<char*>(chunk.data()), n);
  g_gate.received.insert(g_gate.received.end(), chunk.begin(), chunk.end());
  --g_gate.running;
}

TEST_F(PlatformTest, NoTickOrNotificationRunsWhileACallbackHasAModalBoxOpen) {
  TestPty pty;
  OpenPort(pty);
  g_gate = GateLog{};
  g_gate.pty = &pty;
  const int panel = LoadPanel(0, ui::kResource, ui::PANEL);
  ASSERT_GT(panel, 0);
  DisplayPanel(panel);
  InstallCtrlCallback(panel, ui::panel::TIMER, TickWithModalBox, nullptr);
  SetCtrlAttribute(panel, ui::panel::TIMER, ATTR_INTERVAL, 0.05);
  InstallComCallback(kPort, LWRS_RXFLAG, 1, 0x0A, ComDuringGate, nullptr);

  ASSERT_TRUE(QTest::qWaitFor([] { return g_gate.boxClosed && g_gate.ticksAfterBox >= 2; }, 5000));
  EXPECT_FALSE(g_gate.nested);
  EXPECT_EQ(g_gate.received, (Bytes{0x11, 0x0A, 0x22, 0x0A, 0x33, 0x0A}));
  EXPECT_GE(g_gate.comAfterBox, 1);
  // The panel's answers come before an owed tick, which could otherwise
  // abandon a transfer whose answer is already waiting.
  EXPECT_EQ(g_gate.afterBox.substr(0, 2), "ct");
  // About 14 intervals passed while the box was open; they are owed as one tick.
  EXPECT_LT(g_gate.ticks, 8);
}

int g_keyEvent = 0, g_keyData = 0;
int RecordKey(int, int, int event, void*, int, int eventData2) {
  if (event == EVENT_KEYPRESS) {
    g_keyEvent = event;
    g_keyData = eventData2;
  }
  return 0;
}

TEST_F(PlatformTest, KeyPressReachesTheControlsCallbackWithItsKeyData) {
  const int panel = LoadPanel(0, ui::kResource, ui::PANEL);
  DisplayPanel(panel);
  InstallCtrlCallback(panel, ui::panel::LOAD_PATH, RecordKey, nullptr);
  QWidget* box = ControlWidget(panel, ui::panel::LOAD_PATH);
  struct Case {
    Qt::Key key;
    QString text;
    int vkey;
    int character;
  } cases[] = {
      {Qt::Key_A, "a", 0, 'a'},
      {Qt::Key_Space, " ", 0, ' '},
      {Qt::Key_unknown, QString(QChar(0x0103)), 0, 0x0103},  // a-breve
      {Qt::Key_Delete, "", VKEY_DELETE, 0},
      {Qt::Key_Backspace, "", VKEY_BACKSPACE, 0},
      {Qt::Key_Escape, "", VKEY_ESCAPE, 0},
      {Qt::Key_Up, "", VKEY_UP, 0},
      {Qt::Key_Down, "", VKEY_DOWN, 0},
      {Qt::Key_Left, "", VKEY_LEFT, 0},
      {Qt::Key_Right, "", VKEY_RIGHT, 0},
  };
  for (const Case& c : cases) {
    g_keyEvent = 0;
    QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, c.text);
    QApplication::sendEvent(box, &press);
    EXPECT_EQ(g_keyEvent, EVENT_KEYPRESS) << c.text.toStdString();
    EXPECT_EQ(GetKeyPressEventVirtualKey(g_keyData), c.vkey);
    EXPECT_EQ(GetKeyPressEventCharacter(g_keyData), c.character);
    EXPECT_EQ(KeyPressEventIsLeadByte(g_keyData), 0);
  }
  std::string text;
  GetCtrlVal(panel, ui::panel::LOAD_PATH, &text);
  EXPECT_EQ(text, "");  // display only: typing changes nothing
}

// A window of the test's own with a table and a numeric, for the operations
// that the main window has no control for.
std::vector<std::pair<int, int>> g_changes;  // (control, event data 1) of value changes
int RecordChange(int, int control, int event, void*, int row, int) {
  if (event == EVENT_VAL_CHANGED) g_changes.emplace_back(control, row);
  return 0;
}

enum { kTable = 2, kNumber = 3 };
const PanelDef kTestWindow{90,
                           "TEST",
                           "Test",
                           400,
                           400,
                           nullptr,
                           {
                               {.id = kTable,
                                .constant = "TABLE",
                                .kind = ControlKind::Table,
                                .x = 10,
                                .y = 10,
                                .width = 300,
                                .height = 200,
                                .callback = "",
                                .columns = {{"Nr.Ap.", CellKind::Numeric, 0, 255, 59},
                                            {"Nume", CellKind::String, 0, 0, 200}}},
                               {.id = kNumber,
                                .constant = "NUMBER",
                                .kind = ControlKind::Numeric,
                                .text = "Adresa panoului",
                                .x = 150,
                                .y = 300,
                                .width = 60,
                                .height = 22,
                                .initial = 1,
                                .minimum = 1,
                                .maximum = 4},
                           }};

int g_panelKeys = 0;
int CountPanelKeys(int, int event, void*, int, int) {
  if (event == EVENT_KEYPRESS) ++g_panelKeys;
  return 0;
}

TEST_F(PlatformTest, KeysTypedInADialogOverAPanelAreNotThePanels) {
  const int panel = LoadPanel(0, ui::kResource, ui::PANEL);
  DisplayPanel(panel);
  InstallPanelCallback(panel, CountPanelKeys, nullptr);
  g_panelKeys = 0;
  QTest::keyClick(PanelWidget(panel), Qt::Key_Escape);
  EXPECT_EQ(g_panelKeys, 1);

  // A dialog opened over the panel (as message boxes are) is a window of its own.
  QDialog dialog(PanelWidget(panel));
  dialog.show();
  QTest::keyClick(&dialog, Qt::Key_A);
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_EQ(g_panelKeys, 1);
}

int g_ctrlKeys = 0;
int CountCtrlKeys(int, int, int event, void*, int, int) {
  if (event == EVENT_KEYPRESS) ++g_ctrlKeys;
  return 0;
}

TEST_F(PlatformTest, EachKeyPressReachesTheCallbacksOnce) {
  const int panel = LoadPanel(0, ui::kResource, ui::PANEL);
  DisplayPanel(panel);
  InstallPanelCallback(panel, CountPanelKeys, nullptr);
  InstallCtrlCallback(panel, ui::panel::HELP, CountCtrlKeys, nullptr);
  g_panelKeys = g_ctrlKeys = 0;
  // A key the button does not take travels up to the window; the callbacks
  // still see it once each.
  QTest::keyClick(ControlWidget(panel, ui::panel::HELP), Qt::Key_F5);
  EXPECT_EQ(g_ctrlKeys, 1);
  EXPECT_EQ(g_panelKeys, 1);

  const int test = LoadPanelFromDefinition(kTestWindow);
  DisplayPanel(test);
  InstallCtrlCallback(test, kTable, CountCtrlKeys, nullptr);
  InsertTableRows(test, kTable, -1, 2, -1);
  SetTableCellVal(test, kTable, MakePoint(2, 1), "Ion");
  auto* table = static_cast<QTableWidget*>(ControlWidget(test, kTable));
  table->setCurrentCell(0, 1);
  table->editItem(table->item(0, 1));
  QWidget* editor = table->viewport()->findChild<QLineEdit*>();
  ASSERT_NE(editor, nullptr);
  g_ctrlKeys = 0;
  QTest::keyClick(editor, Qt::Key_Up);
  EXPECT_EQ(g_ctrlKeys, 1);
}

// A callback whose work makes another control report an event: that event's
// callback runs after the first has returned, never inside it.
struct Nesting {
  int panel = 0;
  bool insideFirst = false;
  bool secondRan = false;
  bool secondRanInsideFirst = false;
};
Nesting g_nesting;
int SecondCallback(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT) return 0;
  g_nesting.secondRan = true;
  g_nesting.secondRanInsideFirst = g_nesting.insideFirst;
  return 0;
}
int FirstCallback(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT) return 0;
  g_nesting.insideFirst = true;
  QTest::mouseClick(ControlWidget(g_nesting.panel, ui::panel::OPEN_DB), Qt::LeftButton);
  g_nesting.insideFirst = false;
  return 0;
}

// The seams that program tests drive the windows with: a key reaches the
// program's callback and the control's own handling, a cell edit ends with the
// typed value in the cell, the focus and places read back in platform terms.
int g_seamKey = 0;
int RecordSeamKey(int, int, int event, void*, int, int data2) {
  if (event == EVENT_KEYPRESS) g_seamKey = data2;
  return 0;
}

TEST_F(PlatformTest, TheSeamsDriveTheControlsAsAUserDoes) {
  const int panel = LoadPanelFromDefinition(kTestWindow);
  DisplayPanel(panel);
  ActivateWindow(panel);  // a click moves the focus in the active window only
  ASSERT_TRUE(SettleUntil([&] { return WindowActive(panel); }));
  InsertTableRows(panel, kTable, -1, 3, -1);

  InstallCtrlCallback(panel, kNumber, RecordSeamKey, nullptr);
  PressKey(panel, kNumber, VKEY_UP);
  EXPECT_EQ(FocusedControl(panel), kNumber);
  EXPECT_EQ(GetKeyPressEventVirtualKey(g_seamKey), VKEY_UP);
  int number = 0;
  GetCtrlVal(panel, kNumber, &number);
  EXPECT_EQ(number, 2);  // the box's own arrow handling ran too
  PressKey(panel, kNumber, 'z', KEYMOD_CTRL);
  EXPECT_EQ(GetKeyPressEventChord(g_seamKey), 'Z');

  ASSERT_TRUE(EditCell(panel, kTable, MakePoint(2, 2), "Dinu \u0218tefan"));
  std::string name;
  GetTableCellVal(panel, kTable, MakePoint(2, 2), &name);
  EXPECT_EQ(name, "Dinu \u0218tefan");
  EXPECT_EQ(FocusedControl(panel), kTable);
  // A number outside the column's range: the editor stays open with the text.
  EXPECT_FALSE(EditCell(panel, kTable, MakePoint(1, 1), "300"));
  EXPECT_TRUE(CellEditorOpen(panel, kTable));
  EXPECT_EQ(CellEditorText(panel, kTable), "300");
  PressKey(panel, kTable, VKEY_ESCAPE);
  EXPECT_FALSE(CellEditorOpen(panel, kTable));

  ClickCell(panel, kTable, MakePoint(1, 1));
  ClickCell(panel, kTable, MakePoint(1, 3), KEYMOD_SHIFT);
  std::vector<int> rows;
  GetTableSelectedRows(panel, kTable, &rows);
  EXPECT_EQ(rows, (std::vector<int>{1, 2, 3}));

  const Rect box = ControlRect(panel, kNumber);
  EXPECT_EQ(box.left, 150);
  EXPECT_EQ(box.top, 300);
  EXPECT_EQ(box.width, 60);
  EXPECT_TRUE(ControlInsideWindow(panel, kNumber));
  EXPECT_EQ(WindowRect(panel).width, 400);
  EXPECT_EQ(TableColumnTitle(panel, kTable, 2), "Nume");
  EXPECT_EQ(TableColumnWidth(panel, kTable, 1), 59);
  EXPECT_EQ(AccessibleOf(panel, kNumber).name, "Adresa panoului");

  SetClipboardText("lipit");
  EXPECT_EQ(GetClipboardText(), "lipit");
  EXPECT_FALSE(DropFiles(panel, 0, {"/tmp/x.mss"}));  // a window without a drop callback
}

TEST_F(PlatformTest, ControlEventsThatComeDuringACallbackRunAfterIt) {
  g_nesting = Nesting{};
  g_nesting.panel = LoadPanel(0, ui::kResource, ui::PANEL);
  DisplayPanel(g_nesting.panel);
  InstallCtrlCallback(g_nesting.panel, ui::panel::NEW_DB, FirstCallback, nullptr);
  InstallCtrlCallback(g_nesting.panel, ui::panel::OPEN_DB, SecondCallback, nullptr);
  QTest::mouseClick(ControlWidget(g_nesting.panel, ui::panel::NEW_DB), Qt::LeftButton);
  EXPECT_FALSE(g_nesting.secondRan);
  ASSERT_TRUE(QTest::qWaitFor([] { return g_nesting.secondRan; }, 2000));
  EXPECT_FALSE(g_nesting.secondRanInsideFirst);
}

TEST_F(PlatformTest, NothingIsNotifiedOnceTheLoopWasAskedToEnd) {
  TestPty pty;
  OpenPort(pty);
  g_notifications = 0;
  InstallComCallback(kPort, LWRS_RXFLAG, 1, 0x0A, ReadChunk, nullptr);
  QuitUserInterface(0);
  pty.Write({0x41, 0x0A});
  ASSERT_TRUE(QTest::qWaitFor([] { return GetInQLen(kPort) == 2; }, 3000));
  EXPECT_EQ(g_notifications, 0);
  // Qt ends every event loop started after a quit, modal dialogs' too, until
  // the application's own loop has run and ended: let it, for the tests after.
  QTimer::singleShot(0, [] { QuitUserInterface(0); });
  RunUserInterface();
}

TEST_F(PlatformTest, SettingsStoreKeepsStringsAndRefusesTooSmallBuffers) {
  const char* key = "Software\\Vemora";
  char buffer[16] = "unchanged";
  int size = 0;
  EXPECT_EQ(RegReadString(REGKEY_HKLM, key, "Missing", buffer, sizeof buffer, &size),
            PLAT_ERR_FAILED);
  EXPECT_STREQ(buffer, "unchanged");

  ASSERT_EQ(RegWriteString(REGKEY_HKLM, key, "Path", "/tmp/panou.mss"), 0);
  EXPECT_EQ(RegReadString(REGKEY_HKLM, key, "Path", nullptr, 0, &size), 0);
  EXPECT_EQ(size, 15);  // with its terminating null
  EXPECT_EQ(RegReadString(REGKEY_HKLM, key, "Path", buffer, 15, &size), 0);
  EXPECT_STREQ(buffer, "/tmp/panou.mss");

  char small[14] = "unchanged";
  EXPECT_EQ(RegReadString(REGKEY_HKLM, key, "Path", small, sizeof small, &size), PLAT_ERR_FAILED);
  EXPECT_STREQ(small, "unchanged");
}

TEST_F(PlatformTest, TableCellsAreColumnRowFromOne) {
  const int panel = LoadPanelFromDefinition(kTestWindow);
  ASSERT_GT(panel, 0);
  DisplayPanel(panel);
  int rows = -1;
  ASSERT_EQ(InsertTableRows(panel, kTable, -1, 3, -1), 0);
  GetNumTableRows(panel, kTable, &rows);
  EXPECT_EQ(rows, 3);
  for (int row = 1; row <= 3; ++row) {
    EXPECT_EQ(SetTableCellVal(panel, kTable, MakePoint(1, row), 10LL * row), 0);
    EXPECT_EQ(SetTableCellVal(panel, kTable, MakePoint(2, row), "Locatar " + std::to_string(row)),
              0);
  }
  EXPECT_EQ(SetTableCellVal(panel, kTable, MakePoint(3, 1), 1LL), PLAT_ERR_FAILED);
  EXPECT_EQ(SetTableCellVal(panel, kTable, MakePoint(1, 4), 1LL), PLAT_ERR_FAILED);
  EXPECT_EQ(SetTableCellVal(panel, kTable, MakePoint(0, 1), 1LL), PLAT_ERR_FAILED);

  ASSERT_EQ(DeleteTableRows(panel, kTable, 2, 1), 0);
  long long apartment = 0;
  std::string name;
  GetTableCellVal(panel, kTable, MakePoint(1, 2), &apartment);
  GetTableCellVal(panel, kTable, MakePoint(2, 2), &name);
  EXPECT_EQ(apartment, 30);
  EXPECT_EQ(name, "Locatar 3");
  EXPECT_EQ(DeleteTableRows(panel, kTable, 2, 5),
            PLAT_ERR_FAILED);  // rows that do not exist are not touched
  GetNumTableRows(panel, kTable, &rows);
  EXPECT_EQ(rows, 2);

  Point active{};
  GetActiveTableCell(panel, kTable, &active);
  EXPECT_EQ(active.y, 0);
  ASSERT_EQ(SetActiveTableCell(panel, kTable, MakePoint(2, 2)), 0);
  GetActiveTableCell(panel, kTable, &active);
  EXPECT_EQ(active.x, 2);
  EXPECT_EQ(active.y, 2);

  auto* table = static_cast<QTableWidget*>(ControlWidget(panel, kTable));
  int state = -1;
  GetCtrlAttribute(panel, kTable, ATTR_TABLE_RUN_STATE, &state);
  EXPECT_EQ(state, VAL_SELECT_STATE);
  table->editItem(table->item(1, 1));
  GetCtrlAttribute(panel, kTable, ATTR_TABLE_RUN_STATE, &state);
  EXPECT_EQ(state, VAL_EDIT_STATE);

  // Selections are whole rows, made as the user makes them (the core's rules).
  PressKey(panel, kTable, VKEY_ESCAPE);
  Rect selection{};
  ClearActiveCell(panel, kTable);
  GetTableSelection(panel, kTable, &selection);
  EXPECT_EQ(selection.height, 0);
  InsertTableRows(panel, kTable, -1, 4, -1);
  ClickCell(panel, kTable, MakePoint(1, 4));
  ClickCell(panel, kTable, MakePoint(1, 6), KEYMOD_SHIFT);
  GetTableSelection(panel, kTable, &selection);
  EXPECT_EQ(selection.top, 4);
  EXPECT_EQ(selection.left, 1);
  EXPECT_EQ(selection.height, 3);
  EXPECT_EQ(selection.width, 2);
  ClickCell(panel, kTable, MakePoint(2, 1), KEYMOD_CTRL);  // a row apart
  std::vector<int> selectedRows;
  GetTableSelectedRows(panel, kTable, &selectedRows);
  EXPECT_EQ(selectedRows, (std::vector<int>{1, 4, 5, 6}));
  ClearActiveCell(panel, kTable);
  GetTableSelectedRows(panel, kTable, &selectedRows);
  EXPECT_TRUE(selectedRows.empty());

  // The column's range is for typing; the program's own value is kept as given.
  long long number = 0;
  SetTableCellVal(panel, kTable, MakePoint(1, 1), 300LL);
  GetTableCellVal(panel, kTable, MakePoint(1, 1), &number);
  EXPECT_EQ(number, 300);
}

// The real box, answered as a user does: ConfirmPopup takes Escape and the
// close button as "Nu"; DismissibleConfirmPopup leaves the question unanswered.
TEST_F(PlatformTest, EscapeLeavesADismissibleQuestionUnanswered) {
  const auto press = [](const char* text) {
    return [text](QMessageBox* box) {
      for (QAbstractButton* b : box->buttons())
        if (b->text() == text) b->click();
    };
  };
  struct Case {
    const char* name;
    std::function<void(QMessageBox*)> answer;
    int confirm, dismissible;
  } cases[] = {
      {"Da", press("Da"), 1, CONFIRM_YES},
      {"Nu", press("Nu"), 0, CONFIRM_NO},
      {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, 0,
       CONFIRM_DISMISSED},
      {"close button", [](QMessageBox* box) { box->close(); }, 0, CONFIRM_DISMISSED},
  };
  for (const Case& c : cases) {
    QStringList shown;
    const auto answer = [&](QMessageBox* box) {
      shown.clear();
      for (QAbstractButton* b : box->buttons())
        if (b->isVisible()) shown << b->text();
      shown.sort();
      c.answer(box);
    };
    AnswerNextMessageBox(answer);
    EXPECT_EQ(ConfirmPopup("Atentie", "Continuati?"), c.confirm) << c.name;
    EXPECT_EQ(shown, QStringList({"Da", "Nu"})) << c.name;
    AnswerNextMessageBox(answer);
    EXPECT_EQ(DismissibleConfirmPopup("Atentie", "Continuati?"), c.dismissible) << c.name;
    EXPECT_EQ(shown, QStringList({"Da", "Nu"})) << c.name;
  }
}

// Enter on the real box: a cautious question's answer is "Nu", as its default
// button says; "Da" still takes a click.
TEST_F(PlatformTest, EnterAnswersNuToACautiousQuestion) {
  QString default_button;
  AnswerNextMessageBox([&](QMessageBox* box) {
    default_button = box->defaultButton() ? box->defaultButton()->text() : "";
    QTest::keyClick(box, Qt::Key_Return);
  });
  EXPECT_EQ(CautiousConfirmPopup("Atentie", "Stergeti?"), 0);
  EXPECT_EQ(default_button, "Nu");
  AnswerNextMessageBox([](QMessageBox* box) {
    for (QAbstractButton* b : box->buttons())
      if (b->text() == "Da") b->click();
  });
  EXPECT_NE(CautiousConfirmPopup("Atentie", "Stergeti?"), 0);
}

// Three buttons of the program's words; Escape and the close button take the last.
TEST_F(PlatformTest, AThreeButtonQuestionGivesTheNumberOfTheButtonPressed) {
  const auto press = [](const char* text) {
    return [text](QMessageBox* box) {
      for (QAbstractButton* b : box->buttons())
        if (b->text() == text) b->click();
    };
  };
  const struct {
    const char* name;
    std::function<void(QMessageBox*)> answer;
    int expected;
  } cases[] = {
      {"Inlocuiti", press("Inlocuiti"), 1},
      {"Adaugati", press("Adaugati"), 2},
      {"Renunta", press("Renunta"), 3},
      {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, 3},
      {"close button", [](QMessageBox* box) { box->close(); }, 3},
  };
  for (const auto& c : cases) {
    QStringList shown;
    AnswerNextMessageBox([&](QMessageBox* box) {
      for (QAbstractButton* b : box->buttons()) shown << b->text();
      c.answer(box);
    });
    EXPECT_EQ(GenericMessagePopup("Import CSV", "?", "Inlocuiti", "Adaugati", "Renunta"),
              c.expected)
        << c.name;
    EXPECT_EQ(shown.size(), 3) << c.name;
  }
}

// A list of lines, the first one selected: the choose button, Enter or a double
// click gives the selected line; "Inchide", Escape and the close button none.
TEST_F(PlatformTest, AListPopupGivesTheChosenLineOrNone) {
  const std::vector<std::string> lines = {"Apartamentul 5 apare pe randurile 1, 3",
                                          "Codul 7 apare pe randurile 2, 4", "Randul 9"};
  const auto inList = [](const std::function<void(QDialog*, QListWidget*)>& act) {
    auto* poll = new QTimer(QApplication::instance());
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
      auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!box) return;
      poll->stop();
      poll->deleteLater();
      act(box, box->findChild<QListWidget*>());
    });
    poll->start();
  };
  const auto press = [](const char* text) {
    return [text](QDialog* box, QListWidget*) {
      for (QPushButton* b : box->findChildren<QPushButton*>())
        if (b->text() == text) b->click();
    };
  };
  const struct {
    const char* name;
    std::function<void(QDialog*, QListWidget*)> act;
    int expected;
  } cases[] = {
      {"Arata on the first line", press("Arata"), 0},
      {"Enter on the second line",
       [](QDialog*, QListWidget* list) {
         list->setCurrentRow(1);
         QTest::keyClick(list, Qt::Key_Return);
       },
       1},
      {"a double click on the last line",
       [](QDialog*, QListWidget* list) {
         list->setCurrentRow(2);
         emit list->itemActivated(list->item(2));
       },
       2},
      {"Inchide", press("Inchide"), -1},
      {"Escape", [](QDialog* box, QListWidget*) { QTest::keyClick(box, Qt::Key_Escape); }, -1},
      {"close button", [](QDialog* box, QListWidget*) { box->close(); }, -1},
  };
  for (const auto& c : cases) {
    QStringList shown;
    inList([&](QDialog* box, QListWidget* list) {
      ASSERT_NE(list, nullptr);
      for (int i = 0; i < list->count(); ++i) shown << list->item(i)->text();
      EXPECT_EQ(list->currentRow(), 0);
      EXPECT_EQ(box->windowTitle(), "Verifica");
      c.act(box, list);
    });
    EXPECT_EQ(ListSelectPopup("Verifica", "Alegeti", lines, "Arata"), c.expected) << c.name;
    EXPECT_EQ(shown.size(), 3) << c.name;
  }
  EXPECT_EQ(ListSelectPopup("Verifica", "Alegeti", {}, "Arata"), -1);

  // A responder gets the lines and the button, and answers by a line's number from 1.
  std::vector<DialogRequest> asked;
  int answer = 2;
  SetDialogResponder([&](const DialogRequest& r) {
    asked.push_back(r);
    return DialogAnswer{.result = answer};
  });
  EXPECT_EQ(ListSelectPopup("Verifica", "Alegeti", lines, "Arata"), 1);
  answer = 0;
  EXPECT_EQ(ListSelectPopup("Verifica", "Alegeti", lines, "Arata"), -1);
  answer = 4;
  EXPECT_EQ(ListSelectPopup("Verifica", "Alegeti", lines, "Arata"), -1);
  SetDialogResponder({});
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0].kind, DialogRequest::List);
  EXPECT_EQ(asked[0].lines, lines);
  EXPECT_EQ(asked[0].buttons, std::vector<std::string>{"Arata"});
  EXPECT_EQ(asked[0].text, "Alegeti");
}

TEST_F(PlatformTest, FirstVisibleRowScrollsTheTable) {
  const int panel = LoadPanelFromDefinition(kTestWindow);
  DisplayPanel(panel);
  InsertTableRows(panel, kTable, -1, 100, -1);
  int first = 0;
  GetCtrlAttribute(panel, kTable, ATTR_FIRST_VISIBLE_ROW, &first);
  EXPECT_EQ(first, 1);
  SetCtrlAttribute(panel, kTable, ATTR_FIRST_VISIBLE_ROW, 50);
  GetCtrlAttribute(panel, kTable, ATTR_FIRST_VISIBLE_ROW, &first);
  EXPECT_EQ(first, 50);
}

TEST_F(PlatformTest, ValueChangesByTheUserAreReportedAndThoseByTheProgramAreNot) {
  const int panel = LoadPanelFromDefinition(kTestWindow);
  DisplayPanel(panel);
  InstallCtrlCallback(panel, kTable, RecordChange, nullptr);
  InstallCtrlCallback(panel, kNumber, RecordChange, nullptr);
  g_changes.clear();
  InsertTableRows(panel, kTable, -1, 2, -1);
  SetTableCellVal(panel, kTable, MakePoint(2, 2), "Ion");
  SetCtrlVal(panel, kNumber, 3);
  EXPECT_TRUE(g_changes.empty());

  auto* table = static_cast<QTableWidget*>(ControlWidget(panel, kTable));
  table->item(1, 1)->setText("Maria");  // as the table's editor commits a typed name
  auto* number = static_cast<QSpinBox*>(ControlWidget(panel, kNumber));
  number->setFocus();
  QTest::keyClick(number, Qt::Key_Up);
  QTest::keyClick(number, Qt::Key_Up);  // stops at the maximum: no change
  EXPECT_EQ(g_changes, (std::vector<std::pair<int, int>>{{kTable, 2}, {kNumber, 0}}));
  int value = 0;
  GetCtrlVal(panel, kNumber, &value);
  EXPECT_EQ(value, 4);
  SetCtrlVal(panel, kNumber, 255);  // outside the range: brought to the nearest bound
  GetCtrlVal(panel, kNumber, &value);
  EXPECT_EQ(value, 4);
  EXPECT_EQ(SetCtrlAttribute(panel, kNumber, ATTR_INTERVAL, 1.0), PLAT_ERR_FAILED);  // not a timer
}

TEST_F(PlatformTest, FilesAreReadUpToALimitAndWrittenWholeOrNotAtAll) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("baza.mss").toStdString();
  const Bytes data(8710, 0xA5);
  ASSERT_EQ(WriteFileAtomically(path, data.data(), data.size()), PLAT_OK);
  Bytes read{1, 2, 3};
  ASSERT_EQ(ReadFileBytes(path, &read, 20001), PLAT_OK);
  EXPECT_EQ(read, data);
  ASSERT_EQ(ReadFileBytes(path, &read, 100), PLAT_OK);
  EXPECT_EQ(read, Bytes(100, 0xA5));

  Bytes untouched{1, 2, 3};
  EXPECT_EQ(ReadFileBytes(dir.filePath("nu-exista.mss").toStdString(), &untouched, 20001),
            PLAT_ERR_FILE);
  EXPECT_EQ(untouched, (Bytes{1, 2, 3}));
  EXPECT_NE(LastFileErrorText(), "");
  EXPECT_EQ(ReadFileBytes(dir.path().toStdString(), &untouched, 20001), PLAT_ERR_FILE);  // a folder
  EXPECT_EQ(LastFileErrorText(), "Este un folder");
  // A device has no end and a FIFO without a writer would wait for one: both
  // are refused at once, without a byte read.
  const std::string fifo = dir.filePath("fifo.mss").toStdString();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& none : {std::string("/dev/zero"), fifo}) {
    EXPECT_EQ(ReadFileBytes(none, &untouched, 20001), PLAT_ERR_FILE) << none;
    EXPECT_EQ(LastFileErrorText(),
              "Nu este un fisier obisnuit (este un dispozitiv sau o conducta)");
    EXPECT_EQ(untouched, (Bytes{1, 2, 3}));
  }

  const std::string noFolder = dir.filePath("lipsa/baza.mss").toStdString();
  EXPECT_EQ(WriteFileAtomically(noFolder, data.data(), data.size()), PLAT_ERR_FILE);
  EXPECT_NE(LastFileErrorText(), "");
  EXPECT_EQ(FileExists(noFolder, nullptr), 0);
}

// Every file the program writes holds names and codes: a new one is its owner's
// alone; one that is there keeps the mode its owner gave it, unless the file is
// the program's own (a backup).
TEST_F(PlatformTest, NewFilesAreTheOwnersAloneAndAFileThatIsThereKeepsItsMode) {
  QTemporaryDir dir;
  const Bytes data(10, 0x33);
  const auto modeOf = [](const std::string& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0u;
  };
  const struct {
    const char* name;
    mode_t before;  // 0: no file yet
    bool backup;
    mode_t after;
  } cases[] = {
      {"new.mss", 0, false, 0600},      {"shared.mss", 0644, false, 0644},
      {"group.csv", 0640, false, 0640}, {"backup.mss", 0, true, 0600},
      {"opened.mss", 0644, true, 0600},
  };
  for (const auto& c : cases) {
    const std::string path = dir.filePath(c.name).toStdString();
    if (c.before) {
      ASSERT_EQ(WriteFileAtomically(path, data.data(), data.size()), PLAT_OK);
      ASSERT_EQ(chmod(path.c_str(), c.before), 0);
    }
    ASSERT_EQ(c.backup ? WritePrivateFileAtomically(path, data.data(), data.size())
                       : WriteFileAtomically(path, data.data(), data.size()),
              PLAT_OK);
    EXPECT_EQ(modeOf(path), c.after) << c.name;
  }
}

// A write cut short by a full disk or a file-size limit must not replace the
// target: QSaveFile's buffered write reports every byte and its commit alone
// would rename the truncated file into place.
TEST_F(PlatformTest, AShortWriteLeavesTheTargetAsItWas) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("baza.mss").toStdString();
  const Bytes before(100, 0x11);
  ASSERT_EQ(WriteFileAtomically(path, before.data(), before.size()), PLAT_OK);

  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 4096;
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Bytes data(8710, 0x22);
  const int result = WriteFileAtomically(path, data.data(), data.size());
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(result, PLAT_ERR_FILE);
  EXPECT_EQ(LastFileErrorText(), "Fisierul este prea mare");
  Bytes after;
  ASSERT_EQ(ReadFileBytes(path, &after, 20001), PLAT_OK);
  EXPECT_EQ(after, before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);  // no temporary left behind
}

// The "Eroare" boxes show these after the file's path.
TEST_F(PlatformTest, TheCommonFileErrorsAreGivenInRomanian) {
  QTemporaryDir dir;
  const std::string plain = dir.filePath("simplu.txt").toStdString();
  const Bytes data(8710, 0x33);
  ASSERT_EQ(WriteFileAtomically(plain, data.data(), data.size()), PLAT_OK);
  const struct {
    const char* name;
    bool write;
    std::string path;
    const char* reason;
  } cases[] = {
      {"read, missing file", false, dir.filePath("lipsa.mss").toStdString(),
       "Nu exista un astfel de fisier sau folder"},
      {"save into a missing folder", true, dir.filePath("lipsa/baza.mss").toStdString(),
       "Nu exista un astfel de fisier sau folder"},
      {"save below a file", true, plain + "/baza.mss", "O parte a caii nu este un folder"},
      // Qt's own text, from the dialogs' Romanian texts.
      {"save onto a folder", true, dir.path().toStdString(), "Numele este al unui folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes read;
    const int result = c.write ? WriteFileAtomically(c.path, data.data(), data.size())
                               : ReadFileBytes(c.path, &read, 20001);
    EXPECT_EQ(result, PLAT_ERR_FILE);
    EXPECT_EQ(LastFileErrorText(), c.reason);
  }
}

// What Qt draws itself in the file dialog, and its overwrite question (a
// message box with Qt's standard buttons), read back from the real dialogs.
TEST_F(PlatformTest, TheFileDialogAndItsQuestionAreInRomanian) {
  QTemporaryDir dir;
  const std::string existing = dir.filePath("A3.mss").toStdString();
  const Bytes data(10, 0x44);
  ASSERT_EQ(WriteFileAtomically(existing, data.data(), data.size()), PLAT_OK);

  QString title, question;
  QStringList labels, tips, headers, buttons, answers;
  int step = 0;
  QTimer watch;  // answers each dialog as soon as it is up
  QObject::connect(&watch, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog && step == 0) {
      step = 1;
      title = dialog->windowTitle();
      for (auto* l : dialog->findChildren<QLabel*>()) labels << l->text();
      for (auto* b : dialog->findChildren<QAbstractButton*>()) {
        if (!b->toolTip().isEmpty()) tips << b->toolTip();
        if (!b->text().isEmpty()) buttons << b->text();
      }
      auto* model = dialog->findChild<QTreeView*>()->header()->model();
      for (int i = 0; i < model->columnCount(); ++i)
        headers << model->headerData(i, Qt::Horizontal).toString();
      QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && step == 1) {
      step = 2;
      question = box->text();
      for (auto* b : box->buttons()) answers << b->text();
      box->button(QMessageBox::No)->click();
    } else if (auto* again = qobject_cast<QFileDialog*>(modal); again && step == 2) {
      watch.stop();
      again->reject();
    }
  });
  watch.start(10);
  std::string chosen = "neschimbat";
  EXPECT_EQ(FileSelectPopup(existing.c_str(), "*.mss", "", "", 1, 0, 0, 1, 1, &chosen), 0);
  EXPECT_EQ(chosen, "neschimbat");

  EXPECT_EQ(step, 2);
  EXPECT_EQ(title, "Salveaza ca");
  for (const char* label : {"Cauta in:", "&Nume fisier:", "Fisiere de tipul:"})
    EXPECT_TRUE(labels.contains(label)) << label << " in " << labels.join(", ").toStdString();
  for (const char* tip :
       {"Inapoi", "Inainte", "Folderul parinte", "Creaza folder nou", "Lista", "Detalii"})
    EXPECT_TRUE(tips.contains(tip)) << tip << " in " << tips.join(", ").toStdString();
  EXPECT_EQ(headers, (QStringList{"Nume", "Dimensiune", "Tip", "Data modificarii"}));
  for (const char* button : {"Salveaza", "Renunta"})
    EXPECT_TRUE(buttons.contains(button)) << button << " in " << buttons.join(", ").toStdString();
  EXPECT_EQ(question, "A3.mss exista deja.\nDoriti sa il inlocuiti?");
  answers.sort();
  EXPECT_EQ(answers, (QStringList{"&Da", "&Nu"}));
}

TEST_F(PlatformTest, UnknownWindowDefinitionsAreRefused) {
  EXPECT_EQ(LoadPanel(0, "OTHER.uir", ui::PANEL), PLAT_ERR_NO_DEFINITION);
  EXPECT_EQ(LoadPanel(0, ui::kResource, 99), PLAT_ERR_NO_DEFINITION);
}

}  // namespace
