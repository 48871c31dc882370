#include "editor/desktop_files.h"

#include "editor/editor_commands.h"
#include "editor/editor_state.h"
#include "editor/transfer_hooks.h"
#include "platform/platform.h"
#include "ui/main_panel.h"

bool CloseEditorForAnother(int panel) {
  BazaDate_CB(panel, EVENT_CLOSE, nullptr, 0, 0);
  if (g_editor.editor_panel == panel && !g_editor.modified)
    BazaDate_CB(panel, EVENT_CLOSE, nullptr, 0, 0);
  return g_editor.editor_panel != panel;
}

void OpenFileFromDesktop(int panel, const std::string& path) {
  MssDecodeResult decoded;
  if (!ReadDatabaseFile(path, &decoded)) return;
  if (g_editor.editor_panel > 0 && panel == g_editor.editor_panel) {
    if (!CloseEditorForAnother(panel)) return;
    // The close may have saved the editor's database over this very file.
    if (!ReadDatabaseFile(path, &decoded)) return;
  } else if (g_editor.editor_panel > 0) {
    CloseEditorWindow();  // the model choice, open over the main window
  }
  OpenDatabase(path, decoded);
  ResetLoadedFileDisplay();
}

namespace {

// A file that came while a transfer ran: it opens once the transfer has ended.
std::string g_file_after_transfer;

// While a transfer runs the editor stays closed, as "Deschide" is dimmed then:
// it would hide the transfer's window, and its save resets the link. The file
// waits for the end rather than being dropped without a word.
bool KeptForLater(const std::string& path) {
  if (!TransferRunsNow()) return false;
  g_file_after_transfer = path;
  MessagePopup(kFileAfterTransferTitle, kFileAfterTransferText);
  return true;
}

}  // namespace

int fileDropCB(int panel, int event, void*, int, int) {
  if (event != EVENT_FILES_DROPPED) return 0;
  const std::vector<std::string> files = DroppedFiles();
  if (files.empty() || KeptForLater(files.front())) return 0;
  OpenFileFromDesktop(panel, files.front());
  return 0;
}

void OpenFileKeptForLater() {
  if (g_file_after_transfer.empty() || TransferRunsNow()) return;
  const std::string path = std::move(g_file_after_transfer);
  g_file_after_transfer.clear();
  OpenHandedOverFile(path);
}

// The editor hides the main window while it is open; otherwise the file comes
// to the main window, over which a model choice may stand.
void OpenHandedOverFile(const std::string& path) {
  if (path.empty() || KeptForLater(path)) return;
  int main_visible = 1;
  GetPanelAttribute(main_panel, ATTR_VISIBLE, &main_visible);
  const bool editing = g_editor.editor_panel > 0 && !main_visible;
  OpenFileFromDesktop(editing ? g_editor.editor_panel : main_panel, path);
}
