#pragma once
// The serial notification routine of the COM port.
//
//   receiveCB   a line feed has arrived: read the waiting bytes as one chunk,
//               serve it (receive_rules.h) and apply the outcome to the port
//               and the main window. Works on the program link's port, whatever port
//               it is called for.

void receiveCB(int portNumber, int eventMask, void* callbackData);
