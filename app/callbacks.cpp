// The program's callbacks by the names the window definitions give them.

#include <cstring>

#include "app/help.h"
#include "app/startup.h"
#include "link/watchdog.h"
#include "protocol/panel_commands.h"
#include "protocol/transfer_files.h"
#include "ui/callbacks.h"

namespace {

struct CtrlEntry {
  const char* name;
  CtrlCallbackPtr callback;
};
struct PanelEntry {
  const char* name;
  PanelCallbackPtr callback;
};

const CtrlEntry kCtrlCallbacks[] = {
    {"btAjutor", btAjutor},
    {"btReadDatabase", btReadDatabase},
    {"btErasePanel", btErasePanel},
    {"btSendDatabase", btSendDatabase},
    {"btLoadDatabase", btLoadDatabase},
    {"btMainSaveDB", btMainSaveDB},
    {"UpdateTime", UpdateTime},
};

const PanelEntry kPanelCallbacks[] = {
    {"panelCB", panelCB},
};

template <class Entry, std::size_t N>
auto Find(const Entry (&table)[N], const char* name) -> decltype(table[0].callback) {
  for (const Entry& e : table)
    if (std::strcmp(e.name, name) == 0) return e.callback;
  return nullptr;
}

}  // namespace

CtrlCallbackPtr ResolveCtrlCallback(const char* name) { return Find(kCtrlCallbacks, name); }
PanelCallbackPtr ResolvePanelCallback(const char* name) { return Find(kPanelCallbacks, name); }
