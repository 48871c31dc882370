// The decisions and texts of a transfer job, without the port or the window.
#include <cstdio>

#include "db/mss_file.h"
#include "protocol/receive_rules.h"
#include "transfer/job_rules.h"

namespace {

// An int copy of the image's line count, so that it compares with and divides the int line counts
// below without mixing signed and unsigned.
constexpr int kLines = static_cast<int>(kImageLines);

// What the user calls the transfer of a phase; every one of these is feminine,
// so "oprita" and "esuata" fit them all.
std::string NounOf(Phase phase, PanelCommand command) {
  // The WRITE phase alone is named by the command: an erase's write is "Stergere", any other
  // "Trimitere".
  switch (phase) {
    case Phase::READ: return "Citire";
    case Phase::CONFIRM: return "Citire de control";
    case Phase::BACKUP: return "Copie de siguranta";
    case Phase::BACKUP_CONFIRM: return "Copie de siguranta (citire de control)";
    case Phase::WRITE: return command == PanelCommand::ERASE ? "Stergere" : "Trimitere";
    case Phase::VERIFY: return "Verificare";
  }
  // Reached only for a value outside the enumerators.
  return "";
}

// Takes at most two ints; `b` defaults to 0, so a format with a single %d ignores it. snprintf
// cuts anything past 255 characters, so a longer text comes back shortened, never overrun.
std::string Format(const char* format, int a, int b = 0) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

// The part after the last '/' or '\', so both separators work; a path without one comes back
// whole, and one ending in a separator gives "".
std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the panel's memory from before the write is.
std::string BackupLine(const std::string& backup_path) {
  // Starts with a newline so that it always stands on a line of its own after the text it is
  // appended to; an empty path says there is no backup.
  return backup_path.empty() ? "\nNu exista copie de siguranta."
                             : "\nCopia de siguranta a memoriei dinainte: " + backup_path;
}

// The lines a write cut short has left in the panel: those it acknowledged,
// and perhaps the one on its way, which the panel may have stored unanswered.
std::string LinesTaken(int lines) {
  // For example 37 acknowledged lines give "37 sau 38". Once every line has been acknowledged, no
  // further line can be on its way, so only the count is given.
  return lines < kLines ? Format("%d sau %d", lines, lines + 1) : Format("%d", lines);
}

// What a write cut short leaves in the panel, and where its old memory is.
std::string PartialWriteText(PanelCommand command, int lines, const std::string& backup_path) {
  // The erase and the send differ only in what the half-written memory holds; both end with where
  // the backup is, or that none exists.
  std::string text = "Panoul a primit doar " + LinesTaken(lines) + " din 256 linii: ";
  text += command == PanelCommand::ERASE
              ? "o parte din memorie a fost stearsa, restul a ramas ca inainte."
              : "contine o parte din fisierul trimis si o parte din datele vechi.";
  return text + BackupLine(backup_path);
}

// MODEL_NONE and any unknown model fall to the default, like every other unnamed value.
const char* ModelNameOf(PanelModel model) {
  switch (model) {
    case MODEL_KESTRIN: return "Kestrin";
    case MODEL_MORVANE: return "Morvane";
    default: return "necunoscut";
  }
}

// The two front ends speak of a model each in their own language.
const char* EnglishModelName(PanelModel model) {
  // Same cases as ModelNameOf, with the English word for no model.
  switch (model) {
    case MODEL_KESTRIN: return "Kestrin";
    case MODEL_MORVANE: return "Morvane";
    default: return "none";
  }
}

const char* WriteNotStarted(PanelCommand command) {
  return command == PanelCommand::ERASE ? "Stergerea nu a inceput; panoul nu a fost modificat."
                                        : "Trimiterea nu a inceput; panoul nu a fost modificat.";
}

// `what` names the database; the closing sentence is always the send's, whichever database is
// meant.
std::string ModelMismatchRomanian(const char* what, const ModelMismatch& m) {
  return std::string(what) + " este pentru un panou " + ModelNameOf(m.file) +
         ", dar panoul conectat este un panou " + ModelNameOf(m.panel) + ".\n" +
         WriteNotStarted(PanelCommand::SEND);
}

}  // namespace

