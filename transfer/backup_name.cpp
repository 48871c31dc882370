#include "transfer/backup_name.h"

std::string BackupFileName(const std::tm& local, PanelModel model, int copy) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  const std::string suffix = copy > 1 ? "_" + std::to_string(copy) : "";
  return std::string(stamp) + (model == MODEL_KESTRIN ? "_Kestrin" : "_Morvane") + suffix + ".mss";
}
