// The D2XX stand-in on Linux.
//
// The device list is read from udev, never from the devices themselves: every
// tty whose parent is a USB device, described by that device's USB product
// string (the `product` attribute, e.g. "FT232R USB UART"), plus every FTDI chip
// that has no tty at all (its kernel serial driver is unbound), which the list
// shows without a COM port, as the vendor's driver would. We use libudev rather
// than QSerialPortInfo because Qt's description is udev's ID_MODEL with the
// spaces turned into underscores and back, or a USB database name, not the
// product string itself, and because libudev also gives the bus and device
// numbers that libftdi needs for the bit-mode calls.
//
// Order: by the device's place in the sysfs tree, digits compared as numbers
// (bus, hub port, interface), so the order does not depend on the order in
// which the devices were plugged in. A simulated adapter (TALVORN_ADAPTER_TTY)
// comes first.
//
// COM port numbers: a device path receives the next free number, from 1, the
// first time it is listed, and keeps it for the whole run; numbers are never
// reused for another path. At the first listing that is the simulated adapter,
// then the devices in list order. A port that the program has open therefore
// never changes device under it when other devices come and go.
//
// Listing, FT_Open, FT_GetComPortNumber and FT_Close touch nothing but udev's
// records: the tty is not opened and its kernel driver stays bound. The
// bit-mode calls claim the chip through libftdi without ever unbinding the
// kernel serial driver, so they work only on a chip that has no tty bound.
//
// How the list is put together and read, and the handles, are the same as on
// Windows (d2xx_list.h); this file gives the system's devices and their numbers.

#include <libudev.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <ftdi.h>

#include "link/d2xx.h"
#include "link/d2xx_list.h"
#include "platform/platform.h"

using namespace d2xx;

namespace {

constexpr uint32_t FTDI_VENDOR = 0x0403;
constexpr uint32_t FT232R_ID = 0x04036001;
constexpr const char* SIMULATED_DESCRIPTION = "FT232R USB UART";

std::map<std::string, int> port_numbers;  // device path -> COM port number
int next_port_number = 1;

int PortNumberOf(const std::string& path) {
  auto [it, added] = port_numbers.try_emplace(path, next_port_number);
  if (added) ++next_port_number;
  return it->second;
}

// "ttyUSB10" after "ttyUSB2": runs of digits compare by value.
bool NaturalLess(const std::string& a, const std::string& b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (std::isdigit((unsigned char)a[i]) && std::isdigit((unsigned char)b[j])) {
      size_t i2 = i, j2 = j;
      while (i2 < a.size() && std::isdigit((unsigned char)a[i2])) ++i2;
      while (j2 < b.size() && std::isdigit((unsigned char)b[j2])) ++j2;
      unsigned long long x = std::strtoull(a.substr(i, i2 - i).c_str(), nullptr, 10);
      unsigned long long y = std::strtoull(b.substr(j, j2 - j).c_str(), nullptr, 10);
      if (x != y) return x < y;
      i = i2, j = j2;
    } else {
      if (a[i] != b[j]) return a[i] < b[j];
      ++i, ++j;
    }
  }
  return a.size() - i < b.size() - j;
}

std::string Attribute(udev_device* device, const char* name) {
  const char* value = device ? udev_device_get_sysattr_value(device, name) : nullptr;
  return value ? value : "";
}

unsigned HexAttribute(udev_device* device, const char* name) {
  return (unsigned)std::strtoul(Attribute(device, name).c_str(), nullptr, 16);
}

// Fills in what the USB device itself tells: description, identity, place.
void DescribeUsbDevice(udev_device* usb, ListedDevice* d) {
  d->description = Attribute(usb, "product");
  d->serial = Attribute(usb, "serial");
  d->id = HexAttribute(usb, "idVendor") << 16 | HexAttribute(usb, "idProduct");
  d->bcd_device = HexAttribute(usb, "bcdDevice");
  d->bus = std::atoi(Attribute(usb, "busnum").c_str());
  d->address = std::atoi(Attribute(usb, "devnum").c_str());
}

