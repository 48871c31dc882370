#pragma once
// The COM port of the adapter and the connection watchdog.
//
//   StartLink         start-up's link steps: discovery, and the port opened and
//                     polled if an adapter is there; reconnect_ticks 1
//   OpenComLink       open, configure and arm a port and send the first poll
//                     (queues discarded when the watchdog reopens a port); returns
//                     what opening and configuring gave (PLAT_OK, or why it failed)
//   UpdateTime        the main window's timer callback, once per second: polls
//                     the panel, reports a silent panel, looks for a lost adapter
//                     every second tick, abandons a transfer the panel stopped answering
//   WatchdogStateOf   which of its four states the watchdog is in

#include "transfer/link_record.h"

enum class WatchdogState { NoPortWaiting, NoPortSearching, Polling, Transfer };

WatchdogState WatchdogStateOf(const LinkState& link);

void StartLink();
int OpenComLink(int port, bool reopening);
int UpdateTime(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);
