#pragma once
// The few calls of the FTDI D2XX driver that adapter discovery uses, as our own
// small stand-in. On Linux (d2xx_linux.cpp) the devices are the USB-serial ttys
// found through udev; listing, opening and the COM-port lookup read only udev's
// records and never open the tty. Bit-mode calls go to the chip through libftdi.
// A Windows file would forward the same calls to the vendor's driver.
//
//   FT_ListDevices       descriptions of the attached devices, in a stable order
//   FT_Open              open the device at a position in that list
//   FT_GetComPortNumber  the COM port number of an open device (-1: it has none)
//   FT_Close             close a device
//   FT_GetDeviceInfo     type, USB identifier, serial number, description
//   FT_IoCtl             a driver control request (not offered on Linux)
//   FT_SetLatencyTimer   how long the chip holds a short answer before sending it
//   FT_SetBitMode        set the chip's bit mode and its output mask
//   FT_GetBitMode        read the chip's pin states
//
// Every call returns a D2xxStatus; D2XX_OK (0) means success.

#include <cstdint>

struct D2xxDevice;               // an open device; defined by the implementation
using D2xxHandle = D2xxDevice*;  // null means "no device"
using D2xxStatus = int;

enum : D2xxStatus {
  D2XX_OK = 0,
  D2XX_INVALID_HANDLE = 1,     // null or already closed
  D2XX_DEVICE_NOT_FOUND = 2,   // no device at that position (any more)
  D2XX_DEVICE_NOT_OPENED = 3,  // the device refused to open
  D2XX_IO_ERROR = 4,           // the chip did not answer as asked
  D2XX_INVALID_ARGS = 5,       // null pointers, or flags we do not offer
  D2XX_NOT_SUPPORTED = 6,      // the device or this system has no such operation
};

// Flags of FT_ListDevices. The only listing offered is both together: every
// device, one description string each.
enum : uint32_t {
  D2XX_LIST_ALL = 0x20000000,
  D2XX_LIST_BY_DESCRIPTION = 0x00000002,
};

// Descriptions and serial numbers are at most this long, with their terminator.
constexpr int D2XX_TEXT_SIZE = 64;

enum D2xxDeviceType : uint32_t {
  D2XX_DEVICE_UNKNOWN = 0,
  D2XX_DEVICE_FT232R = 1,  // FTDI vendor 0x0403, product 0x6001
  D2XX_DEVICE_OTHER_USB_SERIAL = 2,
};

// descriptions is a list of buffers of D2XX_TEXT_SIZE bytes, ended by a null
// entry: the description of device i goes into descriptions[i], in list order,
// and no more descriptions are written than there are buffers before the null
// entry. *count receives the number of devices attached, which may be larger.
// flags must be D2XX_LIST_ALL | D2XX_LIST_BY_DESCRIPTION.
D2xxStatus FT_ListDevices(char** descriptions, int* count, uint32_t flags);

// Opens the device at position index of the list that FT_ListDevices gives now.
D2xxStatus FT_Open(int index, D2xxHandle* handle);

// *port receives the device's COM port number (from 1), or -1 when it has none.
// The number's device path is registered with the platform (SetComPortDevice).
D2xxStatus FT_GetComPortNumber(D2xxHandle handle, int* port);

D2xxStatus FT_Close(D2xxHandle handle);

// serialNumber and description receive at most D2XX_TEXT_SIZE bytes each; any
// pointer may be null. id is the USB vendor in the high 16 bits, product low.
D2xxStatus FT_GetDeviceInfo(D2xxHandle handle, D2xxDeviceType* type, uint32_t* id,
                            char* serialNumber, char* description, void* reserved);

D2xxStatus FT_IoCtl(D2xxHandle handle, uint32_t code, void* input, uint32_t inputSize, void* output,
                    uint32_t outputSize, uint32_t* bytesReturned, void* overlapped);

// milliseconds from 1 to 255. Linux: D2XX_NOT_SUPPORTED, since there the
// port's open asks the serial driver for its low latency instead.
D2xxStatus FT_SetLatencyTimer(D2xxHandle handle, uint8_t milliseconds);

D2xxStatus FT_SetBitMode(D2xxHandle handle, uint8_t mask, uint8_t mode);
D2xxStatus FT_GetBitMode(D2xxHandle handle, uint8_t* pins);
