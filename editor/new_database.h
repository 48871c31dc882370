#pragma once
// A new, empty database: "Creaza" asks for the panel model in the dialog
// PANEL_TYPE, and a model button opens the editor with that model.
//
//   btNewDB          main window "Creaza": shows the model dialog over the main window
//   ctrlKestrinType  "BLOC KESTRIN": a new Kestrin database in the editor
//   ctrlMorvaneType  "BLOC MORVANE": a new Morvane database in the editor
//   SelectPanelCB    the dialog's window: Escape or losing the focus closes it

int btNewDB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int ctrlKestrinType(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
int ctrlMorvaneType(int panel, int control, int event, void* callbackData, int eventData1,
                    int eventData2);
int SelectPanelCB(int panel, int event, void* callbackData, int eventData1, int eventData2);
