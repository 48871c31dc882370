#include "editor/editor_image.h"

#include <string>

#include "db/charset.h"
#include "editor/editor_state.h"
#include "platform/platform.h"
#include "ui/talvorn_ui.h"
#include "ui/window_defs.h"

using namespace ui::baza_date;

namespace {

// The four parameters in the order in which the window shows them.
struct ParameterField {
  int control;
  std::uint8_t PanelParameters::*field;
};
constexpr ParameterField kParameterFields[] = {
    {NUMERIC_ACCESS, &PanelParameters::lock_time},
    {NUMERIC_PANEL_ADDRESS, &PanelParameters::panel_address},
    {NUMERIC_ADD_TIME, &PanelParameters::address_time},
    {NUMERIC_ADV_TIME, &PanelParameters::advert_time},
};

std::string LabelOf(int control) {
  for (const ControlDef& d : FindPanelDef(ui::kResource, ui::BAZA_DATE)->controls)
    if (d.id == control) return d.text;
  return "";
}

bool Dimmed(int panel, int control) {
  int dimmed = 0;
  GetCtrlAttribute(panel, control, ATTR_DIMMED, &dimmed);
  return dimmed != 0;
}

// Each control brings a value outside its range to the nearest bound. The
// user is told of that for the controls they can change; a dimmed one is saved
// back as the file holds it.
std::vector<ParameterChange> ShowParameters(int panel, const PanelParameters& parameters) {
  g_editor.file_parameters = parameters;
  std::vector<ParameterChange> changes;
  for (const ParameterField& p : kParameterFields) {
    const int in_file = parameters.*p.field;
    int shown = in_file;
    SetCtrlVal(panel, p.control, in_file);
    GetCtrlVal(panel, p.control, &shown);
    if (shown != in_file && !Dimmed(panel, p.control))
      changes.push_back({LabelOf(p.control), in_file, shown});
  }
  return changes;
}

void ShowTexts(int panel, const PanelImage& image) {
  const AddressText address = ReadAddressText(image);
  const AdvertText advert = ReadAdvertText(image);
  for (int k = 0; k < kCellCount; ++k)
    SetCtrlVal(panel, cell_ctrls[k],
               CellTextOfByte(k < kAddressCells ? address[k] : advert[k - kAddressCells]));
}

void ShowResidents(int panel, const PanelImage& image) {
  const std::vector<Resident> residents = ReadResidents(image);
  const int rows = static_cast<int>(residents.size());
  InsertTableRows(panel, TABLE, -1, rows, -1);
  for (int i = 0; i < rows; ++i) {
    SetTableCellVal(panel, TABLE, MakePoint(1, i + 1), residents[i].apartment);
    SetTableCellVal(panel, TABLE, MakePoint(2, i + 1), NameCellText(residents[i].name));
  }
}

void ShowAccessCodes(int panel, const PanelImage& image) {
  const std::vector<std::uint32_t> codes = ReadAccessCodes(image);
  const int rows = static_cast<int>(codes.size());
  InsertTableRows(panel, LISTA_TAG, -1, rows, -1);
  for (int i = 0; i < rows; ++i) SetTableCellVal(panel, LISTA_TAG, MakePoint(1, i + 1), codes[i]);
}

std::uint8_t ByteOf(int panel, int control) {
  unsigned value = 0;
  GetCtrlVal(panel, control, &value);
  return static_cast<std::uint8_t>(value);
}

PanelParameters ParametersOf(int panel) {
  PanelParameters parameters{};
  const std::optional<PanelParameters>& in_file = g_editor.file_parameters;
  for (const ParameterField& p : kParameterFields)
    parameters.*p.field =
        in_file && Dimmed(panel, p.control) ? (*in_file).*p.field : ByteOf(panel, p.control);
  return parameters;
}

void FillResidentRows(int panel) {
  int rows = 0;
  GetNumTableRows(panel, TABLE, &rows);
  const Resident filler = FillerResident();
  for (std::size_t i = ResidentRowsToFill(rows); i > 0; --i) {
    InsertTableRows(panel, TABLE, -1, 1, -1);
    ++rows;
    SetTableCellVal(panel, TABLE, MakePoint(1, rows), filler.apartment);
    SetTableCellVal(panel, TABLE, MakePoint(2, rows), NameCellText(filler.name));
  }
}

std::uint8_t CellByte(int panel, int k) {
  std::string text;
  GetCtrlVal(panel, cell_ctrls[k], &text);
  // A cell holds one character of the set at most; anything else counts as empty.
  return ByteOfCellText(text).value_or(' ');
}

std::vector<Resident> ResidentsOf(int panel) {
  int rows = 0;
  GetNumTableRows(panel, TABLE, &rows);
  std::vector<Resident> residents;
  for (int row = 1; row <= rows; ++row) {
    long long apartment = 0;
    std::string name;
    GetTableCellVal(panel, TABLE, MakePoint(1, row), &apartment);
    GetTableCellVal(panel, TABLE, MakePoint(2, row), &name);
    const NameBytes stored = FormatName(NameBytesOfText(name));
    residents.push_back({static_cast<std::uint16_t>(apartment), {stored.begin(), stored.end()}});
  }
  return residents;
}

std::vector<std::uint32_t> AccessCodesOf(int panel) {
  int rows = 0;
  GetNumTableRows(panel, LISTA_TAG, &rows);
  std::vector<std::uint32_t> codes;
  for (int row = 1; row <= rows; ++row) {
    long long code = 0;
    GetTableCellVal(panel, LISTA_TAG, MakePoint(1, row), &code);
    codes.push_back(static_cast<std::uint32_t>(code));
  }
  return codes;
}

}  // namespace

