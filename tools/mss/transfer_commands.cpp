// The panel commands of talvorn-mss. Each checks its arguments and every file
// it needs before the port is opened, and writes a file only once its whole
// content has come from the panel, atomically: an interrupted or failed
// transfer leaves no file and no partial backup.
#include "tools/mss/transfer_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>

#include "db/mss_file.h"
#include "db/utf8_path.h"
#include "platform/platform.h"
#include "tools/mss/arguments.h"
#include "tools/mss/history_report.h"
#include "tools/mss/json_writer.h"
#include "tools/mss/mss_cli.h"
#include "tools/mss/mss_database.h"
#include "tools/mss/mss_diff.h"
#include "tools/mss/output_file.h"
#include "tools/mss/panel_transfer.h"
#include "tools/mss/reports.h"
#include "transfer/backup_name.h"
#include "transfer/history.h"

namespace {

constexpr char kProgram[] = "talvorn-mss";

struct CommandSyntax {
  std::string usage;
  std::vector<std::string> with_value;
  std::vector<std::string> flags;
  std::size_t files;  // positional arguments
};

const std::map<std::string, CommandSyntax> kSyntax = {
    {"read",
     {"usage: talvorn-mss read -o FILE.mss [--port TTY] [--twice] [--json]\n"
      "Reads the panel's memory into FILE.mss, the same bytes as the main window's\n"
      "\"Salveaza in P.C.\" saves. The file is written only after a complete read.\n"
      "--twice reads the panel a second time and writes nothing unless both reads\n"
      "agree (the line protocol has no checksum: a byte changed on the cable shows).\n",
      {"-o", "--port"},
      {"--twice", "--json"},
      0}},
    {"send",
     {"usage: talvorn-mss send FILE.mss [--port TTY] [--no-verify] [--backup OUT.mss | "
      "--no-backup] [--twice] [--force] [--json]\n"
      "Sends FILE.mss into the panel as \"Trimite\" does, then reads the panel back and\n"
      "compares its 256 image lines with the file's (not with --no-verify): exit status\n"
      "1 when they differ. First the panel is read into a backup, as the window does:\n"
      "in the backup folder (~/.local/share/talvorn/backups), into OUT.mss with\n"
      "--backup, not at all with --no-backup. A file for the other model than the\n"
      "panel's is refused (exit status 2) unless --force is given. --twice reads the\n"
      "backup a second time and sends nothing unless both reads agree (about 10 s more).\n",
      {"--port", "--backup"},
      {"--no-verify", "--no-backup", "--twice", "--force", "--json"},
      1}},
    {"erase",
     {"usage: talvorn-mss erase --yes [--port TTY] [--backup OUT.mss | --no-backup] [--twice] "
      "[--json]\n"
      "Erases the panel's memory (all 0xFF) as \"Sterge memorie\" does. Refused without\n"
      "--yes. First the panel is read into a backup, as for send (--twice as for send).\n",
      {"--port", "--backup"},
      {"--yes", "--no-backup", "--twice", "--json"},
      0}},
    {"verify",
     {"usage: talvorn-mss verify FILE.mss [--port TTY] [--json]\n"
      "Reads the panel and compares it with FILE.mss: the differences as diff reports\n"
      "them, and how many image lines differ. Exit status 1 when they differ.\n",
      {"--port"},
      {"--json"},
      1}},
    {"status",
     {"usage: talvorn-mss status [--port TTY] [--json]\n"
      "The adapter's port and the panel's model and mode, or why there is none.\n",
      {"--port"},
      {"--json"},
      0}},
    {"restore",
     {"usage: talvorn-mss restore BACKUP.mss --yes [--port TTY] [--no-verify] [--backup OUT.mss |\n"
      "       --no-backup] [--force] [--json]\n"
      "Puts a backup back into the panel: sends it as send does (the panel's memory\n"
      "read into a backup first, the model checked, the panel read back and\n"
      "compared). Refused without --yes, naming the backup's building and time.\n",
      {"--port", "--backup"},
      {"--yes", "--no-verify", "--no-backup", "--force", "--json"},
      1}},
    {"history",
     {"usage: talvorn-mss history [--json]\n"
      "The transfers of the window and of talvorn-mss, newest first, grouped by\n"
      "building (the panel's model and the first line of its address text), each\n"
      "with its outcome, the file sent or written and the backup taken. A backup\n"
      "of a panel that the history knew was left half written is marked. A damaged\n"
      "line of the history file is named on stderr and skipped.\n"
      "The file: ~/.local/share/talvorn/history.jsonl, one JSON object a line\n"
      "(docs/talvorn-mss.md describes its fields).\n",
      {},
      {"--json"},
      0}},
};

// What the history records of this run's transfer: filled in as the command
// goes on, appended once it has ended (RecordTransfer).
HistoryEntry g_note;
bool g_noting = false;

// A file as the history names it: from wherever the history is read later.
std::string Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(path), ec);
  return ec ? path : Utf8FromPath(absolute.lexically_normal());
}

