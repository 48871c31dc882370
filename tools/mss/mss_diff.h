#pragma once
// Differences between two databases by meaning, not by byte offset: the model,
// the parameters, the text flags, the texts by position, the residents paired
// by apartment number, and the codes as a collection. Bytes that no field
// covers (the trailing byte among them, which a panel-saved file and an
// editor-saved file hold differently) are no difference.
//
// Residents: the rows of each apartment number are paired in table order (the
// first row of apartment 12 in A with the first in B, and so on); a pair whose
// names differ is a rename, a row left over in A is removed, in B added. A
// change of order among the paired rows is reported once, as "reordered".
// Names compare as the editor shows them (trailing spaces do not count).
// Codes: each code of A is matched with an equal code of B; the rest are
// removed or added. Their order does not matter to the panel.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/mss/mss_database.h"

struct ValueChange {
  std::string name;
  int from;
  int to;
};

struct ResidentEntry {
  std::size_t row;  // from 1, in the file it belongs to
  std::uint16_t apartment;
  std::vector<std::uint8_t> name;
};

struct ResidentRename {
  std::uint16_t apartment;
  std::size_t row_a;
  std::size_t row_b;
  std::vector<std::uint8_t> from;
  std::vector<std::uint8_t> to;
};

struct CodeEntry {
  std::size_t row;
  std::uint32_t code;
};

// A run of changed characters: `position` is the index of its first cell
// (0..31 in the address text, 0..63 in the advertisement text).
struct TextChange {
  std::string text;  // "address" or "advert"
  std::size_t position;
  std::vector<std::uint8_t> from;
  std::vector<std::uint8_t> to;
};

struct MssDiff {
  std::optional<std::pair<PanelModel, PanelModel>> model;
  std::vector<ValueChange> parameters;
  std::vector<ValueChange> text_flags;
  std::vector<TextChange> texts;
  std::vector<ResidentEntry> residents_added;
  std::vector<ResidentEntry> residents_removed;
  std::vector<ResidentRename> residents_renamed;
  bool residents_reordered = false;
  std::vector<CodeEntry> codes_added;
  std::vector<CodeEntry> codes_removed;

  bool Differs() const;
};

MssDiff DiffDatabases(const MssDatabase& a, const MssDatabase& b);
