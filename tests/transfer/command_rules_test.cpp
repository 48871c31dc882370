// The transfer commands' and transfer files' decisions and bytes, without the
// port, the window or files: the refusal table, the erase image, the file a
// save writes and what a load accepts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "db/mss_file.h"
#include "tests/support/erase_image.h"
#include "transfer/panel_commands.h"
#include "transfer/transfer_files.h"
#include "transfer/transfer_job.h"

namespace {

// Checks the transfer rules as plain functions over hand-built values, with no port, window or
// file involved. The rules covered are which command is refused in which link state and with what
// words, which phases each command runs for each set of checks, the Romanian lines and boxes a job
// shows, the backup name, the erase image, the bytes a save writes and what a load accepts. Each
// test builds a LinkState, a byte vector or a time, calls one function and compares the result
// with a literal. A change of wording or threshold therefore shows up here as a mismatched string
// or count. The constant below is the not-programming text shared by three rows of the refusal
// table.
const std::string kNotProgramming =
    "Panoul nu este in modul de programare. Folositi tagul de programare pentru a intra in acest "
    "regim.";

// One row of the refusal table: the command, the link state it is tried in, and the expected title
// and text. A null title means the command must go ahead. The fields after text have defaults, so
// most rows describe an open port, a panel that has answered, and a loaded file of the panel's own
// model.
struct RefusalCase {
  const char* name;
  PanelCommand command;
  PanelModel model;
  bool programming;
  const char* title;  // nullptr: ready
  const char* text;
  // Every row uses 3 except the erase row with 0, which expects the not-connected refusal even
  // though its panel is in programming mode.
  int com_port = 3;
  bool answered = true;  // since the port opened and since the last abandoned transfer
  int file_model = -1;   // the loaded file's model code; -1: the panel's
  // talvorn-mss's words for the same model refusal, on a panel at /dev/ttyUSB0
  const char* english = nullptr;
};

// Every row goes through RefusalOf, which gives the combined decision. It also goes through the
// split pair, NotReadyRefusal for readiness and then ModelMismatchOf for the file check, and the
// two routes must agree row by row.
TEST(CommandRules, RefusalTable) {
  // Rows with an English text are model refusals. Their Romanian text comes only from RefusalOf,
  // and NotReadyRefusal must let them through because the panel itself is ready.
  const RefusalCase cases[] = {
      {.name = "read, no panel yet",
       .command = PanelCommand::READ,
       .model = MODEL_NONE,
       .programming = false,
       .title = "Atentie",
       .text = "Panou neconectat"},
      {.name = "erase, no panel yet",
       .command = PanelCommand::ERASE,
       .model = MODEL_NONE,
       .programming = false,
       .title = "Atentie",
       .text = "Panou neconectat"},
      {.name = "send, no panel yet",
       .command = PanelCommand::SEND,
       .model = MODEL_NONE,
       .programming = false,
       .title = "Atentie",
       .text = "Panou neconectat"},
      {.name = "read, waiting",
       .command = PanelCommand::READ,
       .model = MODEL_MORVANE,
       .programming = false,
       .title = "Atentie",
       .text = kNotProgramming.c_str()},
      {.name = "erase, waiting",
       .command = PanelCommand::ERASE,
       .model = MODEL_KESTRIN,
       .programming = false,
       .title = "Atention",
       .text = kNotProgramming.c_str()},
      {.name = "send, waiting",
       .command = PanelCommand::SEND,
       .model = MODEL_MORVANE,
       .programming = false,
       .title = "Atention",
       .text = kNotProgramming.c_str()},
      {.name = "read, programming",
       .command = PanelCommand::READ,
       .model = MODEL_KESTRIN,
       .programming = true,
       .title = nullptr,
       .text = nullptr},
      {.name = "erase, programming",
       .command = PanelCommand::ERASE,
       .model = MODEL_MORVANE,
       .programming = true,
       .title = nullptr,
       .text = nullptr},
      {.name = "send, programming",
       .command = PanelCommand::SEND,
       .model = MODEL_KESTRIN,
       .programming = true,
       .title = nullptr,
       .text = nullptr},
      // A programming panel known from before is not enough: it must have
      // answered on this port, and after the last abandoned transfer.
      {.name = "read, not answered since",
       .command = PanelCommand::READ,
       .model = MODEL_MORVANE,
       .programming = true,
       .title = "Atentie",
       .text = "Panou neconectat",
       .answered = false},
      {.name = "send, not answered since",
       .command = PanelCommand::SEND,
       .model = MODEL_MORVANE,
       .programming = false,
       .title = "Atentie",
       .text = "Panou neconectat",
       .answered = false},
      {.name = "erase, port given up",
       .command = PanelCommand::ERASE,
       .model = MODEL_KESTRIN,
       .programming = true,
       .title = "Atentie",
       .text = "Panou neconectat",
       .com_port = 0},
      // A file for the other model: the panel would take it and be unusable.
      {.name = "send, Kestrin file, Morvane panel",
       .command = PanelCommand::SEND,
       .model = MODEL_MORVANE,
       .programming = true,
       .title = "Atentie",
       .text = "Fisierul incarcat este pentru un panou Kestrin, dar panoul conectat este un panou "
               "Morvane.\nTrimiterea nu a inceput; panoul nu a fost modificat.",
       .file_model = 0xF1,
       .english = "the file is for a Kestrin panel, the panel on /dev/ttyUSB0 is a Morvane panel"},
      {.name = "send, Morvane file, Kestrin panel",
       .command = PanelCommand::SEND,
       .model = MODEL_KESTRIN,
       .programming = true,
       .title = "Atentie",
       .text = "Fisierul incarcat este pentru un panou Morvane, dar panoul conectat este un panou "
               "Kestrin.\nTrimiterea nu a inceput; panoul nu a fost modificat.",
       .file_model = 0xF2,
       .english = "the file is for a Morvane panel, the panel on /dev/ttyUSB0 is a Kestrin panel"},
      {.name = "send, file of no model",
       .command = PanelCommand::SEND,
       .model = MODEL_KESTRIN,
       .programming = true,
       .title = "Atentie",
       .text = "Fisierul incarcat este pentru un panou necunoscut, dar panoul conectat este un "
               "panou Kestrin.\nTrimiterea nu a inceput; panoul nu a fost modificat.",
       .file_model = 0x00,
       .english = "the file is for a none panel, the panel on /dev/ttyUSB0 is a Kestrin panel"},
      {.name = "read, Kestrin file loaded, Morvane panel",
       .command = PanelCommand::READ,
       .model = MODEL_MORVANE,
       .programming = true,
       .title = nullptr,
       .text = nullptr,
       .file_model = 0xF1},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each row, so that no flag set for the previous row carries over into this
    // one.
    LinkState link;
    link.panel_model = c.model;
    link.programming_mode = c.programming;
    link.com_port = c.com_port;
    link.panel_answered = c.answered;
    // 8710 bytes, the size SavedFileBytes produces for a saved file. Only byte 1, the model code,
    // matters to the mismatch check, so the 0x1C fill stands for the rest.
    link.send_buffer.assign(8710, 0x1C);
    // Byte 1 takes the row's file_model when one is given. Otherwise it takes the code of the
    // panel's own model: 0xF1 for MODEL_KESTRIN and 0xF2 for anything else, MODEL_NONE included,
    // so no mismatch arises. For example, the row with file_model 0x00 puts 0x00 here, and the
    // English text calls that a none panel.
    link.send_buffer[1] = static_cast<std::uint8_t>(c.file_model >= 0          ? c.file_model
                                                    : c.model == MODEL_KESTRIN ? 0xF1
                                                                               : 0xF2);
    const std::optional<Refusal> refusal = RefusalOf(c.command, link);
    // talvorn-mss asks the same readiness of the panel, and refuses a file of
    // the other model by the same rule in its own words (unless --force).
    const std::optional<Refusal> ready = NotReadyRefusal(c.command, link);
    // When the row has no English text, NotReadyRefusal's text must equal RefusalOf's, and both
    // are empty for a ready panel. When the row has English text, the right side is empty, so
    // NotReadyRefusal must give nothing: that refusal is about the file alone.
    EXPECT_EQ(ready ? ready->text : "", refusal && !c.english ? refusal->text : "");
    // Only a send compares the file with the panel, and only once the panel is ready. The read row
    // with an MODEL_KESTRIN file loaded on an MODEL_MORVANE panel expects no refusal, so a read
    // never checks the loaded file.
    if (c.command == PanelCommand::SEND && !ready) {
      const std::optional<ModelMismatch> m = ModelMismatchOf(link.send_buffer, c.model);
      // ModelMismatchOf reads the file's model from byte 1 of the buffer and compares it with the
      // panel's model. The English wording names the port string passed here.
      EXPECT_EQ(m ? ModelMismatchEnglish(*m, "/dev/ttyUSB0") : "", c.english ? c.english : "");
    }
    // Rows with a null title expect no refusal at all, so their checks end here.
    if (!c.title) {
      EXPECT_FALSE(refusal);
      continue;
    }
    // ASSERT rather than EXPECT, because the two lines below dereference the refusal.
    ASSERT_TRUE(refusal);
    EXPECT_STREQ(refusal->title, c.title);
    EXPECT_EQ(refusal->text, c.text);
  }
}

// The transfers a command is made of, by the three checks: the confirming
// read's box reads the backup twice as well; read-backs stay single.
TEST(JobRules, PhasesOfEachCommand) {
  using enum Phase;
  // Each row gives the phases, in order, for one command and one TransferChecks triple. The rows
  // show that the first flag adds BACKUP and the second adds VERIFY to a send. The third adds
  // CONFIRM to a read, and BACKUP_CONFIRM only where a backup is made: the send row with {false,
  // true, true} gets just WRITE and VERIFY. An erase ignores the verify flag, so {true, true,
  // false} gives only BACKUP and WRITE.
  struct {
    PanelCommand command;
    TransferChecks checks;
    std::vector<Phase> phases;
  } cases[] = {
      {PanelCommand::READ, {true, true, false}, {READ}},
      {PanelCommand::READ, {false, false, false}, {READ}},
      {PanelCommand::READ, {false, false, true}, {READ, CONFIRM}},
      {PanelCommand::SEND, {true, true, true}, {BACKUP, BACKUP_CONFIRM, WRITE, VERIFY}},
      {PanelCommand::ERASE, {true, false, true}, {BACKUP, BACKUP_CONFIRM, WRITE}},
      {PanelCommand::SEND, {false, true, true}, {WRITE, VERIFY}},
      {PanelCommand::SEND, {true, true, false}, {BACKUP, WRITE, VERIFY}},
      {PanelCommand::SEND, {false, true, false}, {WRITE, VERIFY}},
      {PanelCommand::SEND, {true, false, false}, {BACKUP, WRITE}},
      {PanelCommand::SEND, {false, false, false}, {WRITE}},
      {PanelCommand::ERASE, {true, true, false}, {BACKUP, WRITE}},
      {PanelCommand::ERASE, {false, true, false}, {WRITE}},
  };
  // The order counts: the vectors must be equal element by element.
  for (const auto& c : cases) EXPECT_EQ(PhasesOf(c.command, c.checks), c.phases);
}

TEST(JobRules, TheJobsLineSaysWhatRunsAndHowItEnded) {
  using enum Phase;
  // got is computed when the array is built, so every text function runs before the first
  // comparison.
  struct {
    std::string got;
    const char* expected;
  } cases[] = {
      // clang-format off
      {ActivityText(READ, PanelCommand::READ, 128), "Citire 128/256 (50%)"},
      {ActivityText(WRITE, PanelCommand::SEND, 45), "Trimitere 45/256 (17%)"},
      {ActivityText(WRITE, PanelCommand::ERASE, 0), "Stergere 0/256 (0%)"},
      {ActivityText(BACKUP, PanelCommand::ERASE, 255), "Copie de siguranta 255/256 (99%)"},
      {ActivityText(VERIFY, PanelCommand::SEND, 256), "Verificare 256/256 (100%)"},
      {DoneText(PanelCommand::READ, false, ""), "Citire terminata: baza de date poate fi salvata"},
      {DoneText(PanelCommand::READ, true, ""), "Citire terminata si confirmata: baza de date poate fi salvata"},
      {ActivityText(CONFIRM, PanelCommand::READ, 64), "Citire de control 64/256 (25%)"},
      {EndedText(CONFIRM, PanelCommand::READ, true, 64), "Citire de control oprita: nimic nu a fost salvat"},
      {ConfirmDifferingText({.lines = 1, .first_line = 160}),
       "Citire de control esuata: 1 din 256 linii difera; nimic nu a fost salvat"},
      {DoneText(PanelCommand::SEND, true, "/h/.local/share/talvorn/backups/b.mss"),
       "Trimitere terminata si verificata; copie: b.mss"},
      {DoneText(PanelCommand::SEND, false, ""), "Trimitere terminata (neverificata)"},
      {DoneText(PanelCommand::ERASE, false, "/b/c.mss"), "Stergere terminata; copie: c.mss"},
      {EndedText(WRITE, PanelCommand::SEND, true, 45), "Trimitere oprita: panoul a primit 45 sau 46 din 256 linii"},
      {EndedText(WRITE, PanelCommand::ERASE, false, 0, "/b/c.mss"),
       "Stergere esuata: panoul a primit 0 sau 1 din 256 linii; copie: c.mss"},
      {EndedText(VERIFY, PanelCommand::SEND, true, 90, "/b/c.mss"),
       "Verificare oprita: trimiterea nu a fost verificata; copie: c.mss"},
      {DifferingText({.lines = 3, .first_line = 9}, "/b/c.mss"), "Verificare esuata: 3 din 256 linii difera; copie: c.mss"},
      {StoppedBeforeStartText(WRITE, PanelCommand::SEND), "Trimiterea nu a inceput; panoul nu a fost modificat."},
      {StoppedBeforeStartText(BACKUP, PanelCommand::ERASE), "Copie de siguranta oprita: panoul nu a fost modificat"},
      {SavedReadText("/home/u/Documente/bloc 4.mss"), "Baza de date citita a fost salvata: bloc 4.mss"},
      {EndedText(READ, PanelCommand::READ, false, 0), "Citire esuata: nimic nu a fost salvat"},
      {EndedText(BACKUP, PanelCommand::SEND, true, 9), "Copie de siguranta oprita: panoul nu a fost modificat"},
      {EndedText(VERIFY, PanelCommand::SEND, false, 3), "Verificare esuata: trimiterea nu a fost verificata"},
      // clang-format on
  };
  // Progress lines show done/256 with the percent rounded down: 45 of 256 is 17.58 and shows 17%,
  // and 255 shows 99%, so 100% appears only at 256. A stopped or failed write with count n reports
  // n or n+1 lines received. The done and ended lines show only the backup's file name, never its
  // folder.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

// clang-format off
TEST(JobRules, BoxesSayWhatToCheckWhatThePanelHoldsAndWhereTheBackupIs) {
  using enum Phase;
  // The common head of every communication-failure box. Each case appends the part that depends on
  // the phase and on whether a backup exists.
  const std::string check =
      "Comunicatia a esuat\nVerificati cablul, alimentarea panoului si ca panoul este in modul de programare.\n";
  EXPECT_EQ(FailureText(READ, PanelCommand::READ, 7, ""), check + "Nimic nu a fost salvat.");
  // A failure during an erase's backup says both that no backup was made and that the erase never
  // began, because WRITE comes after BACKUP.
  EXPECT_EQ(FailureText(BACKUP, PanelCommand::ERASE, 7, ""),
            check + "Copia de siguranta nu a fost facuta, nimic nu a fost salvat. Stergerea nu a inceput; panoul "
                    "nu a fost modificat.");
  // A failed write gives the count 45 as 45 or 46 lines received. Unlike the job line, the box
  // shows the backup's full path.
  EXPECT_EQ(FailureText(WRITE, PanelCommand::SEND, 45, "/b/x.mss"),
            check + "Panoul a primit doar 45 sau 46 din 256 linii: contine o parte din fisierul trimis si o parte "
                    "din datele vechi.\nCopia de siguranta a memoriei dinainte: /b/x.mss");
  EXPECT_EQ(FailureText(VERIFY, PanelCommand::SEND, 200, "/b/x.mss"),
            check + "Trimiterea s-a incheiat, dar nu a fost verificata.\nCopia de siguranta a memoriei dinainte: "
                    "/b/x.mss");
  // For read-back bytes damaged on the cable, not for a plain failure: the box says the send
  // finished but could not be verified, and points to a fresh read.
  EXPECT_EQ(LineFormLostText(VERIFY, "/b/x.mss"),
            "Datele citite din panou sunt deteriorate: pe cablu au aparut octeti straini.\nTrimiterea s-a incheiat, "
            "dar nu a putut fi verificata. Verificati cablul si cititi panoul.\nCopia de siguranta a memoriei "
            "dinainte: /b/x.mss");
  // The erase and send stop questions describe the half-written memory differently. An empty
  // backup path turns the last sentence into the statement that no backup exists.
  EXPECT_EQ(StopQuestionText(PanelCommand::ERASE, 3, ""),
            "Opriti stergerea?\nPanoul a primit doar 3 sau 4 din 256 linii: o parte din memorie a fost stearsa, "
            "restul a ramas ca inainte.\nNu exista copie de siguranta.");
  EXPECT_EQ(StopQuestionText(PanelCommand::SEND, 255, ""),
            "Opriti trimiterea?\nPanoul a primit doar 255 sau 256 din 256 linii: contine o parte din fisierul trimis "
            "si o parte din datele vechi.\nNu exista copie de siguranta.");
  // The cable may have changed what was read back: the panel only seems to lack the file.
  EXPECT_EQ(DifferenceText({.lines = 2, .first_line = 17}, "/b/x.mss"),
            "Verificarea a gasit diferente: 2 din 256 linii citite din panou difera de fisierul trimis (prima: "
            "linia 18).\nPanoul pare sa nu contina fisierul trimis. Trimiteti-l din nou, sau cititi panoul si "
            "comparati baza de date citita cu fisierul.\nCopia de siguranta a memoriei dinainte: /b/x.mss");
  // Closing mid-write puts the partial-write sentence and the backup line between the warning and
  // the question. Closing during a read, as below, says only that nothing will be saved.
  EXPECT_EQ(CloseQuestionText(WRITE, PanelCommand::SEND, 10, "/b/x.mss"),
            "Un transfer este in curs. Daca inchideti programul, transferul se opreste.\nPanoul a primit doar 10 sau "
            "11 din 256 linii: contine o parte din fisierul trimis si o parte din datele vechi.\nCopia de siguranta a "
            "memoriei dinainte: /b/x.mss\nInchideti programul?");
  EXPECT_EQ(CloseQuestionText(READ, PanelCommand::READ, 10, ""),
            "Un transfer este in curs. Daca inchideti programul, transferul se opreste.\nNimic nu va fi "
            "salvat.\nInchideti programul?");
}
// clang-format on

TEST(JobRules, BackupFileNamedByDateTimeAndModel) {
  std::tm t{};
  // tm_year counts from 1900.
  t.tm_year = 2026 - 1900;
  // tm_mon counts from 0, so 11 is printed as month 12, while tm_mday is printed as it stands.
  t.tm_mon = 11;
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 3;
  EXPECT_EQ(BackupFileName(t, MODEL_MORVANE), "2026-12-07_09-05-03_Morvane.mss");
  EXPECT_EQ(BackupFileName(t, MODEL_KESTRIN), "2026-12-07_09-05-03_Kestrin.mss");
  // A copy number after the model keeps apart two backups made in the same second. The two calls
  // without one get no suffix.
  EXPECT_EQ(BackupFileName(t, MODEL_KESTRIN, 2), "2026-12-07_09-05-03_Kestrin_2.mss");
  EXPECT_EQ(BackupFileName(t, MODEL_MORVANE, 11), "2026-12-07_09-05-03_Morvane_11.mss");
}

TEST(CommandRules, EraseImageIsTheLineFormOfAnErasedImageAndNothingMore) {
  const std::vector<std::uint8_t> image = EraseImage();
  const std::vector<std::uint8_t> expected = EraseSendData();
  // Only the first 8704 expected bytes are compared below, so this size check is what fixes the
  // length.
  ASSERT_EQ(image.size(), 8704u);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), expected.begin()));
}

