#pragma once
// The .mss database file: the model's five-byte header (the panel's waiting
// message), the 8193-byte image in line form (256 lines of 32 bytes, each
// followed by 0x0D 0x0A) and image byte 8192 alone at the end: 8710 bytes.
// Image byte k stands at file offset 5 + k + 2 * (k / 32).
//
//   EncodeMssFile      model and image -> the 8710 file bytes
//   CheckMssFileSize   asked before reading: a file above 20000 bytes is refused
//   DecodeMssFile      file bytes -> model and image, or a rejection
//   RejectionText      the message text of a rejection (title kMssRejectionTitle)
//   SavedFileBytes     the file a save of a read writes: the model's header and the read
//   LoadRefusalText    why a file cannot be sent to a panel, or nullptr

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "db/panel_image.h"
#include "protocol/messages.h"

constexpr std::size_t kMssHeaderLength = kMessageLength;                        // 5
constexpr std::size_t kMssFileLength = kMssHeaderLength + kLineFormLength + 1;  // 8710
constexpr std::size_t kMssFileMaxLength = 20000;  // larger files are not read at all
constexpr std::size_t kMssModelCodeOffset = 1;

// The messages of the two rejections, shown in a box titled "Eroare".
inline constexpr char kMssRejectionTitle[] = "Eroare";
inline constexpr char kMssTooLongText[] = " Fisierul selectat nu reprezinta o baza de date valida";
inline constexpr char kMssInvalidText[] =
    "Fisierul selectat nu reprezinta o baza de date valida sau baza de date a fost compromisa";

enum class MssRejection {
  NONE,
  TOO_LONG,  // above 20000 bytes: kMssTooLongText
  INVALID,   // model code not 0xF1/0xF2, or shorter than 8710 bytes: kMssInvalidText
};
// The message text of a rejection ("" for NONE).
const char* RejectionText(MssRejection rejection);

using MssFileBytes = std::array<std::uint8_t, kMssFileLength>;
// `model` is MODEL_KESTRIN or MODEL_MORVANE (anything else writes the Morvane header).
MssFileBytes EncodeMssFile(PanelModel model, const PanelImage& image);

// The file commands ask a file's size first: TOO_LONG above 20000 bytes, so
// the file is refused before anything is read; otherwise NONE.
MssRejection CheckMssFileSize(std::uintmax_t size);

struct MssDecodeResult {
  MssRejection rejection = MssRejection::NONE;
  PanelModel model = MODEL_NONE;
  PanelImage image;  // all 0xFF after a rejection
};
// Takes the image out of the first 8710 bytes; line ends are dropped unexamined,
// and only the model code at offset 1 is checked. A file shorter than 8710 bytes
// is refused as INVALID and never read past its end; one above 20000 as TOO_LONG.
MssDecodeResult DecodeMssFile(const std::uint8_t* bytes, std::size_t length);
inline MssDecodeResult DecodeMssFile(std::span<const std::uint8_t> bytes) {
  return DecodeMssFile(bytes.data(), bytes.size());
}

// 8710 bytes: the waiting message of `model`, then bytes 0 to 8704 of a read's
// receive buffer (at least that many bytes) as they stand. After a complete
// read the last of them is the 0x1C of the stored end message.
std::vector<std::uint8_t> SavedFileBytes(PanelModel model, const std::uint8_t* receive_buffer);

// The shortest file that holds a header and 256 whole image lines: 8709 bytes.
constexpr std::size_t kShortestSendFile = kMessageLength + kLineFormLength;

// A file shorter than 8709 bytes would leave the panel's later lines to bytes
// that are not there, and one whose model code names neither model is for no
// panel: both refused with the .mss file's "invalid" message.
const char* LoadRefusalText(std::span<const std::uint8_t> file);
