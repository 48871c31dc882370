#pragma once
// Dialogs answered from a script instead of a user: every request is recorded
// in `asked`, and answered by the next of `answers` while there is one, by
// `otherwise` after that (by default: cancelled, or "no").

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform_testing.h"

struct ScriptedDialogs {
  std::deque<DialogAnswer> answers;
  std::vector<DialogRequest> asked;
  std::function<DialogAnswer(const DialogRequest&)> otherwise;

  // Installs the script as the platform's responder (until a test installs another).
  void Install() {
    SetDialogResponder([this](const DialogRequest& r) {
      asked.push_back(r);
      if (answers.empty()) return otherwise ? otherwise(r) : DialogAnswer{};
      DialogAnswer a = answers.front();
      answers.pop_front();
      return a;
    });
  }

  // The boxes and questions asked, file dialogs left out.
  std::vector<DialogRequest> Messages() const {
    std::vector<DialogRequest> m;
    for (const DialogRequest& r : asked)
      if (r.kind != DialogRequest::FileSelect) m.push_back(r);
    return m;
  }
  // The same as "title: text" lines.
  std::vector<std::string> MessageLines() const {
    std::vector<std::string> m;
    for (const DialogRequest& r : Messages()) m.push_back(r.title + ": " + r.text);
    return m;
  }
  std::vector<DialogRequest> FileDialogs() const {
    std::vector<DialogRequest> f;
    for (const DialogRequest& r : asked)
      if (r.kind == DialogRequest::FileSelect) f.push_back(r);
    return f;
  }
};
