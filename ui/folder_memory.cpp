#include "ui/folder_memory.h"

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

bool ChooseMssFile(FileCommand command, std::string* chosenPath) {
  std::string start;
  ReadFolderMemory(&start);
  const bool open = command == FileCommand::OpenInEditor;
  const int buttonCode = open ? 3 : command == FileCommand::LoadForSending ? 2 : 1;
  std::string chosen;
  if (FileSelectPopup(start.c_str(), "*.mss", open ? ".mss" : "", "", buttonCode, 0, 0, 1, 1,
                      &chosen) == 0)
    return false;
  WriteFolderMemory(open ? start : chosen);
  *chosenPath = chosen;
  return true;
}

bool ChooseCsvFile(bool save, std::string* chosenPath) {
  std::string start;
  ReadFolderMemory(&start);
  std::string chosen;
  if (FileSelectPopup(start.c_str(), "*.csv", ".csv", "", save ? 1 : 3, 0, 0, 1, 1, &chosen) == 0) return false;
  const std::size_t slash = chosen.find_last_of('/');
  WriteFolderMemory(slash == std::string::npos ? chosen : chosen.substr(0, slash + 1));
  *chosenPath = chosen;
  return true;
}
