#pragma once
// Names that Windows gives to devices rather than files: CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9 (with any extension, in any folder: "nul.mss" is NUL
// too) and everything under the device namespaces \\.\ and \\?\ other than a
// drive's path. Opening one as a database would read a console, a printer
// or a serial port (a panel's cable, perhaps mid-transfer) and wait for ever:
// such a name is refused before anything is opened. Plain text rules, the same
// on every system, so that Linux tests them too.

#include <string_view>

bool IsWindowsDeviceName(std::string_view path);
