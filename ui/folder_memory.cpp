#include "ui/folder_memory.h"

#include <filesystem>
#include <system_error>

#include "db/utf8_path.h"
#include "platform/platform.h"

namespace {
constexpr const char* kKey = "Software\\Vemora";
constexpr const char* kValue = "Path";
}  // namespace

void ReadFolderMemory(std::string* startLocation) {
  char buffer[kStartLocationSize] = "";
  int size = 0;
  RegReadString(REGKEY_HKLM, kKey, kValue, nullptr, 0, &size);
  // A value that does not fit the buffer (260 bytes or more with its null) leaves it empty.
  RegReadString(REGKEY_HKLM, kKey, kValue, buffer, kStartLocationSize, &size);
  // Nothing remembered: the user's documents, not the program's folder, which
  // is read-only once installed.
  *startLocation = buffer[0] ? std::string(buffer) : GetDocumentsDir();
}

void WriteFolderMemory(const std::string& text) {
  RegWriteString(REGKEY_HKLM, kKey, kValue, text.c_str());
}

namespace {

std::filesystem::path FolderOf(const std::string& remembered) {
  const std::filesystem::path path = PathFromUtf8(remembered);
  std::error_code error;
  if (remembered.empty() || std::filesystem::is_directory(path, error)) return path;
  return path.parent_path();
}

}  // namespace

// The remembered value names the last file touched, often another building's:
// only its folder is used, so that Enter never overwrites that file. A file
// that is being edited is saved where it is: starting elsewhere with its bare
// name wrote a copy there and left the opened file behind.
std::string DialogStart(const std::string& remembered, const std::string& suggestedName) {
  const std::filesystem::path suggested = PathFromUtf8(suggestedName);
  if (suggested.has_parent_path()) return suggestedName;
  return Utf8FromPath(FolderOf(remembered) / suggested);
}

std::string FreshName(const std::string& folder, const std::string& wished) {
  const std::filesystem::path name = PathFromUtf8(wished);
  std::string candidate = wished;
  for (int n = 2;
       FileExists(Utf8FromPath(PathFromUtf8(folder) / PathFromUtf8(candidate)), nullptr) == 1; ++n)
    candidate =
        Utf8FromPath(name.stem()) + "_" + std::to_string(n) + Utf8FromPath(name.extension());
  return candidate;
}

bool ChooseMssFile(FileCommand command, std::string* chosenPath, const std::string& suggestedName) {
  std::string remembered;
  ReadFolderMemory(&remembered);
  const bool open = command == FileCommand::OpenInEditor;
  const int buttonCode = open ? 3 : command == FileCommand::LoadForSending ? 2 : 1;
  const std::string name = command == FileCommand::SaveReceived && !suggestedName.empty()
                               ? FreshName(Utf8FromPath(FolderOf(remembered)), suggestedName)
                               : suggestedName;
  const std::string start = DialogStart(remembered, name);
  std::string chosen;
  if (FileSelectPopup(start.c_str(), "*.mss", open ? ".mss" : "", "", buttonCode, 0, 0, 1, 1,
                      &chosen) == 0)
    return false;
  WriteFolderMemory(open ? remembered : chosen);
  *chosenPath = chosen;
  return true;
}

bool ChooseCsvFile(bool save, std::string* chosenPath, const std::string& suggestedName) {
  std::string remembered;
  ReadFolderMemory(&remembered);
  const std::string start = DialogStart(remembered, suggestedName);
  std::string chosen;
  if (FileSelectPopup(start.c_str(), "*.csv", ".csv", "", save ? 1 : 3, 0, 0, 1, 1, &chosen) == 0)
    return false;
  const std::size_t slash = chosen.find_last_of('/');
  WriteFolderMemory(slash == std::string::npos ? chosen : chosen.substr(0, slash + 1));
  *chosenPath = chosen;
  return true;
}
