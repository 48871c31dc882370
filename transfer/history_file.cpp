// Where the history is and the one call that records a transfer in it, the
// same on both systems.
#include "platform/platform.h"
#include "transfer/backup_name.h"
#include "transfer/history.h"

std::string HistoryFilePath() { return AppDataFolder() + "/history.jsonl"; }

// A history that cannot be read marks nothing: the backup is still taken.
bool BackupIsPartial(PanelModel model, std::span<const std::uint8_t> file) {
  std::string unread;
  return PanelLeftIncomplete(ReadHistoryFile(HistoryFilePath(), &unread).entries, model,
                             AddressLineOfFile(file));
}

std::string RecordInHistory(const HistoryEntry& entry) {
  if (MakeFolder(AppDataFolder()) != PLAT_OK) return AppDataFolder() + ": " + LastFileErrorText();
  return AppendHistoryLine(HistoryFilePath(), entry);
}
