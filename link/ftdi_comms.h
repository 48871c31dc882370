#pragma once
// FTDI Comms: finds the COM port of the FT232R USB-UART adapter through the
// D2XX driver (link/d2xx.h), and offers device operations by index that the
// rest of the program does not call. Results below 1 from GetDevices mean that
// no adapter is there. Runs on the UI thread only.
//
//   GetDevices     the COM port of the first of the first four listed devices
//                  whose description begins with MESAJ; -1 none, 0 refused
//   FindAdapter    the list position of that device; -1 none
//   FindAdapters   the list positions of every adapter among the first four
//   AflaPortul     the COM port of the device at a list position; 0 when it
//                  cannot be opened, -1 when it has no COM port. Asks the
//                  device for its shortest latency timer on the way.
//   OpenDevice     open a device by index (message box on failure); driver status
//   CloseDevice    close the open device; driver status, -1 when none is open
//   DeviceOpen     1 when a device is open, else 0
//   GetDeviceInfo  query the open device's information; driver status
//   IO_Setup       a driver control request to the open device; 0
//   SetBitMode     set mask and mode of the open device; driver status
//   GetBitMode     the open device's pin byte, 0 to 255 (-1 if the driver fails)
//   SetBit         drive one output bit, from the complement of the last pins read; 0
//   GetBit         read the pins into port_val; the given bit, 0 or 1
//   DeviceNumber / PortVal   the module's last match and last pins read
// From GetDeviceInfo to GetBit, each returns -1 when no device is open.

#include <vector>

#include "link/d2xx.h"

extern const char MESAJ[];  // "FT232R USB UART": the adapter's description

int GetDevices();
int FindAdapter();
std::vector<int> FindAdapters();
int AflaPortul(int index);

int OpenDevice(int index);
int CloseDevice();
int DeviceOpen();
int GetDeviceInfo();
int IO_Setup();
int SetBitMode(int mask, int mode);
int GetBitMode();
int SetBit(int bit, int value);
int GetBit(int bit);

// The port number of the last match of GetDevices (-1 before any).
int DeviceNumber();
// The pin byte last read by GetBit (0 before any).
int PortVal();
// Tests: the open device closed, and the module's state as at start-up with
// these two values in it.
void SetFtdiCommsForTesting(int device_number, int port_val);
