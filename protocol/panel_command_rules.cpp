// The decisions of the transfer commands, without the port or the window.
#include "protocol/panel_commands.h"

// Programming mode refuses nothing; otherwise the no-panel text when no model is known, else the
// not-programming text, the title depending on the command.
std::optional<Refusal> RefusalOf(PanelCommand command, const LinkState& link) {
  if (link.programming_mode) return std::nullopt;
  if (link.panel_model == MODEL_NONE) return Refusal{"Atentie", kNoPanelText};
  return Refusal{command == PanelCommand::READ ? "Atentie" : "Atention", kNotProgrammingText};
}

std::vector<std::uint8_t> EraseImage() {
  std::vector<std::uint8_t> image;
  image.reserve(kLineFormLength);
  for (std::size_t line = 0; line < kImageLines; ++line) {
    // Each of the 256 lines is 32 bytes 0xFF, then 0x0D 0x0A: 8704 bytes in all.
    image.insert(image.end(), kImageLineData, 0xFF);
    image.insert(image.end(), {0x0D, 0x0A});
  }
  return image;
}
