// The platform's model of loaded panels and their controls, and the windows
// themselves: load from a definition, display, hide, discard.

#include <QApplication>
#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

#include "platform/platform.h"
#include "platform/qt/platform_testing_qt.h"
#include "platform/qt/qt_internal.h"

namespace platform_detail {
namespace {

// Panels are held by value and keyed by handle; a pointer from FindPanel stays valid until that
// handle's entry is erased by DiscardPanel.
std::map<int, Panel> g_panels;
// Only ever incremented, so handles start at 1 and a discarded handle is never given out again.
int g_nextHandle = 1;
// Control 0 stands for the panel's window itself; ForgetWidgetsOf drops a panel's entries when it
// is discarded.
std::map<const QWidget*, std::pair<int, int>> g_widgetOwner;  // widget -> (panel, control)
ProgramInterface g_program;

class PanelWindow : public QWidget {
 public:
  explicit PanelWindow(int handle) : handle_(handle) {}

 protected:
  // The close box only reports the close event; the window goes when the
  // program discards it.
  void closeEvent(QCloseEvent* e) override {
    // Ignoring the event keeps the window open; the program decides through EVENT_CLOSE whether to
    // call DiscardPanel.
    e->ignore();
    SendPanelEvent(handle_, EVENT_CLOSE, 0, 0);
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::WindowActivate) SendPanelEvent(handle_, EVENT_GOT_FOCUS, 0, 0);
    if (e->type() == QEvent::WindowDeactivate) SendPanelEvent(handle_, EVENT_LOST_FOCUS, 0, 0);
    // Passing every event on keeps Qt's own handling, the activation ones included.
    return QWidget::event(e);
  }

 private:
  int handle_;
};

// Filled only for the length of one drop callback, so DroppedFiles gives an empty list anywhere
// else.
std::vector<std::string> g_droppedFiles;  // while a drop callback runs

// Only URLs that name local files are kept; a drop with no URLs, or with none local, gives an
// empty list.
std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  return files;
}

// After the drop has ended, so that the callback's dialogs do not hold up the
// desktop's drag and drop.
void DeliverDrop(int handle, std::vector<std::string> files) {
  // The lambda holds the handle, not the Panel pointer, and looks it up again when the gate runs
  // it, since the panel may have been discarded in the meantime.
  platform_core::PostToGate([handle, files = std::move(files)] {
    Panel* p = FindPanel(handle);
    if (!p || !p->dropCallback) return 0;
    g_droppedFiles = files;
    p->dropCallback(handle, EVENT_FILES_DROPPED, p->callbackData, 0, 0);
    g_droppedFiles.clear();
    return 0;
  });
}

void ForgetWidgetsOf(int handle) {
  // erase returns the next iterator, so entries can be removed while walking the map.
  for (auto it = g_widgetOwner.begin(); it != g_widgetOwner.end();)
    it = it->second.first == handle ? g_widgetOwner.erase(it) : std::next(it);
}

}  // namespace

std::map<int, Panel>& Panels() { return g_panels; }

Panel* FindPanel(int handle) {
  auto it = g_panels.find(handle);
  return it == g_panels.end() ? nullptr : &it->second;
}

Control* FindControl(int panel, int control) {
  Panel* p = FindPanel(panel);
  if (!p) return nullptr;
  auto it = p->controls.find(control);
  return it == p->controls.end() ? nullptr : &it->second;
}

const ProgramInterface& Program() { return g_program; }

void OwnWidget(const QWidget* widget, int panel, int control) {
  g_widgetOwner[widget] = {panel, control};
}

bool OwnerOf(const QWidget* widget, int* panel, int* control) {
  auto it = g_widgetOwner.find(widget);
  if (it == g_widgetOwner.end()) return false;
  *panel = it->second.first;
  *control = it->second.second;
  return true;
}

bool HandleFileDrop(QWidget* receiver, QDropEvent* e) {
  int handle = 0, control = 0;
  // A drop on any child widget is resolved through its top-level window, which
  // LoadPanelFromDefinition owns as control 0.
  if (!OwnerOf(receiver->window(), &handle, &control)) return false;
  Panel* p = FindPanel(handle);
  std::vector<std::string> files = LocalFiles(e->mimeData());
  // Returning false lets the event go its usual way.
  if (!p || !p->dropCallback || files.empty()) return false;
  // Files are taken only while no callback (or a dialog of one) is running.
  if (platform_core::GateClosed() || platform_core::QuitRequested()) {
    // Ignoring the event while returning true refuses the files without passing the event on.
    e->ignore();
    return true;
  }
  e->acceptProposedAction();
  // The same call sees the drag-enter and drag-move events, which are only accepted; the files are
  // delivered on the drop alone.
  if (e->type() == QEvent::Drop) DeliverDrop(handle, std::move(files));
  return true;
}

