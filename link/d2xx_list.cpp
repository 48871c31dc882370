// The device list and the handles of the D2XX stand-ins, the same on every
// system; FT_ListDevices and the test seams, which need nothing else.
#include "link/d2xx_list.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace d2xx {

namespace {

// When this holds a function, CurrentDevices lists only the devices it returns, and the system's
// devices and the simulated adapter are skipped.
D2xxDeviceSource test_source;
// Handles given out by Opened and not yet passed to Closed; its size is the open count reported to
// tests.
std::set<D2xxHandle> open_devices;

// Marking the device Injected sends later bit-mode calls to the test's own functions through
// InjectedBitMode and InjectedPins.
ListedDevice Injected(const D2xxTestDevice& t) {
  ListedDevice d;
  d.origin = Origin::Injected;
  d.description = t.description;
  d.port = t.tty;
  d.refuse_open = t.refuse_open;
  d.set_bit_mode = t.set_bit_mode;
  d.get_bit_mode = t.get_bit_mode;
  return d;
}

}  // namespace

// The list is rebuilt on every call, so any index a caller holds refers only to the list as it
// stood when it was read; the simulated adapter, when present, takes index 0.
std::vector<ListedDevice> CurrentDevices() {
  std::vector<ListedDevice> list;
  if (test_source) {
    for (const D2xxTestDevice& t : test_source()) list.push_back(Injected(t));
  } else {
    ListedDevice simulated;
    if (SimulatedAdapter(&simulated)) list.push_back(simulated);
    for (ListedDevice& d : SystemDevices()) list.push_back(std::move(d));
  }
  NumberPorts(list);
  return list;
}

D2xxStatus OpenListed(int index, ListedDevice* device) {
  std::vector<ListedDevice> list = CurrentDevices();
  // A bad index is reported before refuse_open is looked at.
  if (index < 0 || index >= static_cast<int>(list.size())) return D2XX_DEVICE_NOT_FOUND;
  if (list[index].refuse_open) return D2XX_DEVICE_NOT_OPENED;
  *device = std::move(list[index]);
  return D2XX_OK;
}

void CopyText(const std::string& text, char* buffer) {
  if (!buffer) return;
  // Text is cut to D2XX_TEXT_SIZE - 1 bytes so the terminator always fits.
  const size_t n = std::min(text.size(), size_t(D2XX_TEXT_SIZE - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

void Opened(D2xxHandle handle) { open_devices.insert(handle); }

// A null handle never counts as open.
bool IsOpen(D2xxHandle handle) { return handle && open_devices.count(handle); }

void Closed(D2xxHandle handle) { open_devices.erase(handle); }

bool InjectedBitMode(const ListedDevice& device, uint8_t mask, uint8_t mode, D2xxStatus* status) {
  // A device that is not injected returns false and leaves *status alone, so the caller goes on to
  // the real driver.
  if (device.origin != Origin::Injected) return false;
  *status = device.set_bit_mode ? device.set_bit_mode(mask, mode) : D2XX_NOT_SUPPORTED;
  return true;
}

bool InjectedPins(const ListedDevice& device, uint8_t* pins, D2xxStatus* status) {
  if (device.origin != Origin::Injected) return false;
  *status = device.get_bit_mode ? device.get_bit_mode(pins) : D2XX_NOT_SUPPORTED;
  return true;
}

}  // namespace d2xx

using namespace d2xx;

D2xxStatus FT_ListDevices(char** descriptions, int* count, uint32_t flags) {
  if (!descriptions || !count || flags != (D2XX_LIST_ALL | D2XX_LIST_BY_DESCRIPTION))
    return D2XX_INVALID_ARGS;
  const std::vector<ListedDevice> list = CurrentDevices();
  // Copying stops at the first null buffer, but count still reports the whole list: with four
  // buffers and six devices, four are filled and count is 6.
  for (size_t i = 0; i < list.size() && descriptions[i]; ++i)
    CopyText(list[i].description, descriptions[i]);
  *count = static_cast<int>(list.size());
  return D2XX_OK;
}

void SetD2xxDeviceSourceForTesting(D2xxDeviceSource source) {
  test_source = std::move(source);
  ForgetPortNumbers();
}

int D2xxOpenHandlesForTesting() { return static_cast<int>(open_devices.size()); }