// Checks run in order and the first failing one is returned: no port number, no answer yet, or no
// known model all give the "not connected" refusal before programming mode is looked at.
std::optional<Refusal> NotReadyRefusal(PanelCommand command, const LinkState& link) {
  if (link.com_port < 1 || !link.panel_answered || link.panel_model == MODEL_NONE)
    return Refusal{"Atentie", kNoPanelText};
  if (!link.programming_mode)
    return Refusal{command == PanelCommand::READ ? "Atentie" : "Atention", kNotProgrammingText};
  return std::nullopt;
}

// A file too short to hold the model code counts as MODEL_NONE. Equal models, including both
// MODEL_NONE, are no mismatch; RefusalOf relies on NotReadyRefusal having already refused a panel
// of MODEL_NONE.
std::optional<ModelMismatch> ModelMismatchOf(std::span<const std::uint8_t> file, PanelModel panel) {
  const PanelModel model =
      file.size() > kMssModelCodeOffset ? ModelOfCode(file[kMssModelCodeOffset]) : MODEL_NONE;
  if (model == panel) return std::nullopt;
  return ModelMismatch{model, panel};
}

std::string ModelMismatchEnglish(const ModelMismatch& m, const std::string& device) {
  return std::string("the file is for a ") + EnglishModelName(m.file) + " panel, the panel on " +
         device + " is a " + EnglishModelName(m.panel) + " panel";
}

// Only a send has a file to compare, so READ and ERASE stop after the readiness checks.
std::optional<Refusal> RefusalOf(PanelCommand command, const LinkState& link) {
  if (std::optional<Refusal> refusal = NotReadyRefusal(command, link)) return refusal;
  if (command != PanelCommand::SEND) return std::nullopt;
  if (const std::optional<ModelMismatch> m = ModelMismatchOf(link.send_buffer, link.panel_model))
    return Refusal{"Atentie", ModelMismatchRomanian("Fisierul incarcat", *m)};
  return std::nullopt;
}

// ERASE is passed so that only the readiness checks run and the loaded file's model is never
// compared; the editor's model is compared here instead.
std::optional<Refusal> EditedSendRefusalOf(PanelModel model, const LinkState& link) {
  // Connection and programming mode as for any write; the model of the
  // editor's database stands where a loaded file's would.
  if (std::optional<Refusal> refusal = RefusalOf(PanelCommand::ERASE, link)) return refusal;
  if (model == link.panel_model) return std::nullopt;
  return Refusal{"Atentie",
                 ModelMismatchRomanian("Baza de date din editor", {model, link.panel_model})};
}

// Decides only whether the command is offered. Programming mode is not looked at here: pressing it
// still goes through EditedSendRefusalOf, which refuses without it.
bool EditedSendOffered(PanelModel model, const LinkState& link, bool transfer_running) {
  return !transfer_running && link.com_port >= 1 && link.panel_answered && model != MODEL_NONE &&
         model == link.panel_model;
}

// A read gets a confirming read only. For a write, confirm adds BACKUP_CONFIRM only when there is
// a backup, and verify applies only to a send. For example a send with all three checks gives
// BACKUP, BACKUP_CONFIRM, WRITE, VERIFY, while an erase with the same checks gives BACKUP,
// BACKUP_CONFIRM, WRITE.
std::vector<Phase> PhasesOf(PanelCommand command, TransferChecks checks) {
  if (command == PanelCommand::READ) {
    if (checks.confirm) return {Phase::READ, Phase::CONFIRM};
    return {Phase::READ};
  }
  std::vector<Phase> phases;
  if (checks.backup) phases.push_back(Phase::BACKUP);
  if (checks.backup && checks.confirm) phases.push_back(Phase::BACKUP_CONFIRM);
  phases.push_back(Phase::WRITE);
  if (command == PanelCommand::SEND && checks.verify) phases.push_back(Phase::VERIFY);
  return phases;
}

// StartPhase uses this to pick between a read and a write: every phase except WRITE reads from the
// panel.
bool IsRead(Phase phase) { return phase != Phase::WRITE; }

std::string ActivityText(Phase phase, PanelCommand command, int lines) {
  // Integer division rounds the percentage down, so it shows 100% only once `lines` reaches
  // kLines; 0 lines gives "0/256 (0%)".
  return NounOf(phase, command) + Format(" %d/256 (%d%%)", lines, lines * 100 / kLines);
}

