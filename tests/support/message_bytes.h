#pragma once
// Byte strings for tests that build what crosses the wire: a message as bytes,
// and two byte strings one after the other.

#include <cstdint>
#include <vector>

#include "protocol/messages.h"

using Bytes = std::vector<std::uint8_t>;

inline Bytes Msg(Message m) {
  const MessageBytes b = MessageBytesOf(m);
  return {b.begin(), b.end()};
}

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
