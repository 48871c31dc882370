// COM ports of the Win32 platform. Each open port has a reader thread that
// waits on a read of the port and hands what arrives to the UI thread
// (a message to the hidden window); the UI thread moves it into the port's
// input queue, the core's (com_input.h), which also runs the event-character
// notification through the gate.

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/com_input.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"
#include "platform/win32/win32_internal.h"

namespace {

std::string g_lastComError;  // why the last open failed, in the system's words

struct ComPort {
  int number = 0;
  HANDLE handle = INVALID_HANDLE_VALUE;
  HANDLE stop = nullptr;       // set: the reader ends
  HANDLE writeDone = nullptr;  // the overlapped writes' event
  std::thread reader;

  // Shared with the reader thread.
  std::mutex mutex;
  std::string arrived;            // read from the device, not yet in the queue
  bool newsPosted = false;        // a WM_PLATFORM_SERIAL is on its way
  std::atomic<bool> lost{false};  // the device went away; writes fail from now on

  std::unique_ptr<win32::TrafficTrace> trace;  // the UI thread's own
};

std::map<int, std::unique_ptr<ComPort>> g_ports;
std::map<int, std::string> g_devices;

ComPort* FindPort(int number) {
  auto it = g_ports.find(number);
  return it == g_ports.end() ? nullptr : it->second.get();
}

std::string DevicePath(int number, const char* deviceName) {
  if (deviceName && *deviceName) return deviceName;
  auto it = g_devices.find(number);
  return it != g_devices.end() ? it->second : "COM" + std::to_string(number);
}

// "COM12" is opened as \\.\COM12, the only spelling that reaches ports above 9.
std::wstring SystemPath(const std::string& device) {
  if (device.rfind("\\\\.\\", 0) == 0) return win32::Wide(device);
  return L"\\\\.\\" + win32::Wide(device);
}

void PostNews(ComPort& p) {
  std::lock_guard<std::mutex> lock(p.mutex);
  if (p.newsPosted) return;
  p.newsPosted = PostMessageW(win32::MessageWindow(), win32::WM_PLATFORM_SERIAL,
                              static_cast<WPARAM>(p.number), 0) != 0;
}

// One read on the port, waited for until it completes or the port closes;
// false when the device answers with an error (an unplugged adapter) or the
// port is closing.
bool ReadOnce(ComPort* p, OVERLAPPED* ov, char* buffer, DWORD size, DWORD* got) {
  ResetEvent(ov->hEvent);
  *got = 0;
  if (ReadFile(p->handle, buffer, size, got, ov)) return true;
  if (GetLastError() != ERROR_IO_PENDING) return false;
  const HANDLE waits[] = {ov->hEvent, p->stop};
  if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
    CancelIoEx(p->handle, ov);
    GetOverlappedResult(p->handle, ov, got, TRUE);
    return false;
  }
  return GetOverlappedResult(p->handle, ov, got, FALSE) != 0;
}

// Reads until the port closes or the device goes away. Each wait is a read of
// one byte, which completes the moment a byte arrives (the timeouts bound it,
// so an idle port just reads again); whatever came with it is taken at once.
// Wine's event wait (WaitCommEvent) goes through a thread of its own and
// answered a few milliseconds later per line on a busy machine.
void ReadUntilStopped(ComPort* p) {
  OVERLAPPED ov{};
  ov.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  char buffer[4096];
  DWORD got = 0;
  while (ReadOnce(p, &ov, buffer, 1, &got)) {
    if (got == 0) continue;
    DWORD errors = 0;
    COMSTAT status{};
    if (ClearCommError(p->handle, &errors, &status) && status.cbInQue > 0) {
      DWORD more = 0;
      const DWORD wanted = std::min<DWORD>(status.cbInQue, sizeof buffer - 1);
      if (!ReadOnce(p, &ov, buffer + 1, wanted, &more)) break;
      got += more;
    }
    {
      std::lock_guard<std::mutex> lock(p->mutex);
      p->arrived.append(buffer, got);
    }
    PostNews(*p);
  }
  if (WaitForSingleObject(p->stop, 0) != WAIT_OBJECT_0) {
    p->lost = true;
    PostNews(*p);
  }
  CloseHandle(ov.hEvent);
}

bool g_inputHeld = false;

// Moves what the reader has received into the port's queue.
void Drain(int number) {
  ComPort* p = FindPort(number);
  if (!p) return;
  std::string bytes;
  {
    std::lock_guard<std::mutex> lock(p->mutex);
    if (g_inputHeld) return;
    bytes.swap(p->arrived);
    p->newsPosted = false;
  }
  if (bytes.empty()) return;
  if (p->trace) p->trace->Record(TraceDirection::FromPanel, bytes.data(), bytes.size());
  platform_core::ReceiveComBytes(number, bytes.data(), bytes.size());
}

void FlushDevice(int number) {
  ComPort* p = FindPort(number);
  if (!p) return;
  PurgeComm(p->handle, PURGE_RXCLEAR);
  std::lock_guard<std::mutex> lock(p->mutex);
  p->arrived.clear();
}

int Configure(HANDLE handle, long baudRate, int parity, int dataBits, int stopBits) {
  if (parity < 0 || parity > 4 || dataBits < 5 || dataBits > 8 || stopBits < 1 || stopBits > 2)
    return PLAT_ERR_FAILED;
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(handle, &dcb)) return PLAT_ERR_FAILED;
  dcb.BaudRate = static_cast<DWORD>(baudRate);
  dcb.ByteSize = static_cast<BYTE>(dataBits);
  dcb.Parity =
      static_cast<BYTE>(parity);  // NOPARITY, ODDPARITY, EVENPARITY, MARKPARITY, SPACEPARITY
  dcb.StopBits = stopBits == 1 ? ONESTOPBIT : TWOSTOPBITS;
  dcb.fBinary = TRUE;
  dcb.fParity = parity != 0;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fNull = FALSE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  dcb.fAbortOnError = FALSE;
  return SetCommState(handle, &dcb) ? PLAT_OK : PLAT_ERR_FAILED;
}