// Every tty with a USB device above it. Records the USB devices seen.
void ListUsbTtys(udev* u, std::vector<ListedDevice>* list, std::set<std::string>* usbWithTty) {
  udev_enumerate* e = udev_enumerate_new(u);
  udev_enumerate_add_match_subsystem(e, "tty");
  udev_enumerate_scan_devices(e);
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
    udev_device* tty = udev_device_new_from_syspath(u, udev_list_entry_get_name(entry));
    if (!tty) continue;
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device");
    const char* node = udev_device_get_devnode(tty);
    if (usb && node) {
      ListedDevice d;
      DescribeUsbDevice(usb, &d);
      d.port = node;
      d.sort_key = udev_device_get_syspath(tty);
      udev_device* intf =
          udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_interface");
      d.interface_number = (int)HexAttribute(intf, "bInterfaceNumber");
      usbWithTty->insert(udev_device_get_syspath(usb));
      list->push_back(d);
    }
    udev_device_unref(tty);
  }
  udev_enumerate_unref(e);
}

// FTDI chips without any tty: listed, with no COM port.
void ListFtdiWithoutTty(udev* u, std::vector<ListedDevice>* list,
                        const std::set<std::string>& usbWithTty) {
  udev_enumerate* e = udev_enumerate_new(u);
  udev_enumerate_add_match_subsystem(e, "usb");
  udev_enumerate_add_match_property(e, "DEVTYPE", "usb_device");
  udev_enumerate_add_match_sysattr(e, "idVendor", "0403");
  udev_enumerate_scan_devices(e);
  udev_list_entry* entry;
  udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(e)) {
    const char* path = udev_list_entry_get_name(entry);
    if (usbWithTty.count(path)) continue;
    udev_device* usb = udev_device_new_from_syspath(u, path);
    if (!usb) continue;
    ListedDevice d;
    DescribeUsbDevice(usb, &d);
    d.sort_key = path;
    list->push_back(d);
    udev_device_unref(usb);
  }
  udev_enumerate_unref(e);
}

}  // namespace

namespace d2xx {

std::vector<ListedDevice> SystemDevices() {
  std::vector<ListedDevice> list;
  udev* u = udev_new();
  if (!u) return list;
  std::set<std::string> usbWithTty;
  ListUsbTtys(u, &list, &usbWithTty);
  ListFtdiWithoutTty(u, &list, usbWithTty);
  udev_unref(u);
  std::sort(list.begin(), list.end(), [](const ListedDevice& a, const ListedDevice& b) {
    return NaturalLess(a.sort_key, b.sort_key);
  });
  return list;
}

// The adapter that TALVORN_ADAPTER_TTY names, while its path exists (a dangling
// link counts as unplugged).
bool SimulatedAdapter(ListedDevice* d) {
  const char* path = std::getenv("TALVORN_ADAPTER_TTY");
  struct stat st;
  if (!path || !*path || stat(path, &st) != 0) return false;
  d->origin = Origin::Simulated;
  d->description = SIMULATED_DESCRIPTION;
  d->port = path;
  d->id = FT232R_ID;
  d->bcd_device = 0x0600;
  return true;
}

// Every device path listed gets its number the first time it is listed.
void NumberPorts(const std::vector<ListedDevice>& list) {
  for (const ListedDevice& d : list)
    if (!d.port.empty()) PortNumberOf(d.port);
}

void ForgetPortNumbers() {
  port_numbers.clear();
  next_port_number = 1;
}

}  // namespace d2xx

struct D2xxDevice {
  ListedDevice listed;
  ftdi_context* ftdi = nullptr;  // claimed only for bit-mode calls
};

