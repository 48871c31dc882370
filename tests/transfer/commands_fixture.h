#pragma once
// The main window's commands driven as a user drives them (mouse clicks on
// the real buttons), with the panel simulator at the other end of a real
// pseudo-terminal, files in a temporary folder and file dialogs answered with
// the paths the test gives.
#include <deque>
#include <functional>

#include "tests/link/link_fixture.h"
#include "tools/panel_sim/panel_memory.h"

class CommandsFixture : public LinkFixture {
 protected:
  void SetUp() override {
    LinkFixture::SetUp();
    SetProjectDirForTesting(folder.path());
  }

  DialogAnswer Answer(const DialogRequest& r) override {
    if (r.kind == DialogRequest::Confirm) return DialogAnswer{confirm_answer, {}};
    if (r.kind == DialogRequest::Message && while_box_open) while_box_open(r);
    if (r.kind != DialogRequest::FileSelect) return DialogAnswer{1, {}};
    if (while_file_dialog_open) while_file_dialog_open();
    if (file_answers.empty()) return DialogAnswer{0, {}};
    const std::string path = file_answers.front();
    file_answers.pop_front();
    return DialogAnswer{path.empty() ? 0 : 1, path};
  }

  // The program started with the simulator plugged in, its first answer in.
  void StartWithPanel(const char* status) {
    PlugAdapterIn();
    StartProgram();
    ASSERT_TRUE(WaitForStatus(status));
  }

  void Click(int control) { ::Click(main_panel, control); }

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

  // The window is shown on screen.
  static bool Shown(int panel) {
    int shown = 0;
    GetPanelAttribute(panel, ATTR_VISIBLE, &shown);
    return shown == 1;
  }

  std::string PathOf(const std::string& name) const { return folder.filePath(name); }

  std::string WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::string path = PathOf(name);
    EXPECT_TRUE(WriteBytes(path, bytes));
    return path;
  }
  static std::vector<std::uint8_t> ReadFile(const std::string& path) { return ReadBytes(path); }

  // Loads a file through the load command's dialog.
  void Load(const std::string& path) {
    file_answers.push_back(path);
    Click(ui::panel::LOAD_DB);
  }

  // The backup before a write and the read-back after a send, switched on the
  // main window as a user switches them.
  void SetChecks(bool backup, bool verify) {
    for (auto [control, on] :
         {std::pair{ui::panel::BACKUP_FIRST, backup}, std::pair{ui::panel::VERIFY_AFTER, verify}}) {
      int value = -1;
      GetCtrlVal(main_panel, control, &value);
      if ((value != 0) != on) Click(control);
      GetCtrlVal(main_panel, control, &value);
      ASSERT_EQ(value != 0, on);
    }
  }

  // Polls until the panel has answered again, its answer in (a command given
  // before it would see the status message arrive in the middle of its
  // transfer and stall). After a transfer was given up, the rest of a line in
  // flight may come in one chunk with the first poll's answer, which is then
  // no status message: a later poll's is.
  bool PollAnswered() {
    for (int poll = 0; poll < 3; ++poll) {
      Tick();
      if (WaitUntil([] { return !Link().State().awaiting_reply && Link().State().panel_answered; },
                    2000))
        return true;
    }
    return false;
  }

  // "Citire de control", switched as a user switches it.
  void SetConfirmRead(bool on) {
    int value = -1;
    GetCtrlVal(main_panel, ui::panel::CONFIRM_READ, &value);
    if ((value != 0) != on) Click(ui::panel::CONFIRM_READ);
    GetCtrlVal(main_panel, ui::panel::CONFIRM_READ, &value);
    ASSERT_EQ(value != 0, on);
  }

  // The job's own line beside the progress.
  std::string Line() const { return Text(ui::panel::TRANSFER_TEXT); }

  // The last dialog's title and text, or "" when none was shown.
  std::string LastBox() const {
    return asked.empty() ? "" : asked.back().title + " / " + asked.back().text;
  }

  std::deque<std::string> file_answers;  // file dialogs: "" cancels
  int confirm_answer = 1;                // questions: 1 "Da", 0 "Nu"
  std::function<void()> while_file_dialog_open;
  // Called while a message box is on screen, with what it says.
  std::function<void(const DialogRequest&)> while_box_open;
};
