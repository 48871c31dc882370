#pragma once
// The help command: shows "Ajutor/TALVORN.htm" beside the program.
//
//   HelpPagePath  where the page is looked for: Ajutor/TALVORN.htm in the program's folder
//   btAjutor      the "Ajutor" button's callback (commit only)

#include <string>

std::string HelpPagePath();

int btAjutor(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