void Note(HistoryCommand command, PanelModel model) {
  g_noting = true;
  g_note.time.clear();
  g_note.command = command;
  g_note.program = HistoryProgram::TOOL;
  g_note.model = model;
}

// The command's arguments, and whether it has as many files as it takes.
Arguments Parse(const std::vector<std::string>& args, const CommandSyntax& syntax) {
  Arguments a = ParseArguments(args, syntax.flags, syntax.with_value);
  if (a.error.empty() && !a.help && a.positional.size() != syntax.files)
    a.error = args[0] + (syntax.files ? " takes one file" : " takes no file");
  return a;
}

// ---- what goes to the terminal ---------------------------------------------------

class Reporter {
 public:
  Reporter(std::ostream& err, bool progress) : err_(err), progress_(progress) {}

  void Progress(const std::string& phase, int lines) {
    if (!progress_) return;
    if (phase != phase_) {
      phase_ = phase;
      start_ = std::chrono::steady_clock::now();
    }
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    err_ << "\r" << ProgressText(phase, lines, elapsed);
    if (lines >= static_cast<int>(kImageLines)) {
      err_ << "\n";
      phase_.clear();
    }
    err_ << std::flush;
  }

  // One line on stderr for each line of `text`, so that the program's own
  // Romanian words and what the tool adds in English never share a line; a bar
  // being drawn is ended first.
  void Message(const std::string& text) {
    if (progress_ && !phase_.empty()) err_ << "\n";
    phase_.clear();
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find('\n', start), text.size());
      err_ << kProgram << ": " << text.substr(start, end - start) << "\n";
      start = end + 1;
    }
  }

  void Usage(const std::string& text) { err_ << text; }

  // What a failed command said, for the JSON error document.
  void Failed(const std::string& text) { failure_ = text; }
  const std::string& Failure() const { return failure_; }

 private:
  std::ostream& err_;
  bool progress_;
  std::string phase_;
  std::chrono::steady_clock::time_point start_;
  std::string failure_;
};

int Fail(Reporter& r, const std::string& text, int status = kExitRefused) {
  r.Message(text);
  if (status != kExitFound) r.Failed(text);
  return status;
}

// A step that did not end: the reason and the exit status; `after` says, on a
// line of its own, what became of the files or the panel once the step had begun.
int StepFailed(Reporter& r, const StepResult& step, const std::string& after = "") {
  const std::string tail = after.empty() || step.end == StepEnd::REFUSED ? "" : "\n" + after;
  if (step.end == StepEnd::INTERRUPTED)
    return Fail(r, "interrupted" + (after.empty() ? "" : "; " + after), kExitInterrupted);
  return Fail(r, step.reason + tail);
}

std::string ModelKey(PanelModel model) {
  return model == MODEL_KESTRIN ? "kestrin" : model == MODEL_MORVANE ? "morvane" : "none";
}

// The tty given with --port, a relative path taken from the current folder
// (not from /dev, as the serial library would take a bare name). On Windows a
// name without a folder is a port's own name (COM5), never a file.
std::string GivenPort(const Arguments& o) {
  const std::string port = o.ValueOr("--port");
  if (port.empty() || port.front() == '/') return port;
#ifdef _WIN32
  if (port.find_first_of("\\/:") == std::string::npos) return port;
#endif
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(port, ec);
  return ec ? port : absolute.lexically_normal().string();
}

