#include "transfer/backup_name.h"

#include "platform/platform.h"

std::string BackupFileName(const std::tm& local, PanelModel model, int copy) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  const std::string suffix = copy > 1 ? "_" + std::to_string(copy) : "";
  return std::string(stamp) + (model == MODEL_KESTRIN ? "_Kestrin" : "_Morvane") + suffix + ".mss";
}

BackupWritten MakeBackupFolder() {
  const std::string folder = AppDataFolder() + "/backups";
  if (MakePrivateFolder(folder) != PLAT_OK) return {false, folder, LastFileErrorText()};
  return {true, folder, ""};
}

BackupWritten WriteBackup(const std::string& folder, const std::tm& local, PanelModel model,
                          std::span<const std::uint8_t> file) {
  // A backup may be the only copy of what a panel held: a taken name is never
  // written over, the next copy's is tried.
  for (int copy = 1;; ++copy) {
    const std::string path = folder + "/" + BackupFileName(local, model, copy);
    const int written = WritePrivateFileNew(path, file.data(), file.size());
    if (written == PLAT_OK) return {true, path, ""};
    if (written != PLAT_ERR_FILE_EXISTS) return {false, path, LastFileErrorText()};
  }
}

BackupWritten WriteBackup(PanelModel model, std::span<const std::uint8_t> file) {
  const BackupWritten folder = MakeBackupFolder();
  if (!folder.ok()) return folder;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return WriteBackup(folder.path, local, model, file);
}
