// Panel to panel in one window, against the simulator on a real
// pseudo-terminal: a read opened in the editor, a resident changed, and the
// editor's database sent through the same job as "Trimite" (the backup before,
// the read-back after); refused while a transfer runs and for another model.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/main_panel_cb.h"
#include "app/panel_to_panel.h"
#include "db/mss_file.h"
#include "editor/editor_state.h"
#include "tests/transfer/commands_fixture.h"
#include "tools/panel_sim/panel_memory.h"
#include "transfer/transfer_job.h"

namespace {

using namespace ui::panel;
namespace editor = ui::baza_date;

const char* const kProgramming = "Panou Bloc Morvane : Mod Programare";

std::vector<std::uint8_t> NameOf(const std::string& name) {
  const NameBytes stored = FormatName(std::vector<std::uint8_t>(name.begin(), name.end()));
  return {stored.begin(), stored.end()};
}

// A small database as a panel holds it: three residents, two codes.
PanelImage SmallDatabase() {
  PanelImage image;
  image.bytes.fill(0xFF);
  WriteParameters(image,
                  {.lock_time = 7, .panel_address = 2, .address_time = 9, .advert_time = 12});
  std::vector<Resident> residents = {
      {1, NameOf("Ana Pop")}, {2, NameOf("Ion Dinu")}, {3, NameOf("Maria Stan")}};
  WriteResidents(image, residents);
  WriteAccessCodes(image, std::vector<std::uint32_t>{1234, 99999});
  return image;
}

panel_sim::PanelMemory MemoryOf(const PanelImage& image) {
  const MssFileBytes file = EncodeMssFile(MODEL_MORVANE, image);
  std::string error;
  return *panel_sim::DecodeMemoryFile(file, &error);
}

std::vector<Resident> ResidentsIn(const panel_sim::PanelMemory& memory) {
  return ReadResidents(DecodeMssFile(panel_sim::EncodeMemoryMss(MODEL_MORVANE, memory)).image);
}

// The backup files, in the order of their names.
std::vector<std::string> Backups() {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(AppDataFolder() + "/backups", error))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

void RemoveAppData() {
  std::error_code ignored;
  std::filesystem::remove_all(AppDataFolder(), ignored);
}

class PanelToPanel : public CommandsFixture {
 protected:
  void SetUp() override {
    CommandsFixture::SetUp();
    RemoveAppData();
  }
  void TearDown() override {
    RemoveAppData();
    CommandsFixture::TearDown();
  }

  // The panel read with "Citeste" and opened with "Deschide in editor".
  void ReadAndOpen(const panel_sim::PanelMemory& memory) {
    sim.LoadMemory(memory);
    sim.SetProgramming(true);
    StartWithPanel(kProgramming);
    ASSERT_EQ(Dimmed(OPEN_RECEIVED), 1);  // nothing read yet
    Click(READ_DB);
    ASSERT_EQ(Dimmed(OPEN_RECEIVED), 1);  // not while the read runs
    ASSERT_TRUE(RunTransfer());
    ASSERT_EQ(Dimmed(SAVE_DB), 0);
    ASSERT_EQ(Dimmed(OPEN_RECEIVED), 0);
    const auto start = std::chrono::steady_clock::now();
    Click(OPEN_RECEIVED);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("\"Deschide in editor\" opened the editor in %.1f ms\n", took.count());
    ASSERT_GT(g_editor.editor_panel, 0);
  }

