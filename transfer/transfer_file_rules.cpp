// The decisions and the bytes of the transfer files, without dialogs or files.
#include <algorithm>

#include "db/mss_file.h"
#include "transfer/transfer_files.h"

const char* LoadRefusalText(std::span<const std::uint8_t> file) {
  return file.size() < kShortestSendFile ? RejectionText(MssRejection::INVALID) : nullptr;
}

const char* LoadTypeText(std::span<const std::uint8_t> file) {
  if (file.size() <= kMssModelCodeOffset) return nullptr;
  switch (ModelOfCode(file[kMssModelCodeOffset])) {
    case MODEL_KESTRIN: return "Panou bloc Kestrin";
    case MODEL_MORVANE: return "Panou bloc Morvane";
    default: return nullptr;
  }
}

std::vector<std::uint8_t> SavedFileBytes(PanelModel model, const std::uint8_t* receive_buffer) {
  std::vector<std::uint8_t> file(kMssFileLength);
  const MessageBytes header = WaitingMessageFor(model);
  std::copy(header.begin(), header.end(), file.begin());
  // After a complete read the last of these bytes is the 0x1C that opened the
  // stored end message: it stands where the file keeps image byte 8192.
  std::copy_n(receive_buffer, kMssFileLength - kMssHeaderLength, file.begin() + kMssHeaderLength);
  return file;
}
