// Start-up, the main window, shutdown and help, on the offscreen platform.

#include <sys/stat.h>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>

#include <gtest/gtest.h>
#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/startup.h"
#include "db/mss_file.h"
#include "editor/editor_state.h"
#include "link/d2xx_testing.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "tests/support/full_database.h"
#include "tests/support/pty.h"
#include "transfer/link_record.h"
#include "ui/talvorn_ui.h"

namespace {

using namespace ui::panel;

struct Recorded {
  std::vector<DialogRequest> dialogs;
  std::vector<std::string> opened;
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("TALVORN_ADAPTER_TTY");
    SetD2xxDeviceSourceForTesting([] { return std::vector<D2xxTestDevice>{}; });
  }
  void TearDown() override {
    if (main_panel > 0) ShutDown();
    SetD2xxDeviceSourceForTesting(nullptr);
    ResetPlatformForTesting();
  }

  void StartWithSeams(int argc = 0, char** argv = nullptr) {
    ASSERT_TRUE(StartUp(argc, argv));
    SetDialogResponder([this](const DialogRequest& r) {
      rec.dialogs.push_back(r);
      return DialogAnswer{};
    });
    SetDocumentOpener([this](const std::string& path) { rec.opened.push_back(path); });
    SetProjectDirForTesting(folder.path().toStdString());
  }

  void Click(int control) { QTest::mouseClick(ControlWidget(main_panel, control), Qt::LeftButton); }

  std::string Text(int control) {
    std::string t;
    GetCtrlVal(main_panel, control, &t);
    return t;
  }

  int Dimmed(int control) {
    int d = -1;
    GetCtrlAttribute(main_panel, control, ATTR_DIMMED, &d);
    return d;
  }

  Recorded rec;
  QTemporaryDir folder;
};

TEST_F(AppTest, StartUpWithoutAdapterShowsTheWindowInItsInitialState) {
  StartWithSeams();
  QWidget* window = PanelWidget(main_panel);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "TALVORN V1.0");
  EXPECT_EQ(window->size(), QSize(442, 553));

  EXPECT_EQ(Text(COM_STATUS), "Interfata seriala neconectata");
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
  for (const Button& b : buttons) {
    EXPECT_EQ(Text(b.control), b.text);
    EXPECT_EQ(Dimmed(b.control), b.dimmed) << b.text;
    EXPECT_EQ(ControlWidget(main_panel, b.control)->size(), QSize(b.width, 25)) << b.text;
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
  ASSERT_TRUE(QDir(folder.path()).mkpath("Ajutor"));
  QFile page(folder.path() + "/Ajutor/TALVORN.htm");
  ASSERT_TRUE(page.open(QIODevice::WriteOnly));
  page.close();

  Click(HELP);
  ASSERT_EQ(rec.opened.size(), 1u);
  EXPECT_EQ(QFileInfo(QString::fromStdString(rec.opened[0])).canonicalFilePath(),
            QFileInfo(page).canonicalFilePath());
  EXPECT_TRUE(rec.dialogs.empty());
}

