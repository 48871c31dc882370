// The traffic trace of the serial ports on Windows: with TALVORN_TRACE naming
// a file when a port is opened, every write to and read from the port is
// appended to it, one line each (protocol/trace_line.h). The file holds
// residents' names and access codes; it is created in the user's own folder
// tree, whose security already keeps it from other users.

#include <cstdio>
#include <cstdlib>

#include "platform/win32/win32_internal.h"

namespace win32 {

TrafficTrace::~TrafficTrace() { CloseHandle(file_); }

void TrafficTrace::Record(TraceDirection direction, const char* bytes, std::size_t count) {
  if (count == 0) return;
  const std::string line = TraceLine(std::chrono::system_clock::now(), direction,
                                     reinterpret_cast<const std::uint8_t*>(bytes), count);
  // One write per line on a handle opened for appending: lines of two
  // programs never interleave.
  DWORD written = 0;
  WriteFile(file_, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

std::unique_ptr<TrafficTrace> OpenTrafficTrace() {
  const wchar_t* path = _wgetenv(L"TALVORN_TRACE");
  if (!path || !*path) return nullptr;
  const HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    std::fprintf(stderr, "talvorn: TALVORN_TRACE: %s: %s; no trace written\n", Utf8(path).c_str(),
                 SystemMessage(GetLastError()).c_str());
    return nullptr;
  }
  return std::make_unique<TrafficTrace>(file);
}

}  // namespace win32
