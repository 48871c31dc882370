#pragma once
// A backup of a panel's memory, the same for the main window's backups and for
// talvorn-mss's, so that both sort together in one folder and neither ever
// replaces the other's.
//
//   BackupFileName   "2026-12-17_20-36-29_Morvane_Str-Lalelor-7.mss": date,
//                    time, model, the building, "_partial", the copy's number
//   AddressLineOf    the first line of the address text as the panel shows it
//   AddressLineOfFile  the same, of a .mss file's bytes
//   FileNameWord     a text as a part of a file name on both systems
//   BackupTimeText   "2026-12-17 20:36:29" from a backup's name, "" from another name
//   MakeBackupFolder the backup folder, made and kept to its owner (0700)
//   WriteBackup      a backup written under the first free name of the moment it is
//                    written, naming the building its bytes hold

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "db/panel_image.h"
#include "protocol/messages.h"

// The second of that name (the clock set back, another program's backup in
// the same second) "..._Morvane_2.mss", and so on.
std::string BackupFileName(const std::tm& local, PanelModel model, int copy = 1);

// The name that says which building the backup is of: `address` is the
// panel's address line (AddressLineOf), made a file-name word; without one
// (an erased panel, a Kestrin) the name stays date, time and model. `partial`
// marks a backup of a panel that the history knows was left half written
// ("..._Morvane_Str-Lalelor-7_partial.mss"); the copy's number comes last.
std::string BackupFileName(const std::tm& local, PanelModel model, std::string_view address,
                           bool partial, int copy = 1);

// The address text's first 16 characters as the panel shows them (0xFF and
// 0x00 as blanks, the panel's character set as UTF-8), without the blanks
// around them; "" when it is blank or the panel is a Kestrin, which shows no
// address text (its image holds whatever its memory held).
std::string AddressLineOf(PanelModel model, const PanelImage& image);
// "" for bytes that are no database (DecodeMssFile refuses them).
std::string AddressLineOfFile(std::span<const std::uint8_t> file);

// Letters (diacritics kept) and digits as they are; every run of anything
// else (spaces, dots, slashes, the characters Windows refuses in a name,
// controls) one "-", none at either end: "Str. Lalelor 7" -> "Str-Lalelor-7".
std::string FileNameWord(std::string_view utf8);

// The moment a backup was taken, as its name says it; "" for a name that does
// not begin with a backup's date and time.
std::string BackupTimeText(std::string_view file_name);

struct BackupWritten {
  bool written = false;
  std::string path;   // the file written; on failure, the file or folder that failed
  std::string error;  // on failure, the system's reason (LastFileErrorText)
  bool ok() const { return written; }
};

// The program's backup folder ("backups" in its data folder), made when it is
// missing and kept to its owner; the error when it cannot be.
BackupWritten MakeBackupFolder();

// Writes `file` into `folder` (0600) under the name of `local` with the
// building its address line names (and `partial`), or its next free copy: a
// name is claimed only when the whole file is written, atomically and never
// over another file, so two programs backing up in the same second each keep
// their own. The message names the file actually written.
BackupWritten WriteBackup(const std::string& folder, const std::tm& local, PanelModel model,
                          std::span<const std::uint8_t> file, bool partial = false);
// As above, into the program's backup folder (made first), at the time of the call.
BackupWritten WriteBackup(PanelModel model, std::span<const std::uint8_t> file,
                          bool partial = false);
