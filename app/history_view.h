#pragma once
// "Istoric" in the main window: the transfers of the window and of
// talvorn-mss, newest first, grouped by building, with their outcomes; on a
// line with a backup, "Restaureaza" (the backup sent as "Trimite" sends a
// file, after one question naming the building and the backup's time) and
// "Deschide in editor" (a new, unsaved database); and the backups folder
// opened with the desktop's file manager.
//
//   btHistory          the "Istoric" button's callback
//   HistoryLines       the list's lines: the folder's line, then each building's title and entries
//   HistoryEntryText   one entry's line
//   RestoreQuestionText  asked before a restore
//   RestoreBackup      a backup into the panel through the send's job

#include <string>
#include <vector>

#include "transfer/history.h"

struct HistoryLine {
  std::string text;
  const HistoryEntry* entry = nullptr;  // an entry's line; nullptr for a title
  std::string building;                 // the title of its group
};
// The first line opens the backups folder ("Dosarul copiilor").
std::vector<HistoryLine> HistoryLines(const History& history);
std::string HistoryEntryText(const HistoryEntry& entry);
std::string RestoreQuestionText(const std::string& building, const std::string& when);

// False when it did not start (refused, or the user said no).
bool RestoreBackup(const std::string& path, const std::string& building);

int btHistory(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
