#pragma once
// The program's side of the open COM ports, the same on every system: each
// port's input queue (what ComRd, GetInQLen, ComRdWaiting and FlushInQ see,
// growing as needed so no received byte is lost however late the program
// reads) and the event-character notification, run through the gate and owed
// while it is closed. A backend only opens the device, hands its bytes in
// (ReceiveComBytes, from its drain) and empties the device's own buffer.

#include <cstddef>

namespace platform_core {

// The backend's routines for one open port, by its number: drain moves what
// the device has received into the queue (ReceiveComBytes); flushDevice drops
// what the device still holds.
struct ComDevice {
  void (*drain)(int number) = nullptr;
  void (*flushDevice)(int number) = nullptr;
};

// A port opened (an empty queue, no notification) and closed (its queued
// bytes dropped).
void OpenComInput(int number, const ComDevice& device);
void CloseComInput(int number);

// Bytes the device received, in order; the notification falls due when the
// event character is among them.
void ReceiveComBytes(int number, const char* bytes, std::size_t count);

// Drains the port and runs its notification if one is due and the gate is
// open (otherwise it stays owed and a delivery is asked for).
void ComNews(int number);
// ComNews for every open port.
void DeliverPendingComEvents();

}  // namespace platform_core
