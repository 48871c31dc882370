#pragma once
// "Verifica" and the question before a save or a send (the problems
// themselves: problems.h).
//
//   btVerify             "Verifica": the list of problems; the chosen one's row is selected
//                        in its table ("Baza de date nu are probleme." when there is none)
//   GoOnDespiteProblems  asks once before a save or a send of a database with problems
//                        ("Nu" is the default); false when the user answers "Nu"

#include "editor/problems.h"

int btVerify(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
bool GoOnDespiteProblems(const EditorSnapshot& document, ProblemAction action);
