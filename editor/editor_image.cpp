/*
 * Converts between the editor's document (EditorSnapshot) and a PanelImage. Reading starts from
 * BlankDocument, clamps each parameter through the kParameterFields member-pointer table, and
 * fills cells and resident rows only for Morvane. ParameterChanges and RangeNoticeText report the
 * clamped values the user can change. Writing builds the parameters (a dimmed one taken from the
 * opened file's copy), the cells, the resident rows padded by WithResidentRowsFilled, and the
 * codes. Names pass through NameBytesOfText and NameCellText, so padding spaces and characters
 * outside the set are handled the same way in both directions.
 */
#include "editor/editor_image.h"

#include <algorithm>
#include <string>

#include "db/charset.h"
#include "ui/talvorn_ui.h"

using namespace ui::baza_date;

namespace {

// The image's field of each entry of kParameterDefs, in the same order.
constexpr std::uint8_t PanelParameters::*kParameterFields[] = {
    &PanelParameters::lock_time,
    &PanelParameters::panel_address,
    &PanelParameters::address_time,
    &PanelParameters::advert_time,
};
// Keeps the member table and kParameterDefs the same length, so a def added without its field
// stops the build instead of indexing past the array.
static_assert(std::size(kParameterFields) == kParameterDefs.size());

// std::clamp needs minimum <= maximum in each def; for a range 1..60, 75 gives 60 and 0 gives 1.
int InRange(const ParameterDef& p, int value) { return std::clamp(value, p.minimum, p.maximum); }

// True only for a Kestrin database and a parameter flagged kestrin_dims, whose control is dimmed
// and cannot be changed by the user.
bool Dims(PanelModel model, const ParameterDef& p) {
  return model == MODEL_KESTRIN && p.kestrin_dims;
}

}  // namespace

// The prefix goes before the first change and ", " before each later one, e.g. "Valori aduse in
// domeniul permis: A 75 -> 60, B 0 -> 1"; an empty span gives "".
std::string RangeNoticeText(std::span<const ParameterChange> changes) {
  std::string text;
  for (const ParameterChange& c : changes) {
    text += text.empty() ? "Valori aduse in domeniul permis: " : ", ";
    text += c.label + " " + std::to_string(c.in_file) + " -> " + std::to_string(c.shown);
  }
  return text;
}

// Cells and both tables stay empty from default construction; only the parameters get their
// initial values.
EditorSnapshot BlankDocument() {
  EditorSnapshot document;
  for (std::size_t i = 0; i < kParameterDefs.size(); ++i)
    document.parameters[i] = kParameterDefs[i].initial;
  return document;
}

// Each control shows a value outside its range at the nearest bound.
EditorSnapshot DocumentOfImage(PanelModel model, const PanelImage& image) {
  EditorSnapshot document = BlankDocument();
  // The stored bytes are widened to int before clamping, so a stored 200 under a maximum of 99
  // shows as 99.
  const PanelParameters parameters = ReadParameters(image);
  for (std::size_t i = 0; i < kParameterDefs.size(); ++i)
    document.parameters[i] = InRange(kParameterDefs[i], parameters.*kParameterFields[i]);
  // A Kestrin document keeps empty cells and no residents; the access codes below are read for
  // both models.
  if (model == MODEL_MORVANE) {
    const AddressText address = ReadAddressText(image);
    const AdvertText advert = ReadAdvertText(image);
    // Cells 0 to kAddressCells-1 come from the address text, and the rest from the advert text at
    // k - kAddressCells.
    for (int k = 0; k < kCellCount; ++k)
      document.cells[k] =
          CellTextOfByte(k < kAddressCells ? address[k] : advert[k - kAddressCells]);
    for (const Resident& r : ReadResidents(image))
      document.residents.push_back({r.apartment, NameCellText(r.name)});
  }
  for (std::uint32_t code : ReadAccessCodes(image)) document.codes.push_back(code);
  return document;
}

// The user is told of a value brought into range only where they can change it.
std::vector<ParameterChange> ParameterChanges(PanelModel model, const PanelParameters& in_file) {
  std::vector<ParameterChange> changes;
  for (std::size_t i = 0; i < kParameterDefs.size(); ++i) {
    const ParameterDef& p = kParameterDefs[i];
    const int value = in_file.*kParameterFields[i];
    // A dimmed parameter is left out because ImageOfDocument writes the file's value back
    // unchanged, so the user never sees it altered.
    if (InRange(p, value) != value && !Dims(model, p))
      changes.push_back({p.label, value, InRange(p, value)});
  }
  return changes;
}

EditorSnapshot WithResidentRowsFilled(EditorSnapshot document) {
  const Resident filler = FillerResident();
  // The count depends only on the current row count; each added row copies the filler, with its
  // name trimmed as a cell would show it.
  for (std::size_t i = ResidentRowsToFill(document.residents.size()); i > 0; --i)
    document.residents.push_back({filler.apartment, NameCellText(filler.name)});
  return document;
}

std::vector<Resident> ResidentsOfDocument(const EditorSnapshot& document) {
  std::vector<Resident> residents;
  residents.reserve(document.residents.size());
  for (const ResidentRow& r : document.residents) {
    const NameBytes stored = FormatName(NameBytesOfText(r.name));
    residents.push_back({static_cast<std::uint16_t>(r.apartment), {stored.begin(), stored.end()}});
  }
  return residents;
}

std::vector<std::uint32_t> CodesOfDocument(const EditorSnapshot& document) {
  return {document.codes.begin(), document.codes.end()};
}

PanelImage ImageOfDocument(PanelModel model, const EditorSnapshot& document,
                           const std::optional<PanelParameters>& in_file) {
  PanelImage image;
  PanelParameters parameters{};
  for (std::size_t i = 0; i < kParameterDefs.size(); ++i)
    parameters.*kParameterFields[i] = in_file && Dims(model, kParameterDefs[i])
                                          ? (*in_file).*kParameterFields[i]
                                          : static_cast<std::uint8_t>(document.parameters[i]);
  WriteParameters(image, parameters);
  AddressText address;
  AdvertText advert;
  // A cell holds one character of the set at most; anything else counts as empty.
  for (int k = 0; k < kCellCount; ++k)
    (k < kAddressCells ? address[k] : advert[k - kAddressCells]) =
        ByteOfCellText(document.cells[k]).value_or(' ');
  WriteAddressText(image, address);
  WriteAdvertText(image, advert);
  // The table holds at most 255 rows; codes come only from a file: at most 1000.
  WriteResidents(image, ResidentsOfDocument(WithResidentRowsFilled(document)));
  WriteAccessCodes(image, CodesOfDocument(document));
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
