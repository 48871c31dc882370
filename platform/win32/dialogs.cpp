// Modal dialogs of the Win32 platform: the system's own message box, a task
// dialog with the program's "Da" and "Nu" for questions, and the system's
// open and save dialogs, all in the system's language where the system draws
// them. A test's responder answers them in place of a window (dialog_answers.h).

// windows.h first, then the headers that build on it.
#include "platform/win32/win32_internal.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "platform/dialog_answers.h"
#include "platform/gate.h"
#include "platform/platform.h"

namespace {

// A modal dialog closes the gate for as long as it is open, also when no
// callback opened it.
int Modal(const std::function<int()>& show) { return platform_core::RunCallback(show); }

bool Exists(const std::string& path) {
  return GetFileAttributesW(win32::Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

HWND Owner() { return GetActiveWindow(); }

using TaskDialogIndirectPtr = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog exists with the common controls of version 6, which the
// program's manifest asks for; a program without it (the console tool) asks
// with the message box's Yes and No.
TaskDialogIndirectPtr TaskDialogCall() {
  static const TaskDialogIndirectPtr call = [] {
    const HMODULE controls = LoadLibraryW(L"comctl32.dll");
    return controls ? reinterpret_cast<TaskDialogIndirectPtr>(
                          reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")))
                    : nullptr;
  }();
  return call;
}

win32::ShownTask g_shownTask;

// Escape (the dialog's IDCANCEL) ends a task dialog that allows cancelling,
// as Windows does; wine's ends it only through a Cancel button, which our
// questions do not have, so Escape left the question on screen.
LRESULT CALLBACK CancelOnEscape(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                UINT_PTR id, DWORD_PTR) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL && HIWORD(wParam) == BN_CLICKED) {
    EndDialog(window, IDCANCEL);
    return 0;
  }
  if (message == WM_NCDESTROY) RemoveWindowSubclass(window, CancelOnEscape, id);
  return DefSubclassProc(window, message, wParam, lParam);
}

// The platform keeps the task dialog it shows: a test that answers the real
// dialog finds it by this, whatever class or place the system gives it.
HRESULT CALLBACK TaskDialogNews(HWND window, UINT news, WPARAM, LPARAM, LONG_PTR text) {
  if (news == TDN_CREATED) {
    g_shownTask = {window, win32::Utf8(reinterpret_cast<const wchar_t*>(text))};
    SetWindowSubclass(window, CancelOnEscape, 1, 0);
  }
  if (news == TDN_DESTROYED) g_shownTask = {};
  return S_OK;
}

// A task dialog over the program's window with its title and text; Escape and
// the close box end it. The caller adds the buttons.
TASKDIALOGCONFIG TaskDialogOf(const std::wstring& caption, const std::wstring& text) {
  TASKDIALOGCONFIG config{};
  config.pfCallback = TaskDialogNews;
  config.lpCallbackData = reinterpret_cast<LONG_PTR>(text.c_str());
  config.cbSize = sizeof config;
  config.hwndParent = Owner();
  config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_POSITION_RELATIVE_TO_WINDOW;
  config.pszWindowTitle = caption.c_str();
  config.pszContent = text.c_str();
  return config;
}

// Asks with "Da" and "Nu". Escape and the close box leave a question with a
// way out unanswered; without one they answer "Nu".
int AskYesNo(const char* title, const char* message, bool wayOut, bool defaultNo = false) {
  if (platform_core::Answering())
    return platform_core::AnswerYesNo(title, message, wayOut, defaultNo);
  const std::wstring caption = win32::Wide(title), text = win32::Wide(message);
  return Modal([&] {
    if (const TaskDialogIndirectPtr taskDialog = TaskDialogCall()) {
      const TASKDIALOG_BUTTON buttons[] = {{IDYES, L"Da"}, {IDNO, L"Nu"}};
      TASKDIALOGCONFIG config = TaskDialogOf(caption, text);
      config.pszMainIcon = nullptr;
      config.cButtons = 2;
      config.pButtons = buttons;
      config.nDefaultButton = defaultNo ? IDNO : IDYES;
      int pressed = 0;
      if (SUCCEEDED(taskDialog(&config, &pressed, nullptr, nullptr))) {
        if (pressed == IDYES) return CONFIRM_YES;
        return pressed == IDNO || !wayOut ? CONFIRM_NO : CONFIRM_DISMISSED;
      }
    }
    const int pressed = MessageBoxW(Owner(), text.c_str(), caption.c_str(),
                                    (wayOut ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION |
                                        (defaultNo ? MB_DEFBUTTON2 : MB_DEFBUTTON1));
    if (pressed == IDYES) return CONFIRM_YES;
    return pressed == IDNO || !wayOut ? CONFIRM_NO : CONFIRM_DISMISSED;
  });
}

// "*.mss" and ".mss;.csv" into the dialog's filter list: pairs of a shown
// name and a pattern, each ended by a null, the list by another.
std::wstring FilterList(const std::string& pattern, const std::string& typeList,
                        bool restrictExtension) {
  std::vector<std::string> patterns{pattern};
  std::size_t start = 0;
  while (start <= typeList.size()) {
    const std::size_t end = typeList.find(';', start);
    std::string type =
        typeList.substr(start, end == std::string::npos ? std::string::npos : end - start);
    while (!type.empty() && type.front() == ' ') type.erase(type.begin());
    while (!type.empty() && type.back() == ' ') type.pop_back();
    if (!type.empty()) {
      const std::string f = "*" + type;
      if (std::find(patterns.begin(), patterns.end(), f) == patterns.end()) patterns.push_back(f);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  if (!restrictExtension) patterns.push_back("*.*");
  std::wstring list;
  for (const std::string& p : patterns) {
    if (p.empty()) continue;
    list += win32::Wide(p) + L'\0' + win32::Wide(p) + L'\0';
  }
  return list + L'\0';
}

bool IsFolder(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

const win32::ShownTask& win32::ShownTaskDialog() { return g_shownTask; }

int MessagePopup(const char* title, const char* message) {
  if (platform_core::Answering()) return platform_core::AnswerMessage(title, message);
  const std::wstring caption = win32::Wide(title), text = win32::Wide(message);
  return Modal([&] {
    MessageBoxW(Owner(), text.c_str(), caption.c_str(), MB_OK);
    return 0;
  });
}

int ConfirmPopup(const char* title, const char* message) { return AskYesNo(title, message, false); }

int DismissibleConfirmPopup(const char* title, const char* message) {
  return AskYesNo(title, message, true);
}

int CautiousConfirmPopup(const char* title, const char* message) {
  return AskYesNo(title, message, false, true);
}

// The program's three words on the task dialog's buttons, left to right;
// Escape and the close box answer the third. Without the task dialog (no
// common controls 6) the message box's Yes, No and Cancel stand in for them.
int GenericMessagePopup(const char* title, const char* message, const char* button1,
                        const char* button2, const char* button3) {
  if (platform_core::Answering())
    return platform_core::AnswerChoice(title, message, button1, button2, button3);
  const std::wstring caption = win32::Wide(title), text = win32::Wide(message);
  const std::wstring words[] = {win32::Wide(button1), win32::Wide(button2), win32::Wide(button3)};
  return Modal([&] {
    if (const TaskDialogIndirectPtr taskDialog = TaskDialogCall()) {
      const TASKDIALOG_BUTTON buttons[] = {
          {1, words[0].c_str()}, {2, words[1].c_str()}, {3, words[2].c_str()}};
      TASKDIALOGCONFIG config = TaskDialogOf(caption, text);
      config.cButtons = 3;
      config.pButtons = buttons;
      config.nDefaultButton = 1;
      int pressed = 0;
      if (SUCCEEDED(taskDialog(&config, &pressed, nullptr, nullptr)))
        return pressed == 1 || pressed == 2 ? pressed : 3;
    }
    const int pressed =
        MessageBoxW(Owner(), text.c_str(), caption.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
    return pressed == IDYES ? 1 : pressed == IDNO ? 2 : 3;
  });
}

// The lines as the task dialog's radio buttons, the first one chosen; without
// the task dialog the message box shows them and nothing is chosen.
int ListSelectPopup(const char* title, const char* message, const std::vector<std::string>& lines,
                    const char* chooseButton) {
  if (platform_core::Answering())
    return platform_core::AnswerList(title, message, lines, chooseButton);
  if (lines.empty()) return -1;
  const std::wstring caption = win32::Wide(title), text = win32::Wide(message);
  const std::wstring choose = win32::Wide(chooseButton);
  std::vector<std::wstring> words;
  for (const std::string& line : lines) words.push_back(win32::Wide(line));
  return Modal([&] {
    if (const TaskDialogIndirectPtr taskDialog = TaskDialogCall()) {
      constexpr int kFirstLine = 100;  // radio button ids, apart from the buttons'
      std::vector<TASKDIALOG_BUTTON> radios;
      for (std::size_t i = 0; i < words.size(); ++i)
        radios.push_back({kFirstLine + static_cast<int>(i), words[i].c_str()});
      const TASKDIALOG_BUTTON buttons[] = {{IDOK, choose.c_str()}, {IDCANCEL, L"Inchide"}};
      TASKDIALOGCONFIG config = TaskDialogOf(caption, text);
      config.cButtons = 2;
      config.pButtons = buttons;
      config.nDefaultButton = IDOK;
      config.cRadioButtons = static_cast<UINT>(radios.size());
      config.pRadioButtons = radios.data();
      config.nDefaultRadioButton = kFirstLine;
      int pressed = 0, radio = 0;
      if (SUCCEEDED(taskDialog(&config, &pressed, &radio, nullptr)))
        return pressed == IDOK && radio >= kFirstLine ? radio - kFirstLine : -1;
    }
    std::wstring all = text;
    for (const std::wstring& line : words) all += L"\n" + line;
    MessageBoxW(Owner(), all.c_str(), caption.c_str(), MB_OK);
    return -1;
  });
}

int FileSelectPopup(const char* startLocation, const char* defaultPattern, const char* typeList,
                    const char* title, int buttonCode, int restrictDirectory, int restrictExtension,
                    int allowCancel, int allowMakeDirectory, std::string* chosenPath) {
  if (platform_core::Answering())
    return platform_core::AnswerFileSelect(startLocation, defaultPattern, typeList, title,
                                           buttonCode, restrictDirectory, restrictExtension,
                                           allowCancel, allowMakeDirectory, chosenPath, Exists);
  const std::wstring start = win32::Wide(startLocation), caption = win32::Wide(title);
  const std::wstring filters = FilterList(defaultPattern, typeList, restrictExtension != 0);
  std::wstring folder = start, name;
  if (!start.empty() && !IsFolder(start)) {
    const std::size_t slash = start.find_last_of(L"\\/");
    folder = slash == std::wstring::npos ? L"" : start.substr(0, slash);
    name = slash == std::wstring::npos ? start : start.substr(slash + 1);
  }
  std::wstring file(32768, L'\0');
  std::copy(name.begin(), name.end(), file.begin());
  const std::string pattern = defaultPattern;
  const std::wstring suffix = pattern.rfind("*.", 0) == 0 ? win32::Wide(pattern.substr(2)) : L"";
  return Modal([&] {
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = Owner();
    ofn.lpstrFilter = filters.c_str();
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
    ofn.lpstrTitle = caption.c_str();
    ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
    if (!allowMakeDirectory) ofn.Flags |= OFN_NOREADONLYRETURN;
    // Code 1 saves (the file may be new); the other codes choose an existing file.
    BOOL chosen;
    if (buttonCode == 1) {
      ofn.Flags |= OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST;
      ofn.lpstrDefExt = suffix.empty() ? nullptr : suffix.c_str();
      chosen = GetSaveFileNameW(&ofn);
    } else {
      ofn.Flags |= OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
      chosen = GetOpenFileNameW(&ofn);
    }
    if (!chosen) return 0;
    const std::wstring path(file.c_str());
    const bool existed = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    *chosenPath = win32::Utf8(path);
    return existed ? 1 : 2;
  });
}
