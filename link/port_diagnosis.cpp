// Which text tells the user why the adapter's port cannot be used. The texts
// are short: COM_STATUS is one line of the main window.

#include "link/port_diagnosis.h"

#include "platform/platform.h"

namespace {

constexpr const char* kBrltty = "Interfata ocupata de brltty (afisaj braille)";

// The group's members may use the device: either this user is not one of them
// yet, or the session began before the user was added and does not have the
// group until the next login.
std::string DeniedText(const PortFacts& f) {
  if (!f.group.empty() && f.group_may_use && !f.user_in_group)
    return "Acces interzis: adaugati-va in grupul " + f.group;
  if (!f.group.empty() && f.group_may_use && !f.session_has_group)
    return "Acces interzis: iesiti si reintrati in sesiune";
  return "Acces interzis la portul interfetei";
}

// A braille-display driver takes FTDI chips that some braille displays use;
// while one runs and the holder does not show, it is the likely one.
std::string BusyText(const PortFacts& f) {
  // Nobody holds the device: only the file stands in the way, and naming
  // whatever else has the device open would blame the wrong program.
  if (!f.stale_lock.empty())
    return "Fisierul de blocare " + f.stale_lock + " a ramas de la procesul " +
           std::to_string(f.stale_lock_pid) + ", care nu mai ruleaza: stergeti-l";
  if (f.holder == "brltty" || (f.holder.empty() && f.brltty_running)) return kBrltty;
  if (!f.holder.empty() && f.holder_pid > 0)
    return "Portul este folosit de " + f.holder + " (procesul " + std::to_string(f.holder_pid) +
           ")";
  if (!f.holder.empty()) return "Portul este folosit de " + f.holder;
  return "Portul este folosit de alt program";
}

}  // namespace

std::string PortProblemText(const PortFacts& f) {
  if (f.adapter_without_tty) return f.brltty_running ? kBrltty : "";
  switch (f.open_result) {
    case PLAT_ERR_PORT_DENIED: return DeniedText(f);
    case PLAT_ERR_PORT_BUSY: return BusyText(f);
    default: return "";
  }
}

std::string NoAdapterText(int discovered) {
  // -1: none listed, or listed without a COM port (its tty taken away)
  const std::string why = discovered == -1 ? PortProblemText(GatherClaimedAdapterFacts()) : "";
  return why.empty() ? "Interfata seriala neconectata" : why;
}
