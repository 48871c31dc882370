#pragma once
// The "Eroare" box for a file that cannot be read or written: its path and the
// system's reason, for the main window's and the editor's file commands alike.
// Nothing is changed after such a failure.
//
//   FileErrorText     the box's text
//   ReportFileError   shows the box with the reason of the last failed file operation

#include <string>

enum class FileAccess { Read, Write };

// "Fisierul <path> nu poate fi citit: <reason>" / "... nu poate fi scris: <reason>"
std::string FileErrorText(FileAccess access, const std::string& path, const std::string& reason);
void ReportFileError(FileAccess access, const std::string& path);