TEST(TransferFileRules, SavedFileIsTheHeaderAndTheReceiveBufferAsItStands) {
  // Filled with i * 11 + 3 cut to a byte. Neighbouring bytes differ by 11, so a copy shifted by
  // even one position fails the memcmp.
  auto buffer = std::make_unique<std::uint8_t[]>(kReceiveBufferSize);
  for (std::size_t i = 0; i < kReceiveBufferSize; ++i)
    buffer[i] = static_cast<std::uint8_t>(i * 11 + 3);
  buffer[8704] = 0x1C;  // a complete read stored MSG_END behind its lines
  for (PanelModel model : {MODEL_KESTRIN, MODEL_MORVANE}) {
    // The file is a 5-byte header followed by buffer bytes 0 through 8704, the end marker
    // included: 5 + 8705 = 8710.
    const std::vector<std::uint8_t> file = SavedFileBytes(model, buffer.get());
    ASSERT_EQ(file.size(), 8710u);
    const std::vector<std::uint8_t> header(file.begin(), file.begin() + 5);
    // Byte 1 of the header is the model code, 0xF1 for MODEL_KESTRIN and 0xF2 for MODEL_MORVANE.
    // The other four header bytes are fixed.
    EXPECT_EQ(header, (std::vector<std::uint8_t>{
                          0x1C, model == MODEL_KESTRIN ? std::uint8_t{0xF1} : std::uint8_t{0xF2},
                          0x3F, 0x0D, 0x0A}));
    EXPECT_EQ(0, std::memcmp(file.data() + 5, buffer.get(), 8705));
    // The last byte is buffer[8704], the 0x1C set above, copied from the buffer rather than
    // appended after it.
    EXPECT_EQ(file.back(), 0x1C);
  }
}

