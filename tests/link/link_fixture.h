#pragma once
// A main window on Qt's offscreen platform, the link state of a fresh start,
// and a panel simulator on a pseudo-terminal that the program finds through
// TALVORN_ADAPTER_TTY. The window's own timer is stopped: the test fires the
// watchdog's ticks itself.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "app/startup.h"
#include "link/d2xx_testing.h"
#include "protocol/link_state.h"
#include "tools/panel_sim/panel_sim.h"
#include "ui/talvorn_ui.h"

class LinkFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("TALVORN_ADAPTER_TTY");
    g_link = LinkState{};
    sim.SetLinkPath(folder.filePath("adapter").toStdString());
    std::string error;
    ASSERT_TRUE(sim.Start(&error)) << error;
    SetDialogResponder([this](const DialogRequest& r) {
      dialogs.push_back(r);
      transfer_active_at_dialog.push_back(g_link.transfer_active);
      return DialogAnswer{1, {}};
    });
  }

  void TearDown() override {
    if (main_panel > 0) ShutDown();
    SetDialogResponder({});
    SetD2xxDeviceSourceForTesting({});
    sim.Stop();
    unsetenv("TALVORN_ADAPTER_TTY");
    g_link = LinkState{};
  }

  void PlugAdapterIn() { setenv("TALVORN_ADAPTER_TTY", sim.Path().c_str(), 1); }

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

  template <typename Pred>
  static bool WaitUntil(Pred pred, int ms = 5000) {
    return QTest::qWaitFor(pred, ms);
  }

  bool WaitForStatus(const std::string& text) {
    return WaitUntil([&] { return Status() == text; });
  }

  int Polls() const { return sim.Counters().panel.polls; }
  bool WaitForPolls(int n) {
    return WaitUntil([&] { return Polls() >= n; });
  }

  QTemporaryDir folder;
  panel_sim::PanelSimulator sim;
  std::vector<DialogRequest> dialogs;
  std::vector<bool> transfer_active_at_dialog;
};
