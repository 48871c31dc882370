// Modal dialogs of the platform layer: message, confirmation and file choice,
// with Qt's own parts of them in Romanian. A test's responder answers them in
// place of a window (dialog_answers.h).

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTranslator>
#include <QVBoxLayout>

#include "platform/dialog_answers.h"
#include "platform/gate.h"
#include "platform/platform.h"
#include "platform/qt/qt_internal.h"

namespace {

QWidget* DialogParent() { return QApplication::activeWindow(); }

// A modal dialog closes the gate for as long as it is open, also when no
// callback opened it.
int Modal(const std::function<int()>& show) { return platform_core::RunCallback(show); }

bool Exists(const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); }

// A folder or an empty location is used as it stands; any other path gives its absolute parent
// folder, so "/data/a.csv" gives "/data" even when the file does not exist yet.
QString FolderOf(const QString& location) {
  QFileInfo info(location);
  return info.isDir() || location.isEmpty() ? location : info.absolutePath();
}

// Asks with "Da" and "Nu". Without a way out, Escape and the close button are
// taken as "Nu" (the box's own rule for its one No-role button); with one, a
// hidden Cancel button takes them, and they leave the question unanswered.
int AskYesNo(const char* title, const char* message, bool wayOut, bool defaultNo = false) {
  // With a responder set, it receives all four arguments and its answer is returned; no box is
  // built and the gate is not closed.
  if (platform_core::Answering())
    return platform_core::AnswerYesNo(title, message, wayOut, defaultNo);
  return Modal([&] {
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(title), QString::fromUtf8(message),
                    QMessageBox::NoButton, DialogParent());
    QPushButton* yes = box.addButton("Da", QMessageBox::YesRole);
    QPushButton* no = box.addButton("Nu", QMessageBox::NoRole);
    // The hidden Cancel button exists only so that Escape and the close button report it, which
    // the last line turns into CONFIRM_DISMISSED.
    if (wayOut) box.addButton(QMessageBox::Cancel)->hide();
    if (defaultNo) box.setDefaultButton(no);
    box.exec();
    if (box.clickedButton() == yes) return CONFIRM_YES;
    // Without a way out, anything but "Da" counts as CONFIRM_NO; with one, only a click on "Nu"
    // does.
    return box.clickedButton() == no || !wayOut ? CONFIRM_NO : CONFIRM_DISMISSED;
  });
}

}  // namespace

// Returns 0 whenever a box is shown; only the responder can give another value.
int MessagePopup(const char* title, const char* message) {
  if (platform_core::Answering()) return platform_core::AnswerMessage(title, message);
  return Modal([&] {
    QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(title), QString::fromUtf8(message),
                    QMessageBox::Ok, DialogParent());
    box.exec();
    return 0;
  });
}

int ConfirmPopup(const char* title, const char* message) { return AskYesNo(title, message, false); }

int DismissibleConfirmPopup(const char* title, const char* message) {
  return AskYesNo(title, message, true);
}

// Same question as ConfirmPopup, but "Nu" is the default button, so Enter alone answers no.
int CautiousConfirmPopup(const char* title, const char* message) {
  return AskYesNo(title, message, false, true);
}

// Returns 1 or 2 for the first two buttons and 3 for everything else; the third button has the
// reject role, so Escape and the close button also give 3.
int GenericMessagePopup(const char* title, const char* message, const char* button1,
                        const char* button2, const char* button3) {
  if (platform_core::Answering())
    return platform_core::AnswerChoice(title, message, button1, button2, button3);
  return Modal([&] {
    QMessageBox box(QMessageBox::Question, QString::fromUtf8(title), QString::fromUtf8(message),
                    QMessageBox::NoButton, DialogParent());
    QPushButton* first = box.addButton(QString::fromUtf8(button1), QMessageBox::AcceptRole);
    QPushButton* second = box.addButton(QString::fromUtf8(button2), QMessageBox::AcceptRole);
    box.addButton(QString::fromUtf8(button3), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == first) return 1;
    return box.clickedButton() == second ? 2 : 3;
  });
}

int ListSelectPopup(const char* title, const char* message, const std::vector<std::string>& lines,
                    const char* chooseButton) {
  if (platform_core::Answering())
    return platform_core::AnswerList(title, message, lines, chooseButton);
  // Checked after the responder, so a test still sees the call; a real empty list returns -1 at
  // once, the same value as closing the box.
  if (lines.empty()) return -1;
  return Modal([&] {
    QDialog box(DialogParent());
    box.setWindowTitle(QString::fromUtf8(title));
    auto* layout = new QVBoxLayout(&box);
    auto* text = new QLabel(QString::fromUtf8(message), &box);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* list = new QListWidget(&box);
    list->setAccessibleName(QString::fromUtf8(title));
    for (const std::string& line : lines) list->addItem(QString::fromUtf8(line.c_str()));
    // Row 0 is current from the start, so choosing without touching the list returns 0.
    list->setCurrentRow(0);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(&box);
    QPushButton* choose =
        buttons->addButton(QString::fromUtf8(chooseButton), QDialogButtonBox::AcceptRole);
    buttons->addButton("Inchide", QDialogButtonBox::RejectRole);
    choose->setDefault(true);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    // Double-clicking a row or pressing Enter on it accepts the dialog with that row as the
    // current one.
    QObject::connect(list, &QListWidget::itemActivated, &box, &QDialog::accept);
    box.resize(520, 360);
    // The returned row indexes `lines`, whose order the list keeps; a rejected dialog gives -1.
    return box.exec() == QDialog::Accepted ? list->currentRow() : -1;
  });
}