TEST(TransferFileRules, LoadRefusesFilesWithoutWholeLinesAndShowsKnownModelsOnly) {
  // The rows point into this local copy. EXPECT_STREQ compares the text, so LoadRefusalText need
  // not return this same pointer.
  const std::string invalid = kMssInvalidText;
  // From the rows: a load is refused below 8709 bytes or when byte 1 is neither 0xF1 nor 0xF2, and
  // any larger size, 30000 included, is accepted. A type is shown whenever the code is known, even
  // for an 8708-byte file that is refused.
  struct {
    std::size_t size;
    std::uint8_t model_code;
    const char* refusal;
    const char* type;
  } cases[] = {
      {.size = 0, .model_code = 0, .refusal = invalid.c_str(), .type = nullptr},
      {.size = 1, .model_code = 0, .refusal = invalid.c_str(), .type = nullptr},
      {.size = 8708, .model_code = 0xF2, .refusal = invalid.c_str(), .type = "Panou bloc Morvane"},
      {.size = 8709, .model_code = 0xF1, .refusal = nullptr, .type = "Panou bloc Kestrin"},
      {.size = 8710, .model_code = 0xF2, .refusal = nullptr, .type = "Panou bloc Morvane"},
      {.size = 8710, .model_code = 0x00, .refusal = invalid.c_str(), .type = nullptr},
      {.size = 8710, .model_code = 0xF3, .refusal = invalid.c_str(), .type = nullptr},
      {.size = 30000, .model_code = 0xF1, .refusal = nullptr, .type = "Panou bloc Kestrin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<std::uint8_t> file(c.size, 0x1C);
    // Files of 0 or 1 bytes have no byte 1, so they are only the fill.
    if (file.size() > 1) file[1] = c.model_code;
    // Both functions return a C string or null. A null expectation is checked with EXPECT_EQ,
    // since EXPECT_STREQ would compare text.
    if (c.refusal) {
      EXPECT_STREQ(LoadRefusalText(file), c.refusal);
    } else {
      EXPECT_EQ(LoadRefusalText(file), nullptr);
    }
    if (c.type) {
      EXPECT_STREQ(LoadTypeText(file), c.type);
    } else {
      EXPECT_EQ(LoadTypeText(file), nullptr);
    }
  }
}

}  // namespace
