// The D2XX calls on Windows. When the FTDI driver is installed, its own
// library (ftd2xx.dll, put there by the driver's setup and never shipped with
// TALVORN) is loaded at run time and each call goes to it, declared here by
// our own prototypes. Where it is missing, the devices are read from the
// system's device list (SetupAPI): every present serial port whose device is
// an FT232R (USB 0403:6001, whatever COM number it has), described as the chip
// describes itself; other ports (Bluetooth, modems) are never candidates, so
// they cannot push an adapter out of the four that discovery examines. Either way a
// simulated adapter that TALVORN_ADAPTER_TTY names ("COM7") comes first.
//
// COM port numbers are the system's own: COM5 is port 5. Listing, FT_Open,
// FT_GetComPortNumber and FT_Close never open the port itself. How the list is
// put together and read, and the handles, are the same as on Linux (d2xx_list.h).

#include <windows.h>

#include <devguid.h>
#include <setupapi.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "link/d2xx.h"
#include "link/d2xx_list.h"
#include "link/windows_ports.h"
#include "platform/platform.h"

using namespace d2xx;

namespace {

constexpr uint32_t FT232R_ID = 0x04036001;
constexpr const char* SIMULATED_DESCRIPTION = "FT232R USB UART";

// ---- the vendor's library, when it is installed -----------------------------

using FtHandle = void*;
using FtStatus = unsigned long;
struct VendorLibrary {
  FtStatus(WINAPI* ListDevices)(void*, void*, DWORD) = nullptr;
  FtStatus(WINAPI* Open)(int, FtHandle*) = nullptr;
  FtStatus(WINAPI* GetComPortNumber)(FtHandle, LONG*) = nullptr;
  FtStatus(WINAPI* Close)(FtHandle) = nullptr;
  FtStatus(WINAPI* GetDeviceInfo)(FtHandle, DWORD*, DWORD*, char*, char*, void*) = nullptr;
  FtStatus(WINAPI* IoCtl)(FtHandle, DWORD, void*, DWORD, void*, DWORD, DWORD*, void*) = nullptr;
  FtStatus(WINAPI* SetLatencyTimer)(FtHandle, UCHAR) = nullptr;
  FtStatus(WINAPI* SetBitMode)(FtHandle, UCHAR, UCHAR) = nullptr;
  FtStatus(WINAPI* GetBitMode)(FtHandle, UCHAR*) = nullptr;
};
constexpr DWORD kVendorDevice232R = 5;  // the library's type number of an FT232R
constexpr FtStatus kVendorInvalidParameter = 6;
constexpr FtStatus kVendorNotSupported = 17;

template <typename F>
bool Bind(HMODULE module, const char* name, F* function) {
  *function = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return *function != nullptr;
}

// Loaded once; nullptr when the driver's library is not there (or lacks a call
// that discovery makes, which no real one does). The driver's setup puts it in
// the system folder; a file of that name beside the program or in the current
// folder is anybody's and is never loaded.
const VendorLibrary* Vendor() {
  static const VendorLibrary* loaded = []() -> const VendorLibrary* {
    const HMODULE module = LoadLibraryExW(L"ftd2xx.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) return nullptr;
    static VendorLibrary v;
    bool ok = Bind(module, "FT_ListDevices", &v.ListDevices) && Bind(module, "FT_Open", &v.Open) &&
              Bind(module, "FT_GetComPortNumber", &v.GetComPortNumber) &&
              Bind(module, "FT_Close", &v.Close);
    Bind(module, "FT_GetDeviceInfo", &v.GetDeviceInfo);
    Bind(module, "FT_IoCtl", &v.IoCtl);
    Bind(module, "FT_SetLatencyTimer", &v.SetLatencyTimer);
    Bind(module, "FT_SetBitMode", &v.SetBitMode);
    Bind(module, "FT_GetBitMode", &v.GetBitMode);
    return ok ? &v : nullptr;
  }();
  return loaded;
}

D2xxStatus FromVendor(FtStatus s) {
  if (s <= 4) return static_cast<D2xxStatus>(s);  // OK, handle, not found, not opened, I/O
  if (s == kVendorInvalidParameter) return D2XX_INVALID_ARGS;
  if (s == kVendorNotSupported) return D2XX_NOT_SUPPORTED;
  return D2XX_IO_ERROR;
}

// ---- the list ------------------------------------------------------------------

std::map<std::string, int> other_numbers;  // a port that is no COMn -> its number

int PortNumberOf(const std::string& port) {
  if (const int n = ComNumberOf(port)) return n;
  auto [it, added] = other_numbers.try_emplace(port, 256 + static_cast<int>(other_numbers.size()));
  return it->second;
}

std::string Utf8(const wchar_t* text) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? static_cast<std::size_t>(n - 1) : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text, -1, s.data(), n, nullptr, nullptr);
  return s;
}

std::wstring Wide(const std::string& text) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  std::wstring w(n > 0 ? static_cast<std::size_t>(n - 1) : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, w.data(), n);
  return w;
}

