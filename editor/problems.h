#pragma once
// What the editor's database should not go to a panel with: apartments and
// codes that stand on more than one row, values outside their fields, and
// rows of apartment 0 that are not the rows a save adds to a list of one or
// two. "Verifica" lists them with a jump to each; a save or a send of a
// database that has any asks first.
//
//   DatabaseProblem    one problem: its text and the table cell it stands in
//   DatabaseProblems   a document's problems, residents first, then codes
//   ProblemsQuestionText  the question before a save or a send: how many, and what next

#include <cstddef>
#include <string>
#include <vector>

#include "editor/editor_snapshot.h"
#include "protocol/messages.h"

struct DatabaseProblem {
  std::string text;
  int table;  // ui::baza_date::TABLE or LISTA_TAG
  int row;    // from 1
  bool operator==(const DatabaseProblem&) const = default;
};

std::vector<DatabaseProblem> DatabaseProblems(PanelModel model, const EditorSnapshot& document);

enum class ProblemAction { Save, Send };
inline constexpr char kProblemsTitle[] = "Verifica";
inline constexpr char kNoProblemsText[] = "Baza de date nu are probleme.";
inline constexpr char kShowProblemButton[] = "Arata";
// "Baza de date are 3 probleme. ..." (1 problema, 20 de probleme).
std::string ProblemsQuestionText(std::size_t count, ProblemAction action);
// "Baza de date are 3 probleme. Alegeti una pentru a ajunge la ea."
std::string ProblemsListText(std::size_t count);
