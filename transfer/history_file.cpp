// Where the history is and the one call that records a transfer in it, the
// same on both systems.
#include "platform/platform.h"
#include "transfer/history.h"

std::string HistoryFilePath() { return AppDataFolder() + "/history.jsonl"; }

std::string RecordInHistory(const HistoryEntry& entry) {
  if (MakeFolder(AppDataFolder()) != PLAT_OK) return AppDataFolder() + ": " + LastFileErrorText();
  return AppendHistoryLine(HistoryFilePath(), entry);
}