// A path as a shell takes it back: quoted unless it is plain.
std::string ShellWord(const std::string& word) {
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                          "0123456789/._-+,:@%") == std::string::npos;
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The command that puts the backup back into the panel, as the user can paste it.
std::string RestoreCommand(const std::string& backup, const std::string& port) {
  return std::string(kProgram) + " send " + ShellWord(backup) +
         (port.empty() ? "" : " --port " + ShellWord(port));
}

// Lines are counted from 1, as the window counts them; -1: none differs.
int FirstLine(const ImageDifference& d) { return d.lines > 0 ? d.first_line + 1 : -1; }

// "1 image line, the first is line 126", "3 image lines, ..."
std::string LinesDiffer(const ImageDifference& d) {
  return std::to_string(d.lines) + (d.lines == 1 ? " image line" : " image lines") +
         ", the first is line " + std::to_string(FirstLine(d));
}

// Reads the panel into a backup: into `*path` when the user named one, else
// into the main window's backup folder under the window's name (the date, the
// time and the model), claimed only as the file is written, with the next
// free number when another program took it: *path then names the file
// written. False after telling why.
bool BackUp(PanelTransfer& panel, Reporter& r, bool twice, std::string* path, int* status) {
  constexpr char kNothingSent[] = "no backup written, nothing sent";
  const ReadResult read = panel.Read("Copie de siguranta");
  if (!read.step.ok()) {
    *status = StepFailed(r, read.step, kNothingSent);
    return false;
  }
  if (twice) {
    // A backup that differs from the panel would put another database back.
    const ReadResult again = panel.Read("Copie de siguranta (citire de control)");
    if (!again.step.ok()) {
      *status = StepFailed(r, again.step, kNothingSent);
      return false;
    }
    if (const ImageDifference d = ImageLinesDiffer(read.file, again.file); d.lines > 0) {
      *status = Fail(r, "the two backup reads differ in " + LinesDiffer(d) + " (a noisy cable?); " +
                            kNothingSent);
      return false;
    }
  }
  // A backup of a panel that the history knows was left half written is no
  // database to put back: its name and the history say so.
  g_note.partial = BackupIsPartial(panel.Model(), read.file);
  if (g_note.command == HistoryCommand::ERASE) g_note.address = AddressLineOfFile(read.file);
  std::string failure;
  if (path->empty()) {
    const BackupWritten written = WriteBackup(panel.Model(), read.file, g_note.partial);
    if (written.ok())
      *path = written.path;
    else
      failure = written.path + ": " + written.error;
  } else {
    failure =
        WriteOutputFile(*path, {reinterpret_cast<const char*>(read.file.data()), read.file.size()},
                        OutputAccess::OwnerOnly);
  }
  if (!failure.empty()) *status = Fail(r, failure + "\n" + kNothingSent);
  return failure.empty();
}

std::string WriteCutShort(const std::string& backup, const std::string& port) {
  if (backup.empty()) return "the panel may hold part of the data";
  return "the panel may hold part of the data; its earlier memory is in " + backup +
         "; to put it back: " + RestoreCommand(backup, port);
}

// ---- the commands ------------------------------------------------------------------

// What every panel command's help ends with.
constexpr char kPanelCommandsHelp[] =
    "--port TTY: that tty (a relative path from the current folder) instead of the\n"
    "adapter that discovery finds; an empty TTY is refused. The port is locked while\n"
    "it is used: another program holding it (the window too) is named with its\n"
    "process. Exit status: 0 done; 1 the panel differs from the file (verify, the\n"
    "read-back of send); 2 bad usage, a file or port that cannot be used, a panel\n"
    "that does not answer or a transfer that fails; 130 interrupted (Ctrl+C,\n"
    "SIGTERM, SIGHUP). With --json a failure prints {\"command\", \"status\",\n"
    "\"error\", \"messages\"} on stdout.\n";