// The real opener: xdg-open found on PATH, started with the page as its one
// argument; without it, "Eroare" says where the page is.
TEST_F(AppTest, HelpWithoutADesktopViewerSaysWhereThePageIs) {
  StartWithSeams();
  SetDocumentOpener(nullptr);
  ASSERT_TRUE(QDir(folder.path()).mkpath("Ajutor"));
  const QString page = folder.path() + "/Ajutor/TALVORN.htm";
  QFile file(page);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  QTemporaryDir bin;
  const QByteArray oldPath = qgetenv("PATH");

  qputenv("PATH", bin.path().toLocal8Bit());  // no xdg-open anywhere
  Click(HELP);
  ASSERT_EQ(rec.dialogs.size(), 1u);
  EXPECT_EQ(rec.dialogs[0].kind, DialogRequest::Message);
  EXPECT_EQ(rec.dialogs[0].title, "Eroare");
  EXPECT_EQ(rec.dialogs[0].text,
            "Pagina de ajutor nu a putut fi deschisa: nu exista un program care sa o afiseze.\n"
            "Deschideti-o intr-un navigator web: " +
                page.toStdString());

  // A viewer that records what it was given.
  const QString opened = bin.filePath("opened");
  QFile viewer(bin.filePath("xdg-open"));
  ASSERT_TRUE(viewer.open(QIODevice::WriteOnly));
  viewer.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.tmp\" && /bin/mv \"$0.tmp\" " +
               opened.toLocal8Bit() + "\n");
  viewer.close();
  viewer.setPermissions(viewer.permissions() | QFileDevice::ExeOwner);
  Click(HELP);
  const bool ran = QTest::qWaitFor([&] { return QFile::exists(opened); }, 5000);
  qputenv("PATH", oldPath);
  ASSERT_TRUE(ran);
  QFile args(opened);
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  EXPECT_EQ(args.readAll(), page.toLocal8Bit() + "|");
  EXPECT_EQ(rec.dialogs.size(), 1u);
}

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
  Click(HELP);
  QTest::keyClick(ControlWidget(main_panel, HELP), Qt::Key_Space);
  DispatchCtrlEvent(main_panel, HELP, EVENT_COMMIT, 0, 0);
  EXPECT_TRUE(rec.dialogs.empty());

  SetCtrlAttribute(main_panel, HELP, ATTR_DIMMED, 0);
  Click(HELP);
  EXPECT_EQ(rec.dialogs.size(), 1u);
}

TEST_F(AppTest, EnterAndSpaceOnAFocusedButtonCommit) {
  StartWithSeams();
  QWidget* help = ControlWidget(main_panel, HELP);
  help->setFocus();
  QTest::keyClick(help, Qt::Key_Space);
  QTest::keyClick(help, Qt::Key_Return);
  EXPECT_EQ(rec.dialogs.size(), 2u);
}

// `talvorn FILE.mss` (as the launcher starts it for a double-clicked file):
// the main window comes up, then the file opens as "Deschide" opens it, or is
// refused with the usual box, the main window staying.
TEST_F(AppTest, AFileNamedOnTheCommandLineOpensInTheEditor) {
  const std::string good = folder.filePath("bloc A3.mss").toStdString();
  const MssFileBytes bytes = EncodeMssFile(MODEL_MORVANE, FullMorvaneImage());
  ASSERT_EQ(WriteFileAtomically(good, bytes.data(), bytes.size()), PLAT_OK);
  const std::string missing = folder.filePath("nowhere.mss").toStdString();
  const std::string fifo = folder.filePath("fifo.mss").toStdString();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string file;
    bool opens;
  } cases[] = {{good, true}, {missing, false}, {"/dev/zero", false}, {fifo, false}};
  for (const Case& c : cases) {
    g_editor = {};
    rec = {};
    std::string program = "talvorn", file = c.file;
    char* argv[] = {program.data(), file.data(), nullptr};
    StartWithSeams(2, argv);
    EXPECT_TRUE(PanelWidget(main_panel)->isVisible());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return g_editor.editor_panel > 0 || !rec.dialogs.empty(); }, 5000))
        << c.file;
    if (c.opens) {
      EXPECT_TRUE(rec.dialogs.empty());
      EXPECT_EQ(PanelWidget(g_editor.editor_panel)->windowTitle(),
                "Gestionare Baza de date - bloc A3.mss");
      EXPECT_FALSE(PanelWidget(main_panel)->isVisible());
      int rows = 0;
      GetNumTableRows(g_editor.editor_panel, ui::baza_date::TABLE, &rows);
      EXPECT_EQ(rows, 255);
    } else {
      ASSERT_EQ(rec.dialogs.size(), 1u);
      EXPECT_EQ(rec.dialogs[0].title, "Eroare");
      EXPECT_NE(rec.dialogs[0].text.find(c.file), std::string::npos);
      EXPECT_EQ(g_editor.editor_panel, 0);
      EXPECT_TRUE(PanelWidget(main_panel)->isVisible());
    }
    ShutDown();
  }
  g_editor = {};
}

