#pragma once
// Why the adapter's port cannot be used, told to the user in COM_STATUS.
//
//   PortFacts              what the system shows about a port that would not open
//   Language               the main window's words (Romanian) or talvorn-mss's (English)
//   PortProblemText        the status text for those facts; empty: nothing to tell
//   GatherPortFacts        the facts of a device whose open gave a result (POSIX reads)
//   GatherClaimedAdapterFacts  the facts of an adapter listed without its tty
//   NoAdapterText          the status text when discovery gave no port
//
// The decision is a plain function of the facts, so every cause is pinned by a
// table; gathering the facts only reads the device node, the user and group
// databases and /proc, and never opens the device.

#include <string>
#include <vector>

struct PortFacts {
  int open_result = 0;               // what OpenComConfig gave (PlatformResult)
  bool adapter_without_tty = false;  // the adapter is listed, its serial tty is gone
  std::string group{};               // the device node's group ("dialout"); empty: unknown
  bool group_may_use = false;        // that group may read and write the node
  bool user_in_group = false;        // the group database puts this user in it
  bool session_has_group = false;    // this process already runs with it
  bool brltty_running = false;       // a braille-display driver (brltty) is running
  std::string holder{};              // the program that has the device open, where it shows
  int holder_pid = 0;                // its process; 0: not known
  // The serial library's lock file of the device, left by a process that no
  // longer runs and that this user may not remove (another user's, root's).
  std::string stale_lock{};
  int stale_lock_pid = 0;
};

enum class Language { ROMANIAN, ENGLISH };

std::string PortProblemText(const PortFacts& facts, Language language = Language::ROMANIAN);

PortFacts GatherPortFacts(const std::string& device, int openResult);
// The lock file "LCK..NAME" of `device` in the first of `folders` that has one
// (NAME: the device's path below /dev, '/' as '_', as the serial library
// writes it): a running process it names is the holder, a dead one's file is
// stale. Linux; nothing when there is no such file.
void ReadLockFileFacts(const std::string& device, const std::vector<std::string>& folders,
                       PortFacts* f);
PortFacts GatherClaimedAdapterFacts();

// For a result of GetDevices below 1: why the listed adapter has no tty (-1),
// where that shows, else "Interfata seriala neconectata".
std::string NoAdapterText(int discovered, Language language = Language::ROMANIAN);