std::string RangeNoticeText(std::span<const ParameterChange> changes) {
  std::string text;
  for (const ParameterChange& c : changes) {
    text += text.empty() ? "Valori aduse in domeniul permis: " : ", ";
    text += c.label + " " + std::to_string(c.in_file) + " -> " + std::to_string(c.shown);
  }
  return text;
}

std::string ShowDatabase(int panel, PanelModel model, const PanelImage& image) {
  const std::vector<ParameterChange> changes = ShowParameters(panel, ReadParameters(image));
  if (model == MODEL_MORVANE) {
    ShowTexts(panel, image);
    ShowResidents(panel, image);
  }
  ShowAccessCodes(panel, image);
  return RangeNoticeText(changes);
}

PanelImage DatabaseOfEditor(int panel) {
  PanelImage image;
  FillResidentRows(panel);
  WriteParameters(image, ParametersOf(panel));
  AddressText address;
  AdvertText advert;
  for (int k = 0; k < kCellCount; ++k)
    (k < kAddressCells ? address[k] : advert[k - kAddressCells]) = CellByte(panel, k);
  WriteAddressText(image, address);
  WriteAdvertText(image, advert);
  WriteResidents(image, ResidentsOf(panel));      // the table holds at most 255 rows
  WriteAccessCodes(image, AccessCodesOf(panel));  // codes come only from a file: at most 1000
  return image;
}

std::vector<std::uint8_t> NameBytesOfText(std::string_view utf8) {
  std::vector<std::uint8_t> bytes;
  // One character at a time: a lead byte and the continuation bytes after it.
  for (std::size_t begin = 0, end; begin < utf8.size(); begin = end) {
    end = begin + 1;
    while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) ++end;
    if (auto one = Utf8ToBytes(utf8.substr(begin, end - begin)))
      bytes.insert(bytes.end(), one->begin(), one->end());
  }
  return bytes;
}

std::string NameCellText(std::span<const std::uint8_t> stored) {
  std::size_t end = stored.size();
  while (end > 0 && stored[end - 1] == ' ') --end;
  return BytesToUtf8(stored.first(end));
}
