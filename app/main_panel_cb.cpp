#include "app/main_panel_cb.h"

#include <string>

#include "platform/platform.h"
#include "transfer/link_record.h"
#include "transfer/transfer_job.h"

int panelCB(int, int event, void*, int, int eventData2) {
  if (event == EVENT_CLOSE) {
    // During a transfer the user is asked first: "Nu" keeps the program and
    // the transfer running.
    const std::string question = CloseQuestion();
    if (!question.empty() && !CautiousConfirmPopup("Atentie", question.c_str())) return 0;
    ReleaseReceiveBuffer();
    QuitUserInterface(0);
  } else if (event == EVENT_KEYPRESS && GetKeyPressEventVirtualKey(eventData2) == VKEY_ESCAPE &&
             JobRunning()) {
    StopTransfer();
    return 1;
  }
  return 0;
}
