#pragma once
// Seams of the D2XX stand-in for tests: a device list in place of the system's,
// and a count of the devices left open. The program itself never calls these.
//
//   SetD2xxDeviceSourceForTesting  list these devices instead of the system's
//   D2xxOpenHandlesForTesting      how many devices are open right now

#include <functional>
#include <string>
#include <vector>

#include "link/d2xx.h"

struct D2xxTestDevice {
  std::string description;
  bool refuse_open = false;  // FT_Open answers D2XX_DEVICE_NOT_OPENED
  std::string tty;           // the device's port path; empty: no COM port
  // Bit mode; an empty function answers D2XX_NOT_SUPPORTED.
  std::function<D2xxStatus(uint8_t mask, uint8_t mode)> set_bit_mode;
  std::function<D2xxStatus(uint8_t* pins)> get_bit_mode;
};

// The source is asked for the whole list at every FT_ListDevices and FT_Open, so
// a test can change what is attached between calls. An empty function restores
// the system's devices. Either way, COM port numbering starts afresh.
using D2xxDeviceSource = std::function<std::vector<D2xxTestDevice>()>;
void SetD2xxDeviceSourceForTesting(D2xxDeviceSource source);

int D2xxOpenHandlesForTesting();
