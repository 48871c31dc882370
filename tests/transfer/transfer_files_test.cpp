// Load for sending and save received through the main window's buttons, with
// real files in a temporary folder: what is kept, what is shown and what is
// refused, and that a save never leaves a damaged file behind.
#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <csignal>
#include <cstring>

#include "db/mss_file.h"
#include "tests/transfer/commands_fixture.h"
#include "transfer/transfer_files.h"

namespace {

using namespace ui::panel;
using Bytes = std::vector<std::uint8_t>;
using TransferFiles = CommandsFixture;

Bytes FileOf(std::uint8_t model_code, std::size_t size, std::uint8_t fill) {
  Bytes file(size, fill);
  if (size > 1) file[1] = model_code;
  return file;
}

class LoadThenRefuse : public TransferFiles {
 protected:
  // A good Kestrin file loaded first: what a refused load must leave alone.
  void LoadGoodFile() {
    StartProgram();
    good = FileOf(0xF1, 8710, 0x42);
    good_path = WriteFile("bun.mss", good);
    Load(good_path);
    ASSERT_EQ(Link().State().send_buffer, good);
    ASSERT_EQ(Text(LOAD_TYPE), "Panou bloc Kestrin");
    ASSERT_EQ(Text(LOAD_PATH), good_path);
    ASSERT_EQ(Dimmed(SEND_DB), 0);
    asked.clear();
  }
  void ExpectGoodFileStillLoaded() {
    EXPECT_EQ(Link().State().send_buffer, good);
    EXPECT_EQ(Link().State().loaded.path, good_path);
    EXPECT_EQ(Text(LOAD_TYPE), "Panou bloc Kestrin");
    EXPECT_EQ(Text(LOAD_PATH), good_path);
    EXPECT_EQ(Dimmed(SEND_DB), 0);
  }
  Bytes good;
  std::string good_path;
};

TEST_F(TransferFiles, LoadTakesTheFileWholeAndShowsItsModelAndPath) {
  StartProgram();
  EXPECT_EQ(Dimmed(SEND_DB), 1);
  const Bytes morvane = FileOf(0xF2, 8709, 0x0A);
  Load(WriteFile("m.mss", morvane));
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].buttonCode, 2);
  EXPECT_EQ(Link().State().loaded.path, PathOf("m.mss"));
  EXPECT_EQ(Link().State().send_buffer, morvane);  // the file's bytes and nothing more
  EXPECT_EQ(Text(LOAD_TYPE), "Panou bloc Morvane");
  EXPECT_EQ(Text(LOAD_PATH), PathOf("m.mss"));
  EXPECT_EQ(Dimmed(SEND_DB), 0);

  // A model byte that names no model is for no panel: refused, the file
  // before stays loaded. A long file is taken whole.
  Load(WriteFile("none.mss", FileOf(0x00, 8710, 0x33)));
  EXPECT_EQ(asked.back().text, kMssInvalidText);
  EXPECT_EQ(Link().State().send_buffer, morvane);
  EXPECT_EQ(Text(LOAD_PATH), PathOf("m.mss"));
  const Bytes other = FileOf(0xF1, 9000, 0x33);
  Load(WriteFile("x.mss", other));
  EXPECT_EQ(Link().State().send_buffer, other);
  EXPECT_EQ(Text(LOAD_TYPE), "Panou bloc Kestrin");
  EXPECT_EQ(Text(LOAD_PATH), PathOf("x.mss"));

  // Cancelling changes nothing: the loaded file keeps its identity.
  const LoadedFile loaded = Link().State().loaded;
  file_answers.push_back("");
  Click(LOAD_DB);
  EXPECT_EQ(Link().State().loaded.path, PathOf("x.mss"));
  EXPECT_EQ(Link().State().loaded.size, loaded.size);
  EXPECT_EQ(Link().State().loaded.modified_ms, loaded.modified_ms);
  EXPECT_EQ(Link().State().send_buffer, other);
  EXPECT_EQ(Text(LOAD_PATH), PathOf("x.mss"));
}

TEST_F(LoadThenRefuse, ShortFileIsRefusedWithTheInvalidDatabaseMessage) {
  LoadGoodFile();
  Load(WriteFile("scurt.mss", FileOf(0xF2, 8708, 0x11)));
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].title, "Eroare");
  EXPECT_EQ(asked[1].text, kMssInvalidText);
  ExpectGoodFileStillLoaded();
}

