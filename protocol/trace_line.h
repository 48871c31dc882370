#pragma once
// One line of a traffic trace: the bytes of one write to or one read from the
// serial link, as the program's TALVORN_TRACE file and the simulator's --log
// file both write them, so that the two can be laid side by side:
//
//   12:34:56.789 > 1C E3 3E 0D 0A
//
// local time to the millisecond, the direction as seen from the PC ('>' PC to
// panel, '<' panel to PC) and the bytes in hex, then a line feed.
//
//   TraceLine   the line for some bytes, at a time

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

enum class TraceDirection : char { ToPanel = '>', FromPanel = '<' };

std::string TraceLine(std::chrono::system_clock::time_point at, TraceDirection direction,
                      const std::uint8_t* bytes, std::size_t count);
