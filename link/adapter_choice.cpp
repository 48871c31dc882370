// The rule that picks one adapter among those listed, and the walk that tries them.
#include "link/adapter_choice.h"

#include "link/ftdi_comms.h"
#include "link/port_diagnosis.h"
#include "platform/platform.h"

namespace {

// A port that would not open, where the system tells no more than that: a
// driver's fault, a device that went away between listing and opening.
const char* CannotOpen(Language language) {
  return language == Language::ENGLISH ? "the adapter's port would not open"
                                       : "Portul interfetei nu poate fi deschis";
}

bool Opened(const AdapterAttempt& a) { return a.port >= 1 && a.open_result == PLAT_OK; }

std::string Reason(const AdapterAttempt& a, Language language) {
  return a.problem.empty() ? CannotOpen(language) : a.problem;
}

}  // namespace

AdapterChoice ChooseAdapter(const std::vector<AdapterAttempt>& tried, Language language) {
  std::vector<const AdapterAttempt*> refused;
  for (const AdapterAttempt& a : tried) {
    if (Opened(a)) return {.port = a.port};
    if (a.port >= 1) refused.push_back(&a);
  }
  AdapterChoice none;
  if (!tried.empty()) none.port = tried.front().port >= 1 ? 0 : tried.front().port;
  // One port: its reason as the status line has always told it. Several: each
  // behind its device, so the user knows which cable is meant.
  if (refused.size() == 1) none.status = Reason(*refused.front(), language);
  for (size_t i = 0; refused.size() > 1 && i < refused.size(); ++i)
    none.status += (i ? "; " : "") + refused[i]->device + ": " + Reason(*refused[i], language);
  return none;
}

AdapterChoice OpenAdapterPort(const std::function<int(int port)>& open, Language language) {
  std::vector<AdapterAttempt> tried;
  for (const int index : FindAdapters()) {
    AdapterAttempt a{.port = AflaPortul(index)};
    if (a.port >= 1) {
      a.device = ComPortDevice(a.port);
      a.open_result = open(a.port);
      if (a.open_result != PLAT_OK)
        a.problem = PortProblemText(GatherPortFacts(a.device, a.open_result), language);
    }
    tried.push_back(a);
    if (Opened(a)) break;
  }
  AdapterChoice choice = ChooseAdapter(tried, language);
  if (choice.port < 1 && choice.status.empty())
    choice.status = NoAdapterText(choice.port, language);
  return choice;
}
