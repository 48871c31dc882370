#include "editor/char_grid.h"

#include <optional>
#include <string>

#include "db/charset.h"
#include "editor/undo.h"
#include "platform/platform.h"
#include "ui/talvorn_ui.h"

using ui::baza_date::cell_ctrls;
using ui::baza_date::kCellCount;

namespace {

constexpr int kRow = 16;
constexpr int kLastAddressCell = 31, kFirstAdvertCell = 32, kLastCell = 95;

bool BlockStart(int k) { return k == 0 || k == kFirstAdvertCell; }
bool BlockEnd(int k) { return k == kLastAddressCell || k == kLastCell; }

// Every change the grid makes to a cell comes through here.
void WriteCell(int panel, int k, const std::string& text) {
  EditorSnapshot next = DocumentAsShown(panel);
  next.cells[k] = text;
  ChangeDocument(panel, std::move(next));
}

}  // namespace

GridStep GridKeyStep(int k, int virtual_key) {
  switch (virtual_key) {
    case 0: return {true, BlockEnd(k) ? k : k + 1, CellWrite::Typed};
    case VKEY_UP: return {true, k - kRow < 0 ? k : k - kRow, CellWrite::Nothing};
    case VKEY_DOWN: return {true, k + kRow > kLastCell ? k : k + kRow, CellWrite::Nothing};
    case VKEY_LEFT: return {true, BlockStart(k) ? k : k - 1, CellWrite::Nothing};
    case VKEY_RIGHT: return {true, BlockEnd(k) ? k : k + 1, CellWrite::Nothing};
    case VKEY_BACKSPACE:
      return BlockStart(k) ? GridStep{true, k, CellWrite::Nothing}
                           : GridStep{true, k - 1, CellWrite::Space};
    default: return {false, k, CellWrite::Nothing};
  }
}

int CellOfCtrl(int control) {
  for (int k = 0; k < kCellCount; ++k)
    if (cell_ctrls[k] == control) return k;
  return 0;
}

// The cell is written here and the key consumed: left to a one-character text
// box, a second typed key would be swallowed instead of replacing the first.
int StrCB(int panel, int control, int event, void*, int, int eventData2) {
  if (event == EVENT_VAL_CHANGED) {  // the box's own editing (Delete, paste)
    EditorChanged(panel);
    return 0;
  }
  if (event != EVENT_KEYPRESS) return 0;
  const int k = CellOfCtrl(control);
  const GridStep step = GridKeyStep(k, GetKeyPressEventVirtualKey(eventData2));
  if (!step.handled) return 0;
  if (step.write == CellWrite::Space) {
    WriteCell(panel, k, " ");
  } else if (step.write == CellWrite::Typed && !KeyPressEventIsLeadByte(eventData2)) {
    const std::optional<std::uint8_t> byte = ByteOfCodePoint(GetKeyPressEventCharacter(eventData2));
    if (!byte) return 1;  // a character the panel cannot show: the cell keeps its value
    WriteCell(panel, k, CellTextOfByte(*byte));
  }
  if (step.next_cell != k) SetActiveCtrl(panel, cell_ctrls[step.next_cell]);
  return 1;
}
