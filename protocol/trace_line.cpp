/*
 * Builds one trace line from a time point: the local clock time with milliseconds, the direction's
 * character, then each byte as a space and two upper-case hex digits, and a line feed.
 */
#include "protocol/trace_line.h"

#include <cstdio>
#include <ctime>

std::string TraceLine(std::chrono::system_clock::time_point at, TraceDirection direction,
                      const std::uint8_t* bytes, std::size_t count) {
  using namespace std::chrono;
  const std::time_t seconds = system_clock::to_time_t(at);
  const long long ms = duration_cast<milliseconds>(at.time_since_epoch()).count() % 1000;
  std::tm local{};
  localtime_r(&seconds, &local);
  char head[32];
  // A time before the epoch leaves a negative remainder, for example -500, which is printed as
  // 500.
  std::snprintf(head, sizeof head, "%02d:%02d:%02d.%03lld %c", local.tm_hour, local.tm_min,
                local.tm_sec, ms < 0 ? ms + 1000 : ms, static_cast<char>(direction));
  static const char kHex[] = "0123456789ABCDEF";
  std::string line(head);
  line.reserve(line.size() + 3 * count + 1);
  for (std::size_t i = 0; i < count; ++i) {
    line += ' ';
    line += kHex[bytes[i] >> 4];
    line += kHex[bytes[i] & 0x0F];
  }
  line += '\n';
  return line;
}