void DiscardAllPanels() {
  std::vector<int> handles;
  // The handles are copied first because DiscardPanel erases from g_panels, which would break a
  // loop over it.
  for (auto& [handle, panel] : g_panels) handles.push_back(handle);
  for (int handle : handles) DiscardPanel(handle);
}

}  // namespace platform_detail

using namespace platform_detail;

void InstallProgram(const ProgramInterface& program) { g_program = program; }

int LoadPanel(int /*parentPanel*/, const char* resource, int panelNumber) {
  const PanelDef* def =
      g_program.findPanelDef ? g_program.findPanelDef(resource, panelNumber) : nullptr;
  return def ? LoadPanelFromDefinition(*def) : PLAT_ERR_NO_DEFINITION;
}

int LoadPanelFromDefinition(const PanelDef& definition) {
  const PanelDef* def = &definition;
  // No widget can be made without the application object.
  if (!QApplication::instance()) return PLAT_ERR_NO_DEFINITION;
  const int handle = g_nextHandle++;
  // The entry exists before any widget is built, so the content's resize handler and other lookups
  // by handle find it.
  Panel& p = g_panels[handle];
  p.def = def;
  p.callback = def->callback && g_program.resolvePanelCallback
                   ? g_program.resolvePanelCallback(def->callback)
                   : nullptr;
  p.window = new PanelWindow(handle);
  p.window->setWindowTitle(QString::fromUtf8(def->title));
  p.window->setAccessibleName(QString::fromUtf8(def->title));
  // The content comes first so that the controls have a place. Label offsets, the tab order, the
  // shortcuts and the row counts all need every control to be built already.
  MakeContent(handle, p);
  OwnWidget(p.window, handle, 0);
  for (const ControlDef& d : def->controls) BuildControl(handle, p, d);
  if (def->resizable) MakeResizable(p);
  OrderTabStops(p);
  InstallShortcuts(handle, p);
  BindRowCounts(p);
  if (def->dropCallback && g_program.resolvePanelCallback) {
    p.dropCallback = g_program.resolvePanelCallback(def->dropCallback);
    // Drops are taken only when the callback resolves to a function.
    p.window->setAcceptDrops(p.dropCallback != nullptr);
  }
  return handle;
}

int DisplayPanel(int panel) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  p->window->show();
  p->window->raise();
  p->window->activateWindow();
  return 0;
}

int HidePanel(int panel) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  p->window->hide();
  return 0;
}

int DiscardPanel(int panel) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  // The window is kept aside because erasing the entry destroys *p.
  QWidget* window = p->window;
  for (auto& [id, c] : p->controls)
    if (c.timer) c.timer->stop();
  ForgetWidgetsOf(panel);
  g_panels.erase(panel);
  // The window may be the one whose event is being handled right now.
  window->hide();
  // Deleted once control returns to the event loop, not in the middle of its own event.
  window->deleteLater();
  return 0;
}

int InstallPanelCallback(int panel, PanelCallbackPtr callback, void* callbackData) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  p->callback = callback;
  p->callbackData = callbackData;
  return 0;
}

int GetPanelAttribute(int panel, int attribute, int* value) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  // Visibility is the only integer attribute; for any other, value is left untouched.
  if (attribute != ATTR_VISIBLE) return PLAT_ERR_FAILED;
  *value = p->window->isVisible() ? 1 : 0;
  return PLAT_OK;
}

int GetPanelAttribute(int panel, int attribute, std::string* value) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  if (attribute != ATTR_TITLE) return PLAT_ERR_FAILED;
  *value = p->window->windowTitle().toStdString();
  return PLAT_OK;
}

int SetPanelAttribute(int panel, int attribute, const std::string& value) {
  Panel* p = FindPanel(panel);
  if (!p) return PLAT_ERR_BAD_HANDLE;
  if (attribute != ATTR_TITLE) return PLAT_ERR_FAILED;
  p->window->setWindowTitle(QString::fromUtf8(value.c_str()));
  return PLAT_OK;
}

// A copy, so the caller keeps it after the callback ends.
std::vector<std::string> DroppedFiles() { return g_droppedFiles; }

QWidget* PanelWidget(int panel) {
  Panel* p = FindPanel(panel);
  return p ? p->window : nullptr;
}

void ResetPlatformForTesting() {
  ClosePlatform();
  ResetFilesForTesting();
  SetDialogResponder(nullptr);
}
