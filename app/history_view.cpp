/*
 * Builds the "Istoric" list from the history file and acts on the line the user picks. btHistory
 * reads the file, and HistoryLines turns it into the folder's line followed by each building's
 * title and entries. The chosen index is looked up in that same vector, so the shown texts and the
 * lines must stay in step. A line with a backup leads to OfferBackup, which either restores the
 * backup through RestoreBackup and the send's job, or decodes it and opens it in the editor.
 * Picking a title, or a line without a backup, shows the list again.
 */
#include "app/history_view.h"

#include <cstdint>
#include <optional>

#include "db/mss_file.h"
#include "db/utf8_path.h"
#include "editor/desktop_files.h"
#include "editor/editor_commands.h"
#include "editor/editor_state.h"
#include "platform/platform.h"
#include "transfer/backup_name.h"
#include "transfer/job_presenter.h"
#include "transfer/link_record.h"
#include "transfer/transfer_files.h"
#include "transfer/transfer_job.h"
#include "ui/file_errors.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

namespace {

constexpr const char* kFolderLine = "[Dosarul copiilor] deschide dosarul copiilor de siguranta";

const char* CommandWord(HistoryCommand command) {
  switch (command) {
    case HistoryCommand::READ: return "Citire";
    case HistoryCommand::CONFIRMED_READ: return "Citire de control";
    case HistoryCommand::SEND: return "Trimitere";
    case HistoryCommand::ERASE: return "Stergere";
    case HistoryCommand::RESTORE: return "Restaurare";
  }
  return "";
}

// An unknown phase gives no clause, so only the outcome word is shown.
std::string PhaseClause(const HistoryEntry& e) {
  if (e.phase == "backup") return " la copia de siguranta, panoul neschimbat";
  if (e.phase == "read") return " la citire";
  if (e.phase == "confirm") return " la citirea de control";
  if (e.phase == "verify") return " la verificare, panoul a fost scris complet";
  if (e.phase == "write")
    return e.lines < 0 ? " la scriere, panou scris partial"
                       : " dupa " + std::to_string(e.lines) + " sau " +
                             std::to_string(e.lines + 1) + " din 256 linii, panou scris partial";
  return "";
}

std::string OutcomeWords(const HistoryEntry& e) {
  switch (e.outcome) {
    case HistoryOutcome::COMPLETE: return e.verified ? "completa, verificata" : "completa";
    case HistoryOutcome::STOPPED: return "oprita" + PhaseClause(e);
    case HistoryOutcome::FAILED:
      return "esuata" + PhaseClause(e) + (e.reason.empty() ? "" : ": " + e.reason);
  }
  return "";
}

// A time with at least 19 characters and a 'T' at index 10 is shown as its first 10 characters, a
// space, then characters 11 to 18; whatever follows the seconds is dropped. Any other time is
// shown unchanged.
std::string ShownTime(const std::string& time) {
  if (time.size() >= 19 && time[10] == 'T') return time.substr(0, 10) + " " + time.substr(11, 8);
  return time;
}

// An empty address gets a fixed text, and the model is added in parentheses unless it is
// MODEL_NONE.
std::string BuildingTitle(const BuildingHistory& group) {
  return (group.address.empty() ? std::string("Fara text de adresa") : group.address) +
         (group.model == MODEL_NONE ? "" : std::string(" (") + ModelWord(group.model) + ")");
}

std::string FileName(const std::string& path) {
  return Utf8FromPath(PathFromUtf8(path).filename());
}

// What to do with a backup: put it back, look at it, or nothing.
void OfferBackup(const HistoryLine& line) {
  // line.entry must be set; btHistory calls this only for entry lines that have a backup.
  const HistoryEntry& e = *line.entry;
  const std::string when = BackupTimeText(FileName(e.backup));
  const std::string text = "Copia de siguranta a panoului " + line.building +
                           (when.empty() ? "" : " din " + when) + ":\n" + e.backup +
                           (e.partial ? "\nPanoul era scris partial cand a fost luata (panou scris "
                                        "partial): nu contine o baza de date intreaga."
                                      : "");
  // Answer 1 restores and answer 2 opens the backup; the third button, or any other answer, does
  // nothing.
  switch (GenericMessagePopup("Istoric", text.c_str(), "Restaureaza", "Deschide in editor",
                              "Inchide")) {
    case 1: RestoreBackup(e.backup, line.building); break;
    case 2: {
      std::vector<unsigned char> file;
      if (ReadFileBytes(e.backup, &file, kMssFileMaxLength + 1) != PLAT_OK) {
        ReportFileError(FileAccess::Read, e.backup);
        break;
      }
      const MssDecodeResult decoded = DecodeMssFile(file);
      if (decoded.rejection != MssRejection::NONE) {
        MessagePopup(kMssRejectionTitle, RejectionText(decoded.rejection));
        break;
      }
      // If the open editor cannot be closed for another database, nothing is opened.
      if (g_editor.editor_panel > 0 && !CloseEditorForAnother(g_editor.editor_panel)) break;
      OpenReceivedDatabase(decoded.model, decoded.image);
      ResetLoadedFileDisplay();
      break;
    }
    default: break;
  }
}

}  // namespace

