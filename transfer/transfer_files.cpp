// The transfer files' commands, applied through the platform: the dialogs
// through folder memory, every file access through the platform's whole-file
// read and atomic write, and every failure told in a box titled "Eroare".
#include "transfer/transfer_files.h"

#include <ctime>

#include "db/mss_file.h"
#include "platform/platform.h"
#include "ui/file_errors.h"
#include "ui/folder_memory.h"
#include "ui/main_panel.h"
#include "ui/talvorn_ui.h"

std::optional<FileForSending> ReadFileForSending(const std::string& path) {
  FileForSending f{.loaded = {.path = path}};
  // Taken before the read: a change during it counts.
  GetFileStamp(path, &f.loaded.size, &f.loaded.modified_ms);
  // No database is larger than the editor takes: a larger file is refused as
  // the editor refuses it, read no further than one byte past that.
  if (ReadFileBytes(path, &f.bytes, kMssFileMaxLength + 1) != PLAT_OK) {
    ReportFileError(FileAccess::Read, path);
    return std::nullopt;
  }
  const char* refusal = CheckMssFileSize(f.bytes.size()) != MssRejection::NONE
                            ? RejectionText(MssRejection::TOO_LONG)
                            : LoadRefusalText(f.bytes);
  if (refusal) {
    MessagePopup(kMssRejectionTitle, refusal);
    return std::nullopt;
  }
  return f;
}

void LoadForSending(FileForSending file) {
  Link().LoadSendData(file.bytes, std::move(file.loaded));
  SetCtrlAttribute(main_panel, ui::panel::SEND_DB, ATTR_DIMMED, 0);
  if (const char* model = LoadTypeText(file.bytes))
    SetCtrlVal(main_panel, ui::panel::LOAD_TYPE, model);
  SetCtrlVal(main_panel, ui::panel::LOAD_PATH, Link().State().loaded.path);
}

// Both are dimmed while a transfer runs: the data a write sends and the read
// being received stay as they are until it ends.
int btLoadDatabase(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT || Link().State().transfer_active) return 0;
  // A file that cannot be sent, or no file chosen, changes nothing: the
  // previous file stays loaded, its identity with it.
  std::string chosen;
  if (!ChooseMssFile(FileCommand::LoadForSending, &chosen)) return 0;
  if (std::optional<FileForSending> file = ReadFileForSending(chosen))
    LoadForSending(std::move(*file));
  return 0;
}

std::string ReceivedFileName(const std::tm& local, PanelModel model) {
  char day[16];
  std::strftime(day, sizeof day, "%Y-%m-%d", &local);
  return std::string(model == MODEL_KESTRIN ? "Kestrin_" : "Morvane_") + day + ".mss";
}

int btMainSaveDB(int, int, int event, void*, int, int) {
  const LinkState& link = Link().State();
  if (event != EVENT_COMMIT || !link.receive_buffer || link.transfer_active) return 0;
  // Built before the dialog opens: the file is the read as it stood when the
  // user asked for it.
  const std::vector<std::uint8_t> file =
      SavedFileBytes(link.panel_model, link.receive_buffer.get());
  // A name of its own, never the file last loaded or saved: that is another
  // building's database as often as not.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::string chosen;
  if (!ChooseMssFile(FileCommand::SaveReceived, &chosen, ReceivedFileName(local, link.panel_model)))
    return 0;
  if (WriteFileAtomically(chosen, file.data(), file.size()) != PLAT_OK) {
    // SAVE_DB stays available and the link is not reset: the user may try elsewhere.
    ReportFileError(FileAccess::Write, chosen);
    return 0;
  }
  ResetLink(true);
  SetCtrlVal(main_panel, ui::panel::TRANSFER_TEXT, SavedReadText(chosen));
  return 0;
}
