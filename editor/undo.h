#pragma once
// Undo and redo of every change the editor makes, over its document: the
// history holds the document after each change, and its present state is the
// document. Undo and redo bring the controls to the neighbouring state, writing
// only what differs. The state of the last save (or of the open or new
// database) is the clean one: the unsaved mark (`modified` and the title)
// follows whether the present state is the clean one, and nothing else writes it.
//
//   StartEditorHistory  a fresh editor shows a document, and the history starts with it:
//                       clean, or unsaved (a database that no file holds)
//   DocumentAsShown     the document after any value the controls show otherwise has been
//                       read in (no step of its own): what a save or a new row acts on
//   EditorChanged       the controls were edited: their document (revised by the program's
//                       rule for what it keeps) is a step of its own
//   ChangeDocument      a change the program makes to the present document: the next
//                       document, a step, shown
//   DocumentToSave      the present document as it goes into a file or the panel: one or
//                       two resident rows filled up to three, shown, without a step
//   EditorSaved         the present document is saved
//   MarkUnsaved         the editor counts as changed although its document is not
//   EndEditorHistory    the editor closes: nothing is left unsaved
//   UndoStep / RedoStep one step back or forward; false when there is none
//   UndoKeyPress        Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z on the editor window; 1 when taken

#include <cstddef>
#include <functional>
#include <vector>

#include "editor/document.h"
#include "editor/editor_snapshot.h"

// A database new to the editor: the controls of the fresh window show `document`.
void StartEditorHistory(int panel, const EditorSnapshot& document, bool saved);
const EditorSnapshot& DocumentAsShown(int panel);
void EditorChanged(int panel);
void EditorChanged(int panel, const std::function<void(EditorSnapshot&)>& keep);
void ChangeDocument(int panel, EditorSnapshot next);
const EditorSnapshot& DocumentToSave(int panel);
void EditorSaved();
void MarkUnsaved();
void EndEditorHistory();
bool UndoStep(int panel);
bool RedoStep(int panel);
int UndoKeyPress(int panel, int eventData2);
