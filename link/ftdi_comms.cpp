// FTDI Comms: adapter discovery and the device operations of the D2XX driver.

#include "link/ftdi_comms.h"

#include "platform/platform.h"

const char MESAJ[] = "FT232R USB UART";
int device_number = -1;
D2xxHandle FTDIHandle = nullptr;
int port_val = 0;

namespace {

// Only the first four listed devices are ever examined: the listing writes
// into these four buffers and no further.
constexpr int LISTED_DEVICES = 4;
constexpr int DESCRIPTION_SIZE = 64;
static_assert(DESCRIPTION_SIZE >= D2XX_TEXT_SIZE);

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// The adapter is the device whose description begins with MESAJ, letter case
// aside; the same text anywhere else in the description does not count.
bool IsAdapter(const char* description) {
  for (int i = 0; MESAJ[i]; ++i)
    if (AsciiUpper(description[i]) != AsciiUpper(MESAJ[i])) return false;
  return true;
}

}  // namespace

int FindAdapter() {
  char descriptions[LISTED_DEVICES][DESCRIPTION_SIZE] = {};
  char* list[LISTED_DEVICES + 1] = {descriptions[0], descriptions[1], descriptions[2],
                                    descriptions[3], nullptr};
  int count = 0;
  if (FT_ListDevices(list, &count, D2XX_LIST_ALL | D2XX_LIST_BY_DESCRIPTION) != D2XX_OK) count = 0;
  for (int i = 0; i < count && i < LISTED_DEVICES; ++i)
    if (IsAdapter(descriptions[i])) return i;
  return -1;
}

int GetDevices() {
  const int index = FindAdapter();
  if (index < 0) return -1;
  device_number = AflaPortul(index);
  return device_number;
}

// Opens the device only long enough to ask for its port; the port itself is
// never touched here.
int AflaPortul(int index) {
  int port = 0;
  if (FT_Open(index, &FTDIHandle) == D2XX_OK) {
    FT_GetComPortNumber(FTDIHandle, &port);
    FT_Close(FTDIHandle);
    FTDIHandle = nullptr;
  }
  return port;
}

int OpenDevice(int index) {
  if (FTDIHandle) CloseDevice();
  D2xxStatus status = FT_Open(index, &FTDIHandle);
  if (status != D2XX_OK) {
    FTDIHandle = nullptr;
    MessagePopup("Error opening USB Device", "Could not open device 0");
  }
  return status;
}

int CloseDevice() {
  if (!FTDIHandle) return -1;
  D2xxStatus status = FT_Close(FTDIHandle);
  FTDIHandle = nullptr;
  return status;
}

int DeviceOpen() { return FTDIHandle ? 1 : 0; }

int GetDeviceInfo() {
  if (!FTDIHandle) return -1;
  D2xxDeviceType type;
  uint32_t id;
  char serial[256], description[256];
  return FT_GetDeviceInfo(FTDIHandle, &type, &id, serial, description, nullptr);
}

int IO_Setup() {
  if (!FTDIHandle) return -1;
  uint8_t input = 0, output = 0;
  FT_IoCtl(FTDIHandle, 0xFF, &input, 1, &output, 1, nullptr, nullptr);
  return 0;
}

int SetBitMode(int mask, int mode) {
  if (!FTDIHandle) return -1;
  return FT_SetBitMode(FTDIHandle, uint8_t(mask & 0xFF), uint8_t(mode & 0xFF));
}

// A pin byte the driver could not read is reported as -1, not as a byte.
int GetBitMode() {
  if (!FTDIHandle) return -1;
  uint8_t pins = 0;
  if (FT_GetBitMode(FTDIHandle, &pins) != D2XX_OK) return -1;
  return pins;
}

// The output is built from the complement of the pins last read by GetBit.
int SetBit(int bit, int value) {
  if (!FTDIHandle) return -1;
  if (bit < 0 || bit > 7 || (value != 0 && value != 1)) return -1;
  int m = 1 << bit;
  int output = (255 - port_val) & 0xFF;
  if (value == 1)
    output |= m;
  else
    output &= 255 - m;
  SetBitMode(output, 1);
  return 0;
}

int GetBit(int bit) {
  if (!FTDIHandle) return -1;
  if (bit < 0 || bit > 7) return -1;
  int pins = GetBitMode();
  if (pins < 0) return -1;  // port_val keeps the last pins that were read
  port_val = pins;
  return (port_val & (1 << bit)) > 0 ? 1 : 0;
}
