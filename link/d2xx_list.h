#pragma once
// The device list that both D2XX stand-ins (d2xx_linux.cpp, d2xx_windows.cpp)
// build and read, and the handles they give out. Private to those files.
//
//   ListedDevice        one device as the list showed it when it was opened
//   CurrentDevices      the list as it is now: a test's devices when a test
//                       has set a source, else the simulated adapter first and
//                       then the system's devices
//   OpenListed          the device at a position of that list, unless it is
//                       not there or refuses to open
//   CopyText            a text into a buffer of D2XX_TEXT_SIZE bytes, cut short to fit
//   Opened / IsOpen / Closed   the handles given out and not closed yet
//   InjectedBitMode     a test device's bit-mode call, when the device is one
//
// Each system provides the parts that differ:
//   SimulatedAdapter    the adapter that TALVORN_ADAPTER_TTY names, while it is there
//   SystemDevices       the system's devices, in a stable order
//   NumberPorts         the list as it was just assembled: its ports get numbers
//   ForgetPortNumbers   tests: COM-port numbering starts afresh

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/d2xx.h"
#include "link/d2xx_testing.h"

namespace d2xx {

enum class Origin { System, Simulated, Injected, Vendor };

struct ListedDevice {
  Origin origin = Origin::System;
  std::string description;
  std::string port;  // the device's port path ("/dev/ttyUSB0", "COM5"); empty: no COM port
  uint32_t id = 0;   // USB vendor << 16 | product
  bool refuse_open = false;
  std::function<D2xxStatus(uint8_t, uint8_t)> set_bit_mode;
  std::function<D2xxStatus(uint8_t*)> get_bit_mode;
  // Linux: what libftdi needs to claim the chip, and the list's order.
  std::string serial;
  unsigned bcd_device = 0;
  int bus = 0, address = 0, interface_number = 0;
  std::string sort_key;
  // Windows: the device's place in the vendor library's own list.
  int vendor_index = -1;
};

std::vector<ListedDevice> CurrentDevices();
D2xxStatus OpenListed(int index, ListedDevice* device);
void CopyText(const std::string& text, char* buffer);

void Opened(D2xxHandle handle);
bool IsOpen(D2xxHandle handle);
void Closed(D2xxHandle handle);

// True when `device` is a test's device, whose own function (or
// D2XX_NOT_SUPPORTED without one) gave *status.
bool InjectedBitMode(const ListedDevice& device, uint8_t mask, uint8_t mode, D2xxStatus* status);
bool InjectedPins(const ListedDevice& device, uint8_t* pins, D2xxStatus* status);

// Each system's.
bool SimulatedAdapter(ListedDevice* device);
std::vector<ListedDevice> SystemDevices();
void NumberPorts(const std::vector<ListedDevice>& list);
void ForgetPortNumbers();

}  // namespace d2xx
