#pragma once
// A window definition as the platform builds a real window from it (LoadPanel):
// the window with its controls, their kinds, texts, places, initial state and
// the names of their callbacks. The program writes its definitions with these
// types and hands them over through platform/program.h.

#include <vector>

enum class ControlKind {
  CommandButton,
  TextMessage,     // a label
  Slide,           // horizontal slide holding a double
  Numeric,         // spin box holding an integer
  String,          // one-line text box
  Frame,           // decoration
  Picture,
  Timer,           // not drawn
  Table,
  OptionButton,    // square marker with a caption; a click commits
};

enum class CellKind { Numeric, String };

struct ColumnDef {
  const char* heading;  // nullptr: no heading
  CellKind kind;
  long long minimum, maximum;  // numeric cells: what the user may type
  int width;
  int maxLength = 0;           // text cells: at most this many characters, typed or pasted; 0 = no limit
};

struct ControlDef {
  int id;
  const char* constant;
  ControlKind kind;
  const char* text = nullptr;   // caption, or a label for boxes and tables
  int x = 0, y = 0, width = 0, height = 0;
  const char* callback = nullptr;  // name resolved through ResolveCtrlCallback
  bool dimmed = false;
  bool displayOnly = false;
  double initial = 0;            // numerics and slides
  double minimum = 0, maximum = 0, increment = 1;
  int maxLength = 0;             // string boxes: 0 = no limit
  double interval = 0;           // timers, in seconds
  const char* image = nullptr;   // pictures: a Qt resource path
  std::vector<ColumnDef> columns{};  // tables
};

struct PanelDef {
  int number;
  const char* constant;
  const char* title;
  int width, height;   // client area
  const char* callback;  // name resolved through ResolvePanelCallback
  std::vector<ControlDef> controls;
};
