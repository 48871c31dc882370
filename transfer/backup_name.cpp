#include "transfer/backup_name.h"

#include "db/charset.h"
#include "db/mss_file.h"
#include "platform/platform.h"

namespace {

// The letters a name keeps: ASCII letters and the Latin letters with
// diacritics (every character of the panel's set from U+00C0 to U+024F is one,
// and so are the comma-below forms that a Linux keyboard types), but not the
// signs × and ÷ among them.
bool KeptInName(char32_t c) {
  if ((c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return true;
  return c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7;
}

}  // namespace

std::string FileNameWord(std::string_view utf8) {
  std::string word;
  bool gap = false;
  for (std::size_t at = 0; at < utf8.size();) {
    std::size_t next = at;
    const std::optional<char32_t> c = NextCodePoint(utf8, next);
    if (!c) {  // not UTF-8: a byte no name should hold
      gap = true;
      ++at;
      continue;
    }
    if (KeptInName(*c)) {
      if (gap && !word.empty()) word += '-';
      gap = false;
      word.append(utf8.substr(at, next - at));
    } else {
      gap = true;
    }
    at = next;
  }
  return word;
}

std::string AddressLineOf(PanelModel model, const PanelImage& image) {
  if (model != MODEL_MORVANE) return "";
  const AddressText text = ReadAddressText(image);
  std::string line;
  for (std::size_t i = 0; i < kAddressTextLength / 2; ++i)
    line += text[i] == 0x00 ? std::string(" ") : Utf8OfByte(text[i]);
  const std::size_t first = line.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

std::string AddressLineOfFile(std::span<const std::uint8_t> file) {
  const MssDecodeResult decoded = DecodeMssFile(file);
  return decoded.rejection == MssRejection::NONE ? AddressLineOf(decoded.model, decoded.image) : "";
}

std::string BackupFileName(const std::tm& local, PanelModel model, std::string_view address,
                           bool partial, int copy) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  std::string name = std::string(stamp) + (model == MODEL_KESTRIN ? "_Kestrin" : "_Morvane");
  if (const std::string word = FileNameWord(address); !word.empty()) name += "_" + word;
  if (partial) name += "_partial";
  if (copy > 1) name += "_" + std::to_string(copy);
  return name + ".mss";
}

std::string BackupFileName(const std::tm& local, PanelModel model, int copy) {
  return BackupFileName(local, model, "", false, copy);
}

std::string BackupTimeText(std::string_view name) {
  // "YYYY-MM-DD_HH-MM-SS"
  constexpr std::string_view kShape = "0000-00-00_00-00-00";
  if (name.size() < kShape.size()) return "";
  for (std::size_t i = 0; i < kShape.size(); ++i)
    if (kShape[i] == '0' ? (name[i] < '0' || name[i] > '9') : name[i] != kShape[i]) return "";
  std::string text(name.substr(0, kShape.size()));
  text[10] = ' ';
  text[13] = ':';
  text[16] = ':';
  return text;
}

BackupWritten MakeBackupFolder() {
  const std::string folder = AppDataFolder() + "/backups";
  if (MakePrivateFolder(folder) != PLAT_OK) return {false, folder, LastFileErrorText()};
  return {true, folder, ""};
}

BackupWritten WriteBackup(const std::string& folder, const std::tm& local, PanelModel model,
                          std::span<const std::uint8_t> file, bool partial) {
  const std::string address = AddressLineOfFile(file);
  // A backup may be the only copy of what a panel held: a taken name is never
  // written over, the next copy's is tried.
  for (int copy = 1;; ++copy) {
    const std::string path = folder + "/" + BackupFileName(local, model, address, partial, copy);
    const int written = WritePrivateFileNew(path, file.data(), file.size());
    if (written == PLAT_OK) return {true, path, ""};
    if (written != PLAT_ERR_FILE_EXISTS) return {false, path, LastFileErrorText()};
  }
}

BackupWritten WriteBackup(PanelModel model, std::span<const std::uint8_t> file, bool partial) {
  const BackupWritten folder = MakeBackupFolder();
  if (!folder.ok()) return folder;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return WriteBackup(folder.path, local, model, file, partial);
}
