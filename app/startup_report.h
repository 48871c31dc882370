#pragma once
// A check of an installed TALVORN where nobody looks at its windows (the
// package test): with TALVORN_STARTUP_REPORT set in its environment, the
// program starts up as usual, prints the titles of the windows it shows and
// where it looked for the help page, and ends. Given a file, it first lets the
// file open, as a double click on it would, and reports the editor too.
//
//   ReportStartUp     the report; exit status 0 when the help page was found
//   ReportEditor      the editor's title and how many rows its tables hold

int ReportStartUp();
void ReportEditor();
