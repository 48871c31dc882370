// A stand-in for the FTDI driver's library, built as ftd2xx.dll for the
// vendor-library test only (never shipped): two FT232R adapters behind a
// converter of another kind, COM21 and COM22, and what the program asked of
// them. Our own code; it answers just the calls discovery makes.
#include <windows.h>

#include <cstring>

namespace {

struct Device {
  const char* description;
  LONG port;
  UCHAR latency = 0;  // the timer last asked for; 0: never asked
  bool open = false;
};
Device devices[] = {{"USB <-> Serial Cable", 3}, {"FT232R USB UART", 21}, {"FT232R USB UART", 22}};
constexpr int kCount = sizeof devices / sizeof devices[0];

constexpr ULONG kOk = 0, kInvalidHandle = 1, kDeviceNotFound = 2, kInvalidParameter = 6;

Device* Of(void* handle) {
  for (Device& d : devices)
    if (&d == handle && d.open) return &d;
  return nullptr;
}

}  // namespace

extern "C" {

__declspec(dllexport) ULONG WINAPI FT_ListDevices(void* buffers, void* count, DWORD flags) {
  if (flags != (0x20000000 | 0x00000002) || !buffers || !count) return kInvalidParameter;
  char** list = static_cast<char**>(buffers);
  for (int i = 0; i < kCount && list[i]; ++i) std::strcpy(list[i], devices[i].description);
  *static_cast<DWORD*>(count) = kCount;
  return kOk;
}

__declspec(dllexport) ULONG WINAPI FT_Open(int index, void** handle) {
  if (index < 0 || index >= kCount) return kDeviceNotFound;
  devices[index].open = true;
  *handle = &devices[index];
  return kOk;
}

__declspec(dllexport) ULONG WINAPI FT_GetComPortNumber(void* handle, LONG* port) {
  Device* d = Of(handle);
  if (!d) return kInvalidHandle;
  *port = d->port;
  return kOk;
}

__declspec(dllexport) ULONG WINAPI FT_SetLatencyTimer(void* handle, UCHAR milliseconds) {
  Device* d = Of(handle);
  if (!d) return kInvalidHandle;
  if (milliseconds < 1) return kInvalidParameter;
  d->latency = milliseconds;
  return kOk;
}

__declspec(dllexport) ULONG WINAPI FT_Close(void* handle) {
  Device* d = Of(handle);
  if (!d) return kInvalidHandle;
  d->open = false;
  return kOk;
}

// For the test: the timer asked of the device at a list position, and how
// many devices are open.
__declspec(dllexport) int StubLatencyAsked(int index) { return devices[index].latency; }
__declspec(dllexport) int StubOpenDevices() {
  int n = 0;
  for (const Device& d : devices) n += d.open;
  return n;
}
}
