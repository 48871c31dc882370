// The panel's port settings and writes.
#include "link/panel_port.h"

#include "platform/platform.h"

int OpenPanelPort(int port, const PortSettings& settings) {
  return OpenComConfig(port, "", settings.baud_rate, settings.parity, settings.data_bits,
                       settings.stop_bits, settings.input_queue, settings.output_queue);
}

// A short count is as good as a failure: the panel would take a cut line for a
// whole one.
bool WriteAll(int port, std::span<const std::uint8_t> bytes) {
  const int count = static_cast<int>(bytes.size());
  return ComWrt(port, reinterpret_cast<const char*>(bytes.data()), count) == count;
}

bool WriteMessage(int port, Message message) {
  const MessageBytes bytes = MessageBytesOf(message);
  return WriteAll(port, bytes);
}
