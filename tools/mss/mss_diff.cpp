/*
 * Compares two decoded databases by meaning and collects the changes in an MssDiff. DiffDatabases
 * compares the model, the four parameters listed in kParameterRanges, the two flag bytes, and both
 * texts cell by cell. It then pairs residents and codes through queues of B's row indexes, keyed
 * by apartment number or code value. Text runs record the shown bytes, so a 0x00 cell and a space
 * are equal. Differs reports whether any part is non-empty.
 */
#include "tools/mss/mss_diff.h"

#include <deque>
#include <map>

#include "tools/mss/mss_check.h"

namespace {

constexpr std::uint8_t kSpace = 0x20;

// A 0x00 text byte is an empty cell, which the editor saves as a space.
std::uint8_t Shown(std::uint8_t b) { return b == 0 ? kSpace : b; }

// Both spans come from the same text type in the two databases, so b is indexed with a's
// positions. Neighbouring changed cells merge into one run. For example, "AB CD" against "AX YD"
// gives {1, "B", "X"} and {3, "C", "Y"}.
void DiffText(const char* name, std::span<const std::uint8_t> a, std::span<const std::uint8_t> b,
              std::vector<TextChange>& out) {
  for (std::size_t i = 0; i < a.size();) {
    if (Shown(a[i]) == Shown(b[i])) {
      ++i;
      continue;
    }
    TextChange change{name, i, {}, {}};
    for (; i < a.size() && Shown(a[i]) != Shown(b[i]); ++i) {
      change.from.push_back(Shown(a[i]));
      change.to.push_back(Shown(b[i]));
    }
    out.push_back(std::move(change));
  }
}

// The values are passed as int, so parameters and flag bytes share one record type.
void DiffValue(const char* name, int a, int b, std::vector<ValueChange>& out) {
  if (a != b) out.push_back({name, a, b});
}

void DiffResidents(const MssDatabase& a, const MssDatabase& b, MssDiff& d) {
  // Maps each apartment number to B's rows in table order, so repeated apartments pair in order.
  std::map<std::uint16_t, std::deque<std::size_t>> rows_b;
  for (std::size_t j = 0; j < b.residents.size(); ++j)
    rows_b[b.residents[j].apartment].push_back(j);
  std::vector<bool> paired_b(b.residents.size(), false);
  std::size_t last_b = 0;
  bool any_paired = false;
  for (std::size_t i = 0; i < a.residents.size(); ++i) {
    const Resident& ra = a.residents[i];
    // The [] lookup inserts an empty queue for an apartment that B lacks, which then reads as
    // removed.
    auto& queue = rows_b[ra.apartment];
    if (queue.empty()) {
      d.residents_removed.push_back({i + 1, ra.apartment, ShownName(ra.name)});
      continue;
    }
    const std::size_t j = queue.front();
    queue.pop_front();
    paired_b[j] = true;
    // A paired B row with a lower index than the previous pair marks a reorder. For example, A [1,
    // 2] against B [2, 1] pairs row 1 with index 1 and row 2 with index 0, so the order changed.
    if (any_paired && j < last_b) d.residents_reordered = true;
    last_b = j;
    any_paired = true;
    const auto from = ShownName(ra.name);
    const auto to = ShownName(b.residents[j].name);
    if (from != to) d.residents_renamed.push_back({ra.apartment, i + 1, j + 1, from, to});
  }
  for (std::size_t j = 0; j < b.residents.size(); ++j)
    if (!paired_b[j])
      d.residents_added.push_back(
          {j + 1, b.residents[j].apartment, ShownName(b.residents[j].name)});
}

// Codes are matched by count. For example, A [5, 5] against B [5] reports the second 5 as removed,
// at row 2.
void DiffCodes(const MssDatabase& a, const MssDatabase& b, MssDiff& d) {
  std::map<std::uint32_t, std::deque<std::size_t>> rows_b;
  for (std::size_t j = 0; j < b.codes.size(); ++j) rows_b[b.codes[j]].push_back(j);
  std::vector<bool> paired_b(b.codes.size(), false);
  for (std::size_t i = 0; i < a.codes.size(); ++i) {
    auto& queue = rows_b[a.codes[i]];
    if (queue.empty()) {
      d.codes_removed.push_back({i + 1, a.codes[i]});
      continue;
    }
    paired_b[queue.front()] = true;
    queue.pop_front();
  }
  for (std::size_t j = 0; j < b.codes.size(); ++j)
    if (!paired_b[j]) d.codes_added.push_back({j + 1, b.codes[j]});
}

}  // namespace

// An engaged model pair counts as a difference.
bool MssDiff::Differs() const {
  return model || !parameters.empty() || !text_flags.empty() || !texts.empty() ||
         !residents_added.empty() || !residents_removed.empty() || !residents_renamed.empty() ||
         residents_reordered || !codes_added.empty() || !codes_removed.empty();
}

MssDiff DiffDatabases(const MssDatabase& a, const MssDatabase& b) {
  MssDiff d;
  if (a.model != b.model) d.model = std::make_pair(a.model, b.model);
  // The parameters are compared through kParameterRanges, so every parameter listed there is
  // compared too.
  for (const ParameterRange& r : kParameterRanges)
    DiffValue(r.name, a.parameters.*r.field, b.parameters.*r.field, d.parameters);
  DiffValue("has_address_text", a.has_address_text, b.has_address_text, d.text_flags);
  DiffValue("has_advert_text", a.has_advert_text, b.has_advert_text, d.text_flags);
  DiffText("address", a.address_text, b.address_text, d.texts);
  DiffText("advert", a.advert_text, b.advert_text, d.texts);
  DiffResidents(a, b, d);
  DiffCodes(a, b, d);
  return d;
}
