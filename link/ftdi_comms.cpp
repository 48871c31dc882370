// FTDI Comms: adapter discovery and the device operations of the D2XX driver.

#include "link/ftdi_comms.h"

#include "platform/platform.h"

const char MESAJ[] = "FT232R USB UART";

namespace {

// The module's own state, as at start-up.
struct FtdiComms {
  int device_number = -1;           // the port number of the last match of GetDevices
  D2xxHandle FTDIHandle = nullptr;  // the device open through this module; null: none
  int port_val = 0;                 // the pin byte last read by GetBit
};

FtdiComms comms;

// Only the first four listed devices are ever examined: the listing writes
// into these four buffers and no further.
constexpr int LISTED_DEVICES = 4;
constexpr int DESCRIPTION_SIZE = 64;
static_assert(DESCRIPTION_SIZE >= D2XX_TEXT_SIZE);

constexpr uint8_t kShortestLatencyMs = 1;

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// The adapter is the device whose description begins with MESAJ, letter case
// aside; the same text anywhere else in the description does not count.
bool IsAdapter(const char* description) {
  for (int i = 0; MESAJ[i]; ++i)
    if (AsciiUpper(description[i]) != AsciiUpper(MESAJ[i])) return false;
  return true;
}

}  // namespace

std::vector<int> FindAdapters() {
  std::vector<int> found;
  char descriptions[LISTED_DEVICES][DESCRIPTION_SIZE] = {};
  char* list[LISTED_DEVICES + 1] = {descriptions[0], descriptions[1], descriptions[2],
                                    descriptions[3], nullptr};
  int count = 0;
  if (FT_ListDevices(list, &count, D2XX_LIST_ALL | D2XX_LIST_BY_DESCRIPTION) != D2XX_OK) count = 0;
  for (int i = 0; i < count && i < LISTED_DEVICES; ++i)
    if (IsAdapter(descriptions[i])) found.push_back(i);
  return found;
}

int FindAdapter() {
  const std::vector<int> found = FindAdapters();
  return found.empty() ? -1 : found.front();
}

int GetDevices() {
  const int index = FindAdapter();
  if (index < 0) return -1;
  comms.device_number = AflaPortul(index);
  return comms.device_number;
}

// Opens the device only long enough to ask for its port; the port itself is
// never touched here. The chip holds a short answer for up to its latency
// timer (16 ms unless asked) before passing it on, about 40 % of a read's time
// at one line per exchange; where the driver cannot be asked (Linux: the port's
// open asks instead) the refusal changes nothing.
int AflaPortul(int index) {
  int port = 0;
  if (FT_Open(index, &comms.FTDIHandle) == D2XX_OK) {
    FT_SetLatencyTimer(comms.FTDIHandle, kShortestLatencyMs);
    FT_GetComPortNumber(comms.FTDIHandle, &port);
    FT_Close(comms.FTDIHandle);
    comms.FTDIHandle = nullptr;
  }
  return port;
}

int OpenDevice(int index) {
  if (comms.FTDIHandle) CloseDevice();
  D2xxStatus status = FT_Open(index, &comms.FTDIHandle);
  if (status != D2XX_OK) {
    comms.FTDIHandle = nullptr;
    MessagePopup("Error opening USB Device", "Could not open device 0");
  }
  return status;
}

int CloseDevice() {
  if (!comms.FTDIHandle) return -1;
  D2xxStatus status = FT_Close(comms.FTDIHandle);
  comms.FTDIHandle = nullptr;
  return status;
}

int DeviceOpen() { return comms.FTDIHandle ? 1 : 0; }

int GetDeviceInfo() {
  if (!comms.FTDIHandle) return -1;
  D2xxDeviceType type;
  uint32_t id;
  char serial[256], description[256];
  return FT_GetDeviceInfo(comms.FTDIHandle, &type, &id, serial, description, nullptr);
}

int IO_Setup() {
  if (!comms.FTDIHandle) return -1;
  uint8_t input = 0, output = 0;
  FT_IoCtl(comms.FTDIHandle, 0xFF, &input, 1, &output, 1, nullptr, nullptr);
  return 0;
}

int SetBitMode(int mask, int mode) {
  if (!comms.FTDIHandle) return -1;
  return FT_SetBitMode(comms.FTDIHandle, uint8_t(mask & 0xFF), uint8_t(mode & 0xFF));
}

// A pin byte the driver could not read is reported as -1, not as a byte.
int GetBitMode() {
  if (!comms.FTDIHandle) return -1;
  uint8_t pins = 0;
  if (FT_GetBitMode(comms.FTDIHandle, &pins) != D2XX_OK) return -1;
  return pins;
}

// The output is built from the complement of the pins last read by GetBit.
int SetBit(int bit, int value) {
  if (!comms.FTDIHandle) return -1;
  if (bit < 0 || bit > 7 || (value != 0 && value != 1)) return -1;
  int m = 1 << bit;
  int output = (255 - comms.port_val) & 0xFF;
  if (value == 1)
    output |= m;
  else
    output &= 255 - m;
  SetBitMode(output, 1);
  return 0;
}

int GetBit(int bit) {
  if (!comms.FTDIHandle) return -1;
  if (bit < 0 || bit > 7) return -1;
  int pins = GetBitMode();
  if (pins < 0) return -1;  // port_val keeps the last pins that were read
  comms.port_val = pins;
  return (comms.port_val & (1 << bit)) > 0 ? 1 : 0;
}

int DeviceNumber() { return comms.device_number; }

int PortVal() { return comms.port_val; }

void SetFtdiCommsForTesting(int device_number, int port_val) {
  CloseDevice();
  comms = FtdiComms{.device_number = device_number, .port_val = port_val};
}
