#pragma once
// A .mss file that comes from the desktop: named on the command line
// (`talvorn FILE.mss`, as a launcher opens a double-clicked file) or dropped on
// the main window or the editor. It opens in the editor as "Deschide" opens a
// chosen file, with the same checks and the same boxes for a refused file, which
// leaves the windows as they were.
//
//   OpenFileFromDesktop  the file into the editor; `panel` is the window it came to
//   fileDropCB           the drop callback of both windows: the first file dropped
//   CloseEditorForAnother  the editor closes for another database, asking first
//   OpenHandedOverFile   a file that a later start of the program handed over: into the
//                        editor as if dropped on the window shown ("" opens nothing)
//   OpenFileKeptForLater  the file that came while a transfer ran (dropped or handed
//                        over; a box said it would wait), once no transfer runs

#include <string>

void OpenFileFromDesktop(int panel, const std::string& path);
// The editor window `panel` makes room for another database as its close box
// does: asking first when something changed ("Da" saves and keeps it open;
// once nothing is left unsaved it closes). False when the editor stays.
bool CloseEditorForAnother(int panel);
int fileDropCB(int panel, int event, void* callbackData, int eventData1, int eventData2);
void OpenHandedOverFile(const std::string& path);
void OpenFileKeptForLater();

inline constexpr char kFileAfterTransferTitle[] = "Atentie";
inline constexpr char kFileAfterTransferText[] =
    "Un transfer este in curs: fisierul se va deschide dupa ce se termina";
