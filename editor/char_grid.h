#pragma once
// The 96 one-character cells of the address text (cells 0 to 31) and the
// advertisement text (32 to 95) behave as one small text field per block: a
// typed character fills the cell and moves on, the arrows move between cells,
// Backspace blanks the cell and moves back. Typing and left/right stay inside
// a block; up/down cross between the blocks.
//
//   StrCB         key press in a cell; the keys it handles are consumed
//   GridKeyStep   what a key does in a cell: where the focus goes, what the cell gets
//   CellOfCtrl    the cell index of a control (0 when none)

enum class CellWrite {
  Nothing,
  Space,  // Backspace: the cell becomes one space
  Typed,  // the typed character replaces the cell's value
};

struct GridStep {
  bool handled;   // false: the key is left to the cell's own handling
  int next_cell;  // where the focus goes; the same cell when it stays
  CellWrite write;
};

// virtual_key as GetKeyPressEventVirtualKey gives it: 0 for a character key.
GridStep GridKeyStep(int cell, int virtual_key);
int CellOfCtrl(int control);

int StrCB(int panel, int control, int event, void* callbackData, int eventData1, int eventData2);