TEST_F(LoadThenRefuse, UnreadableFileIsReportedWithItsPathAndReason) {
  LoadGoodFile();
  const std::string missing = PathOf("lipsa.mss");
  Load(missing);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].title, "Eroare");
  EXPECT_EQ(asked[1].text,
            "Fisierul " + missing + " nu poate fi citit: Nu exista un astfel de fisier sau folder");
  ExpectGoodFileStillLoaded();

  Load(folder.path());  // a folder cannot be read as a file
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[3].text, "Fisierul " + folder.path() + " nu poate fi citit: Este un folder");
  ExpectGoodFileStillLoaded();
}

class SaveReceived : public TransferFiles {
 protected:
  // As a complete read of a Kestrin panel leaves things.
  void AfterARead() {
    sim.SetModel(MODEL_KESTRIN);
    sim.SetProgramming(true);
    StartWithPanel("Panou Bloc Kestrin : Mod Programare");
    for (std::size_t i = 0; i < kReceiveBufferSize; ++i)
      Link().State().receive_buffer[i] = static_cast<std::uint8_t>(i * 5);
    Link().State().receive_buffer[8704] = 0x1C;
    SetCtrlAttribute(main_panel, SAVE_DB, ATTR_DIMMED, 0);
  }
  void ExpectNothingChanged(const std::string& path) {
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].title, "Eroare");
    EXPECT_EQ(asked[1].text.rfind("Fisierul " + path + " nu poate fi scris: ", 0), 0u)
        << asked[1].text;
    EXPECT_GT(asked[1].text.size(), ("Fisierul " + path + " nu poate fi scris: ").size());
    EXPECT_EQ(Dimmed(SAVE_DB), 0);
    EXPECT_EQ(Status(), "Panou Bloc Kestrin : Mod Programare");
    EXPECT_EQ(Link().State().panel_model, MODEL_KESTRIN);
    EXPECT_TRUE(Link().State().programming_mode);
  }
};

TEST_F(SaveReceived, CancelledSaveKeepsTheSaveAvailable) {
  AfterARead();
  file_answers.push_back("");
  Click(SAVE_DB);
  EXPECT_EQ(asked.size(), 1u);
  EXPECT_EQ(Dimmed(SAVE_DB), 0);
  EXPECT_TRUE(Link().State().programming_mode);
}

TEST_F(SaveReceived, UnwritableFolderIsReportedAndChangesNothing) {
  AfterARead();
  const std::string path = PathOf("nu-exista/citit.mss");
  file_answers.push_back(path);
  Click(SAVE_DB);
  ExpectNothingChanged(path);
}

#ifndef _WIN32  // the file-size limit that stands in for a full disk is POSIX's
// A disk that fills up half-way (a file-size limit stands in for it): the
// save fails, and the database that was there before is left whole.
TEST_F(SaveReceived, SaveThatCannotBeWrittenWholeLeavesThePreviousFileIntact) {
  AfterARead();
  const Bytes previous = FileOf(0xF2, 8710, 0x77);
  const std::string path = WriteFile("citit.mss", previous);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 4096;
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  file_answers.push_back(path);
  Click(SAVE_DB);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  ExpectNothingChanged(path);
  EXPECT_EQ(ReadFile(path), previous);
}
#endif

TEST_F(SaveReceived, SaveWritesTheFileAndResetsTheLink) {
  AfterARead();
  const std::string path = WriteFile("citit.mss", FileOf(0xF2, 100, 0x77));  // replaced whole
  const Bytes expected = SavedFileBytes(MODEL_KESTRIN, Link().State().receive_buffer.get());
  // The file is built before the dialog opens: what the buffer holds once it
  // is open does not go into the file.
  while_file_dialog_open = [] { Link().State().receive_buffer[100] ^= 0xFF; };
  file_answers.push_back(path);
  Click(SAVE_DB);
  EXPECT_EQ(ReadFile(path), expected);
  EXPECT_EQ(ReadFile(path).size(), 8710u);
  EXPECT_EQ(Dimmed(SAVE_DB), 1);
  EXPECT_EQ(Status(), "Panou neconectat");
  EXPECT_EQ(Link().State().panel_model, MODEL_NONE);
  // The panel's next answer brings the status back.
  Tick();
  EXPECT_TRUE(WaitForStatus("Panou Bloc Kestrin : Mod Programare"));
}

}  // namespace
