#pragma once
// What the editor's tests share: the main window on the offscreen platform,
// dialogs answered from a queue and recorded, real files in a temporary
// folder, and clicks and keys on the editor's controls as a user gives them.

#include <gtest/gtest.h>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <deque>
#include <string>
#include <vector>

#include "db/mss_file.h"
#include "editor/editor_state.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "tests/support/full_database.h"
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

class EditorFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    g_editor = {};
    Link().ResetState();
    main_panel = LoadPanel(0, ui::kResource, ui::PANEL);
    DisplayPanel(main_panel);
    SetProjectDirForTesting(folder.path().toStdString());
    AnswerDialogs();
  }
  // Dialogs are answered from `answers` and recorded in `asked`.
  void AnswerDialogs() {
    SetDialogResponder([this](const DialogRequest& r) {
      asked.push_back(r);
      if (answers.empty()) return DialogAnswer{};  // cancel, or "no"
      DialogAnswer a = answers.front();
      answers.pop_front();
      return a;
    });
  }
  void TearDown() override {
    ResetPlatformForTesting();
    main_panel = 0;
    g_editor = {};
  }

  std::string Path(const char* name) { return folder.filePath(name).toStdString(); }
  std::string WriteFile(const char* name, const std::vector<std::uint8_t>& bytes) {
    QFile f(folder.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return Path(name);
  }
  std::string WriteFile(const char* name, const std::string& text) {
    return WriteFile(name, std::vector<std::uint8_t>(text.begin(), text.end()));
  }
  std::vector<std::uint8_t> ReadFile(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray b = f.readAll();
    return {b.begin(), b.end()};
  }

  int editor() const { return g_editor.editor_panel; }
  QTableWidget* Table(int table) {
    return static_cast<QTableWidget*>(ControlWidget(editor(), table));
  }
  void Click(int panel, int control) {
    QTest::mouseClick(ControlWidget(panel, control), Qt::LeftButton);
  }
  void Click(int control) { Click(editor(), control); }
  void Key(int control, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(ControlWidget(editor(), control), key, modifiers);
  }

  // Shortcuts act in the active window only, as on a desktop.
  void Activate(int panel) {
    QWidget* window = PanelWidget(panel);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }, kDeadlineMs));
  }

  void Keys(int panel, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* window = PanelWidget(panel);
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, key, modifiers);
  }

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
  void ClickCell(int table, int column, int row, Qt::KeyboardModifiers modifiers = {}) {
    QTableWidget* t = Table(table);
    t->scrollToItem(t->item(row - 1, column - 1));
    const QRect r = t->visualRect(t->model()->index(row - 1, column - 1));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, modifiers, r.center());
  }
  // Types a cell's new text as a user does: the first key starts editing in
  // place, Return ends it.
  void TypeInCell(int table, int column, int row, const QString& text) {
    ClickCell(table, column, row);
    QTableWidget* t = Table(table);
    QTest::keyClick(t, text[0].toLatin1());
    auto* cellEditor = qobject_cast<QLineEdit*>(t->indexWidget(t->currentIndex()));
    ASSERT_NE(cellEditor, nullptr);
    QTest::keyClicks(cellEditor, text.mid(1));
    const QModelIndex cell = t->currentIndex();
    QTest::keyClick(cellEditor, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return t->indexWidget(cell) == nullptr; }, kDeadlineMs));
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

  // The boxes and questions asked, file dialogs left out.
  std::vector<DialogRequest> Messages() {
    std::vector<DialogRequest> m;
    for (const DialogRequest& r : asked)
      if (r.kind != DialogRequest::FileSelect) m.push_back(r);
    return m;
  }
  // The same as "title: text" lines.
  std::vector<std::string> MessageLines() {
    std::vector<std::string> m;
    for (const DialogRequest& r : Messages()) m.push_back(r.title + ": " + r.text);
    return m;
  }
  std::vector<DialogRequest> FileDialogs() {
    std::vector<DialogRequest> f;
    for (const DialogRequest& r : asked)
      if (r.kind == DialogRequest::FileSelect) f.push_back(r);
    return f;
  }

  QTemporaryDir folder;
  std::deque<DialogAnswer> answers;
  std::vector<DialogRequest> asked;
};