// A COM port name the system knows right now: an unplugged adapter's port
// goes from the list of the system's devices.
bool PortPresent(const std::string& name) {
  wchar_t target[512];
  return QueryDosDeviceW(Wide(name).c_str(), target, 512) != 0;
}

std::vector<std::string> MultiString(const wchar_t* text) {
  std::vector<std::string> list;
  for (const wchar_t* p = text; *p; p += wcslen(p) + 1) list.push_back(Utf8(p));
  return list;
}

std::wstring Property(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property) {
  wchar_t buffer[1024] = {};
  if (!SetupDiGetDeviceRegistryPropertyW(set, device, property, nullptr,
                                         reinterpret_cast<BYTE*>(buffer),
                                         sizeof buffer - 2 * sizeof(wchar_t), nullptr))
    return {};
  return std::wstring(buffer, sizeof buffer / sizeof buffer[0]);  // a multi-string keeps its nulls
}

std::string PortNameOf(HDEVINFO set, SP_DEVINFO_DATA* device) {
  HKEY key = SetupDiOpenDevRegKey(set, device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
  if (key == INVALID_HANDLE_VALUE) return {};
  wchar_t name[64] = {};
  DWORD size = sizeof name - sizeof(wchar_t), type = 0;
  std::string port;
  if (RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE*>(name), &size) ==
          ERROR_SUCCESS &&
      type == REG_SZ)
    port = Utf8(name);
  RegCloseKey(key);
  return port;
}

// Every present FT232R port of the system's device list, in the order of
// their COM numbers (which do not change as other devices come and go).
std::vector<ListedDevice> SystemListDevices() {
  std::vector<ListedDevice> list;
  HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) return list;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
    SystemPort port;
    port.hardware_ids = MultiString(Property(set, &device, SPDRP_HARDWAREID).c_str());
    port.friendly_name = Utf8(Property(set, &device, SPDRP_FRIENDLYNAME).c_str());
    port.port_name = PortNameOf(set, &device);
    if (!IsAdapterPort(port)) continue;
    ListedDevice d;
    d.description = DescriptionOf(port);
    d.port = port.port_name;
    d.id = UsbIdOf(port);
    list.push_back(d);
  }
  SetupDiDestroyDeviceInfoList(set);
  std::sort(list.begin(), list.end(), [](const ListedDevice& a, const ListedDevice& b) {
    return ComNumberOf(a.port) < ComNumberOf(b.port);
  });
  return list;
}

// The vendor library's own list, by description; the port of each is asked
// for only when the program opens that device.
std::vector<ListedDevice> VendorDevices(const VendorLibrary& v) {
  std::vector<ListedDevice> list;
  DWORD count = 0;
  std::vector<std::array<char, 64>> texts(16);
  std::vector<char*> pointers;
  for (auto& t : texts) pointers.push_back(t.data());
  pointers.push_back(nullptr);
  if (v.ListDevices(pointers.data(), &count, D2XX_LIST_ALL | D2XX_LIST_BY_DESCRIPTION) != 0)
    return list;
  for (DWORD i = 0; i < count && i < texts.size(); ++i) {
    ListedDevice d;
    d.origin = Origin::Vendor;
    d.description.assign(texts[i].data(), strnlen(texts[i].data(), texts[i].size()));
    d.vendor_index = static_cast<int>(i);
    list.push_back(d);
  }
  return list;
}

}  // namespace

namespace d2xx {

// The adapter that TALVORN_ADAPTER_TTY names, while its port is there.
bool SimulatedAdapter(ListedDevice* d) {
  const char* port = std::getenv("TALVORN_ADAPTER_TTY");
  if (!port || !*port || !PortPresent(port)) return false;
  d->origin = Origin::Simulated;
  d->description = SIMULATED_DESCRIPTION;
  d->port = port;
  d->id = FT232R_ID;
  return true;
}

// The vendor library's list when it is installed, else the system's.
std::vector<ListedDevice> SystemDevices() {
  const VendorLibrary* v = Vendor();
  return v ? VendorDevices(*v) : SystemListDevices();
}

// A port's number is the system's, or given when the port is opened.
void NumberPorts(const std::vector<ListedDevice>&) {}

void ForgetPortNumbers() { other_numbers.clear(); }

}  // namespace d2xx

struct D2xxDevice {
  ListedDevice listed;
  FtHandle vendor = nullptr;  // the vendor library's handle, for its devices
};

D2xxStatus FT_Open(int index, D2xxHandle* handle) {
  if (!handle) return D2XX_INVALID_ARGS;
  ListedDevice listed;
  if (const D2xxStatus s = OpenListed(index, &listed)) return s;
  FtHandle vendor = nullptr;
  if (listed.origin == Origin::Vendor) {
    if (const D2xxStatus s = FromVendor(Vendor()->Open(listed.vendor_index, &vendor))) return s;
  }
  *handle = new D2xxDevice{std::move(listed), vendor};
  Opened(*handle);
  return D2XX_OK;
}

