#pragma once
// Panel memories for transfers over the simulator.

#include <algorithm>

#include "tools/panel_sim/panel_memory.h"

// Every line holds 0x0A and 0x0D among its image bytes, so that at 9600 baud
// each line arrives in pieces; line 7 begins with the bytes of MSG_END.
inline panel_sim::PanelMemory MemoryWithLineFeeds() {
  panel_sim::PanelMemory memory{};
  for (std::size_t i = 0; i < memory.size(); ++i)
    memory[i] = static_cast<std::uint8_t>(i * 31 + i / 32);
  for (std::size_t line = 0; line < kImageLines; ++line) {
    memory[line * 32 + 3] = 0x0A;
    memory[line * 32 + 4] = 0x0D;
    memory[line * 32 + 17] = 0x0A;
  }
  const MessageBytes end = MessageBytesOf(Message::MSG_END);
  std::copy(end.begin(), end.end(), memory.begin() + 7 * 32);
  return memory;
}
