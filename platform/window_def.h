#pragma once
// A window definition as the platform builds a real window from it (LoadPanel):
// the window with its controls, their kinds, texts, places, initial state and
// the names of their callbacks. The program writes its definitions with these
// types and hands them over through platform/program.h.

#include <vector>

enum class ControlKind {
  CommandButton,
  TextMessage,  // a label
  Slide,        // horizontal slide holding a double
  Numeric,      // spin box holding an integer
  String,       // one-line text box
  Frame,        // decoration
  Picture,
  Timer,  // not drawn
  Table,
  OptionButton,  // square marker with a caption; a click commits
};

enum class CellKind { Numeric, String };

struct ColumnDef {
  const char* heading;  // nullptr: no heading
  CellKind kind;
  long long minimum, maximum;  // numeric cells: what the user may type
  int width;
  int maxLength = 0;  // text cells: at most this many characters, typed or pasted; 0 = no limit
};

// How a control follows a resizable window that is larger than its definition:
// by the extra width (x) and the extra height (y). A table that grows wider
// gives the extra width to its last column.
enum Follow : int {
  FOLLOW_NONE = 0,
  GROW_WIDTH = 1,
  GROW_HEIGHT = 2,
  MOVE_RIGHT = 4,
  MOVE_DOWN = 8,
};

struct ControlDef {
  int id;
  const char* constant;
  ControlKind kind;
  const char* text = nullptr;  // caption, or a label for boxes and tables
  int x = 0, y = 0, width = 0, height = 0;
  const char* callback = nullptr;  // name resolved through ResolveCtrlCallback
  bool dimmed = false;
  bool displayOnly = false;
  double initial = 0;  // numerics and slides
  double minimum = 0, maximum = 0, increment = 1;
  int maxLength = 0;                 // string boxes: 0 = no limit
  double interval = 0;               // timers, in seconds
  const char* image = nullptr;       // pictures: a Qt resource path
  std::vector<ColumnDef> columns{};  // tables
  int follow = FOLLOW_NONE;          // resizable windows only
  // Keys that press a command button, or move the focus to any other control
  // ("Ctrl+N", "F3", "Shift+F3"; the names that Qt's key sequences use).
  const char* shortcut = nullptr;
  // false: Tab passes over the control; it is still reached by clicks, by the
  // program and by the keys of its neighbours (the character cells).
  bool tabStop = true;
  // A text message that shows the row count of this table, in its text's place
  // of "%1" ("%1 / 255"); kept up to date as rows come and go.
  int countsRowsOf = 0;
  // A control of the same window whose dimming this control follows: dimmed and
  // undimmed with it, whoever sets it (a command offered only when another is).
  int dimmedWith = 0;
  // What screen readers call the control where its label says too little or
  // it has none; nullptr: its label (or caption).
  const char* accessibleName = nullptr;
};

// Keys of a window that run one of the program's control callbacks with the
// commit event (control 0), as if a button had been pressed.
struct ShortcutDef {
  const char* keys;
  const char* callback;
};

struct PanelDef {
  int number;
  const char* constant;
  const char* title;
  int width, height;     // client area
  const char* callback;  // name resolved through ResolvePanelCallback
  std::vector<ControlDef> controls;
  // The window can be resized and maximised; its size above is the smallest.
  bool resizable = false;
  // Keys that act as the close box.
  const char* closeKeys = nullptr;
  std::vector<ShortcutDef> shortcuts{};
  // Files dropped on the window go to this panel callback with
  // EVENT_FILES_DROPPED (DroppedFiles() lists them); nullptr: no drops.
  const char* dropCallback = nullptr;
};
