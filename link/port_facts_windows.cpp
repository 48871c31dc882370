// The facts of a port that would not open, on Windows. Access to a COM port is
// not a matter of groups there, and the system does not tell which program
// holds a port, so the result of the open is the whole story.

#include "link/port_diagnosis.h"

PortFacts GatherPortFacts(const std::string& /*device*/, int openResult) {
  PortFacts f;
  f.open_result = openResult;
  return f;
}

PortFacts GatherClaimedAdapterFacts() { return {}; }