int Read(const Arguments& o, PanelTransfer& panel, Reporter& r, std::ostream& out) {
  const std::string path = o.ValueOr("-o");
  Note(o.Has("--twice") ? HistoryCommand::CONFIRMED_READ : HistoryCommand::READ, panel.Model());
  g_note.phase = "read";
  const ReadResult read = panel.Read("Citire");
  if (!read.step.ok()) return StepFailed(r, read.step, "nothing written");
  g_note.address = AddressLineOfFile(read.file);
  if (o.Has("--twice")) {
    g_note.phase = "confirm";
    const ReadResult again = panel.Read("Citire de control");
    if (!again.step.ok()) return StepFailed(r, again.step, "nothing written");
    const ImageDifference d = ImageLinesDiffer(read.file, again.file);
    if (d.lines > 0)
      return Fail(
          r, "the two reads differ in " + LinesDiffer(d) + " (a noisy cable?); nothing written");
  }
  const std::string failure =
      WriteOutputFile(path, {reinterpret_cast<const char*>(read.file.data()), read.file.size()},
                      OutputAccess::OwnerOnly);
  if (!failure.empty()) return Fail(r, failure);
  g_note.file = Absolute(path);
  g_note.verified = o.Has("--twice");
  if (o.Has("--json")) {
    JsonWriter j;
    j.BeginObject().Key("command").String("read").Key("device").String(panel.Device());
    j.Key("model").String(ModelKey(panel.Model())).Key("file").String(path);
    j.Key("confirmed").Bool(o.Has("--twice")).EndObject();
    out << j.Text();
  } else {
    out << path << ": read from the " << ModelName(panel.Model()) << " panel on " << panel.Device()
        << (o.Has("--twice") ? ", confirmed by a second read" : "") << "\n";
  }
  return kExitOk;
}

// The window's rule (ModelMismatchOf): refused before anything is read or
// sent, unless the user insists.
std::string ModelRefusal(const Arguments& o, const PanelTransfer& panel,
                         const std::vector<std::uint8_t>& file) {
  const std::optional<ModelMismatch> mismatch = ModelMismatchOf(file, panel.Model());
  if (!mismatch || o.Has("--force")) return "";
  return o.positional[0] + ": " + ModelMismatchEnglish(*mismatch, panel.Device()) +
         ": nothing sent (--force sends it all the same)";
}

int Write(const Arguments& o, PanelTransfer& panel, Reporter& r, std::ostream& out,
          const std::vector<std::uint8_t>* file, bool restore = false) {
  if (file) {
    if (const std::string refusal = ModelRefusal(o, panel, *file); !refusal.empty())
      return Fail(r, refusal);
  }
  const std::string port = GivenPort(o);
  std::string backup = o.ValueOr("--backup");
  const bool backed_up = !o.Has("--no-backup");
  if (backed_up && backup.empty()) {
    // A backup folder that cannot take the backup is found before the panel is read.
    if (const BackupWritten folder = MakeBackupFolder(); !folder.ok())
      return Fail(r, folder.path + ": " + folder.error + "\nno backup written, nothing sent");
  }
  // From here on the panel is talked to: the history says how it ended.
  Note(!file     ? HistoryCommand::ERASE
       : restore ? HistoryCommand::RESTORE
                 : HistoryCommand::SEND,
       panel.Model());
  if (file) g_note.file = Absolute(o.positional[0]), g_note.address = AddressLineOfFile(*file);
  g_note.phase = "backup";
  int status = kExitOk;
  if (backed_up && !BackUp(panel, r, o.Has("--twice"), &backup, &status)) return status;
  g_note.backup = backup;
  g_note.phase = "write";
  const StepResult written = file ? panel.Send(*file, "Trimitere") : panel.Erase("Stergere");
  if (!written.ok()) return StepFailed(r, written, WriteCutShort(backup, port));

  std::optional<ImageDifference> difference;
  if (file && !o.Has("--no-verify")) {
    g_note.phase = "verify";
    const ReadResult back = panel.Read("Verificare");
    if (!back.step.ok())
      return StepFailed(r, back.step,
                        "the file was sent, the read-back did not complete" +
                            (backup.empty() ? ""
                                            : "; to put the earlier memory back: " +
                                                  RestoreCommand(backup, port)));
    difference = ImageLinesDiffer(*file, back.file);
  }
  const bool differs = difference && difference->lines > 0;
  g_note.verified = difference && !differs;
  if (o.Has("--json")) {
    JsonWriter j;
    j.BeginObject()
        .Key("command")
        .String(!file     ? "erase"
                : restore ? "restore"
                          : "send")
        .Key("device")
        .String(panel.Device());
    j.Key("model").String(ModelKey(panel.Model()));
    if (file) j.Key("file").String(o.positional[0]);
    j.Key("backup");
    backup.empty() ? j.Null() : j.String(backup);
    j.Key("verified").Bool(difference && !differs);
    if (differs)
      j.Key("lines_differ")
          .Number(difference->lines)
          .Key("first_line")
          .Number(FirstLine(*difference));
    out << j.EndObject().Text();
  } else {
    out << (file ? o.positional[0] + ": sent to the " : std::string("erased the "))
        << ModelName(panel.Model()) << " panel on " << panel.Device()
        << (difference && !differs ? ", verified" : "")
        << (backup.empty() ? "" : "; its earlier memory is in " + backup) << "\n";
  }
  if (differs)
    return Fail(
        r,
        "verify: the panel differs from the file in " + LinesDiffer(*difference) +
            (backup.empty() ? ""
                            : "; to put the earlier memory back: " + RestoreCommand(backup, port)),
        kExitFound);
  return kExitOk;
}

