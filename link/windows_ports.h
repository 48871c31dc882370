#pragma once
// What the Windows device list tells about a serial port, and how discovery
// reads it when the FTDI driver's own library is not installed: a port of the
// FT232R (USB vendor 0403, product 6001) is described as the chip describes
// itself, "FT232R USB UART"; any other port by the name the system shows.
// Plain functions of the records, so each case is pinned by a table.
//
//   SystemPort          one port as the device list (SetupAPI) shows it
//   UsbIdOf             vendor << 16 | product from the hardware IDs; 0 when none
//   DescriptionOf       the description that discovery lists for the port
//   IsAdapterPort       a COM port whose device is an FT232R: a candidate of discovery
//   ComNumberOf         5 for "COM5" (any letter case); 0 for anything else

#include <cstdint>
#include <string>
#include <vector>

struct SystemPort {
  std::vector<std::string> hardware_ids;  // "FTDIBUS\\COMPORT&VID_0403&PID_6001", ...
  std::string friendly_name;              // "USB Serial Port (COM5)"
  std::string bus_description;            // what the USB device reports, when known
  std::string port_name;                  // "COM5"
};

std::uint32_t UsbIdOf(const SystemPort& port);
std::string DescriptionOf(const SystemPort& port);
int ComNumberOf(const std::string& name);
bool IsAdapterPort(const SystemPort& port);
