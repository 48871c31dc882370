#pragma once
// A main window on the test platform, the link state of a fresh start,
// and a panel simulator on a pseudo-terminal that the program finds through
// TALVORN_ADAPTER_TTY (under wine: the Linux simulator behind a COM port,
// tests/support/remote_panel_sim.h). The window's own timer is stopped: the test fires the
// watchdog's ticks itself.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/startup.h"
#include "link/d2xx_testing.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "tests/support/environment.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_folder.h"
#ifdef _WIN32
#include "tests/support/remote_panel_sim.h"
#else
#include "tools/panel_sim/panel_sim.h"
#endif
#include "transfer/link_record.h"
#include "transfer/transfer_job.h"
#include "ui/talvorn_ui.h"

// Dialogs are recorded in `asked` and answered by Answer (by default "OK" or
// "Da"); the fixtures queue no `answers`, so every request reaches it.
class LinkFixture : public ::testing::Test, protected ScriptedDialogs {
 protected:
  void SetUp() override {
    UnsetEnvironment("TALVORN_ADAPTER_TTY");
    Link().ResetState();
    // Every test starts with the checks around a write as a new user has them.
    RegWriteString(REGKEY_HKLM, "Software\\Vemora", "Backup", "1");
    RegWriteString(REGKEY_HKLM, "Software\\Vemora", "Verify", "1");
    // A read is one read here, unless a test switches the confirming read on.
    RegWriteString(REGKEY_HKLM, "Software\\Vemora", "ConfirmRead", "0");
    ASSERT_TRUE(folder.ok());
    sim.SetLinkPath(folder.filePath("adapter"));
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    otherwise = [this](const DialogRequest& r) {
      transfer_active_at_dialog.push_back(Link().State().transfer_active);
      return Answer(r);
    };
    Install();
  }

  virtual DialogAnswer Answer(const DialogRequest&) { return DialogAnswer{1, {}}; }

  void TearDown() override {
    if (main_panel > 0) ShutDown();
    SetDialogResponder({});
    SetD2xxDeviceSourceForTesting({});
    sim.Stop();
    UnsetEnvironment("TALVORN_ADAPTER_TTY");
    Link().ResetState();
  }

  void PlugAdapterIn() { SetEnvironment("TALVORN_ADAPTER_TTY", sim.Path()); }

  // Start-up as the program does it, with the timer stopped before the event
  // loop could tick it.
  void StartProgram() {
    ASSERT_TRUE(StartUp(0, nullptr));
    SetCtrlAttribute(main_panel, ui::panel::TIMER, ATTR_ENABLED, 0);
  }

  void Tick() { FireTimerTick(main_panel, ui::panel::TIMER); }

  std::string Status() const {
    std::string text;
    GetCtrlVal(main_panel, ui::panel::COM_STATUS, &text);
    return text;
  }

  // Waits on a condition with the event loop running all the while.
  template <typename Pred>
  static bool WaitUntil(Pred pred, int ms = 5000) {
    return SettleUntil(pred, ms);
  }

  // Waits for the running transfer to end. The watchdog ticks meanwhile, about
  // as often as in the program (16 lines or blocks are half a second of wire
  // time), but paced by the transfer's progress rather than the clock, so that
  // a loaded machine cannot make the panel look silent. A job still waiting
  // for the answer to the last poll has no progress to pace it: there the
  // clock ticks, once a second, as the program's watchdog does.
  bool RunTransfer(int ms = 60000) {
    int at_last_tick = 0;
    auto last_tick = std::chrono::steady_clock::now();
    return WaitUntil(
        [&] {
          if (!Link().State().transfer_active) return true;
          const auto now = std::chrono::steady_clock::now();
          const bool waiting_poll = AwaitingPoll() && now - last_tick >= std::chrono::seconds(1);
          if (Link().State().block_count >= at_last_tick + 16 || waiting_poll) {
            at_last_tick = Link().State().block_count;
            last_tick = now;
            Tick();
          }
          return false;
        },
        ms);
  }

  bool WaitForStatus(const std::string& text) {
    return WaitUntil([&] { return Status() == text; });
  }

  int Polls() const { return sim.Counters().panel.polls; }
  bool WaitForPolls(int n) {
    return WaitUntil([&] { return Polls() >= n; });
  }

  TempFolder folder;
  panel_sim::PanelSimulator sim;
  std::vector<bool> transfer_active_at_dialog;
};
