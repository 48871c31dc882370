/*
 * Lets the user act on the problems that DatabaseProblems finds for the editor's model.
 * GoOnDespiteProblems asks before a save or a send, while btVerify lists the problems of the
 * document as shown and moves the table to the chosen one.
 */
#include "editor/verify.h"

#include "editor/editor_state.h"
#include "editor/problems.h"
#include "editor/undo.h"
#include "platform/platform.h"
#include "ui/talvorn_ui.h"

bool GoOnDespiteProblems(const EditorSnapshot& document, ProblemAction action) {
  const std::size_t count = DatabaseProblems(g_editor.model, document).size();
  if (count == 0) return true;
  // A nonzero answer lets the save or send go on.
  return CautiousConfirmPopup("Atentie", ProblemsQuestionText(count, action).c_str()) != 0;
}

int btVerify(int panel, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT) return 0;
  const std::vector<DatabaseProblem> problems =
      DatabaseProblems(g_editor.model, DocumentAsShown(panel));
  if (problems.empty()) {
    MessagePopup(kProblemsTitle, kNoProblemsText);
    return 0;
  }
  std::vector<std::string> lines;
  lines.reserve(problems.size());
  for (const DatabaseProblem& p : problems) lines.push_back(p.text);
  const int chosen = ListSelectPopup(kProblemsTitle, ProblemsListText(problems.size()).c_str(),
                                     lines, kShowProblemButton);
  // An index outside the list leaves the window as it was.
  if (chosen < 0 || chosen >= static_cast<int>(problems.size())) return 0;
  const DatabaseProblem& p = problems[chosen];
  SetCtrlAttribute(panel, p.table, ATTR_FIRST_VISIBLE_ROW, p.row);
  // The row is scrolled to the top before its first cell becomes active.
  SetActiveTableCell(panel, p.table, MakePoint(1, p.row));
  SetActiveCtrl(panel, p.table);
  return 0;
}