// A read returns its own sentence at once, with no backup name, since a read job has none; for the
// other commands the text is built in `text` and gets the backup's file name.
std::string DoneText(PanelCommand command, bool verified, const std::string& backup_path) {
  std::string text;
  switch (command) {
    case PanelCommand::READ:
      return verified ? "Citire terminata si confirmata: baza de date poate fi salvata"
                      : "Citire terminata: baza de date poate fi salvata";
    case PanelCommand::ERASE: text = "Stergere terminata"; break;
    case PanelCommand::SEND:
      text = verified ? "Trimitere terminata si verificata" : "Trimitere terminata (neverificata)";
      break;
  }
  if (!backup_path.empty()) text += "; copie: " + FileNameOf(backup_path);
  return text;
}

std::string EndedText(Phase phase, PanelCommand command, bool stopped, int lines,
                      const std::string& backup_path) {
  // Each phase adds one sentence on what was left behind: the lines a write delivered, that a read
  // saved nothing, that a backup left the panel unchanged, or that a send went unverified.
  std::string text = NounOf(phase, command) + (stopped ? " oprita" : " esuata");
  if (phase == Phase::WRITE) text += ": panoul a primit " + LinesTaken(lines) + " din 256 linii";
  if (phase == Phase::READ || phase == Phase::CONFIRM) text += ": nimic nu a fost salvat";
  if (phase == Phase::BACKUP || phase == Phase::BACKUP_CONFIRM)
    text += ": panoul nu a fost modificat";
  if (phase == Phase::VERIFY) text += ": trimiterea nu a fost verificata";
  if (!backup_path.empty()) text += "; copie: " + FileNameOf(backup_path);
  return text;
}

std::string StoppedBeforeStartText(Phase phase, PanelCommand command) {
  // A job stopped while it waited for a poll sent nothing. A write phase then says the panel is
  // unchanged; a read phase gets the ordinary "stopped" text with zero lines.
  return phase == Phase::WRITE ? WriteNotStarted(command) : EndedText(phase, command, true, 0);
}

std::string FailureText(Phase phase, PanelCommand command, int lines,
                        const std::string& backup_path) {
  // The shared heading tells the user what to check; the phase decides what follows, and only
  // WRITE reports a partial memory.
  std::string text =
      "Comunicatia a esuat\nVerificati cablul, alimentarea panoului si ca panoul este in modul de "
      "programare.\n";
  switch (phase) {
    case Phase::READ:
    case Phase::CONFIRM: return text + "Nimic nu a fost salvat.";
    case Phase::BACKUP:
    case Phase::BACKUP_CONFIRM:
      return text + "Copia de siguranta nu a fost facuta, nimic nu a fost salvat. " +
             WriteNotStarted(command);
    case Phase::WRITE: return text + PartialWriteText(command, lines, backup_path);
    case Phase::VERIFY:
      return text + "Trimiterea s-a incheiat, dar nu a fost verificata." + BackupLine(backup_path);
  }
  // Reached only for a value outside the enumerators.
  return text;
}

std::string LineFormLostText(Phase phase, const std::string& backup_path) {
  // The default covers READ, CONFIRM and any other phase, all described as a stopped read.
  std::string text = std::string(kLineFormLostText) + "\n";
  switch (phase) {
    case Phase::BACKUP:
    case Phase::BACKUP_CONFIRM:
      return text +
             "Copia de siguranta nu a fost facuta, nimic nu a fost salvat; panoul nu a fost "
             "modificat.";
    case Phase::VERIFY:
      return text +
             "Trimiterea s-a incheiat, dar nu a putut fi verificata. Verificati cablul si cititi "
             "panoul." +
             BackupLine(backup_path);
    default:
      return text +
             "Citirea a fost oprita; nimic nu a fost salvat. Verificati cablul si apasati din nou "
             "\"Citeste\".";
  }
}

// The panel or the cable may have changed the lines: the read-back cannot tell which.
std::string DifferenceText(ImageDifference difference, const std::string& backup_path) {
  // `first_line` counts from zero, so the text shows it plus one as the panel's line number.
  return Format(
             "Verificarea a gasit diferente: %d din 256 linii citite din panou difera de fisierul "
             "trimis (prima: linia %d).\nPanoul pare sa nu contina fisierul trimis. Trimiteti-l "
             "din nou, sau cititi panoul si comparati baza de date citita cu fisierul.",
             difference.lines, difference.first_line + 1) +
         BackupLine(backup_path);
}

