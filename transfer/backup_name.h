#pragma once
// A backup of a panel's memory, the same for the main window's backups and for
// talvorn-mss's, so that both sort together in one folder and neither ever
// replaces the other's.
//
//   BackupFileName   "2026-12-17_09-15-30_Morvane.mss": date, time and model
//   MakeBackupFolder the backup folder, made and kept to its owner (0700)
//   WriteBackup      a backup written under the first free name of the moment it is written

#include <cstdint>
#include <ctime>
#include <span>
#include <string>

#include "protocol/messages.h"

// The second of that name (the clock set back, another program's backup in
// the same second) "..._Morvane_2.mss", and so on.
std::string BackupFileName(const std::tm& local, PanelModel model, int copy = 1);

struct BackupWritten {
  bool written = false;
  std::string path;   // the file written; on failure, the file or folder that failed
  std::string error;  // on failure, the system's reason (LastFileErrorText)
  bool ok() const { return written; }
};

// The program's backup folder ("backups" in its data folder), made when it is
// missing and kept to its owner; the error when it cannot be.
BackupWritten MakeBackupFolder();

// Writes `file` into `folder` (0600) under the name of `local`, or its next
// free copy: a name is claimed only when the whole file is written, atomically
// and never over another file, so two programs backing up in the same second
// each keep their own. The message names the file actually written.
BackupWritten WriteBackup(const std::string& folder, const std::tm& local, PanelModel model,
                          std::span<const std::uint8_t> file);
// As above, into the program's backup folder (made first), at the time of the call.
BackupWritten WriteBackup(PanelModel model, std::span<const std::uint8_t> file);