// A read returns as soon as a byte is there, or empty after a second of
// silence; a write may take as long as its bytes need on the wire.
bool SetTimeouts(HANDLE handle) {
  COMMTIMEOUTS t{};
  t.ReadIntervalTimeout = MAXDWORD;
  t.ReadTotalTimeoutMultiplier = MAXDWORD;
  t.ReadTotalTimeoutConstant = 1000;
  t.WriteTotalTimeoutMultiplier = 0;
  t.WriteTotalTimeoutConstant = 0;
  return SetCommTimeouts(handle, &t) != 0;
}

// A COM port that another program has open answers with "access denied": the
// system's ports are opened for one program at a time.
int OpenFailure(DWORD error) {
  g_lastComError = win32::SystemMessage(error);
  switch (error) {
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return PLAT_ERR_PORT_BUSY;
    default: return PLAT_ERR_OPEN_FAILED;
  }
}

}  // namespace

std::string LastComErrorText() { return g_lastComError; }

void SetComPortDevice(int port, const std::string& devicePath) { g_devices[port] = devicePath; }

std::string ComPortDevice(int port) { return DevicePath(port, nullptr); }

int OpenCom(int port, const char* deviceName) {
  return OpenComConfig(port, deviceName, 9600, 0, 8, 1, 512, 512);
}

int OpenComConfig(int number, const char* deviceName, long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize) {
  g_lastComError.clear();
  if (number < 1) {
    g_lastComError = win32::SystemMessage(ERROR_INVALID_PARAMETER);
    return PLAT_ERR_OPEN_FAILED;
  }
  ComPort* existing = FindPort(number);
  if (existing && !existing->lost)
    return Configure(existing->handle, baudRate, parity, dataBits, stopBits);
  if (existing) CloseCom(number);

  const HANDLE handle =
      CreateFileW(SystemPath(DevicePath(number, deviceName)).c_str(), GENERIC_READ | GENERIC_WRITE,
                  0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return OpenFailure(GetLastError());
  // The driver's own buffers; the program's input queue grows as needed
  // whatever their size, so no received byte is lost however late it reads.
  SetupComm(handle, std::max(inputQueueSize, 4096), std::max(outputQueueSize, 4096));
  if (Configure(handle, baudRate, parity, dataBits, stopBits) != PLAT_OK || !SetTimeouts(handle)) {
    g_lastComError = "the device takes no such settings";
    CloseHandle(handle);
    return PLAT_ERR_OPEN_FAILED;
  }
  PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
  auto p = std::make_unique<ComPort>();
  p->number = number;
  p->handle = handle;
  p->stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  p->writeDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  p->trace = win32::OpenTrafficTrace();
  win32::MessageWindow();
  p->reader = std::thread(ReadUntilStopped, p.get());
  g_ports[number] = std::move(p);
  platform_core::OpenComInput(number, {Drain, FlushDevice});
  return PLAT_OK;
}

int CloseCom(int number) {
  auto it = g_ports.find(number);
  if (it == g_ports.end()) return PLAT_ERR_PORT_NOT_OPEN;
  std::unique_ptr<ComPort> p = std::move(it->second);
  g_ports.erase(it);
  platform_core::CloseComInput(number);
  SetEvent(p->stop);
  CancelIoEx(p->handle, nullptr);
  if (p->reader.joinable()) p->reader.join();
  CloseHandle(p->handle);
  CloseHandle(p->stop);
  CloseHandle(p->writeDone);
  return PLAT_OK;
}

// The count that WriteFile reports is not taken as the truth: wine reports 0
// for a write to a port that has sent every byte. Success means the bytes went.
int ComWrt(int number, const char* buffer, int count) {
  ComPort* p = FindPort(number);
  if (!p) return PLAT_ERR_PORT_NOT_OPEN;
  if (p->lost) return PLAT_ERR_WRITE_FAILED;
  if (count <= 0) return 0;
  OVERLAPPED ov{};
  ov.hEvent = p->writeDone;
  ResetEvent(ov.hEvent);
  DWORD written = 0;
  BOOL ok = WriteFile(p->handle, buffer, static_cast<DWORD>(count), &written, &ov);
  if (!ok && GetLastError() == ERROR_IO_PENDING)
    ok = GetOverlappedResult(p->handle, &ov, &written, TRUE);
  if (!ok) {
    p->lost = true;
    return PLAT_ERR_WRITE_FAILED;
  }
  if (p->trace) p->trace->Record(TraceDirection::ToPanel, buffer, static_cast<std::size_t>(count));
  return count;
}

int FlushOutQ(int number) {
  ComPort* p = FindPort(number);
  if (!p) return PLAT_ERR_PORT_NOT_OPEN;
  PurgeComm(p->handle, PURGE_TXCLEAR);
  return PLAT_OK;
}

bool ComIsOpen(int number) {
  ComPort* p = FindPort(number);
  return p && !p->lost;
}

namespace win32 {

void CloseAllComPorts() {
  while (!g_ports.empty()) CloseCom(g_ports.begin()->first);
  g_devices.clear();
}

void HoldComInput(bool hold) {
  g_inputHeld = hold;
  if (hold) return;
  for (auto& [number, p] : g_ports) {
    bool waiting = false;
    {
      std::lock_guard<std::mutex> lock(p->mutex);
      waiting = !p->arrived.empty() || p->lost;
      if (waiting) p->newsPosted = false;
    }
    if (waiting) PostNews(*p);
  }
}

}  // namespace win32
