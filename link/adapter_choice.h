#pragma once
// Which listed adapter the program uses when several are attached, and why
// the ones before it could not be used. The same on every system: the main
// window's watchdog and talvorn-mss both go through it.
//
//   AdapterAttempt    one listed adapter as it was tried: its port, and how its open went
//   AdapterChoice     the port to use and what COM_STATUS should say
//   ChooseAdapter     the rule, a plain function of the attempts (pinned by a table)
//   OpenAdapterPort   tries each listed adapter in list order with `open` until one
//                     opens; the chosen port is left open
//
// Discovery itself still never opens a port (FindAdapters, AflaPortul): only
// `open` does, and only for one adapter after another until one can be used.

#include <functional>
#include <string>
#include <vector>

#include "link/port_diagnosis.h"

struct AdapterAttempt {
  int port = -1;          // AflaPortul's answer: the COM port, 0 refused by the driver, -1 none
  std::string device{};   // the port's device ("COM5", "/dev/ttyUSB0") when it has one
  int open_result = 0;    // how opening that port went (PlatformResult), when it has one
  std::string problem{};  // PortProblemText of that open; empty: the system says no more
};

struct AdapterChoice {
  // The port to use, open; below 1 none can be used (-1: none listed or none
  // with a COM port, 0: listed but refused), as GetDevices answers.
  int port = -1;
  // What the status line says; empty: nothing beyond NoAdapterText(port),
  // or nothing at all when a port is chosen (the panel's answer tells the rest).
  std::string status{};
};

// The first attempt whose port opened is chosen. Without one, each port that
// would not open is named with its reason; an adapter the driver refused or
// that has no COM port adds nothing to say beyond NoAdapterText.
AdapterChoice ChooseAdapter(const std::vector<AdapterAttempt>& tried,
                            Language language = Language::ROMANIAN);

// `open` opens and configures a port number and gives PLAT_OK or why not. The
// status is filled in with NoAdapterText when the rule leaves nothing to say;
// the window says it in Romanian, talvorn-mss in English.
AdapterChoice OpenAdapterPort(const std::function<int(int port)>& open,
                              Language language = Language::ROMANIAN);