// Builds three spaces, the shown time, the command word, the program in parentheses and the
// outcome. The backup's file name and the file follow, each after " | ", only when they are set.
std::string HistoryEntryText(const HistoryEntry& e) {
  std::string text = "   " + ShownTime(e.time) + "  " + CommandWord(e.command) + " (" +
                     (e.program == HistoryProgram::WINDOW ? "fereastra" : "talvorn-mss") +
                     "): " + OutcomeWords(e);
  if (!e.backup.empty())
    text += " | copie: " + FileName(e.backup) + (e.partial ? " (panou scris partial)" : "");
  if (!e.file.empty()) text += " | fisier: " + e.file;
  return text;
}

std::vector<HistoryLine> HistoryLines(const History& history) {
  // The folder's line is index 0, which btHistory takes as the folder command; it has no entry.
  std::vector<HistoryLine> lines{{.text = kFolderLine}};
  for (const BuildingHistory& group : GroupByBuilding(history.entries)) {
    const std::string title = BuildingTitle(group);
    lines.push_back({.text = title});
    // Each entry line carries its entry and its group's title; OfferBackup puts the title in its
    // text and passes it on to the restore.
    for (const HistoryEntry* e : group.entries) lines.push_back({HistoryEntryText(*e), e, title});
  }
  return lines;
}

std::string RestoreQuestionText(const std::string& building, const std::string& when) {
  return "Restaurati in panou copia de siguranta a panoului " + building +
         (when.empty() ? "" : " din " + when) +
         "?\nMemoria de acum a panoului este salvata intai intr-o copie de siguranta, apoi "
         "copia este trimisa ca la \"Trimite\".";
}

// Refuses while a transfer runs, or when the file cannot be read for sending. Otherwise it asks
// the question. The backup is loaded as the send data before the link is checked, so a refusal
// after that point leaves it loaded. The job starts as a RESTORE command.
bool RestoreBackup(const std::string& path, const std::string& building) {
  if (TransferRunning()) return false;
  std::optional<FileForSending> file = ReadFileForSending(path);
  if (!file) return false;
  if (!CautiousConfirmPopup("Atentie",
                            RestoreQuestionText(building, BackupTimeText(FileName(path))).c_str()))
    return false;
  // Loaded as "Incarca" loads it, so that the main window shows what is sent.
  LoadForSending(std::move(*file));
  const LinkState& link = Link().State();
  const std::optional<Refusal> refused = RefusalOf(PanelCommand::SEND, link);
  if (refused) {
    MessagePopup(refused->title, refused->text.c_str());
    return false;
  }
  return StartJob(PanelCommand::SEND, CurrentChecks(), HistoryCommand::RESTORE);
}

// Loops until a choice ends it. Cancel (a negative index) returns, index 0 opens the folder, and a
// line with a backup offers it; any other line shows the list again.
int btHistory(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT) return 0;
  std::string error;
  const History history = ReadHistoryFile(HistoryFilePath(), &error);
  if (!error.empty()) {
    MessagePopup("Eroare", ("Istoricul nu poate fi citit: " + error).c_str());
    return 0;
  }
  const std::vector<HistoryLine> lines = HistoryLines(history);
  std::vector<std::string> texts;
  for (const HistoryLine& line : lines) texts.push_back(line.text);
  std::string message =
      history.entries.empty()
          ? "Nu exista inca transferuri in istoric."
          : "Transferurile, cele mai noi primele, grupate pe bloc. Alegeti o linie "
            "cu copie de siguranta pentru a o restaura sau a o deschide in editor.";
  // Damaged lines are only counted, with the first one's number; the readable entries are still
  // listed.
  if (!history.damaged.empty())
    message += "\n" + std::to_string(history.damaged.size()) +
               " linii deteriorate ale istoricului au fost sarite (prima: linia " +
               std::to_string(history.damaged.front().number) + ").";
  for (;;) {
    const int chosen = ListSelectPopup("Istoric", message.c_str(), texts, "Alege");
    if (chosen < 0) return 0;
    if (chosen == 0) {
      // The folder is created first, so it can be opened even before any backup exists. If
      // creating or opening fails, the message names the path.
      const std::string folder = AppDataFolder() + "/backups";
      if (MakePrivateFolder(folder) != PLAT_OK || OpenDocument(folder) != PLAT_OK)
        MessagePopup("Eroare", ("Dosarul copiilor nu poate fi deschis: " + folder).c_str());
      return 0;
    }
    const HistoryLine& line = lines[static_cast<std::size_t>(chosen)];
    if (line.entry && !line.entry->backup.empty()) {
      OfferBackup(line);
      return 0;
    }
  }
}
