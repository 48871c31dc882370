#pragma once
// The main window's panel callback.
//
//   panelCB   the close event gives back the receive buffer and ends the event loop,
//             after asking when a transfer runs, and refused while the editor
//             holds unsaved edits; Escape stops a running transfer

// Why the main window stays open while the editor beside it holds unsaved edits.
extern const char kUnsavedEditorText[];

int panelCB(int panel, int event, void* callbackData, int eventData1, int eventData2);

// SIGTERM and SIGHUP: the program ends as by its close box, without questions
// (a platform interrupt callback; installed at start-up).
void EndWithoutQuestions(void* callbackData);
