// The decisions and the bytes of the transfer files, without dialogs or files.
#include "db/mss_file.h"
#include "transfer/transfer_files.h"

const char* LoadTypeText(std::span<const std::uint8_t> file) {
  if (file.size() <= kMssModelCodeOffset) return nullptr;
  switch (ModelOfCode(file[kMssModelCodeOffset])) {
    case MODEL_KESTRIN: return "Panou bloc Kestrin";
    case MODEL_MORVANE: return "Panou bloc Morvane";
    default: return nullptr;
  }
}

std::string SavedReadText(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return "Baza de date citita a fost salvata: " +
         (slash == std::string::npos ? path : path.substr(slash + 1));
}