// Returns 0 when cancelled, 1 for a file that existed and 2 for a new path, which only saving can
// give; chosenPath is written only when the result is not 0.
int FileSelectPopup(const char* startLocation, const char* defaultPattern, const char* typeList,
                    const char* title, int buttonCode, int restrictDirectory, int restrictExtension,
                    int allowCancel, int allowMakeDirectory, std::string* chosenPath) {
  // Every caller allows cancelling; the dialog always offers it.
  if (platform_core::Answering())
    return platform_core::AnswerFileSelect(startLocation, defaultPattern, typeList, title,
                                           buttonCode, restrictDirectory, restrictExtension,
                                           allowCancel, allowMakeDirectory, chosenPath, Exists);
  return Modal([&] {
    const QString start = QString::fromUtf8(startLocation);
    const QString pattern = QString::fromUtf8(defaultPattern);
    QFileDialog dialog(DialogParent(), QString::fromUtf8(title), FolderOf(start));
    // Qt's own widget dialog is used, where the label texts set below take effect.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QStringList filters{pattern};
    // Each type split from typeList on ';' becomes "*" plus its trimmed text: with pattern "*.csv"
    // and typeList ".csv;.txt" the filters are "*.csv" and "*.txt", the duplicate skipped, and "*"
    // is added unless extensions are restricted.
    for (const QString& type : QString::fromUtf8(typeList).split(';', Qt::SkipEmptyParts)) {
      const QString f = "*" + type.trimmed();
      if (!filters.contains(f)) filters << f;
    }
    if (!restrictExtension) filters << "*";
    dialog.setNameFilters(filters);
    // Code 1 saves (the file may be new); the other codes choose an existing file.
    if (buttonCode == 1) {
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      dialog.setLabelText(QFileDialog::Accept, "Salveaza");
      // "*.csv" gives the default suffix "csv", which the dialog appends to a typed name that has
      // none.
      if (pattern.startsWith("*.")) dialog.setDefaultSuffix(pattern.mid(2));
    } else {
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(QFileDialog::ExistingFile);
      dialog.setLabelText(QFileDialog::Accept, buttonCode == 2 ? "Incarca" : "Deschide");
    }
    dialog.setLabelText(QFileDialog::Reject, "Renunta");
    // In read-only mode the dialog offers no new-folder, rename or delete actions.
    if (!allowMakeDirectory) dialog.setOption(QFileDialog::ReadOnly);
    // A start that names a file preselects that name inside its folder.
    if (!QFileInfo(start).isDir() && !start.isEmpty())
      dialog.selectFile(QFileInfo(start).fileName());
    const QString startFolder = FolderOf(start);
    if (restrictDirectory)
      QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&](const QString& dir) {
        // With the directory restricted, entering any other folder sends the view straight back to
        // the start folder.
        if (dir != startFolder) dialog.setDirectory(startFolder);
      });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 0;
    const QString path = dialog.selectedFiles().first();
    // Checked after acceptance, so a file the user agreed to overwrite still counts as existing
    // and gives 1.
    const bool existed = QFileInfo::exists(path);
    *chosenPath = QDir::toNativeSeparators(path).toStdString();
    return existed ? 1 : 2;
  });
}

namespace platform_detail {

// What Qt draws itself (the file dialog's labels and buttons, its overwrite
// question, the standard buttons of message boxes, context menus) comes from
// dialogs_ro.ts, embedded at build time. Installed once per application object.
void InstallDialogTexts() {
  QCoreApplication* app = QCoreApplication::instance();
  const QString name = QStringLiteral("talvorn-dialogs-ro");
  // The translator is found by its object name among the application's direct children, so calling
  // this again, as InitPlatform does on each start, installs nothing twice.
  if (app->findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly)) return;
  auto* texts = new QTranslator(app);
  texts->setObjectName(name);
  if (texts->load(QStringLiteral(":/i18n/dialogs_ro.qm")))
    QCoreApplication::installTranslator(texts);
}

void CloseModalDialogs() {
  // Without a QApplication there are no widgets, so nothing can be modal.
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QWidget* modal = QApplication::activeModalWidget();
  // A dialog is rejected, so its exec() ends as if cancelled: ListSelectPopup then returns -1 and
  // FileSelectPopup 0; any other modal widget is only closed.
  if (auto* dialog = qobject_cast<QDialog*>(modal))
    dialog->reject();
  else if (modal)
    modal->close();
}

}  // namespace platform_detail
