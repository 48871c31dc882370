// The rule that picks one adapter among those listed, and the walk that tries them.
#include "link/adapter_choice.h"

#include "link/ftdi_comms.h"
#include "link/port_diagnosis.h"
#include "platform/platform.h"

namespace {

// A port that would not open, where the system tells no more than that: a
// driver's fault, a device that went away between listing and opening.
constexpr const char* kCannotOpen = "Portul interfetei nu poate fi deschis";

bool Opened(const AdapterAttempt& a) { return a.port >= 1 && a.open_result == PLAT_OK; }

std::string Reason(const AdapterAttempt& a) { return a.problem.empty() ? kCannotOpen : a.problem; }

}  // namespace

AdapterChoice ChooseAdapter(const std::vector<AdapterAttempt>& tried) {
  std::vector<const AdapterAttempt*> refused;
  for (const AdapterAttempt& a : tried) {
    if (Opened(a)) return {.port = a.port};
    if (a.port >= 1) refused.push_back(&a);
  }
  AdapterChoice none;
  if (!tried.empty()) none.port = tried.front().port >= 1 ? 0 : tried.front().port;
  // One port: its reason as the status line has always told it. Several: each
  // behind its device, so the user knows which cable is meant.
  if (refused.size() == 1) none.status = Reason(*refused.front());
  for (size_t i = 0; refused.size() > 1 && i < refused.size(); ++i)
    none.status += (i ? "; " : "") + refused[i]->device + ": " + Reason(*refused[i]);
  return none;
}

AdapterChoice OpenAdapterPort(const std::function<int(int port)>& open) {
  std::vector<AdapterAttempt> tried;
  for (const int index : FindAdapters()) {
    AdapterAttempt a{.port = AflaPortul(index)};
    if (a.port >= 1) {
      a.device = ComPortDevice(a.port);
      a.open_result = open(a.port);
      if (a.open_result != PLAT_OK)
        a.problem = PortProblemText(GatherPortFacts(a.device, a.open_result));
    }
    tried.push_back(a);
    if (Opened(a)) break;
  }
  AdapterChoice choice = ChooseAdapter(tried);
  if (choice.port < 1 && choice.status.empty()) choice.status = NoAdapterText(choice.port);
  return choice;
}