TEST_F(AppTest, ControlsAreReachableThroughAccessibility) {
  StartWithSeams();
  for (int control : {SAVE_DB, OPEN_DB, NEW_DB, ERASE_PANEL, READ_DB, SEND_DB, HELP, LOAD_DB}) {
    QAccessibleInterface* a =
        QAccessible::queryAccessibleInterface(ControlWidget(main_panel, control));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), Text(control));
    EXPECT_EQ(a->state().disabled, Dimmed(control) == 1);
    ASSERT_NE(a->actionInterface(), nullptr);
    // A dimmed button offers no action.
    EXPECT_EQ(
        a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()),
        Dimmed(control) == 0);
  }
  QAccessibleInterface* path =
      QAccessible::queryAccessibleInterface(ControlWidget(main_panel, LOAD_PATH));
  EXPECT_EQ(path->role(), QAccessible::EditableText);
  EXPECT_EQ(path->text(QAccessible::Name), "Calea catre fisierul incarcat :");
  EXPECT_TRUE(path->state().readOnly);
  for (int control : {COM_STATUS, TEXTMSG, TEXTMSG_2, TEXTMSG_6, LOAD_TYPE}) {
    SetCtrlVal(main_panel, COM_STATUS, "Panou neconectat");
    QAccessibleInterface* a =
        QAccessible::queryAccessibleInterface(ControlWidget(main_panel, control));
    EXPECT_EQ(a->role(), QAccessible::StaticText);
    EXPECT_EQ(a->text(QAccessible::Name).toStdString(), Text(control));
  }
  // The indicators show their exact value and offer nothing to change it.
  SetCtrlVal(main_panel, NUMERICSLIDE, 99.84);
  SetCtrlVal(main_panel, NUMERIC, 256);
  for (auto [control, role, value] : {std::tuple{NUMERICSLIDE, QAccessible::Slider, 99.84},
                                      std::tuple{NUMERIC, QAccessible::SpinBox, 256.0}}) {
    QAccessibleInterface* a =
        QAccessible::queryAccessibleInterface(ControlWidget(main_panel, control));
    EXPECT_EQ(a->role(), role);
    ASSERT_NE(a->valueInterface(), nullptr);
    EXPECT_DOUBLE_EQ(a->valueInterface()->currentValue().toDouble(), value);
    a->valueInterface()->setCurrentValue(3);
    EXPECT_DOUBLE_EQ(a->valueInterface()->currentValue().toDouble(), value);
    EXPECT_TRUE(a->actionInterface() == nullptr || a->actionInterface()->actionNames().isEmpty());
  }

  // Pressing through accessibility runs the command like a click.
  QAccessibleInterface* help =
      QAccessible::queryAccessibleInterface(ControlWidget(main_panel, HELP));
  help->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_TRUE(QTest::qWaitFor([this] { return rec.dialogs.size() == 1; }, 2000));
}

TEST_F(AppTest, ClosingTheMainWindowEndsTheProgramCleanly) {
  TestPty adapter;
  ASSERT_TRUE(adapter.ok());
  const std::string tty = adapter.path();
  SetD2xxDeviceSourceForTesting([tty] {
    D2xxTestDevice d;
    d.description = "FT232R USB UART";
    d.tty = tty;
    return std::vector<D2xxTestDevice>{d};
  });
  int port = 0;
  bool portOpenAtClose = false;
  // Closed from the running loop, once start-up has opened the port and polled.
  QTimer::singleShot(0, [&] {
    port = Link().State().com_port;
    portOpenAtClose = ComIsOpen(port);
    PanelWidget(main_panel)->close();
  });
  const int status = TalvornMain(0, nullptr);

  EXPECT_EQ(status, 0);
  EXPECT_GT(port, 0);
  EXPECT_TRUE(portOpenAtClose);
  EXPECT_FALSE(ComIsOpen(port));
  EXPECT_EQ(Link().State().com_port, 0);
  EXPECT_EQ(Link().State().receive_buffer, nullptr);
  EXPECT_EQ(main_panel, 0);
  // The first poll went out at start-up; with the port closed nothing more can be.
  const auto before = adapter.Read();
  ASSERT_GE(before.size(), 5u);
  EXPECT_EQ(before[0], 0x1C);
  EXPECT_EQ(ComWrt(port, "x", 1), PLAT_ERR_PORT_NOT_OPEN);
}

}  // namespace
