/*
 * Answers the program's dialogs from a test's responder instead of a window. Each Answer function
 * builds a DialogRequest describing the dialog, hands it to the installed responder inside
 * RunCallback, so the gate is closed as it would be for a real window, and turns the DialogAnswer
 * into that dialog's return value. Answering tells a backend whether a responder is installed.
 */
#include "platform/dialog_answers.h"

#include "platform/gate.h"
#include "platform/platform.h"
#include "platform/platform_testing.h"

namespace platform_core {
namespace {

DialogResponder g_responder;

DialogRequest Asked(DialogRequest::Kind kind, const char* title, const char* text) {
  DialogRequest r;
  r.kind = kind;
  r.title = title;
  r.text = text;
  return r;
}

}  // namespace

bool Answering() { return static_cast<bool>(g_responder); }

int AnswerMessage(const char* title, const char* message) {
  return RunCallback([&] {
    g_responder(Asked(DialogRequest::Message, title, message));
    return 0;
  });
}

int AnswerYesNo(const char* title, const char* message, bool wayOut, bool defaultNo) {
  return RunCallback([&] {
    DialogRequest r = Asked(DialogRequest::Confirm, title, message);
    r.defaultNo = defaultNo;
    const DialogAnswer a = g_responder(r);
    // A dismissal gives CONFIRM_DISMISSED only when the question has a way out; any nonzero result
    // is a yes.
    if (a.dismissed) return wayOut ? CONFIRM_DISMISSED : CONFIRM_NO;
    return a.result != 0 ? CONFIRM_YES : CONFIRM_NO;
  });
}

int AnswerChoice(const char* title, const char* message, const char* button1, const char* button2,
                 const char* button3) {
  DialogRequest r = Asked(DialogRequest::Choice, title, message);
  r.buttons = {button1, button2, button3};
  return RunCallback([&] {
    const int pressed = g_responder(r).result;
    // A result outside 1 to 3, such as 0 or 7, becomes 3.
    return pressed >= 1 && pressed <= 3 ? pressed : 3;
  });
}

int AnswerList(const char* title, const char* message, const std::vector<std::string>& lines,
               const char* chooseButton) {
  DialogRequest r = Asked(DialogRequest::List, title, message);
  r.lines = lines;
  r.buttons = {chooseButton};
  return RunCallback([&] {
    const int chosen = g_responder(r).result;
    // The responder numbers lines from 1: with 3 lines a result of 2 returns index 1, and 0 or 4
    // returns -1.
    return chosen >= 1 && chosen <= static_cast<int>(lines.size()) ? chosen - 1 : -1;
  });
}

int AnswerFileSelect(const char* startLocation, const char* defaultPattern, const char* typeList,
                     const char* title, int buttonCode, int restrictDirectory,
                     int restrictExtension, int allowCancel, int allowMakeDirectory,
                     std::string* chosenPath, bool (*exists)(const std::string& path)) {
  DialogRequest r = Asked(DialogRequest::FileSelect, title, "");
  r.startLocation = startLocation;
  r.defaultPattern = defaultPattern;
  r.typeList = typeList;
  r.buttonCode = buttonCode;
  r.restrictDirectory = restrictDirectory;
  r.restrictExtension = restrictExtension;
  r.allowCancel = allowCancel;
  r.allowMakeDirectory = allowMakeDirectory;
  return RunCallback([&] {
    const DialogAnswer a = g_responder(r);
    // A result of 0 cancels and leaves *chosenPath untouched; any other result stores the path and
    // asks exists whether that file is already there.
    if (a.result == 0) return 0;
    *chosenPath = a.path;
    return exists(a.path) ? 1 : 2;
  });
}

}  // namespace platform_core

void SetDialogResponder(DialogResponder responder) {
  platform_core::g_responder = std::move(responder);
}
