#pragma once
// Panel to panel in one window: the database just read from the panel opens in
// the editor, and the editor's database goes into the panel through the same
// job as "Trimite", without a file in between.
//
//   btOpenReceived     main window "Deschide in editor": the completed read as a new,
//                      unsaved database of the panel's model
//   btSendFromEditor   editor "Trimite in panou": the editor's database, fixed as it is
//                      now, through the send's job (backup, write, read-back)
//   ShowEditorSendOffer  "Trimite in panou" dimmed unless a panel of the editor's model
//                      answers and no transfer runs
//   TimerTick          the main window's timer: the watchdog, the offer above, then a
//                      file that came while a transfer ran

int btOpenReceived(int panel, int control, int event, void* callbackData, int eventData1,
                   int eventData2);
int btSendFromEditor(int panel, int control, int event, void* callbackData, int eventData1,
                     int eventData2);
void ShowEditorSendOffer();
int TimerTick(int panel, int control, int event, void* callbackData, int eventData1,
              int eventData2);
