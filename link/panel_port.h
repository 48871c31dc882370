#pragma once
// The panel's port as the program and talvorn-mss both use it: one set of
// settings, one way to open it and one way to write to it.
//
//   PortSettings / kPanelPortSettings   what the panel's line takes: 9600 8N1
//   OpenPanelPort    open and configure a port with those settings; PLAT_OK or why not
//   WriteAll         true only when every byte was taken by the port
//   WriteMessage     a message's bytes (protocol/messages.h), as WriteAll

#include <cstdint>
#include <span>

#include "protocol/messages.h"

struct PortSettings {
  long baud_rate;
  int parity;
  int data_bits;
  int stop_bits;
  int input_queue;
  int output_queue;
};

inline constexpr PortSettings kPanelPortSettings{.baud_rate = 9600,
                                                 .parity = 0,
                                                 .data_bits = 8,
                                                 .stop_bits = 1,
                                                 .input_queue = 48,
                                                 .output_queue = 48};

int OpenPanelPort(int port, const PortSettings& settings = kPanelPortSettings);
bool WriteAll(int port, std::span<const std::uint8_t> bytes);
bool WriteMessage(int port, Message message);
