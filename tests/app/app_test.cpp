// Start-up, the main window, shutdown and help, on the offscreen platform.

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "app/startup.h"
#include "db/mss_file.h"
#include "editor/editor_state.h"
#include "link/d2xx_testing.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "tests/support/environment.h"
#include "tests/support/full_database.h"
#include "tests/support/temp_folder.h"
#ifdef _WIN32
#include "tests/support/remote_panel_sim.h"
#else
#include "tools/panel_sim/panel_sim.h"
#endif
#include "transfer/link_record.h"
#include "ui/talvorn_ui.h"

namespace {

using namespace ui::panel;

// Collects what the seams set in StartWithSeams receive: each dialog request, and each path handed
// to the document opener in place of a viewer.
struct Recorded {
  std::vector<DialogRequest> dialogs;
  std::vector<std::string> opened;
};

// SetUp removes TALVORN_ADAPTER_TTY and makes the D2xx device source list no devices, so start-up
// finds no adapter unless a test installs one.
class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    UnsetEnvironment("TALVORN_ADAPTER_TTY");
    SetD2xxDeviceSourceForTesting([] { return std::vector<D2xxTestDevice>{}; });
  }
  void TearDown() override {
    // A test that has already ended the program leaves main_panel at 0 (the close test checks
    // this), so ShutDown runs only when a window is still up.
    if (main_panel > 0) ShutDown();
    SetD2xxDeviceSourceForTesting(nullptr);
    ResetPlatformForTesting();
  }

  // StartUp must succeed before the seams go in. Every dialog is recorded and answered with a
  // default DialogAnswer. The project folder is the temporary folder, so the page WriteHelpPage
  // puts there is the one HELP finds.
  void StartWithSeams(int argc = 0, char** argv = nullptr) {
    ASSERT_TRUE(StartUp(argc, argv));
    SetDialogResponder([this](const DialogRequest& r) {
      rec.dialogs.push_back(r);
      return DialogAnswer{};
    });
    SetDocumentOpener([this](const std::string& path) { rec.opened.push_back(path); });
    SetProjectDirForTesting(folder.path());
  }

  void Click(int control) { ::Click(main_panel, control); }
  // Returns false both for a hidden panel and for a panel whose attribute cannot be read.
  static bool Shown(int panel) {
    int visible = 0;
    return GetPanelAttribute(panel, ATTR_VISIBLE, &visible) == PLAT_OK && visible;
  }
  static std::string Title(int panel) {
    std::string title;
    GetPanelAttribute(panel, ATTR_TITLE, &title);
    return title;
  }
  // The help page beside the program: its path.
  std::string WriteHelpPage() {
    // Failures are recorded without stopping the test, so the path is returned even when the
    // folder or the empty page could not be written.
    std::error_code error;
    std::filesystem::create_directories(folder.filePath("Ajutor"), error);
    EXPECT_FALSE(error) << error.message();
    const std::string page = folder.path() + "/Ajutor/TALVORN.htm";
    EXPECT_TRUE(WriteBytes(page, {}));
    return page;
  }
  // Resolves links and relative parts so that two spellings of one file compare equal; a path that
  // cannot be resolved gives the empty string.
  static std::string Canonical(const std::string& path) {
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(path, error);
    return error ? std::string() : canonical.string();
  }

  std::string Text(int control) {
    std::string t;
    GetCtrlVal(main_panel, control, &t);
    return t;
  }

  // Starts at -1, so an attribute that cannot be read is not mistaken for 0 or 1.
  int Dimmed(int control) {
    int d = -1;
    GetCtrlAttribute(main_panel, control, ATTR_DIMMED, &d);
    return d;
  }

  Recorded rec;
  TempFolder folder;
};

