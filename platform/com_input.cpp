/*
 * Keeps, for each open COM port number, the bytes received but not yet read and the state of its
 * event-character notification. A backend's drain pushes device bytes in through ReceiveComBytes,
 * which marks a notification owed when the event character arrives. Each read through Drained
 * (ComRd, GetInQLen) drains first, so it sees the queue as of now. ComNews and
 * DeliverPendingComEvents drain and then run the owed routine through the gate, or ask for a later
 * delivery while the gate is closed.
 */
#include "platform/com_input.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/gate.h"
#include "platform/platform.h"

namespace platform_core {
namespace {

struct ComInput {
  ComDevice device;
  std::string queue;  // received, not yet read by the program
  ComCallbackPtr callback = nullptr;
  void* callbackData = nullptr;
  int eventMask = 0;
  char eventCharacter = '\n';
  bool notificationOwed = false;  // the event character came, the routine has not run
};

// Keyed by port number; std::map keeps its elements in place, so a pointer from Find stays valid
// until that port is erased.
std::map<int, ComInput> g_inputs;

ComInput* Find(int number) {
  auto it = g_inputs.find(number);
  return it == g_inputs.end() ? nullptr : &it->second;
}

// The port's input with what its device has received so far.
ComInput* Drained(int number) {
  ComInput* in = Find(number);
  if (in && in->device.drain) {
    in->device.drain(number);
    in = Find(number);  // the drain may have found the device gone
  }
  return in;
}

void Notify(int number) {
  ComInput* in = Find(number);
  // Runs only when the port is open, the event character has arrived, a routine is installed and
  // its mask has LWRS_RXFLAG; otherwise nothing is cleared and the notification stays owed.
  if (!in || !in->notificationOwed || !in->callback || !(in->eventMask & LWRS_RXFLAG)) return;
  if (QuitRequested()) return;
  if (GateClosed()) {
    ScheduleDeferredDelivery();
    return;
  }
  // Cleared before the call, so a nested ComNews during the routine does not run it twice;
  // callback and data are copied because the routine may close the port and erase this entry.
  in->notificationOwed = false;
  ComCallbackPtr cb = in->callback;
  void* data = in->callbackData;
  RunCallback([=] {
    cb(number, LWRS_RXFLAG, data);
    return 0;
  });
}

}  // namespace

void OpenComInput(int number, const ComDevice& device) {
  // Reopening a number replaces its whole entry, dropping queued bytes and any installed routine.
  g_inputs[number] = ComInput{};
  g_inputs[number].device = device;
}

void CloseComInput(int number) { g_inputs.erase(number); }

void ReceiveComBytes(int number, const char* bytes, std::size_t count) {
  ComInput* in = Find(number);
  if (!in || count == 0) return;
  // Only this call's bytes are searched; with '\n' as the event character, receiving "AB" and then
  // "C\n" makes the notification owed on the second call.
  if (std::find(bytes, bytes + count, in->eventCharacter) != bytes + count)
    in->notificationOwed = true;
  in->queue.append(bytes, count);
}

void ComNews(int number) {
  if (!Drained(number)) return;
  Notify(number);
}

void DeliverPendingComEvents() {
  std::vector<int> numbers;
  for (auto& [number, in] : g_inputs) numbers.push_back(number);
  // The numbers are copied first because a drain or a routine may close a port and erase it from
  // the map during the loop.
  for (int number : numbers) ComNews(number);
}

}  // namespace platform_core

using platform_core::Drained;

int InstallComCallback(int number, int eventMask, int /*notifyCount*/, int eventCharacter,
                       ComCallbackPtr callback, void* callbackData) {
  platform_core::ComInput* in = platform_core::Find(number);
  if (!in) return PLAT_ERR_PORT_NOT_OPEN;
  in->eventMask = eventMask;
  // The mask is stored as given; Notify checks it for LWRS_RXFLAG each time.
  in->eventCharacter = static_cast<char>(eventCharacter);
  in->callback = callback;
  in->callbackData = callbackData;
  return PLAT_OK;
}

int ComRd(int number, char* buffer, int count) {
  platform_core::ComInput* in = Drained(number);
  if (!in) return PLAT_ERR_PORT_NOT_OPEN;
  // A count of 10 with 4 bytes queued gives n = 4; a count of 0 or less returns 0 and leaves the
  // queue as it is.
  const int n = std::min(count, static_cast<int>(in->queue.size()));
  if (n <= 0) return 0;
  std::copy_n(in->queue.data(), n, buffer);
  in->queue.erase(0, static_cast<std::size_t>(n));
  return n;
}

int GetInQLen(int number) {
  platform_core::ComInput* in = Drained(number);
  if (!in) return PLAT_ERR_PORT_NOT_OPEN;
  return static_cast<int>(in->queue.size());
}

std::vector<unsigned char> ComRdWaiting(int number) {
  const int waiting = GetInQLen(number);
  // GetInQLen's negative error code gives an empty vector, so a closed port reads as no bytes.
  std::vector<unsigned char> bytes(waiting > 0 ? static_cast<std::size_t>(waiting) : 0);
  if (!bytes.empty()) {
    const int got = ComRd(number, reinterpret_cast<char*>(bytes.data()), waiting);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  }
  return bytes;
}

int FlushInQ(int number) {
  platform_core::ComInput* in = platform_core::Find(number);
  if (!in) return PLAT_ERR_PORT_NOT_OPEN;
  // The device is emptied first and the port looked up again, since flushDevice may have closed
  // it; only a port still open then loses its queue and its owed notification.
  if (in->device.flushDevice) in->device.flushDevice(number);
  in = platform_core::Find(number);
  if (!in) return PLAT_OK;
  in->queue.clear();
  in->notificationOwed = false;
  return PLAT_OK;
}
