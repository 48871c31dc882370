// The problems "Verifica" lists and a save or a send asks about, as plain
// values over the editor's document.
#include "editor/problems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/talvorn_ui.h"

namespace {

using ui::baza_date::LISTA_TAG;
using ui::baza_date::TABLE;

// Builds a snapshot with only the resident and code lists set, leaving every other field as
// EditorSnapshot default-constructs it; codes default to empty, so resident-only cases pass one
// list.
EditorSnapshot Document(std::vector<ResidentRow> residents, std::vector<long long> codes = {}) {
  EditorSnapshot d;
  d.residents = std::move(residents);
  d.codes = std::move(codes);
  return d;
}

// Problems come in a fixed order, each with its message, the table it leads to and a row counted
// from 1.
TEST(DatabaseProblemsTest, EachProblemNamesItsRowsAndLeadsToItsCell) {
  struct Case {
    const char* name;
    PanelModel model;
    EditorSnapshot document;
    std::vector<DatabaseProblem> expected;
  };
  // A repeated value gives one problem that lists every row it appears on and points at the first:
  // apartment 5 on rows 1, 3 and 5 leads to row 1. Per these cases, unnamed apartment-0 rows pass
  // only as padding after a first real row in a three-row list; in a four-row list each is
  // flagged. 16777215 and 65535 are the highest values accepted.
  const Case cases[] = {
      {"a clean database",
       MODEL_MORVANE,
       Document({{1, "Pop"}, {2, "Ionescu"}, {255, ""}}, {0, 16777215, 12}),
       {}},
      {"duplicate apartments",
       MODEL_MORVANE,
       Document({{5, "A"}, {7, "B"}, {5, "C"}, {7, "D"}, {5, "E"}}),
       {{"Apartamentul 5 apare pe randurile 1, 3, 5", TABLE, 1},
        {"Apartamentul 7 apare pe randurile 2, 4", TABLE, 2}}},
      {"duplicate codes",
       MODEL_MORVANE,
       Document({}, {10, 20, 10, 10}),
       {{"Codul 10 apare pe randurile 1, 3, 4", LISTA_TAG, 1}}},
      {"apartment 0 with a name",
       MODEL_MORVANE,
       Document({{0, "Pop"}}),
       {{"Randul 1: apartamentul 0 nu este un rand de completare", TABLE, 1}}},
      // A save fills one or two rows up to three with apartment 0 and no name.
      {"the rows a save adds", MODEL_MORVANE, Document({{1, "Pop"}, {0, ""}, {0, ""}}), {}},
      {"apartment 0 first, then two fill-like rows",
       MODEL_MORVANE,
       Document({{0, ""}, {0, ""}, {0, ""}}),
       {{"Randul 1: apartamentul 0 nu este un rand de completare", TABLE, 1}}},
      {"apartment 0 rows in a longer list",
       MODEL_MORVANE,
       Document({{1, "A"}, {2, "B"}, {0, ""}, {0, ""}}),
       {{"Randul 3: apartamentul 0 nu este un rand de completare", TABLE, 3},
        {"Randul 4: apartamentul 0 nu este un rand de completare", TABLE, 4}}},
      // A file's 16-bit number is kept as stored.
      {"apartments from a file above 255",
       MODEL_MORVANE,
       Document({{300, "A"}, {300, "B"}, {65535, "C"}}),
       {}},
      {"values outside their fields",
       MODEL_MORVANE,
       Document({{65536, "A"}}, {16777216, -1}),
       {{"Randul 1: apartamentul 65536 este in afara domeniului 0-65535", TABLE, 1},
        {"Randul 1: codul 16777216 este in afara domeniului 0-16777215", LISTA_TAG, 1},
        {"Randul 2: codul -1 este in afara domeniului 0-16777215", LISTA_TAG, 2}}},
      // A Kestrin panel has no resident list: only its codes count.
      {"Kestrin",
       MODEL_KESTRIN,
       Document({{5, "A"}, {5, "B"}, {0, "C"}}, {3, 3}),
       {{"Codul 3 apare pe randurile 1, 2", LISTA_TAG, 1}}},
  };
  for (const Case& c : cases) {
    const std::vector<DatabaseProblem> found = DatabaseProblems(c.model, c.document);
    // ASSERT_EQ returns from the whole test, so a size mismatch stops the later cases too, and the
    // loop below never indexes past either vector.
    ASSERT_EQ(found.size(), c.expected.size()) << c.name;
    // Needs operator== on DatabaseProblem, and the check depends on order: the same problems in
    // another order fail.
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_EQ(found[i], c.expected[i]) << c.name;
  }
}

// The cases fix Romanian counting: 1 takes "problema"; 3, 19 and 101 take "probleme"; 20 and 200
// add "de" before it. The action picks the closing question: Save asks "Salvati totusi?" and Send
// asks "Trimiteti totusi in panou?".
TEST(DatabaseProblemsTest, TheQuestionNamesHowManyInRomanian) {
  struct Case {
    std::size_t count;
    ProblemAction action;
    const char* text;
  };
  const Case cases[] = {
      {1, ProblemAction::Save, "Baza de date are 1 problema (vezi \"Verifica\"). Salvati totusi?"},
      {3, ProblemAction::Send,
       "Baza de date are 3 probleme (vezi \"Verifica\"). Trimiteti totusi in panou?"},
      {19, ProblemAction::Save,
       "Baza de date are 19 probleme (vezi \"Verifica\"). Salvati totusi?"},
      {20, ProblemAction::Save,
       "Baza de date are 20 de probleme (vezi \"Verifica\"). Salvati totusi?"},
      {101, ProblemAction::Save,
       "Baza de date are 101 probleme (vezi \"Verifica\"). Salvati totusi?"},
      {200, ProblemAction::Save,
       "Baza de date are 200 de probleme (vezi \"Verifica\"). Salvati totusi?"},
  };
  for (const Case& c : cases) EXPECT_EQ(ProblemsQuestionText(c.count, c.action), c.text);
  // The text shown above the "Verifica" list has the same count wording but asks no question: it
  // tells the user to choose a problem.
  EXPECT_EQ(ProblemsListText(2), "Baza de date are 2 probleme. Alegeti una pentru a ajunge la ea.");
}

}  // namespace
