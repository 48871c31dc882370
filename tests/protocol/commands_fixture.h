#pragma once
// The main window's commands driven as a user drives them (mouse clicks on
// the real buttons), with the panel simulator at the other end of a real
// pseudo-terminal, files in a temporary folder and file dialogs answered with
// the paths the test gives.
#include <QEventLoop>
#include <QTimer>
#include <deque>
#include <functional>
#include <fstream>
#include <iterator>

#include "tests/link/link_fixture.h"
#include "tools/panel_sim/panel_memory.h"

class CommandsFixture : public LinkFixture {
 protected:
  void SetUp() override {
    LinkFixture::SetUp();
    SetProjectDirForTesting(folder.path().toStdString());
    SetDialogResponder([this](const DialogRequest& r) {
      dialogs.push_back(r);
      transfer_active_at_dialog.push_back(g_link.transfer_active);
      if (r.kind != DialogRequest::FileSelect) return DialogAnswer{1, {}};
      if (while_file_dialog_open) while_file_dialog_open();
      if (answers.empty()) return DialogAnswer{0, {}};
      const std::string path = answers.front();
      answers.pop_front();
      return DialogAnswer{path.empty() ? 0 : 1, path};
    });
  }

  // Waits on a condition with the event loop running all the while (QTest's
  // wait sleeps 10 ms between passes, which would add that to every exchange
  // of a transfer).
  template <typename Pred>
  static bool WaitUntil(Pred pred, int ms = 5000) {
    if (pred()) return true;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
      if (pred()) loop.quit();
    });
    check.start(1);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return pred();
  }
  bool WaitForStatus(const std::string& text) {
    return WaitUntil([&] { return Status() == text; });
  }

  // The program started with the simulator plugged in, its first answer in.
  void StartWithPanel(const char* status) {
    PlugAdapterIn();
    StartProgram();
    ASSERT_TRUE(WaitForStatus(status));
  }

  void Click(int control) { QTest::mouseClick(ControlWidget(main_panel, control), Qt::LeftButton); }

  std::string Text(int control) const {
    std::string t;
    GetCtrlVal(main_panel, control, &t);
    return t;
  }
  int Dimmed(int control) const {
    int d = -1;
    GetCtrlAttribute(main_panel, control, ATTR_DIMMED, &d);
    return d;
  }

  std::string PathOf(const std::string& name) const { return folder.filePath(QString::fromStdString(name)).toStdString(); }

  std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = PathOf(name);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  static std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Loads a file through the load command's dialog.
  void Load(const std::string& path) {
    answers.push_back(path);
    Click(ui::panel::LOAD_DB);
  }

  // Waits for the running transfer to end. The watchdog ticks meanwhile, about
  // as often as in the program (16 lines or blocks are half a second of wire
  // time), but paced by the transfer's progress rather than the clock, so that
  // a loaded machine cannot make the panel look silent.
  bool RunTransfer(int ms = 60000) {
    QTimer ticker;
    int at_last_tick = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      if (g_link.block_count >= at_last_tick + 16) {
        at_last_tick = g_link.block_count;
        Tick();
      }
    });
    ticker.start(20);
    return WaitUntil([] { return !g_link.transfer_active; }, ms);
  }

  // The last dialog's title and text, or "" when none was shown.
  std::string LastBox() const {
    return dialogs.empty() ? "" : dialogs.back().title + " / " + dialogs.back().text;
  }

  std::deque<std::string> answers;  // file dialogs: "" cancels
  std::function<void()> while_file_dialog_open;
};
