#pragma once
// The editor's commands: open a .mss file into the editor, save the editor's
// database to a file, close the editor, and note a changed parameter.
//
//   btOpenDB     main window "Deschide": a chosen file into a fresh editor
//   btSaveDB     editor "Salveaza B.D.": the controls as a .mss file, written atomically
//   BazaDate_CB  the editor's close box: asks "Atentie" first when something changed
//   modifiedCB   a parameter's value changed

int btOpenDB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int btSaveDB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int BazaDate_CB(int panel, int event, void* callbackData, int eventData1, int eventData2);
int modifiedCB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);

// The question of the close box.
inline constexpr char kCloseQuestionTitle[] = "Atentie";
inline constexpr char kCloseQuestionText[] =
    "Doriti salvarea modificarilor efectuate asupra bazei de date?";
