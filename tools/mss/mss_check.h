#pragma once
// What an installer should fix in a database before sending it to a panel.
// Each finding names its rows (numbered from 1, as the editor's tables show
// them); notes tell what is fine but worth knowing (the editor's fill rows).
//
//   CheckDatabase   a database -> its findings, in the order of the fields
//   kParameterRanges  the editor's range of each parameter

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mss/mss_database.h"

enum class Severity { PROBLEM, NOTE };

struct Finding {
  std::string kind;  // e.g. "duplicate_code"; the list is in docs/talvorn-mss.md
  Severity severity;
  std::string field;  // "parameters", "texts", "residents" or "codes"
  std::vector<std::size_t> rows;
  std::string message;
};

struct ParameterRange {
  const char* name;
  std::uint8_t PanelParameters::*field;
  std::uint8_t minimum;
  std::uint8_t maximum;
};
// The numeric controls of the editor: a value outside is changed by its next save.
inline constexpr ParameterRange kParameterRanges[] = {
    {"lock_time", &PanelParameters::lock_time, 1, 20},
    {"panel_address", &PanelParameters::panel_address, 1, 4},
    {"address_time", &PanelParameters::address_time, 1, 15},
    {"advert_time", &PanelParameters::advert_time, 1, 15},
};

std::vector<Finding> CheckDatabase(const MssDatabase& db);
const char* SeverityName(Severity severity);
