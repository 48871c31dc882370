#include "editor/editor_commands.h"

#include <cstdint>
#include <string>
#include <vector>

#include "db/mss_file.h"
#include "editor/editor_image.h"
#include "editor/editor_state.h"
#include "editor/transfer_hooks.h"
#include "editor/undo.h"
#include "editor/verify.h"
#include "platform/platform.h"
#include "ui/file_errors.h"
#include "ui/folder_memory.h"
#include "ui/talvorn_ui.h"

// The file's database, or false after the box that says why not: a file that
// cannot be read or is none (a device, a FIFO), one above 20000 bytes, one that
// is no whole database. One byte past the limit is enough to tell a larger file.
bool ReadDatabaseFile(const std::string& path, MssDecodeResult* decoded) {
  std::vector<std::uint8_t> bytes;
  if (ReadFileBytes(path, &bytes, kMssFileMaxLength + 1) != PLAT_OK) {
    ReportFileError(FileAccess::Read, path);
    return false;
  }
  MssRejection rejection = CheckMssFileSize(bytes.size());
  if (rejection == MssRejection::NONE) {
    *decoded = DecodeMssFile(bytes);
    rejection = decoded->rejection;
  }
  if (rejection != MssRejection::NONE) {
    MessagePopup(kMssRejectionTitle, RejectionText(rejection));
    return false;
  }
  return true;
}

namespace {

// A fresh editor shows the image's database; the user hears of a parameter
// brought into its control's range.
void ShowImage(PanelModel model, EditorWay way, const std::string& path, const PanelImage& image) {
  g_editor.model = model;
  OpenEditorWindow(model, way, path);
  g_editor.file_parameters = ReadParameters(image);
  StartEditorHistory(g_editor.editor_panel, DocumentOfImage(model, image),
                     way == EditorWay::OpenedFile);
  const std::string notice = RangeNoticeText(ParameterChanges(model, *g_editor.file_parameters));
  if (!notice.empty()) MessagePopup(kRangeNoticeTitle, notice.c_str());
}

}  // namespace

void OpenDatabase(const std::string& path, const MssDecodeResult& decoded) {
  ShowImage(decoded.model, EditorWay::OpenedFile, path, decoded.image);
}

void OpenReceivedDatabase(PanelModel model, const PanelImage& image) {
  ShowImage(model, EditorWay::NewDatabase, "", image);
}

bool DatabaseToSave(int panel, ProblemAction action, PanelImage* image) {
  if (!GoOnDespiteProblems(DocumentAsShown(panel), action)) return false;
  *image = ImageOfDocument(g_editor.model, DocumentToSave(panel), g_editor.file_parameters);
  return true;
}

int btOpenDB(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT) return 0;
  std::string path;
  if (ChooseMssFile(FileCommand::OpenInEditor, &path)) {
    MssDecodeResult decoded;
    // After a refusal nothing changes, not even the main window's display.
    if (!ReadDatabaseFile(path, &decoded)) return 0;
    OpenDatabase(path, decoded);
  }
  ResetLoadedFileDisplay();
  return 0;
}

namespace {

// The editor's database into a chosen file. A failed write leaves `modified`
// as it was; a good one says where the database went.
void WriteDatabase(int panel, const std::string& path, const MssFileBytes& bytes) {
  if (WriteFileAtomically(path, bytes.data(), bytes.size()) != PLAT_OK) {
    ReportFileError(FileAccess::Write, path);
    return;
  }
  ResetLinkAfterSave();
  g_editor.file_path = path;
  EditorSaved();
  SetCtrlVal(panel, ui::baza_date::STATUS_LINE, SavedText(path));
}

}  // namespace

std::string SavedText(const std::string& path) {
  constexpr std::size_t kShown = 56;  // what the status line holds
  std::size_t from = path.find_last_of("/\\");
  if (path.size() <= kShown || from == std::string::npos) return "Salvat: " + path;
  // Whole folders are left out from the start; the file's name always stays.
  while (from > 0) {
    const std::size_t before = path.find_last_of("/\\", from - 1);
    if (before == std::string::npos || path.size() - before + 3 > kShown) break;
    from = before;
  }
  return "Salvat: ..." + path.substr(from);
}

// A database with problems is saved only when the user says so; "Nu" leaves
// everything as it was. The bytes are built before the file is chosen, whatever
// the user then does: the resident rows added to reach three stay in the
// document. A cancelled dialog or a failed write leaves `modified` as it was.
int btSaveDB(int panel, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT) return 0;
  PanelImage image;
  if (!DatabaseToSave(panel, ProblemAction::Save, &image)) return 0;
  const MssFileBytes bytes = EncodeMssFile(g_editor.model, image);
  std::string path;
  if (!ChooseMssFile(FileCommand::SaveFromEditor, &path, g_editor.file_path)) return 0;
  WriteDatabase(panel, path, bytes);
  return 0;
}

int saveCurrentCB(int panel, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT) return 0;
  if (g_editor.file_path.empty())
    return btSaveDB(panel, ui::baza_date::SAVE_DB, event, nullptr, 0, 0);
  PanelImage image;
  if (!DatabaseToSave(panel, ProblemAction::Save, &image)) return 0;
  const MssFileBytes bytes = EncodeMssFile(g_editor.model, image);
  WriteDatabase(panel, g_editor.file_path, bytes);
  return 0;
}

// "Da" runs the save and keeps the editor open; whatever the save did not
// write stays marked as changed, so the next close asks again. Escape or the
// box's close button answer nothing: the editor stays open with its edits.
int BazaDate_CB(int panel, int event, void*, int, int eventData2) {
  if (event == EVENT_KEYPRESS) return UndoKeyPress(panel, eventData2);
  if (event != EVENT_CLOSE) return 0;
  const int answer = g_editor.modified
                         ? DismissibleConfirmPopup(kCloseQuestionTitle, kCloseQuestionText)
                         : CONFIRM_NO;
  if (answer == CONFIRM_DISMISSED) return 0;
  if (answer == CONFIRM_YES) {
    btSaveDB(panel, ui::baza_date::SAVE_DB, EVENT_COMMIT, nullptr, 0, 0);
    return 0;
  }
  EndEditorHistory();
  CloseEditorWindow();
  return 0;
}

int modifiedCB(int panel, int, int event, void*, int, int) {
  if (event == EVENT_VAL_CHANGED) EditorChanged(panel);
  return 0;
}
