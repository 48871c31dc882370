#pragma once
// The two commands that connect the transfers with .mss files: load a file for
// sending, and save the database just read from the panel. Neither looks
// inside the image: the bytes move as they stand.
//
//   btLoadDatabase / btMainSaveDB   the buttons' callbacks
//   LoadTypeText         the model text of a loaded file, or nullptr to leave it
//   ReceivedFileName     the name "Salveaza in P.C." suggests: the panel's model and the day
//   ReadFileForSending / LoadForSending  "Incarca"'s two halves: the file checked, then loaded

#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "db/mss_file.h"  // LoadRefusalText and SavedFileBytes: what is sent and saved
#include "transfer/link_record.h"

// "Panou bloc Kestrin" / "Panou bloc Morvane" by the model code at byte 1;
// nullptr for any other code.
const char* LoadTypeText(std::span<const std::uint8_t> file);
// The transfer line once a read has been saved: "Baza de date citita a fost salvata: NAME".
std::string SavedReadText(const std::string& path);
// "Morvane_2026-12-17.mss" for a Morvane panel read on that day.
std::string ReceivedFileName(const std::tm& local, PanelModel model);

// A .mss file read to be sent, with its identity as it was just before the read.
struct FileForSending {
  LoadedFile loaded;
  std::vector<unsigned char> bytes;
};
// The file's bytes, or nothing after the box that says why not (it cannot be
// read, is larger than any database, or is no database of a known model).
std::optional<FileForSending> ReadFileForSending(const std::string& path);
// The file becomes the loaded one, shown in the main window, and "Trimite" is offered.
void LoadForSending(FileForSending file);

int btLoadDatabase(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int btMainSaveDB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