TEST_F(AppTest, StartUpWithoutAdapterShowsTheWindowInItsInitialState) {
  StartWithSeams();
  ASSERT_TRUE(Shown(main_panel));
  EXPECT_EQ(Title(main_panel), "TALVORN V1.0");
  const Rect window = WindowRect(main_panel);
  EXPECT_EQ(std::pair(window.width, window.height), std::pair(442, 553));

  EXPECT_EQ(Text(COM_STATUS), "Interfata seriala neconectata");
  // No port is open yet, one tick remains before the next reconnect attempt, and the receive
  // buffer already exists.
  EXPECT_LT(Link().State().com_port, 1);
  EXPECT_EQ(Link().State().reconnect_ticks, 1);
  EXPECT_NE(Link().State().receive_buffer, nullptr);

  struct Button {
    int control;
    const char* text;
    int dimmed;
    int width;
  } buttons[] = {
      {SAVE_DB, "Salveaza in P.C.", 1, 95},
      {OPEN_DB, "Deschide", 0, 95},
      {NEW_DB, "Creaza", 0, 95},
      {ERASE_PANEL, "Sterge memorie", 0, 99},
      {READ_DB, "Citeste", 0, 95},
      {SEND_DB, "Trimite", 1, 95},
      {HELP, "Ajutor", 0, 95},
      {LOAD_DB, "Incarca", 0, 95},
  };
  // All buttons are 25 high and 95 wide, except ERASE_PANEL, which is 99 wide; at start only
  // SAVE_DB and SEND_DB are dimmed.
  for (const Button& b : buttons) {
    EXPECT_EQ(Text(b.control), b.text);
    EXPECT_EQ(Dimmed(b.control), b.dimmed) << b.text;
    const Rect r = ControlRect(main_panel, b.control);
    EXPECT_EQ(std::pair(r.width, r.height), std::pair(b.width, 25)) << b.text;
  }
  struct Message {
    int control;
    const char* text;
  } messages[] = {
      {TEXTMSG_6, "Descarcare Baza de date din panou"},
      {TEXTMSG, "Incarcare Baza de date in panou"},
      {TEXTMSG_2, "Baza de date P.C."},
      {LOAD_TYPE, "Model panou :"},
      {LOAD_PATH, ""},
  };
  for (const Message& m : messages) EXPECT_EQ(Text(m.control), m.text);

  // Starting from values the program does not set shows that the readback really came from the
  // controls.
  double slide = -1;
  int count = -1, timerOn = 0;
  double interval = 0;
  GetCtrlVal(main_panel, NUMERICSLIDE, &slide);
  GetCtrlVal(main_panel, NUMERIC, &count);
  GetCtrlAttribute(main_panel, TIMER, ATTR_ENABLED, &timerOn);
  GetCtrlAttribute(main_panel, TIMER, ATTR_INTERVAL, &interval);
  EXPECT_EQ(slide, 0.0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(timerOn, 1);
  EXPECT_DOUBLE_EQ(interval, 1.0);

  // The progress display keeps the exact value it is given.
  SetCtrlVal(main_panel, NUMERICSLIDE, 99.84);
  GetCtrlVal(main_panel, NUMERICSLIDE, &slide);
  EXPECT_DOUBLE_EQ(slide, 99.84);
}

TEST_F(AppTest, HelpOpensThePageBesideTheProgram) {
  StartWithSeams();
  const std::string page = WriteHelpPage();

  Click(HELP);
  ASSERT_EQ(rec.opened.size(), 1u);
  // Compared in canonical form because the opener may be handed the page's path in another
  // spelling.
  EXPECT_EQ(Canonical(rec.opened[0]), Canonical(page));
  // Without this check, two paths that failed to resolve would both give "" and the comparison
  // above would pass.
  EXPECT_NE(Canonical(page), "");
  EXPECT_TRUE(rec.dialogs.empty());
}

#ifndef _WIN32  // the desktop's viewer is xdg-open on PATH only here
// The real opener: xdg-open found on PATH, started with the page as its one
// argument; without it, "Eroare" says where the page is.
TEST_F(AppTest, HelpWithoutADesktopViewerSaysWhereThePageIs) {
  StartWithSeams();
  // Restores the program's real opener, so HELP has to go looking for a viewer on PATH.
  SetDocumentOpener(nullptr);
  const std::string page = WriteHelpPage();
  TempFolder bin;
  ASSERT_TRUE(bin.ok());
  // PATH is kept so it can be put back once the viewer has run.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";

  setenv("PATH", bin.path().c_str(), 1);  // no xdg-open anywhere
  Click(HELP);
  ASSERT_EQ(rec.dialogs.size(), 1u);
  EXPECT_EQ(rec.dialogs[0].kind, DialogRequest::Message);
  EXPECT_EQ(rec.dialogs[0].title, "Eroare");
  EXPECT_EQ(rec.dialogs[0].text,
            "Pagina de ajutor nu a putut fi deschisa: nu exista un program care sa o afiseze.\n"
            "Deschideti-o intr-un navigator web: " +
                page);

  // A viewer that records what it was given.
  const std::string opened = bin.filePath("opened");
  // The script writes each argument followed by '|' to a temporary file and then moves it into
  // place, so the recorded file appears only once it is complete.
  const std::string script =
      "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.tmp\" && /bin/mv \"$0.tmp\" " + opened + "\n";
  ASSERT_TRUE(WriteBytes(bin.filePath("xdg-open"), {script.begin(), script.end()}));
  std::filesystem::permissions(bin.filePath("xdg-open"), std::filesystem::perms::owner_exec,
                               std::filesystem::perm_options::add);
  Click(HELP);
  // The viewer runs as a separate process, so the test polls for its file for up to 5000 ms.
  const bool ran = SettleUntil([&] { return std::filesystem::exists(opened); }, 5000);
  // PATH is put back before the ASSERT, because a failing ASSERT returns from the test at once.
  setenv("PATH", oldPath.c_str(), 1);
  ASSERT_TRUE(ran);
  const std::vector<std::uint8_t> args = ReadBytes(opened);
  // Exactly one argument, the page: "page|".
  EXPECT_EQ(std::string(args.begin(), args.end()), page + "|");
  // The second click, which found a viewer, added no dialog.
  EXPECT_EQ(rec.dialogs.size(), 1u);
}
#endif

// No help page is written, so HELP can only report that it is missing.
TEST_F(AppTest, HelpWithoutThePageSaysSoAndOpensNothing) {
  StartWithSeams();
  Click(HELP);
  ASSERT_EQ(rec.dialogs.size(), 1u);
  EXPECT_EQ(rec.dialogs[0].kind, DialogRequest::Message);
  EXPECT_EQ(rec.dialogs[0].title, "Eroare la deschiderea fisierului");
  EXPECT_EQ(rec.dialogs[0].text, "Fisierul de ajutor nu exista.");
  EXPECT_TRUE(rec.opened.empty());

  // Events other than the commit do nothing.
  DispatchCtrlEvent(main_panel, HELP, EVENT_GOT_FOCUS, 0, 0);
  DispatchCtrlEvent(main_panel, HELP, EVENT_KEYPRESS, 0, 0);
  EXPECT_EQ(rec.dialogs.size(), 1u);
}

TEST_F(AppTest, DimmedButtonGivesNoCallbackAtAll) {
  StartWithSeams();
  SetCtrlAttribute(main_panel, HELP, ATTR_DIMMED, 1);
  // Neither a click, nor Space, nor a commit dispatched directly reaches the callback while HELP
  // is dimmed; once it is undimmed, one click gives the missing-page message.
  Click(HELP);
  PressKey(main_panel, HELP, ' ');
  DispatchCtrlEvent(main_panel, HELP, EVENT_COMMIT, 0, 0);
  EXPECT_TRUE(rec.dialogs.empty());

  SetCtrlAttribute(main_panel, HELP, ATTR_DIMMED, 0);
  Click(HELP);
  EXPECT_EQ(rec.dialogs.size(), 1u);
}

TEST_F(AppTest, EnterAndSpaceOnAFocusedButtonCommit) {
  StartWithSeams();
  SetActiveCtrl(main_panel, HELP);
  PressKey(main_panel, HELP, ' ');
  // Each key commits once, and each commit gives the missing-page message, hence two dialogs.
  PressKey(main_panel, HELP, VKEY_ENTER);
  EXPECT_EQ(rec.dialogs.size(), 2u);
}

// `talvorn FILE.mss` (as the launcher starts it for a double-clicked file):
// the main window comes up, then the file opens as "Deschide" opens it, or is
// refused with the usual box, the main window staying.
TEST_F(AppTest, AFileNamedOnTheCommandLineOpensInTheEditor) {
  // The space in the name checks that the file reaches the editor as one argument and shows up
  // whole in the editor's title.
  const std::string good = folder.filePath("bloc A3.mss");
  const MssFileBytes bytes = EncodeMssFile(MODEL_MORVANE, FullMorvaneImage());
  ASSERT_EQ(WriteFileAtomically(good, bytes.data(), bytes.size()), PLAT_OK);
  const std::string missing = folder.filePath("nowhere.mss");
  struct Case {
    std::string file;
    bool opens;
  };
  std::vector<Case> cases = {{good, true}, {missing, false}};
#ifndef _WIN32  // a device and a FIFO as the POSIX systems have them
  const std::string fifo = folder.filePath("fifo.mss");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  cases.push_back({"/dev/zero", false});
  cases.push_back({fifo, false});
#endif
  // Each case is a full start and shutdown, so the editor state and the recordings are reset
  // first; argv needs writable char arrays, hence the string copies.
  for (const Case& c : cases) {
    g_editor = {};
    rec = {};
    std::string program = "talvorn", file = c.file;
    char* argv[] = {program.data(), file.data(), nullptr};
    StartWithSeams(2, argv);
    EXPECT_TRUE(Shown(main_panel));
    // The file is opened after the main window is up, so the test waits up to 5000 ms for either
    // the editor or a refusal.
    ASSERT_TRUE(
        SettleUntil([&] { return g_editor.editor_panel > 0 || !rec.dialogs.empty(); }, 5000))
        << c.file;
    if (c.opens) {
      EXPECT_TRUE(rec.dialogs.empty());
      EXPECT_EQ(Title(g_editor.editor_panel), "Gestionare Baza de date - bloc A3.mss");
      EXPECT_FALSE(Shown(main_panel));
      int rows = 0;
      GetNumTableRows(g_editor.editor_panel, ui::baza_date::TABLE, &rows);
      // A full Morvane image gives the editor table 255 rows.
      EXPECT_EQ(rows, 255);
    } else {
      ASSERT_EQ(rec.dialogs.size(), 1u);
      EXPECT_EQ(rec.dialogs[0].title, "Eroare");
      // The refusal names the file it could not open.
      EXPECT_NE(rec.dialogs[0].text.find(c.file), std::string::npos);
      EXPECT_EQ(g_editor.editor_panel, 0);
      EXPECT_TRUE(Shown(main_panel));
    }
    ShutDown();
  }
  // Leaves no editor state behind for later tests.
  g_editor = {};
}

TEST_F(AppTest, ControlsAreReachableThroughAccessibility) {
  StartWithSeams();
  for (int control : {SAVE_DB, OPEN_DB, NEW_DB, ERASE_PANEL, READ_DB, SEND_DB, HELP, LOAD_DB}) {
    const AccessibleInfo a = AccessibleOf(main_panel, control);
    EXPECT_EQ(a.role, AccessibleInfo::Button);
    EXPECT_EQ(a.name, Text(control));
    // The accessible disabled state follows the dimmed attribute, checked against Dimmed's 1 and
    // 0.
    EXPECT_EQ(a.disabled, Dimmed(control) == 1);
    // A dimmed button offers no action.
    EXPECT_EQ(a.pressable, Dimmed(control) == 0);
  }
  const AccessibleInfo path = AccessibleOf(main_panel, LOAD_PATH);
  EXPECT_EQ(path.role, AccessibleInfo::EditableText);
  EXPECT_EQ(path.name, "Calea catre fisierul incarcat :");
  EXPECT_TRUE(path.readOnly);
  for (int control : {COM_STATUS, TEXTMSG, TEXTMSG_2, TEXTMSG_6, LOAD_TYPE}) {
    SetCtrlVal(main_panel, COM_STATUS, "Panou neconectat");
    const AccessibleInfo a = AccessibleOf(main_panel, control);
    EXPECT_EQ(a.role, AccessibleInfo::StaticText);
    EXPECT_EQ(a.name, Text(control));
  }
  // The indicators show their exact value and offer nothing to change it.
  SetCtrlVal(main_panel, NUMERICSLIDE, 99.84);
  SetCtrlVal(main_panel, NUMERIC, 256);
  // Each indicator is checked for its role and exact value; an accessible attempt to set it to 3
  // leaves the value unchanged.
  for (auto [control, role, value] : {std::tuple{NUMERICSLIDE, AccessibleInfo::Slider, 99.84},
                                      std::tuple{NUMERIC, AccessibleInfo::SpinBox, 256.0}}) {
    const AccessibleInfo a = AccessibleOf(main_panel, control);
    EXPECT_EQ(a.role, role);
    ASSERT_TRUE(a.hasValue);
    EXPECT_DOUBLE_EQ(a.value, value);
    SetValueAccessibly(main_panel, control, 3);
    EXPECT_DOUBLE_EQ(AccessibleOf(main_panel, control).value, value);
    EXPECT_EQ(a.actions, 0);
  }

  // Pressing through accessibility runs the command like a click.
  PressAccessibly(main_panel, HELP);
  // The accessible press is delivered through the event loop, so the test waits up to 2000 ms for
  // the dialog.
  EXPECT_TRUE(SettleUntil([this] { return rec.dialogs.size() == 1; }, 2000));
}

// The adapter is the panel simulator (under wine behind a COM port).
TEST_F(AppTest, ClosingTheMainWindowEndsTheProgramCleanly) {
  // A simulated panel serves as the adapter; the device source lists one FT232R device whose tty
  // is the simulator's path.
  panel_sim::PanelSimulator panel;
  std::string error;
  ASSERT_TRUE(panel.Start(&error)) << error;
  const std::string tty = panel.Path();
  SetD2xxDeviceSourceForTesting([tty] {
    D2xxTestDevice d;
    d.description = "FT232R USB UART";
    d.tty = tty;
    return std::vector<D2xxTestDevice>{d};
  });
  struct AtClose {
    int port = 0;
    bool portOpen = false;
  } atClose;
  // Closed from the running loop, once start-up has opened the port and polled.
  PostDeferredCall(
      [](void* data) {
        // The port is looked at inside the running loop, because once TalvornMain returns the port
        // is closed and com_port is back to 0.
        auto* seen = static_cast<AtClose*>(data);
        seen->port = Link().State().com_port;
        seen->portOpen = ComIsOpen(seen->port);
        CloseWindowByUser(main_panel);
      },
      &atClose);
  // References to fields that the deferred call fills in, read only after TalvornMain has
  // returned.
  const int& port = atClose.port;
  const bool& portOpenAtClose = atClose.portOpen;
  // Runs start-up, the event loop and shutdown; it returns when the deferred call closes the main
  // window.
  const int status = TalvornMain(0, nullptr);

  EXPECT_EQ(status, 0);
  EXPECT_GT(port, 0);
  EXPECT_TRUE(portOpenAtClose);
  EXPECT_FALSE(ComIsOpen(port));
  EXPECT_EQ(Link().State().com_port, 0);
  EXPECT_EQ(Link().State().receive_buffer, nullptr);
  EXPECT_EQ(main_panel, 0);
  // The first poll went out at start-up; with the port closed nothing more can be.
  EXPECT_TRUE(panel.WaitFor([](const panel_sim::PortCounters& c) { return c.panel.polls >= 1; },
                            std::chrono::seconds(5)));
  // Writing to the old port number now fails with PLAT_ERR_PORT_NOT_OPEN.
  EXPECT_EQ(ComWrt(port, "x", 1), PLAT_ERR_PORT_NOT_OPEN);
}

}  // namespace
