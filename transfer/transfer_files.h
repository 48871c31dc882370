#pragma once
// The two commands that connect the transfers with .mss files: load a file for
// sending, and save the database just read from the panel. Neither looks
// inside the image: the bytes move as they stand.
//
//   btLoadDatabase / btMainSaveDB   the buttons' callbacks
//   LoadRefusalText      why a file cannot be sent, or nullptr
//   LoadTypeText         the model text of a loaded file, or nullptr to leave it
//   SavedFileBytes       the file a save writes: the model's header and the read

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "transfer/link_record.h"

// The shortest file that holds a header and 256 whole image lines: 8709 bytes.
constexpr std::size_t kShortestSendFile = kMessageLength + kLineFormLength;

// A file shorter than 8709 bytes would leave the panel's later lines to bytes
// that are not there: refused with the .mss file's "invalid" message.
const char* LoadRefusalText(std::span<const std::uint8_t> file);

// "Panou bloc Kestrin" / "Panou bloc Morvane" by the model code at byte 1;
// nullptr for any other code.
const char* LoadTypeText(std::span<const std::uint8_t> file);

// 8710 bytes: the waiting message of `model`, then bytes 0 to 8704 of the
// receive buffer (kReceiveBufferSize bytes) as they stand.
std::vector<std::uint8_t> SavedFileBytes(PanelModel model, const std::uint8_t* receive_buffer);

int btLoadDatabase(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int btMainSaveDB(int panel, int control, int event, void* callbackData, int eventData1,
                 int eventData2);