int Verify(const Arguments& o, PanelTransfer& panel, Reporter& r, std::ostream& out,
           const MssDatabase& file_db, const std::vector<std::uint8_t>& file) {
  const ReadResult read = panel.Read("Verificare");
  if (!read.step.ok()) return StepFailed(r, read.step);
  const MssDecodeResult decoded = DecodeMssFile(read.file);
  const MssDatabase panel_db = DatabaseOf(decoded.model, decoded.image);
  const MssDiff diff = DiffDatabases(file_db, panel_db);
  const ImageDifference lines = ImageLinesDiffer(file, read.file);
  const std::string& path = o.positional[0];
  const std::string panel_name = "panel:" + panel.Device();
  // One verdict: the panel holds the file when its image and its fields are
  // the file's; image bytes that no field shows still count.
  const bool differs = lines.lines > 0 || diff.Differs();
  if (o.Has("--json")) {
    std::string report = DiffJson(path, panel_name, diff, differs);
    report.pop_back();  // its line feed
    out << "{\"differs\":" << (differs ? "true" : "false") << ",\"lines_differ\":" << lines.lines
        << ",\"first_line\":" << FirstLine(lines) << ",\"diff\":" << report << "}\n";
  } else {
    if (!differs || diff.Differs()) out << DiffText(path, panel_name, diff);
    if (lines.lines > 0)
      out << "image: " << lines.lines << (lines.lines == 1 ? " line differs" : " lines differ")
          << ", the first is line " << FirstLine(lines)
          << (diff.Differs() ? "" : " (in bytes that no field shows)") << "\n";
  }
  return differs ? kExitFound : kExitOk;
}

int Status(const Arguments& o, PanelTransfer& panel, const StepResult& connected, Reporter& r,
           std::ostream& out) {
  if (o.Has("--json")) {
    JsonWriter j;
    j.BeginObject().Key("device");
    panel.Device().empty() ? j.Null() : j.String(panel.Device());
    j.Key("connected").Bool(connected.ok());
    if (connected.ok()) {
      j.Key("model").String(ModelKey(panel.Model()));
      j.Key("mode").String(panel.Programming() ? "programming" : "waiting");
    }
    j.Key("status").String(connected.ok() ? panel.StatusLine() : connected.reason);
    out << j.EndObject().Text();
  }
  if (!connected.ok()) return StepFailed(r, connected);
  if (!o.Has("--json")) out << panel.Device() << ": " << panel.StatusLine() << "\n";
  return kExitOk;
}

// The files a command needs, read before the port is opened.
struct Inputs {
  std::vector<std::uint8_t> file;       // send, verify: the file as it stands now
  std::optional<MssDatabase> database;  // verify
};

// The folder of a file to be written must take it, or the transfer would be in vain.
std::string FolderRefusal(const std::string& path) {
  if (path.empty()) return "";
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  const std::string name = folder.empty() ? "." : folder.string();
  return access(name.c_str(), W_OK | X_OK) == 0 ? "" : name + ": " + std::strerror(errno);
}

