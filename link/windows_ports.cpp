// How discovery reads the Windows device list's records of serial ports.

#include "link/windows_ports.h"

#include <cctype>
#include <cstdlib>

namespace {

constexpr std::uint32_t kFt232r = 0x04036001;
constexpr const char* kFt232rDescription = "FT232R USB UART";

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The four hex digits after a tag such as "VID_"; -1 when they are not there.
long HexAfter(const std::string& id, const char* tag) {
  const std::size_t at = id.find(tag);
  if (at == std::string::npos) return -1;
  const std::string digits = id.substr(at + 4, 4);
  if (digits.size() != 4) return -1;
  for (char c : digits)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return -1;
  return std::strtol(digits.c_str(), nullptr, 16);
}

}  // namespace

std::uint32_t UsbIdOf(const SystemPort& port) {
  for (const std::string& given : port.hardware_ids) {
    const std::string id = Upper(given);
    const long vendor = HexAfter(id, "VID_"), product = HexAfter(id, "PID_");
    if (vendor >= 0 && product >= 0)
      return static_cast<std::uint32_t>(vendor) << 16 | static_cast<std::uint32_t>(product);
  }
  return 0;
}

// The vendor's driver lists an FT232R by the product string in the chip's
// memory, "FT232R USB UART" unless someone has written another one; the bus's
// report of it says the same where the system keeps it.
std::string DescriptionOf(const SystemPort& port) {
  if (!port.bus_description.empty()) return port.bus_description;
  if (UsbIdOf(port) == kFt232r) return kFt232rDescription;
  return port.friendly_name.empty() ? port.port_name : port.friendly_name;
}

int ComNumberOf(const std::string& name) {
  const std::string upper = Upper(name);
  if (upper.size() < 4 || upper.compare(0, 3, "COM") != 0) return 0;
  for (std::size_t i = 3; i < upper.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(upper[i]))) return 0;
  if (upper.size() > 6) return 0;
  const int n = std::atoi(upper.c_str() + 3);
  return n >= 1 && n <= 255 ? n : 0;
}

// By the device's identity, never by the port's name or number: an FT232R may
// get any COM number, behind any number of Bluetooth or modem ports.
bool IsAdapterPort(const SystemPort& port) {
  return ComNumberOf(port.port_name) != 0 && UsbIdOf(port) == kFt232r;
}
