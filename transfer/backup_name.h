#pragma once
// The name of a backup of a panel's memory, the same for the main window's
// backups and for talvorn-mss's, so that both sort together in one folder.
//
//   BackupFileName   "2026-12-17_09-15-30_Morvane.mss": date, time and model

#include <ctime>
#include <string>

#include "protocol/messages.h"

// The second of that name (the clock set back, another program's backup in
// the same second) "..._Morvane_2.mss", and so on.
std::string BackupFileName(const std::tm& local, PanelModel model, int copy = 1);