D2xxStatus FT_GetComPortNumber(D2xxHandle handle, int* port) {
  if (!IsOpen(handle)) return D2XX_INVALID_HANDLE;
  if (!port) return D2XX_INVALID_ARGS;
  if (handle->vendor) {
    LONG number = -1;
    if (const D2xxStatus s = FromVendor(Vendor()->GetComPortNumber(handle->vendor, &number)))
      return s;
    *port = number > 0 ? static_cast<int>(number) : -1;
    if (*port > 0) SetComPortDevice(*port, "COM" + std::to_string(*port));
    return D2XX_OK;
  }
  const std::string& name = handle->listed.port;
  *port = name.empty() ? -1 : PortNumberOf(name);
  if (*port > 0) SetComPortDevice(*port, name);
  return D2XX_OK;
}

D2xxStatus FT_Close(D2xxHandle handle) {
  if (!IsOpen(handle)) return D2XX_INVALID_HANDLE;
  if (handle->vendor) Vendor()->Close(handle->vendor);
  Closed(handle);
  delete handle;
  return D2XX_OK;
}

D2xxStatus FT_GetDeviceInfo(D2xxHandle handle, D2xxDeviceType* type, uint32_t* id,
                            char* serialNumber, char* description, void*) {
  if (!IsOpen(handle)) return D2XX_INVALID_HANDLE;
  if (handle->vendor && Vendor()->GetDeviceInfo) {
    DWORD vendorType = 0, vendorId = 0;
    char serial[D2XX_TEXT_SIZE] = {}, text[D2XX_TEXT_SIZE] = {};
    if (const D2xxStatus s = FromVendor(
            Vendor()->GetDeviceInfo(handle->vendor, &vendorType, &vendorId, serial, text, nullptr)))
      return s;
    if (type)
      *type = vendorType == kVendorDevice232R ? D2XX_DEVICE_FT232R : D2XX_DEVICE_OTHER_USB_SERIAL;
    if (id) *id = vendorId;
    CopyText(serial, serialNumber);
    CopyText(text, description);
    return D2XX_OK;
  }
  const ListedDevice& d = handle->listed;
  if (type)
    *type = d.id == FT232R_ID ? D2XX_DEVICE_FT232R
            : d.id            ? D2XX_DEVICE_OTHER_USB_SERIAL
                              : D2XX_DEVICE_UNKNOWN;
  if (id) *id = d.id;
  CopyText("", serialNumber);
  CopyText(d.description, description);
  return D2XX_OK;
}

D2xxStatus FT_IoCtl(D2xxHandle handle, uint32_t code, void* input, uint32_t inputSize, void* output,
                    uint32_t outputSize, uint32_t* bytesReturned, void* overlapped) {
  if (!IsOpen(handle)) return D2XX_INVALID_HANDLE;
  if (!handle->vendor || !Vendor()->IoCtl) return D2XX_NOT_SUPPORTED;
  DWORD returned = 0;
  const D2xxStatus s = FromVendor(Vendor()->IoCtl(handle->vendor, code, input, inputSize, output,
                                                  outputSize, &returned, overlapped));
  if (bytesReturned) *bytesReturned = returned;
  return s;
}

// Only the vendor's driver can be asked; without it the chip keeps its timer.
D2xxStatus FT_SetLatencyTimer(D2xxHandle handle, uint8_t milliseconds) {
  if (!IsOpen(handle)) return D2XX_INVALID_HANDLE;
  if (!handle->vendor || !Vendor()->SetLatencyTimer) return D2XX_NOT_SUPPORTED;
  return FromVendor(Vendor()->SetLatencyTimer(handle->vendor, milliseconds));
}

D2xxStatus FT_SetBitMode(D2xxHandle handle, uint8_t mask, uint8_t mode) {
  if (!IsOpen(handle)) return D2XX_INVALID_HANDLE;
  if (D2xxStatus s = D2XX_OK; InjectedBitMode(handle->listed, mask, mode, &s)) return s;
  if (!handle->vendor || !Vendor()->SetBitMode) return D2XX_NOT_SUPPORTED;
  return FromVendor(Vendor()->SetBitMode(handle->vendor, mask, mode));
}

D2xxStatus FT_GetBitMode(D2xxHandle handle, uint8_t* pins) {
  if (!IsOpen(handle)) return D2XX_INVALID_HANDLE;
  if (!pins) return D2XX_INVALID_ARGS;
  if (D2xxStatus s = D2XX_OK; InjectedPins(handle->listed, pins, &s)) return s;
  if (!handle->vendor || !Vendor()->GetBitMode) return D2XX_NOT_SUPPORTED;
  UCHAR value = 0;
  if (const D2xxStatus s = FromVendor(Vendor()->GetBitMode(handle->vendor, &value))) return s;
  *pins = value;
  return D2XX_OK;
}
