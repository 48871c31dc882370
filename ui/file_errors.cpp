/*
 * Turns a failed file read or write into an "Eroare" popup that gives the path and the system's
 * reason, in Romanian.
 */
#include "ui/file_errors.h"

#include "db/mss_file.h"
#include "platform/platform.h"

std::string FileErrorText(FileAccess access, const std::string& path, const std::string& reason) {
  return "Fisierul " + path +
         (access == FileAccess::Read ? " nu poate fi citit: " : " nu poate fi scris: ") + reason;
}

void ReportFileError(FileAccess access, const std::string& path) {
  // The same "Eroare" title as the file's rejections.
  MessagePopup(kMssRejectionTitle, FileErrorText(access, path, LastFileErrorText()).c_str());
}
