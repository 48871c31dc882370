#pragma once
// The editor's commands: open a .mss file into the editor, save the editor's
// database to a file, close the editor, and note a changed parameter.
//
//   btOpenDB     main window "Deschide": a chosen file into a fresh editor
//   btSaveDB     editor "Salveaza B.D.": the controls as a .mss file, written atomically
//   saveCurrentCB  the editor's Ctrl+S: the same, into the file being edited without a
//                dialog (a new database asks once, as "Salveaza B.D." does)
//   BazaDate_CB  the editor's close box: asks "Atentie" first when something changed
//   modifiedCB   a parameter's value changed
//   ReadDatabaseFile  a .mss file's database, checked as "Deschide" checks it
//   OpenDatabase      a checked file's database into a fresh editor
//   OpenReceivedDatabase  a panel's database, just read, into a fresh editor
//   DatabaseToSave    the editor's database as it is saved or sent now, asking first when
//                     it has problems
//   SavedText         the status line after a save: "Salvat: " and where

#include <string>

#include "db/mss_file.h"
#include "editor/problems.h"

int btOpenDB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int btSaveDB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
int saveCurrentCB(int panel, int control, int event, void* callbackData, int eventData1,
                  int eventData2);
int BazaDate_CB(int panel, int event, void* callbackData, int eventData1, int eventData2);
int modifiedCB(int panel, int control, int event, void* callbackData, int eventData1,
               int eventData2);

// False after the box that says why the file is refused (or cannot be read);
// nothing else changes then.
bool ReadDatabaseFile(const std::string& path, MssDecodeResult* decoded);
void OpenDatabase(const std::string& path, const MssDecodeResult& decoded);
// A database read from a panel of `model` into a fresh editor: a new database,
// unsaved until it is saved to a file.
void OpenReceivedDatabase(PanelModel model, const PanelImage& image);
// What the window shows is read in first. False, with nothing changed, after
// "Nu" to the question about its problems; otherwise the rows a save adds to
// one or two resident rows are added to the document (without a step of their
// own) and *image is the database.
bool DatabaseToSave(int panel, ProblemAction action, PanelImage* image);
// "Salvat: /home/ana/blocuri/bloc12.mss"; a long path loses its first folders
// ("Salvat: .../blocuri/bloc12.mss").
std::string SavedText(const std::string& path);

// The question of the close box.
inline constexpr char kCloseQuestionTitle[] = "Atentie";
inline constexpr char kCloseQuestionText[] =
    "Doriti salvarea modificarilor efectuate asupra bazei de date?";
