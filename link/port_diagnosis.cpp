// Which text tells the user why the adapter's port cannot be used. The texts
// are short: COM_STATUS is one line of the main window.

#include "link/port_diagnosis.h"

#include "platform/platform.h"

namespace {

// Every cause in both front ends' words: the main window's status line
// (Romanian) and talvorn-mss's (English), decided once.
struct Words {
  const char* brltty;
  const char* join_group;  // + the group
  const char* log_in_again;
  const char* denied;
  const char* stale_lock;  // + path + stale_lock_after + pid + stale_lock_end
  const char* stale_lock_after;
  const char* stale_lock_end;
  const char* used_by;  // + the holder
  const char* process;  // " (" + this + pid + ")"
  const char* used_by_another;
  const char* no_adapter;
};

constexpr Words kRomanian = {
    .brltty = "Interfata ocupata de brltty (afisaj braille)",
    .join_group = "Acces interzis: adaugati-va in grupul ",
    .log_in_again = "Acces interzis: iesiti si reintrati in sesiune",
    .denied = "Acces interzis la portul interfetei",
    .stale_lock = "Fisierul de blocare ",
    .stale_lock_after = " a ramas de la procesul ",
    .stale_lock_end = ", care nu mai ruleaza: stergeti-l",
    .used_by = "Portul este folosit de ",
    .process = "procesul ",
    .used_by_another = "Portul este folosit de alt program",
    .no_adapter = "Interfata seriala neconectata",
};

constexpr Words kEnglish = {
    .brltty = "the adapter is taken by brltty (a braille display driver)",
    .join_group = "access denied: add yourself to the group ",
    .log_in_again = "access denied: log out and in again",
    .denied = "access denied to the adapter's port",
    .stale_lock = "the lock file ",
    .stale_lock_after = " was left by process ",
    .stale_lock_end = ", which no longer runs: remove it",
    .used_by = "the port is used by ",
    .process = "process ",
    .used_by_another = "the port is used by another program",
    .no_adapter = "no serial adapter connected",
};

const Words& WordsOf(Language language) {
  return language == Language::ENGLISH ? kEnglish : kRomanian;
}

// The group's members may use the device: either this user is not one of them
// yet, or the session began before the user was added and does not have the
// group until the next login.
std::string DeniedText(const PortFacts& f, const Words& w) {
  if (!f.group.empty() && f.group_may_use && !f.user_in_group) return w.join_group + f.group;
  if (!f.group.empty() && f.group_may_use && !f.session_has_group) return w.log_in_again;
  return w.denied;
}

// A braille-display driver takes FTDI chips that some braille displays use;
// while one runs and the holder does not show, it is the likely one.
std::string BusyText(const PortFacts& f, const Words& w) {
  // Nobody holds the device: only the file stands in the way, and naming
  // whatever else has the device open would blame the wrong program.
  if (!f.stale_lock.empty())
    return w.stale_lock + f.stale_lock + w.stale_lock_after + std::to_string(f.stale_lock_pid) +
           w.stale_lock_end;
  if (f.holder == "brltty" || (f.holder.empty() && f.brltty_running)) return w.brltty;
  if (!f.holder.empty() && f.holder_pid > 0)
    return w.used_by + f.holder + " (" + w.process + std::to_string(f.holder_pid) + ")";
  if (!f.holder.empty()) return w.used_by + f.holder;
  return w.used_by_another;
}

}  // namespace

std::string PortProblemText(const PortFacts& f, Language language) {
  const Words& w = WordsOf(language);
  if (f.adapter_without_tty) return f.brltty_running ? w.brltty : "";
  switch (f.open_result) {
    case PLAT_ERR_PORT_DENIED: return DeniedText(f, w);
    case PLAT_ERR_PORT_BUSY: return BusyText(f, w);
    default: return "";
  }
}

std::string NoAdapterText(int discovered, Language language) {
  // -1: none listed, or listed without a COM port (its tty taken away)
  const std::string why =
      discovered == -1 ? PortProblemText(GatherClaimedAdapterFacts(), language) : "";
  return why.empty() ? WordsOf(language).no_adapter : why;
}