namespace {

// Claims the chip through libftdi, never unbinding the kernel serial driver:
// a chip whose tty is bound (the adapter the program talks through) cannot be
// claimed, and the call fails without disturbing the port.
D2xxStatus ClaimChip(D2xxHandle h) {
  if (h->ftdi) return D2XX_OK;
  const ListedDevice& d = h->listed;
  if (d.origin != Origin::System || d.id >> 16 != FTDI_VENDOR || d.bus <= 0)
    return D2XX_NOT_SUPPORTED;
  ftdi_context* f = ftdi_new();
  if (!f) return D2XX_IO_ERROR;
  f->module_detach_mode = DONT_DETACH_SIO_MODULE;
  ftdi_set_interface(f, ftdi_interface(INTERFACE_A + d.interface_number));
  if (ftdi_usb_open_bus_addr(f, (uint8_t)d.bus, (uint8_t)d.address) < 0) {
    ftdi_free(f);
    return D2XX_DEVICE_NOT_OPENED;
  }
  h->ftdi = f;
  return D2XX_OK;
}

D2xxDeviceType TypeOf(const ListedDevice& d) {
  if (d.id == FT232R_ID && d.bcd_device == 0x0600) return D2XX_DEVICE_FT232R;
  return d.id ? D2XX_DEVICE_OTHER_USB_SERIAL : D2XX_DEVICE_UNKNOWN;
}

}  // namespace

D2xxStatus FT_Open(int index, D2xxHandle* handle) {
  if (!handle) return D2XX_INVALID_ARGS;
  ListedDevice listed;
  if (const D2xxStatus s = OpenListed(index, &listed)) return s;
  *handle = new D2xxDevice{std::move(listed)};
  Opened(*handle);
  return D2XX_OK;
}

D2xxStatus FT_GetComPortNumber(D2xxHandle handle, int* port) {
  if (!IsOpen(handle)) return D2XX_INVALID_HANDLE;
  if (!port) return D2XX_INVALID_ARGS;
  const std::string& tty = handle->listed.port;
  *port = tty.empty() ? -1 : PortNumberOf(tty);
  if (*port > 0) SetComPortDevice(*port, tty);
  return D2XX_OK;
}

D2xxStatus FT_Close(D2xxHandle handle) {
  if (!IsOpen(handle)) return D2XX_INVALID_HANDLE;
  if (handle->ftdi) {
    ftdi_usb_close(handle->ftdi);
    ftdi_free(handle->ftdi);
  }
  Closed(handle);
  delete handle;
  return D2XX_OK;
}

D2xxStatus FT_GetDeviceInfo(D2xxHandle handle, D2xxDeviceType* type, uint32_t* id,
                            char* serialNumber, char* description, void*) {
  if (!IsOpen(handle)) return D2XX_INVALID_HANDLE;
  const ListedDevice& d = handle->listed;
  if (type) *type = TypeOf(d);
  if (id) *id = d.id;
  CopyText(d.serial, serialNumber);
  CopyText(d.description, description);
  return D2XX_OK;
}

// The vendor driver's control requests have no counterpart here.
D2xxStatus FT_IoCtl(D2xxHandle handle, uint32_t, void*, uint32_t, void*, uint32_t, uint32_t*,
                    void*) {
  return IsOpen(handle) ? D2XX_NOT_SUPPORTED : D2XX_INVALID_HANDLE;
}

// Opening the tty asks the serial driver for low latency (platform/serial.cpp),
// which the FTDI driver turns into the chip's 1 ms timer.
D2xxStatus FT_SetLatencyTimer(D2xxHandle handle, uint8_t) {
  return IsOpen(handle) ? D2XX_NOT_SUPPORTED : D2XX_INVALID_HANDLE;
}

D2xxStatus FT_SetBitMode(D2xxHandle handle, uint8_t mask, uint8_t mode) {
  if (!IsOpen(handle)) return D2XX_INVALID_HANDLE;
  D2xxStatus s = D2XX_OK;
  if (InjectedBitMode(handle->listed, mask, mode, &s)) return s;
  if ((s = ClaimChip(handle))) return s;
  return ftdi_set_bitmode(handle->ftdi, mask, mode) < 0 ? D2XX_IO_ERROR : D2XX_OK;
}

D2xxStatus FT_GetBitMode(D2xxHandle handle, uint8_t* pins) {
  if (!IsOpen(handle)) return D2XX_INVALID_HANDLE;
  if (!pins) return D2XX_INVALID_ARGS;
  D2xxStatus s = D2XX_OK;
  if (InjectedPins(handle->listed, pins, &s)) return s;
  if ((s = ClaimChip(handle))) return s;
  unsigned char value = 0;
  if (ftdi_read_pins(handle->ftdi, &value) < 0) return D2XX_IO_ERROR;
  *pins = value;
  return D2XX_OK;
}
