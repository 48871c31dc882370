#pragma once
// The rules of a transfer job, the same for the main window and for
// talvorn-mss, without a window or a port: whether a command may start, the
// transfers a job is made of, and what is said about them. The window applies
// them in transfer_job.cpp; the tool in tools/mss.
//
//   Phase / PhasesOf       the transfers of a job, in order
//   ActivityText           "Citire 128/256 (50%)", "Trimitere 45/256 (17%)", ...
//   DoneText               the line when a job ended well
//   EndedText              the line when it was stopped or failed
//   StoppedBeforeStartText the line when it was stopped before its first transfer
//   FailureText            the "Eroare" box when the panel stopped answering
//   LineFormLostText       the "Eroare" box when a read's lines lost their form
//   DifferenceText         the "Eroare" box when the read-back differs
//   DifferingText          the line then
//   BackupFailedText       the "Eroare" box when the backup cannot be saved
//   StopQuestionText       asked before a running write is stopped
//   CloseQuestionText      asked before the main window closes during a job
//   EraseQuestionText      asked before an erase starts
//   ChangedFileQuestionText  asked before a send of a file changed since its load
//   NotReadyRefusal        the panel is not ready for any command: the same for both front ends
//   ModelMismatchOf        a send of a database for another model than the panel's: refused by
//                          both front ends (talvorn-mss sends it with --force)
//   ModelMismatchEnglish   that refusal in talvorn-mss's words (the window's: RefusalOf)
//   RefusalOf              why a command may not start now, or nothing: it may
//   EditedSendRefusalOf / EditedSendOffered   the same for the editor's "Trimite in panou"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "protocol/image_compare.h"
#include "protocol/link_state.h"

enum class PanelCommand { READ, ERASE, SEND };
// CONFIRM: a second read of the panel, compared with the first ("Citire de
// control"); BACKUP_CONFIRM the same for the backup read.
enum class Phase { READ, CONFIRM, BACKUP, BACKUP_CONFIRM, WRITE, VERIFY };

struct TransferChecks {
  bool backup = true;  // read the panel into the backup folder before a send or an erase
  bool verify = true;  // read the panel back after a send and compare
  // "Citeste" reads twice and offers the database only when both reads agree:
  // the protocol has no checksum, so a byte changed on the cable inside a
  // line would otherwise be saved as it came. The backup before a write is
  // read twice too: a backup that differs from the panel would restore
  // another database.
  bool confirm = true;
};

struct Refusal {
  const char* title;
  std::string text;
};

// The panel's readiness, which every command of both front ends needs: a port
// is open, the panel has answered since it was opened and since the last
// transfer that was given up, and a programming status message came last.
std::optional<Refusal> NotReadyRefusal(PanelCommand command, const LinkState& link);

// The panel would take a database of the other model (or of none) and hold
// one it cannot use. `file` is a .mss file or send data, its header first.
struct ModelMismatch {
  PanelModel file;
  PanelModel panel;
};
std::optional<ModelMismatch> ModelMismatchOf(std::span<const std::uint8_t> file, PanelModel panel);
// "the file is for a Kestrin panel, the panel on DEVICE is a Morvane panel"
std::string ModelMismatchEnglish(const ModelMismatch& mismatch, const std::string& device);

// Ready (NotReadyRefusal) and, for a send, the right model (ModelMismatchOf). Otherwise the command
// is refused: "Panou neconectat" while no panel has answered so (a late answer of an abandoned
// transfer must not be taken for the first of a new one), else the programming text, which the read
// shows under "Atentie" and the two writes under "Atention". A send is refused as well when the
// loaded file is for another model than the panel's: the panel would take it and hold a database it
// cannot use.
std::optional<Refusal> RefusalOf(PanelCommand command, const LinkState& link);

// A send of the editor's database of `model`: refused as a send of a file
// is, the editor's model taking the loaded file's place.
std::optional<Refusal> EditedSendRefusalOf(PanelModel model, const LinkState& link);
// Whether the editor offers its send: a panel of its model has answered and
// no transfer runs.
bool EditedSendOffered(PanelModel model, const LinkState& link, bool transfer_running);

std::vector<Phase> PhasesOf(PanelCommand command, TransferChecks checks);
bool IsRead(Phase phase);

std::string ActivityText(Phase phase, PanelCommand command, int lines);
std::string DoneText(PanelCommand command, bool verified, const std::string& backup_path);
std::string EndedText(Phase phase, PanelCommand command, bool stopped, int lines,
                      const std::string& backup_path = "");
// Stopped while it waited for a poll's answer: nothing had been sent.
std::string StoppedBeforeStartText(Phase phase, PanelCommand command);
// The panel stopped answering during `phase`; `lines` of the write were taken.
std::string FailureText(Phase phase, PanelCommand command, int lines,
                        const std::string& backup_path);
std::string LineFormLostText(Phase phase, const std::string& backup_path = "");
std::string DifferenceText(ImageDifference difference, const std::string& backup_path = "");
std::string DifferingText(ImageDifference difference, const std::string& backup_path);
// The "Eroare" box and the line when the confirming read differs from the first.
std::string ConfirmDifferenceText(ImageDifference difference);
std::string ConfirmDifferingText(ImageDifference difference);
// The same for the backup's two reads: nothing is saved and nothing written.
std::string BackupConfirmDifferenceText(PanelCommand command, ImageDifference difference);
std::string BackupConfirmDifferingText(ImageDifference difference);
std::string BackupFailedText(PanelCommand command, const std::string& file_error);
std::string StopQuestionText(PanelCommand command, int lines, const std::string& backup_path);
std::string CloseQuestionText(Phase phase, PanelCommand command, int lines,
                              const std::string& backup_path);
std::string EraseQuestionText(bool backup);
// Asked before a send when the loaded file has changed on disk since the load.
std::string ChangedFileQuestionText(const std::string& path);
