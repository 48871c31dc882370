// "Trimite in panou" with a database that has problems, against the simulator:
// asked once, "Nu" sends nothing, "Da" sends it as it stands.
#include "app/panel_to_panel.h"
#include "db/mss_file.h"
#include "editor/editor_state.h"
#include "platform/platform_testing.h"
#include "tests/transfer/commands_fixture.h"
#include "tools/panel_sim/panel_memory.h"
#include "transfer/transfer_job.h"

namespace {

using namespace ui::panel;
namespace editor = ui::baza_date;

// Drives the editor's send button against the panel simulator with a database that has one
// problem: apartment 1 on two resident rows. The simulator is loaded with that image and the
// program reads it and opens it in the editor. The send is then tried twice. With the confirm
// answer 0, one question must appear with "Nu" as its default, and no job or transfer starts; with
// answer 1, the question appears once more and the write sends the image with the duplicate
// unchanged. NameOf turns a plain string into the stored name bytes that FormatName gives a
// resident record.
std::vector<std::uint8_t> NameOf(const std::string& name) {
  const NameBytes stored = FormatName(std::vector<std::uint8_t>(name.begin(), name.end()));
  return {stored.begin(), stored.end()};
}

class EditorSendCheck : public CommandsFixture {};

TEST_F(EditorSendCheck, ASendOfADatabaseWithProblemsAsksOnceAndNuSendsNothing) {
  // Apartment 1 on two rows: one problem.
  PanelImage image;
  image.bytes.fill(0xFF);
  WriteParameters(image,
                  {.lock_time = 7, .panel_address = 2, .address_time = 9, .advert_time = 12});
  WriteResidents(image,
                 std::vector<Resident>{
                     {1, NameOf("Ana Pop")}, {1, NameOf("Ion Dinu")}, {2, NameOf("Maria Stan")}});
  WriteAccessCodes(image, std::vector<std::uint32_t>{1234, 99999});
  std::string error;
  sim.LoadMemory(*panel_sim::DecodeMemoryFile(EncodeMssFile(MODEL_MORVANE, image), &error));
  sim.SetProgramming(true);
  StartWithPanel("Panou Bloc Morvane : Mod Programare");
  Click(READ_DB);
  ASSERT_TRUE(RunTransfer());
  Click(OPEN_RECEIVED);
  const int panel = g_editor.editor_panel;
  ASSERT_GT(panel, 0);
  // Backup and read-back are off, so the send is a single write and writes_completed must rise by
  // exactly one.
  SetChecks(false, false);
  const int writes_before = sim.Counters().panel.writes_completed;

  // Cleared before each attempt, so each count covers only that click's dialogs.
  asked.clear();
  confirm_answer = 0;
  btSendFromEditor(panel, editor::SEND_TO_PANEL, EVENT_COMMIT, nullptr, 0, 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].kind, DialogRequest::Confirm);
  EXPECT_TRUE(asked[0].defaultNo);
  EXPECT_EQ(asked[0].text,
            "Baza de date are 1 problema (vezi \"Verifica\"). Trimiteti totusi in panou?");
  EXPECT_FALSE(JobRunning());
  EXPECT_FALSE(Link().State().transfer_active);

  asked.clear();
  confirm_answer = 1;
  btSendFromEditor(panel, editor::SEND_TO_PANEL, EVENT_COMMIT, nullptr, 0, 0);
  ASSERT_EQ(asked.size(), 1u);
  ASSERT_TRUE(RunTransfer());
  EXPECT_EQ(sim.Counters().panel.writes_completed, writes_before + 1);
  const std::vector<Resident> held =
      ReadResidents(DecodeMssFile(panel_sim::EncodeMemoryMss(MODEL_MORVANE, sim.Memory())).image);
  ASSERT_EQ(held.size(), 3u);
  // The second resident still has apartment 1: the duplicate was written as it stood.
  EXPECT_EQ(held[1].apartment, 1);
}

}  // namespace