// Sets *why when a file cannot be used.
Inputs ReadInputs(const std::string& command, const Arguments& o, std::string* why) {
  Inputs in;
  std::vector<std::string> outputs;
  for (const char* output : {"-o", "--backup"}) {
    const std::string* path = o.Value(output);
    if (!path) continue;
    outputs.push_back(*path);
    // The panel's memory goes to a file, written whole, or nowhere.
    if (IsStandardOutput(*path))
      *why = std::string(output) + " " + *path +
             ": the panel's memory is written to a .mss file, not to standard output";
    else if (IsSpecialFile(*path))
      // A FIFO would hold the port until a reader came; a device is no file to keep.
      *why = std::string(output) + " " + *path +
             ": not a regular file (a device or a FIFO): the panel's memory is written to a "
             ".mss file";
    else if (const std::string refusal = FolderRefusal(*path); !refusal.empty())
      *why = refusal;
  }
  // A backup written over the file being sent or compared would lose it.
  if (const auto clash = OutputClash(o.positional, outputs)) *why = *clash;
  if (!why->empty()) return in;
  if (command == "send" || command == "restore") {
    // As the main window's load: refused when too short, or larger than any
    // database (read no further than one byte past that).
    FileReadResult read = ReadFileBytes(o.positional[0], kMssFileMaxLength + 1);
    if (!read.bytes)
      *why = read.error;
    else if (CheckMssFileSize(read.bytes->size()) != MssRejection::NONE)
      *why = o.positional[0] + ": " + RejectionText(MssRejection::TOO_LONG);
    else if (const char* refusal = LoadRefusalText(*read.bytes))
      *why = o.positional[0] + ": " + refusal;
    else
      in.file = std::move(*read.bytes);
  } else if (command == "verify") {
    // As the editor's open, since the differences are told field by field.
    const MssReadResult read = ReadMssPath(o.positional[0]);
    if (!read.database) {
      *why = read.error;
    } else {
      in.database = read.database;
      const MssFileBytes bytes = EncodeMssFile(read.database->model, read.database->image);
      in.file.assign(bytes.begin(), bytes.end());
    }
  }
  return in;
}

std::string MissingOption(const std::string& command, const Arguments& o) {
  if (command == "read" && o.ValueOr("-o").empty()) return "read needs -o FILE.mss";
  if (o.Has("--no-backup") && o.Value("--backup"))
    return "--backup and --no-backup exclude each other";
  if (command == "erase" && !o.Has("--yes"))
    return "erase replaces the panel's whole memory with 0xFF: give --yes to go ahead";
  return "";
}

}  // namespace

bool IsTransferCommand(const std::string& name) { return kSyntax.count(name) > 0; }

std::string ProgressText(const std::string& phase, int lines, double elapsed_seconds) {
  constexpr int kCells = 20;
  const int total = static_cast<int>(kImageLines);
  lines = std::clamp(lines, 0, total);
  const int filled = lines * kCells / total;
  std::string text = phase;
  text.resize(std::max<std::size_t>(phase.size(), 19), ' ');
  text += "[" + std::string(filled, '#') + std::string(kCells - filled, '-') + "] ";
  char count[32];
  std::snprintf(count, sizeof count, "%3d/%d", lines, total);
  text += count;
  if (lines > 0 && lines < total) {
    const double left = elapsed_seconds / lines * (total - lines);
    std::snprintf(count, sizeof count, " %3.0f s", std::ceil(left));
    text += count;
  } else {
    text += "      ";
  }
  return text;
}

