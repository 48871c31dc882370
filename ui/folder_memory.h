#pragma once
// The remembered file location: where the next file dialog starts. It is the
// value "Path" under "Software\Vemora" in the settings store, shared by the four
// commands that choose a .mss file.
//
//   ReadFolderMemory    the start location: the remembered value, or the user's documents folder
//   WriteFolderMemory   remember a text as the next start location
//   ChooseMssFile       read the start location, show a command's file dialog and,
//                       after a choice, remember what that command remembers
//   ChooseCsvFile       the same for the editor's CSV import and export: remembers the
//                       chosen file's folder
//   DialogStart         where a dialog starts: the remembered value's folder, with the name
//                       the command suggests (the remembered file's own name never); a
//                       suggested path with a folder of its own starts there instead
//   FreshName           a name that no file in a folder has yet, made from a wished one

#include <string>

constexpr int kStartLocationSize = 260;  // with the terminating null

void ReadFolderMemory(std::string* startLocation);
void WriteFolderMemory(const std::string& text);

// The four commands that choose a file, with their dialog arguments.
enum class FileCommand {
  OpenInEditor,    // btOpenDB: type list ".mss", button code 3; remembers the start location
  LoadForSending,  // btLoadDatabase: button code 2; remembers the chosen path
  SaveFromEditor,  // btSaveDB: button code 1; remembers the chosen path
  SaveReceived,    // btMainSaveDB: button code 1; remembers the chosen path
};

// False when the user cancelled; nothing is remembered then. suggestedName: the
// file name the dialog fills in ("" for none); for SaveReceived it is made fresh
// in the start folder, so that a read never suggests overwriting a file. The
// editor passes the opened file's whole path, so that its save starts on that
// file in its own folder, never on a same-named file in the remembered one.
bool ChooseMssFile(FileCommand command, std::string* chosenPath,
                   const std::string& suggestedName = "");
bool ChooseCsvFile(bool save, std::string* chosenPath, const std::string& suggestedName = "");

// remembered: a folder (taken as it is when it exists as one) or a file (its folder).
// suggestedName: a bare name, put in that folder, or a path with a folder, taken as it is.
std::string DialogStart(const std::string& remembered, const std::string& suggestedName);
// "Morvane_2026-12-17.mss", or "Morvane_2026-12-17_2.mss" and on when that is taken.
std::string FreshName(const std::string& folder, const std::string& wished);
