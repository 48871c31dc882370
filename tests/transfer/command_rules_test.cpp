// The transfer commands' and transfer files' decisions and bytes, without the
// port, the window or files: the refusal table, the erase image, the file a
// save writes and what a load accepts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "db/mss_file.h"
#include "transfer/panel_commands.h"
#include "transfer/transfer_files.h"
#include "tests/support/erase_image.h"

namespace {

const std::string kNotProgramming =
    "Panoul nu este in modul de programare. Folositi tagul de programare pentru a intra in acest "
    "regim.";

struct RefusalCase {
  const char* name;
  PanelCommand command;
  PanelModel model;
  bool programming;
  const char* title;  // nullptr: ready
  const char* text;
};

TEST(CommandRules, RefusalTable) {
  const RefusalCase cases[] = {
      {.name = "read, no panel yet", .command = PanelCommand::READ, .model = MODEL_NONE,
       .programming = false, .title = "Atentie", .text = "Panou neconectat"},
      {.name = "erase, no panel yet", .command = PanelCommand::ERASE, .model = MODEL_NONE,
       .programming = false, .title = "Atentie", .text = "Panou neconectat"},
      {.name = "send, no panel yet", .command = PanelCommand::SEND, .model = MODEL_NONE,
       .programming = false, .title = "Atentie", .text = "Panou neconectat"},
      {.name = "read, waiting", .command = PanelCommand::READ, .model = MODEL_MORVANE,
       .programming = false, .title = "Atentie", .text = kNotProgramming.c_str()},
      {.name = "erase, waiting", .command = PanelCommand::ERASE, .model = MODEL_KESTRIN,
       .programming = false, .title = "Atention", .text = kNotProgramming.c_str()},
      {.name = "send, waiting", .command = PanelCommand::SEND, .model = MODEL_MORVANE,
       .programming = false, .title = "Atention", .text = kNotProgramming.c_str()},
      {.name = "read, programming", .command = PanelCommand::READ, .model = MODEL_KESTRIN,
       .programming = true, .title = nullptr, .text = nullptr},
      {.name = "erase, programming", .command = PanelCommand::ERASE, .model = MODEL_MORVANE,
       .programming = true, .title = nullptr, .text = nullptr},
      {.name = "send, programming", .command = PanelCommand::SEND, .model = MODEL_KESTRIN,
       .programming = true, .title = nullptr, .text = nullptr},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    LinkState link;
    link.panel_model = c.model;
    link.programming_mode = c.programming;
    // A running transfer is not looked at.
    link.transfer_active = true;
    const std::optional<Refusal> refusal = RefusalOf(c.command, link);
    if (!c.title) {
      EXPECT_FALSE(refusal);
      continue;
    }
    ASSERT_TRUE(refusal);
    EXPECT_STREQ(refusal->title, c.title);
    EXPECT_STREQ(refusal->text, c.text);
  }
}

TEST(CommandRules, EraseImageIsTheLineFormOfAnErasedImageAndNothingMore) {
  const std::vector<std::uint8_t> image = EraseImage();
  const std::vector<std::uint8_t> expected = EraseSendData();
  ASSERT_EQ(image.size(), 8704u);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), expected.begin()));
}

TEST(TransferFileRules, SavedFileIsTheHeaderAndTheReceiveBufferAsItStands) {
  auto buffer = std::make_unique<std::uint8_t[]>(kReceiveBufferSize);
  for (std::size_t i = 0; i < kReceiveBufferSize; ++i) buffer[i] = static_cast<std::uint8_t>(i * 11 + 3);
  buffer[8704] = 0x1C;  // a complete read stored MSG_END behind its lines
  for (PanelModel model : {MODEL_KESTRIN, MODEL_MORVANE}) {
    const std::vector<std::uint8_t> file = SavedFileBytes(model, buffer.get());
    ASSERT_EQ(file.size(), 8710u);
    const std::vector<std::uint8_t> header(file.begin(), file.begin() + 5);
    EXPECT_EQ(header, (std::vector<std::uint8_t>{0x1C, model == MODEL_KESTRIN ? std::uint8_t{0xF1} : std::uint8_t{0xF2},
                                                0x3F, 0x0D, 0x0A}));
    EXPECT_EQ(0, std::memcmp(file.data() + 5, buffer.get(), 8705));
    EXPECT_EQ(file.back(), 0x1C);
  }
}

TEST(TransferFileRules, LoadRefusesFilesWithoutWholeLinesAndShowsKnownModelsOnly) {
  const std::string invalid = kMssInvalidText;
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
      {.size = 8710, .model_code = 0x00, .refusal = nullptr, .type = nullptr},
      {.size = 30000, .model_code = 0xF3, .refusal = nullptr, .type = nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<std::uint8_t> file(c.size, 0x1C);
    if (file.size() > 1) file[1] = c.model_code;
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
