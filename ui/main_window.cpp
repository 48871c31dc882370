// The main window PANEL: link status, transfer progress, the transfer and file
// commands, and help.

#include "ui/talvorn_ui.h"
#include "ui/window_defs.h"

namespace ui {

using namespace panel;
using K = ControlKind;

// Command buttons are 95 x 25 pixels ("Sterge memorie" 99). Groups are framed
// boxes with their heading on the frame's top edge.
const PanelDef& MainWindowDef() {
  // clang-format off
  static const PanelDef def{
      .number = PANEL, .constant = "PANEL", .title = "TALVORN V1.0", .width = 442, .height = 553,
      .callback = "panelCB",
      .controls = {
          {.id = SAVE_DB, .constant = "SAVE_DB", .kind = K::CommandButton, .text = "Salveaza in P.C.",
           .x = 317, .y = 470, .width = 95, .height = 25, .callback = "btMainSaveDB", .dimmed = true},
          {.id = OPEN_DB, .constant = "OPEN_DB", .kind = K::CommandButton, .text = "Deschide",
           .x = 317, .y = 186, .width = 95, .height = 25, .callback = "btOpenDB",
           .shortcut = "Ctrl+O"},
          {.id = NEW_DB, .constant = "NEW_DB", .kind = K::CommandButton, .text = "Creaza",
           .x = 30, .y = 186, .width = 95, .height = 25, .callback = "btNewDB",
           .shortcut = "Ctrl+N"},
          {.id = ERASE_PANEL, .constant = "ERASE_PANEL", .kind = K::CommandButton,
           .text = "Sterge memorie", .x = 313, .y = 280, .width = 99, .height = 25,
           .callback = "btErasePanel"},
          {.id = READ_DB, .constant = "READ_DB", .kind = K::CommandButton, .text = "Citeste",
           .x = 30, .y = 470, .width = 95, .height = 25, .callback = "btReadDatabase"},
          {.id = SEND_DB, .constant = "SEND_DB", .kind = K::CommandButton, .text = "Trimite",
           .x = 172, .y = 280, .width = 95, .height = 25, .callback = "btSendDatabase",
           .dimmed = true},
          {.id = HELP, .constant = "HELP", .kind = K::CommandButton, .text = "Ajutor", .x = 339,
           .y = 9, .width = 95, .height = 25, .callback = "btAjutor", .shortcut = "F1"},
          {.id = LOAD_DB, .constant = "LOAD_DB", .kind = K::CommandButton, .text = "Incarca",
           .x = 30, .y = 280, .width = 95, .height = 25, .callback = "btLoadDatabase"},
          {.id = NUMERICSLIDE, .constant = "NUMERICSLIDE", .kind = K::Slide, .x = 18, .y = 92,
           .width = 406, .height = 28, .displayOnly = true, .initial = 0, .minimum = 0,
           .maximum = 100, .increment = 1},
          {.id = COM_STATUS, .constant = "COM_STATUS", .kind = K::TextMessage, .text = "",
           .x = 18, .y = 63, .width = 300, .height = 18},
          {.id = NUMERIC, .constant = "NUMERIC", .kind = K::Numeric, .x = 352, .y = 244,
           .width = 72, .height = 22, .displayOnly = true, .initial = 0,
           .minimum = -2147483648.0, .maximum = 2147483647.0, .increment = 1},
          {.id = TEXTMSG_6, .constant = "TEXTMSG_6", .kind = K::TextMessage,
           .text = "Descarcare Baza de date din panou", .x = 18, .y = 430, .width = 230,
           .height = 18},
          {.id = TEXTMSG, .constant = "TEXTMSG", .kind = K::TextMessage,
           .text = "Incarcare Baza de date in panou", .x = 18, .y = 234, .width = 220,
           .height = 18},
          {.id = DECORATION_4, .constant = "DECORATION_4", .kind = K::Frame, .x = 8, .y = 72,
           .width = 426, .height = 60},
          {.id = DECORATION_2, .constant = "DECORATION_2", .kind = K::Frame, .x = 8, .y = 160,
           .width = 426, .height = 64},
          {.id = TEXTMSG_2, .constant = "TEXTMSG_2", .kind = K::TextMessage,
           .text = "Baza de date P.C.", .x = 18, .y = 151, .width = 120, .height = 18},
          {.id = TIMER, .constant = "TIMER", .kind = K::Timer, .text = "Timer general",
           .callback = "UpdateTime", .interval = 1.0},
          {.id = PICTURE, .constant = "PICTURE", .kind = K::Picture, .x = 8, .y = 8,
           .width = 168, .height = 28, .image = ":/images/talvorn_logo.png"},
          {.id = LOAD_TYPE, .constant = "LOAD_TYPE", .kind = K::TextMessage,
           .text = "Model panou :", .x = 30, .y = 320, .width = 380, .height = 18},
          {.id = DECORATION_3, .constant = "DECORATION_3", .kind = K::Frame, .x = 8, .y = 440,
           .width = 426, .height = 70},
          {.id = DECORATION, .constant = "DECORATION", .kind = K::Frame, .x = 8, .y = 243,
           .width = 426, .height = 170},
          {.id = LOAD_PATH, .constant = "LOAD_PATH", .kind = K::String,
           .text = "Calea catre fisierul incarcat :", .x = 30, .y = 370, .width = 382,
           .height = 22, .displayOnly = true, .maxLength = 256},
          {.id = PICTURE_3, .constant = "PICTURE_3", .kind = K::Picture, .x = 0, .y = 44,
           .width = 442, .height = 9, .image = ":/images/strip.png"},
          {.id = TRANSFER_TEXT, .constant = "TRANSFER_TEXT", .kind = K::TextMessage, .text = "",
           .x = 18, .y = 134, .width = 406, .height = 16},
          {.id = CANCEL_TRANSFER, .constant = "CANCEL_TRANSFER", .kind = K::CommandButton,
           .text = "Opreste", .x = 236, .y = 9, .width = 95, .height = 25,
           .callback = "btCancelTransfer", .dimmed = true},
          {.id = BACKUP_FIRST, .constant = "BACKUP_FIRST", .kind = K::OptionButton,
           .text = "Copie de siguranta inainte de trimitere/stergere", .x = 18, .y = 514,
           .width = 406, .height = 18, .callback = "BackupCheckCB"},
          {.id = VERIFY_AFTER, .constant = "VERIFY_AFTER", .kind = K::OptionButton,
           .text = "Verificare dupa trimitere", .x = 18, .y = 532, .width = 406, .height = 18,
           .callback = "VerifyCheckCB"},
          {.id = CONFIRM_READ, .constant = "CONFIRM_READ", .kind = K::OptionButton,
           .text = "Citire de control", .x = 140, .y = 474, .width = 165, .height = 18,
           .callback = "ConfirmReadCB"},
          // Offered exactly when "Salveaza in P.C." is: a completed read. Wide
          // enough for its text whole at the desktop's usual font.
          {.id = OPEN_RECEIVED, .constant = "OPEN_RECEIVED", .kind = K::CommandButton,
           .text = "Deschide in editor", .x = 277, .y = 445, .width = 135, .height = 22,
           .callback = "btOpenReceived", .dimmed = true, .dimmedWith = SAVE_DB},
          {.id = HISTORY, .constant = "HISTORY", .kind = K::CommandButton, .text = "Istoric",
           .x = 172, .y = 186, .width = 95, .height = 25, .callback = "btHistory"},
      },
      .dropCallback = "fileDropCB"};
  // clang-format on
  return def;
}

}  // namespace ui