// Used as the box text; ConfirmDifferingText below is the short form for the job's line.
std::string ConfirmDifferenceText(ImageDifference difference) {
  return Format(
      "Citirea de control difera de prima citire: %d din 256 linii difera (prima: linia %d).\n"
      "Datele s-au schimbat pe cablu sau in panou intre cele doua citiri; nimic nu a fost oferit "
      "pentru salvare. Verificati cablul si apasati din nou \"Citeste\".",
      difference.lines, difference.first_line + 1);
}

std::string ConfirmDifferingText(ImageDifference difference) {
  return Format("Citire de control esuata: %d din 256 linii difera; nimic nu a fost salvat",
                difference.lines);
}

// The panel is unchanged here because the backup is confirmed before the write phase starts.
std::string BackupConfirmDifferenceText(PanelCommand command, ImageDifference difference) {
  return Format(
             "Citirea de control a copiei de siguranta difera de prima citire: %d din 256 linii "
             "difera (prima: linia %d).\nDatele s-au schimbat pe cablu sau in panou intre cele "
             "doua citiri; copia de siguranta nu a fost salvata. ",
             difference.lines, difference.first_line + 1) +
         WriteNotStarted(command) + " Verificati cablul si incercati din nou.";
}

std::string BackupConfirmDifferingText(ImageDifference difference) {
  return Format(
      "Copie de siguranta esuata: %d din 256 linii difera intre cele doua citiri; panoul nu a "
      "fost modificat",
      difference.lines);
}

// The short form for the job's line; an empty path leaves the backup out.
std::string DifferingText(ImageDifference difference, const std::string& backup_path) {
  std::string text = Format("Verificare esuata: %d din 256 linii difera", difference.lines);
  if (!backup_path.empty()) text += "; copie: " + FileNameOf(backup_path);
  return text;
}

// `file_error` is put in whole; the job's history keeps only its first line.
std::string BackupFailedText(PanelCommand command, const std::string& file_error) {
  return "Copia de siguranta nu a putut fi salvata.\n" + file_error + "\n" +
         WriteNotStarted(command);
}

// Asked only while a write runs, so the partial-write text always applies.
std::string StopQuestionText(PanelCommand command, int lines, const std::string& backup_path) {
  return std::string(command == PanelCommand::ERASE ? "Opriti stergerea?\n"
                                                    : "Opriti trimiterea?\n") +
         PartialWriteText(command, lines, backup_path);
}

std::string CloseQuestionText(Phase phase, PanelCommand command, int lines,
                              const std::string& backup_path) {
  // The phase decides the middle sentence; the question closes every variant.
  std::string text = "Un transfer este in curs. Daca inchideti programul, transferul se opreste.\n";
  switch (phase) {
    case Phase::READ:
    case Phase::CONFIRM: text += "Nimic nu va fi salvat."; break;
    case Phase::BACKUP:
    case Phase::BACKUP_CONFIRM: text += "Panoul nu va fi modificat."; break;
    case Phase::WRITE: text += PartialWriteText(command, lines, backup_path); break;
    case Phase::VERIFY: text += "Trimiterea s-a incheiat, dar nu va fi verificata."; break;
  }
  return text + "\nInchideti programul?";
}

// `backup` changes only the last sentence; the question is the same with or without a copy.
std::string EraseQuestionText(bool backup) {
  return std::string(
             "Stergeti toata baza de date din panou?\nLocatarii, codurile de acces si textele "
             "panoului "
             "vor fi sterse.\n") +
         (backup ? "Inainte de stergere se face o copie de siguranta."
                 : "Nu se face copie de siguranta.");
}

// The yes and no answers are spelled out in the question itself, so the box's buttons need no
// labels of their own.
std::string ChangedFileQuestionText(const std::string& path) {
  return "Fisierul " + path +
         " s-a schimbat dupa incarcare.\nDa: se trimite baza de date asa cum a fost incarcata. "
         "Nu: nu se trimite nimic; incarcati fisierul din nou pentru a trimite versiunea noua.\n"
         "Trimiteti baza de date incarcata?";
}
