#pragma once
// The two commands that connect the transfers with .mss files: load a file for
// sending, and save the database just read from the panel. Neither looks
// inside the image: the bytes move as they stand.
//
//   btLoadDatabase / btMainSaveDB   the buttons' callbacks
//   LoadTypeText         the model text of a loaded file, or nullptr to leave it
//   ReceivedFileName     the name "Salveaza in P.C." suggests: the panel's model and the day

#include <cstdint>
#include <ctime>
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

int btLoadDatabase(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int btMainSaveDB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
