#include "app/main_panel_cb.h"

#include <cstdio>
#include <string>

#include "editor/editor_state.h"
#include "platform/platform.h"
#include "transfer/job_presenter.h"
#include "transfer/link_record.h"
#include "transfer/transfer_job.h"

extern const char kUnsavedEditorText[] =
    "Baza de date din editor are modificari nesalvate. Salvati-o sau inchideti editorul "
    "inainte de a inchide programul.";

constexpr char kUnsavedEditorLostText[] =
    "Programul a fost oprit din afara: modificarile nesalvate din editor s-au pierdut.";

int panelCB(int, int event, void*, int, int eventData2) {
  if (event == EVENT_CLOSE) {
    // The editor may stand beside the main window (while it sends its
    // database): its unsaved edits do not go down with the program.
    if (g_editor.editor_panel > 0 && g_editor.modified) {
      MessagePopup("Atentie", kUnsavedEditorText);
      return 0;
    }
    // During a transfer the user is asked first: "Nu" keeps the program and
    // the transfer running.
    const std::string question = CloseQuestion();
    if (!question.empty() && !CautiousConfirmPopup("Atentie", question.c_str())) return 0;
    RecordClosedJob();
    ReleaseReceiveBuffer();
    QuitUserInterface(0);
  } else if (event == EVENT_KEYPRESS && GetKeyPressEventVirtualKey(eventData2) == VKEY_ESCAPE &&
             JobRunning()) {
    StopTransferAsked();
    return 1;
  }
  return 0;
}

// A logout or a kill (SIGTERM, SIGHUP) ends the program as the close box does,
// with nobody there to answer: a transfer is stopped as "Opreste" stops it,
// and the port is released by the shutdown that follows, so the next program
// can open it. What the job's line would have shown goes to the error stream.
void EndWithoutQuestions(void*) {
  const std::string line = StopTransferForExit();
  if (!line.empty()) std::fprintf(stderr, "talvorn: %s\n", line.c_str());
  if (g_editor.editor_panel > 0 && g_editor.modified)
    std::fprintf(stderr, "talvorn: %s\n", kUnsavedEditorLostText);
  ReleaseReceiveBuffer();
  QuitUserInterface(0);
}
