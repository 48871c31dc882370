#include "app/panel_to_panel.h"

#include <string>

#include "db/mss_file.h"
#include "editor/desktop_files.h"
#include "editor/editor_commands.h"
#include "editor/editor_state.h"
#include "editor/undo.h"
#include "platform/platform.h"
#include "transfer/job_presenter.h"
#include "transfer/link_record.h"
#include "transfer/transfer_job.h"
#include "transfer/watchdog.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

namespace {

bool g_sending_from_editor = false;
// The editor's control that had the keyboard focus when its send was pressed.
int g_focus_before_send = 0;

// The editor window, not the model choice that shares its handle while it is open.
bool EditorOpen() {
  std::string title;
  return g_editor.editor_panel > 0 &&
         GetPanelAttribute(g_editor.editor_panel, ATTR_TITLE, &title) == PLAT_OK &&
         title.starts_with(kEditorTitle);
}

// The send button gives the focus back once it is offered again; while it is
// dimmed, Salveaza B.D. holds it (see ShowEditorSendOffer).
void ReturnFocus(int panel, int control) {
  int dimmed = 1;
  if (control > 0 && GetCtrlAttribute(panel, control, ATTR_DIMMED, &dimmed) == PLAT_OK && !dimmed)
    SetActiveCtrl(panel, control);
}

// The main window stood in front while the send ran, its progress and
// "Opreste" at hand; the editor comes back with the job's last line.
void EditorSendEnded() {
  if (!g_sending_from_editor) return;
  g_sending_from_editor = false;
  if (EditorOpen()) {
    std::string line;
    GetCtrlVal(main_panel, ui::panel::TRANSFER_TEXT, &line);
    SetCtrlVal(g_editor.editor_panel, ui::baza_date::STATUS_LINE, line);
    HidePanel(main_panel);
    DisplayPanel(g_editor.editor_panel);
  }
  ShowEditorSendOffer();
  if (EditorOpen()) ReturnFocus(g_editor.editor_panel, g_focus_before_send);
}

}  // namespace

void ShowEditorSendOffer() {
  if (!EditorOpen()) return;
  using namespace ui::baza_date;
  const bool offered = EditedSendOffered(g_editor.model, Link().State(), TransferRunning());
  // A dimmed button passes the focus to the next control on screen, the
  // address text's first cell, where the next key typed would replace a
  // character: Salveaza B.D. takes it instead, where a key changes nothing.
  int focused = 0;
  if (!offered && GetActiveCtrl(g_editor.editor_panel, &focused) == PLAT_OK &&
      focused == SEND_TO_PANEL)
    SetActiveCtrl(g_editor.editor_panel, SAVE_DB);
  SetCtrlAttribute(g_editor.editor_panel, SEND_TO_PANEL, ATTR_DIMMED, offered ? 0 : 1);
}

int btOpenReceived(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT || TransferRunning()) return 0;
  // Offered with "Salveaza in P.C.": only a completed read that nothing has
  // reset since.
  int dimmed = 1;
  GetCtrlAttribute(main_panel, ui::panel::SAVE_DB, ATTR_DIMMED, &dimmed);
  if (dimmed || !Link().State().receive_buffer) return 0;
  const PanelModel model = Link().State().panel_model;
  // The bytes "Salveaza in P.C." would write, read back as "Deschide" reads a file.
  const MssDecodeResult decoded =
      DecodeMssFile(SavedFileBytes(model, Link().State().receive_buffer.get()));
  if (decoded.rejection != MssRejection::NONE) {
    MessagePopup(kMssRejectionTitle, RejectionText(decoded.rejection));
    return 0;
  }
  if (EditorOpen()) {
    if (!CloseEditorForAnother(g_editor.editor_panel)) return 0;
  } else if (g_editor.editor_panel > 0) {
    CloseEditorWindow();  // the model choice, open over the main window
  }
  OpenReceivedDatabase(decoded.model, decoded.image);
  ResetLoadedFileDisplay();
  ShowEditorSendOffer();
  return 0;
}

int btSendFromEditor(int panel, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT || TransferRunning()) return 0;
  if (const std::optional<Refusal> refusal = EditedSendRefusalOf(g_editor.model, Link().State())) {
    MessagePopup(refusal->title, refusal->text.c_str());
    ShowEditorSendOffer();
    return 0;
  }
  // What the job writes and reads back is the database as it stands now:
  // edits made while it runs go with a later send. The rows a save fills in
  // to reach three are filled here too.
  PanelImage image;
  if (!DatabaseToSave(panel, ProblemAction::Send, &image)) return 0;
  const MssFileBytes bytes = EncodeMssFile(g_editor.model, image);
  // Opening the editor withdrew any loaded file ("Trimite" is dimmed), so the
  // send data is the editor's alone; no file stands behind it to have changed.
  Link().LoadSendData(bytes, LoadedFile{});
  Link().SetJobEndedHandler(EditorSendEnded);
  g_sending_from_editor = true;
  g_focus_before_send = 0;
  GetActiveCtrl(panel, &g_focus_before_send);
  DisplayPanel(main_panel);
  if (!StartJob(PanelCommand::SEND, CurrentChecks())) {
    // Its box is shown; the job ended before it began.
    EditorSendEnded();
    return 0;
  }
  ShowEditorSendOffer();
  return 0;
}

int TimerTick(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2) {
  UpdateTime(panel, control, event, callbackData, eventData1, eventData2);
  ShowEditorSendOffer();
  OpenFileKeptForLater();
  return 0;
}