namespace {

// A tty given with --port is never empty: an unset variable in a script must
// not fall back to discovery and reach another adapter.
std::string PortRefusal(const Arguments& o) {
  const std::string* port = o.Value("--port");
  if (port && port->empty()) return "--port \"\": no port named (an unset variable?); nothing sent";
  return "";
}

// The transfer as it ended, appended to the history before the end is told
// (the caller prints the results); a history that cannot be written is said,
// and changes nothing of the transfer's outcome.
void RecordTransfer(int status, Reporter& r) {
  if (!g_noting) return;
  g_note.time = HistoryTimeText(std::time(nullptr));
  g_note.outcome = status == kExitOk            ? HistoryOutcome::COMPLETE
                   : status == kExitInterrupted ? HistoryOutcome::STOPPED
                                                : HistoryOutcome::FAILED;
  if (g_note.outcome == HistoryOutcome::COMPLETE) g_note.phase.clear();
  if (g_note.phase != "write") g_note.lines = -1;
  if (g_note.outcome == HistoryOutcome::FAILED)
    g_note.reason = r.Failure().substr(0, r.Failure().find('\n'));
  if (const std::string error = RecordInHistory(g_note); !error.empty())
    r.Message("the history was not written: " + error);
}

int ShowHistory(const Arguments& o, Reporter& r, std::ostream& out) {
  const std::string path = HistoryFilePath();
  std::string error;
  const History history = ReadHistoryFile(path, &error);
  if (!error.empty()) return Fail(r, error);
  for (const DamagedLine& damaged : history.damaged) r.Message(DamagedLineText(path, damaged));
  out << (o.Has("--json") ? HistoryJson(path, history) : HistoryText(history));
  return kExitOk;
}

// A restore puts a whole building's database back: the user names it with
// --yes once told which building and which moment the backup holds.
std::string RestoreQuestion(const std::string& path, const std::vector<std::uint8_t>& file) {
  const MssDecodeResult decoded = DecodeMssFile(file);
  const std::string address = AddressLineOf(decoded.model, decoded.image);
  const std::string when = BackupTimeText(Utf8FromPath(PathFromUtf8(path).filename()));
  return path + " holds the " + ModelName(decoded.model) + " panel's memory" +
         (address.empty() ? " (no address text)" : " of " + address) +
         (when.empty() ? "" : " as it was at " + when) +
         ": give --yes to put it back into the panel (its present memory is backed up first)";
}

int RunCommand(const std::string& command, const Arguments& o, Reporter& r, std::ostream& out) {
  if (const std::string problem = o.error.empty() ? MissingOption(command, o) : o.error;
      !problem.empty()) {
    Fail(r, problem);
    r.Usage(kSyntax.at(command).usage);
    return kExitRefused;
  }
  if (const std::string refusal = PortRefusal(o); !refusal.empty()) return Fail(r, refusal);
  std::string unusable;
  const Inputs in = ReadInputs(command, o, &unusable);
  if (!unusable.empty()) return Fail(r, unusable);

  if (command == "restore" && !o.Has("--yes"))
    return Fail(r, RestoreQuestion(o.positional[0], in.file));

  static char name[] = "talvorn-mss";
  static char* argv[] = {name, nullptr};
  InitPlatformWithoutWindows(1, argv);
  if (command == "history") return ShowHistory(o, r, out);
  PanelTransfer panel;
  panel.SetProgress([&r](const std::string& phase, int lines) {
    if (g_noting && g_note.phase == "write") g_note.lines = lines;
    r.Progress(phase, lines);
  });
  const StepResult connected = panel.Connect(GivenPort(o));
  if (command == "status") return Status(o, panel, connected, r, out);
  if (!connected.ok()) return StepFailed(r, connected);
  if (command == "verify") return Verify(o, panel, r, out, *in.database, in.file);
  const int status = command == "read"      ? Read(o, panel, r, out)
                     : command == "erase"   ? Write(o, panel, r, out, nullptr)
                     : command == "restore" ? Write(o, panel, r, out, &in.file, true)
                                            : Write(o, panel, r, out, &in.file);
  RecordTransfer(status, r);
  return status;
}

}  // namespace

int RunTransferCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       bool progress) {
  const std::string& command = args.at(0);
  const CommandSyntax& syntax = kSyntax.at(command);
  const Arguments o = Parse(args, syntax);
  if (o.help) {
    out << syntax.usage << kPanelCommandsHelp;
    return kExitOk;
  }
  Reporter r(err, progress);
  const int status = RunCommand(command, o, r, out);
  if (o.Has("--json") && command != "status" && !r.Failure().empty())
    out << ErrorJson(command, status, r.Failure());
  return status;
}
