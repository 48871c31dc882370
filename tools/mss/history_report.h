#pragma once
// What `talvorn-mss history` prints: the transfers newest first, grouped by
// building (the panel's model and address line), each with its outcome, as
// text for people or as one JSON document whose entries are the history
// file's own objects (docs/talvorn-mss.md). In the text form a control
// character shows as \xNN, so nothing the file holds can drive the terminal.
//
//   HistoryText      the groups and their entries
//   HistoryJson      {"history", "buildings": [{"model", "address", "entries"}], "damaged"}
//   OutcomeText      "complete, verified", "stopped after 120 or 121 of 256 lines ...", ...
//   DamagedLineText  "PATH: line 7 skipped: not a JSON object"

#include <string>

#include "transfer/history.h"

std::string HistoryText(const History& history);
std::string HistoryJson(const std::string& path, const History& history);
std::string OutcomeText(const HistoryEntry& entry);
std::string DamagedLineText(const std::string& path, const DamagedLine& damaged);
