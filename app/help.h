#pragma once
// The help command: shows "Ajutor/TALVORN.htm" beside the program.
//
//   btAjutor   the "Ajutor" button's callback (commit only)

int btAjutor(int panel, int control, int event, void* callbackData, int eventData1,
             int eventData2);