  int Editor() const { return g_editor.editor_panel; }
  int EditorDimmed(int control) const {
    int d = -1;
    GetCtrlAttribute(Editor(), control, ATTR_DIMMED, &d);
    return d;
  }
  std::string EditorText(int control) const {
    std::string t;
    GetCtrlVal(Editor(), control, &t);
    return t;
  }
  std::string Name(int row) const {
    std::string t;
    GetTableCellVal(Editor(), editor::TABLE, MakePoint(2, row), &t);
    return t;
  }
  void ClickInEditor(int control) { ::Click(Editor(), control); }
  // Types a name as a user does: the first key starts editing in place,
  // Return ends it.
  void TypeName(int row, const std::string& text) {
    ASSERT_TRUE(EditCell(Editor(), editor::TABLE, MakePoint(2, row), text));
    ASSERT_EQ(Name(row), text);
  }
  // The editor's send pressed by its callback, as a click that came through
  // a dimmed button would be.
  void SendFromEditorAnyway() {
    btSendFromEditor(Editor(), editor::SEND_TO_PANEL, EVENT_COMMIT, nullptr, 0, 0);
  }
};

// Read, open, change a resident, send from the editor: the panel holds the
// change, its earlier database is in the backup folder, and the read-back
// found what was sent. The editor keeps its unsaved mark: no file holds it.
TEST_F(PanelToPanel, ReadEditAndSendWithoutAFile) {
  const panel_sim::PanelMemory before = MemoryOf(SmallDatabase());
  ReadAndOpen(before);
  EXPECT_EQ(EditorText(editor::TEXT_PANEL_TYPE), "Panou de bloc Morvane");
  std::string title;
  GetPanelAttribute(Editor(), ATTR_TITLE, &title);
  EXPECT_EQ(title, "Gestionare Baza de date - *baza de date noua");
  EXPECT_FALSE(Shown(main_panel));
  EXPECT_EQ(Name(2), "Ion Dinu");  // shown without the padding the panel stores
  EXPECT_EQ(EditorDimmed(editor::SEND_TO_PANEL), 0);

  TypeName(2, "Ion Vasile");
  SetChecks(true, true);
  const int reads_before = sim.Counters().panel.reads_completed;
  ClickInEditor(editor::SEND_TO_PANEL);
  EXPECT_TRUE(Shown(main_panel));  // its progress and "Opreste" at hand
  EXPECT_EQ(Line(), "Copie de siguranta 0/256 (0%)");
  EXPECT_EQ(EditorDimmed(editor::SEND_TO_PANEL), 1);
  ASSERT_TRUE(RunTransfer());

  const std::vector<Resident> held = ResidentsIn(sim.Memory());
  ASSERT_EQ(held.size(), 3u);
  EXPECT_EQ(held[1].name, NameOf("Ion Vasile"));
  EXPECT_EQ(held[0].name, NameOf("Ana Pop"));
  EXPECT_EQ(sim.Counters().panel.reads_completed, reads_before + 2);  // backup, read-back
  EXPECT_EQ(sim.Counters().panel.writes_completed, 1);
  const std::vector<std::string> backups = Backups();
  ASSERT_EQ(backups.size(), 1u);
  std::vector<std::uint8_t> expected = panel_sim::EncodeMemoryMss(MODEL_MORVANE, before);
  expected.back() = 0x1C;  // as every file saved from a read
  EXPECT_EQ(ReadFile(backups[0]), expected);
  // The editor is back with the job's line.
  EXPECT_FALSE(Shown(main_panel));
  EXPECT_EQ(EditorText(editor::STATUS_LINE), DoneText(PanelCommand::SEND, true, backups[0]));
  GetPanelAttribute(Editor(), ATTR_TITLE, &title);
  EXPECT_EQ(title, "Gestionare Baza de date - *baza de date noua");
  EXPECT_EQ(EditorDimmed(editor::SEND_TO_PANEL), 0);
  for (const DialogRequest& d : asked) ADD_FAILURE() << d.title << " / " << d.text;
}

// While the editor's send runs it cannot be pressed again, and an edit made
// meanwhile does not reach the panel: the data was fixed when it started.
TEST_F(PanelToPanel, RefusedWhileATransferRuns) {
  ReadAndOpen(MemoryOf(SmallDatabase()));
  SetChecks(false, false);
  TypeName(1, "Ana Lupu");
  sim.SetSlowMs(4);
  ClickInEditor(editor::SEND_TO_PANEL);
  ASSERT_TRUE(WaitUntil([] { return Link().State().block_count >= 20; }));
  EXPECT_EQ(EditorDimmed(editor::SEND_TO_PANEL), 1);
  Tick();  // the watchdog's tick keeps it dimmed
  EXPECT_EQ(EditorDimmed(editor::SEND_TO_PANEL), 1);
  TypeName(1, "Ana Ionescu");
  SendFromEditorAnyway();
  EXPECT_TRUE(asked.empty());
  // The main window stands beside the editor during its send: closing it
  // would take the unsaved edit down with the program, so it is refused.
  DispatchPanelEvent(main_panel, EVENT_CLOSE, 0, 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked.back().kind, DialogRequest::Message);
  EXPECT_EQ(asked.back().text, kUnsavedEditorText);
  EXPECT_TRUE(JobRunning());
  asked.clear();
  ASSERT_TRUE(RunTransfer());
  EXPECT_EQ(sim.Counters().panel.writes, 1);
  EXPECT_EQ(ResidentsIn(sim.Memory())[0].name, NameOf("Ana Lupu"));
  EXPECT_EQ(EditorText(editor::STATUS_LINE), "Trimitere terminata (neverificata)");
}

// A panel of the other model: dimmed at the next tick once its status says
// so, and refused with a box if pressed all the same; nothing is written.
TEST_F(PanelToPanel, RefusedForTheOtherModel) {
  ReadAndOpen(MemoryOf(SmallDatabase()));
  EXPECT_EQ(EditorDimmed(editor::SEND_TO_PANEL), 0);
  sim.SetModel(MODEL_KESTRIN);
  ASSERT_TRUE(PollAnswered());
  ASSERT_EQ(Link().State().panel_model, MODEL_KESTRIN);
  Tick();
  EXPECT_EQ(EditorDimmed(editor::SEND_TO_PANEL), 1);
  SendFromEditorAnyway();
  EXPECT_EQ(LastBox(),
            "Atentie / Baza de date din editor este pentru un panou Morvane, dar panoul conectat "
            "este un panou Kestrin.\nTrimiterea nu a inceput; panoul nu a fost modificat.");
  EXPECT_EQ(sim.Counters().panel.writes, 0);
  EXPECT_FALSE(Shown(main_panel));
}

}  // namespace

