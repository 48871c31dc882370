// The decisions and texts of a transfer job, without the port or the window.
#include <cstdio>

#include "protocol/receive_rules.h"
#include "transfer/transfer_job.h"

namespace {

constexpr int kLines = static_cast<int>(kImageLines);

// What the user calls the transfer of a phase; every one of these is feminine,
// so "oprita" and "esuata" fit them all.
std::string NounOf(Phase phase, PanelCommand command) {
  switch (phase) {
    case Phase::READ: return "Citire";
    case Phase::BACKUP: return "Copie de siguranta";
    case Phase::WRITE: return command == PanelCommand::ERASE ? "Stergere" : "Trimitere";
    case Phase::VERIFY: return "Verificare";
  }
  return "";
}

std::string Format(const char* format, int a, int b = 0) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b);
  return text;
}

std::string FileNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What a write cut short leaves in the panel, and where its old memory is.
std::string PartialWriteText(PanelCommand command, int lines, const std::string& backup_path) {
  std::string text = Format("Panoul a primit doar %d din 256 linii: ", lines);
  text += command == PanelCommand::ERASE
              ? "o parte din memorie a fost stearsa, restul a ramas ca inainte."
              : "contine o parte din fisierul trimis si o parte din datele vechi.";
  text += backup_path.empty() ? "\nNu exista copie de siguranta."
                              : "\nCopia de siguranta a memoriei dinainte: " + backup_path;
  return text;
}

const char* WriteNotStarted(PanelCommand command) {
  return command == PanelCommand::ERASE ? "Stergerea nu a inceput; panoul nu a fost modificat."
                                        : "Trimiterea nu a inceput; panoul nu a fost modificat.";
}

}  // namespace

std::vector<Phase> PhasesOf(PanelCommand command, TransferChecks checks) {
  if (command == PanelCommand::READ) return {Phase::READ};
  std::vector<Phase> phases;
  if (checks.backup) phases.push_back(Phase::BACKUP);
  phases.push_back(Phase::WRITE);
  if (command == PanelCommand::SEND && checks.verify) phases.push_back(Phase::VERIFY);
  return phases;
}

bool IsRead(Phase phase) { return phase != Phase::WRITE; }

std::string ActivityText(Phase phase, PanelCommand command, int lines) {
  return NounOf(phase, command) + Format(" %d/256 (%d%%)", lines, lines * 100 / kLines);
}

std::string DoneText(PanelCommand command, bool verified, const std::string& backup_path) {
  std::string text;
  switch (command) {
    case PanelCommand::READ: return "Citire terminata: baza de date poate fi salvata";
    case PanelCommand::ERASE: text = "Stergere terminata"; break;
    case PanelCommand::SEND:
      text = verified ? "Trimitere terminata si verificata" : "Trimitere terminata (neverificata)";
      break;
  }
  if (!backup_path.empty()) text += "; copie: " + FileNameOf(backup_path);
  return text;
}

std::string EndedText(Phase phase, PanelCommand command, bool stopped, int lines) {
  std::string text = NounOf(phase, command) + (stopped ? " oprita" : " esuata");
  if (phase == Phase::WRITE) text += Format(": panoul a primit %d din 256 linii", lines);
  if (phase == Phase::READ) text += ": nimic nu a fost salvat";
  if (phase == Phase::BACKUP) text += ": panoul nu a fost modificat";
  if (phase == Phase::VERIFY) text += ": trimiterea nu a fost verificata";
  return text;
}

std::string FailureText(Phase phase, PanelCommand command, int lines,
                        const std::string& backup_path) {
  std::string text =
      "Comunicatia a esuat\nVerificati cablul, alimentarea panoului si ca panoul este in modul de "
      "programare.\n";
  switch (phase) {
    case Phase::READ: return text + "Nimic nu a fost salvat.";
    case Phase::BACKUP:
      return text + "Copia de siguranta nu a fost facuta, nimic nu a fost salvat. " +
             WriteNotStarted(command);
    case Phase::WRITE: return text + PartialWriteText(command, lines, backup_path);
    case Phase::VERIFY: return text + "Trimiterea s-a incheiat, dar nu a fost verificata.";
  }
  return text;
}

std::string LineFormLostText(Phase phase) {
  std::string text = std::string(kLineFormLostText) + "\n";
  switch (phase) {
    case Phase::BACKUP:
      return text +
             "Copia de siguranta nu a fost facuta, nimic nu a fost salvat; panoul nu a fost "
             "modificat.";
    case Phase::VERIFY:
      return text +
             "Trimiterea s-a incheiat, dar nu a putut fi verificata. Verificati cablul si cititi "
             "panoul.";
    default:
      return text +
             "Citirea a fost oprita; nimic nu a fost salvat. Verificati cablul si apasati din nou "
             "\"Citeste\".";
  }
}

std::string DifferenceText(ImageDifference difference) {
  return Format(
      "Verificarea a gasit diferente: %d din 256 linii din panou difera de fisierul trimis "
      "(prima: linia %d).\nPanoul nu contine fisierul trimis; trimiteti-l din nou.",
      difference.lines, difference.first_line + 1);
}

std::string BackupFailedText(PanelCommand command, const std::string& file_error) {
  return "Copia de siguranta nu a putut fi salvata.\n" + file_error + "\n" +
         WriteNotStarted(command);
}

std::string StopQuestionText(PanelCommand command, int lines, const std::string& backup_path) {
  return std::string(command == PanelCommand::ERASE ? "Opriti stergerea?\n"
                                                    : "Opriti trimiterea?\n") +
         PartialWriteText(command, lines, backup_path);
}

std::string CloseQuestionText(Phase phase, PanelCommand command, int lines,
                              const std::string& backup_path) {
  std::string text = "Un transfer este in curs. Daca inchideti programul, transferul se opreste.\n";
  switch (phase) {
    case Phase::READ: text += "Nimic nu va fi salvat."; break;
    case Phase::BACKUP: text += "Panoul nu va fi modificat."; break;
    case Phase::WRITE: text += PartialWriteText(command, lines, backup_path); break;
    case Phase::VERIFY: text += "Trimiterea s-a incheiat, dar nu va fi verificata."; break;
  }
  return text + "\nInchideti programul?";
}

std::string EraseQuestionText(bool backup) {
  return std::string(
             "Stergeti toata baza de date din panou?\nLocatarii, codurile de acces si textele "
             "panoului "
             "vor fi sterse.\n") +
         (backup ? "Inainte de stergere se face o copie de siguranta."
                 : "Nu se face copie de siguranta.");
}

std::string BackupFileName(const std::tm& local, PanelModel model) {
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  return std::string(stamp) + (model == MODEL_KESTRIN ? "_Kestrin.mss" : "_Morvane.mss");
}
