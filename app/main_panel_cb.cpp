#include "app/main_panel_cb.h"

#include "platform/platform.h"
#include "transfer/link_record.h"

int panelCB(int, int event, void*, int, int) {
  if (event == EVENT_CLOSE) {
    ReleaseReceiveBuffer();
    QuitUserInterface(0);
  }
  return 0;
}