// The keyboard focus after a send from the editor: back on "Trimite in panou"
// when the send ended well; on "Salveaza B.D." while the button is dimmed
// (the panel went silent). Never on the address text's first cell, where the
// next key typed would replace a character.
TEST_F(PanelToPanel, AfterASendTheFocusIsNeverInTheAddressText) {
  ReadAndOpen(MemoryOf(SmallDatabase()));
  SetChecks(false, false);
  const std::string address = EditorText(editor::cell_ctrls[0]);
  const auto typeQ = [&] { PressKey(Editor(), 0, 'Q'); };

  SetActiveCtrl(Editor(), editor::SEND_TO_PANEL);
  ClickInEditor(editor::SEND_TO_PANEL);
  ASSERT_TRUE(RunTransfer());
  EXPECT_EQ(FocusedControl(Editor()), editor::SEND_TO_PANEL);
  typeQ();
  EXPECT_EQ(EditorText(editor::cell_ctrls[0]), address);

  ASSERT_TRUE(PollAnswered());
  SetActiveCtrl(Editor(), editor::SEND_TO_PANEL);
  sim.SetStopAfter(40);
  ClickInEditor(editor::SEND_TO_PANEL);
  ASSERT_TRUE(WaitUntil([&] { return sim.Counters().panel.writes >= 1; }));
  for (int tick = 0; tick < 4 && Link().State().transfer_active; ++tick) Tick();
  ASSERT_FALSE(Link().State().transfer_active);
  EXPECT_EQ(EditorDimmed(editor::SEND_TO_PANEL), 1);
  EXPECT_EQ(FocusedControl(Editor()), editor::SAVE_DB);
  typeQ();
  EXPECT_EQ(EditorText(editor::cell_ctrls[0]), address);
}
