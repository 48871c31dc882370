// The decisions of the transfer commands, without the port or the window.
#include "transfer/panel_commands.h"

std::optional<Refusal> RefusalOf(PanelCommand command, const LinkState& link) {
  if (link.com_port < 1 || !link.panel_answered || link.panel_model == MODEL_NONE)
    return Refusal{"Atentie", kNoPanelText};
  if (link.programming_mode) return std::nullopt;
  return Refusal{command == PanelCommand::READ ? "Atentie" : "Atention", kNotProgrammingText};
}
