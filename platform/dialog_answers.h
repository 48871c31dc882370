#pragma once
// The test seam of the dialogs, the same on every system: while a test's
// responder is installed (SetDialogResponder), each dialog asks it instead of
// showing a window, inside the gate as the window would be, and takes its
// answer by the rules of that dialog. A backend asks Answering() first and
// shows its own window only when no responder is there.

#include <string>
#include <vector>

namespace platform_core {

bool Answering();

int AnswerMessage(const char* title, const char* message);
// CONFIRM_YES or CONFIRM_NO; a dismissal leaves a question with a way out
// unanswered (CONFIRM_DISMISSED) and answers one without it "Nu".
int AnswerYesNo(const char* title, const char* message, bool wayOut, bool defaultNo);
// The button's number from 1 to 3; any other answer is the third.
int AnswerChoice(const char* title, const char* message, const char* button1, const char* button2,
                 const char* button3);
// The chosen line's index from 0, or -1.
int AnswerList(const char* title, const char* message, const std::vector<std::string>& lines,
               const char* chooseButton);
// 0 when cancelled; otherwise the path in *chosenPath and 1 when it names an
// existing file (as the system's exists says), 2 when a new one.
int AnswerFileSelect(const char* startLocation, const char* defaultPattern, const char* typeList,
                     const char* title, int buttonCode, int restrictDirectory,
                     int restrictExtension, int allowCancel, int allowMakeDirectory,
                     std::string* chosenPath, bool (*exists)(const std::string& path));

}  // namespace platform_core
