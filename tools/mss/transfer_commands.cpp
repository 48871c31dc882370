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
#include <filesystem>
#include <map>
#include <optional>

#include "db/mss_file.h"
#include "platform/platform.h"
#include "tools/mss/arguments.h"
#include "tools/mss/json_writer.h"
#include "tools/mss/mss_cli.h"
#include "tools/mss/mss_database.h"
#include "tools/mss/mss_diff.h"
#include "tools/mss/output_file.h"
#include "tools/mss/panel_transfer.h"
#include "tools/mss/reports.h"

namespace {

constexpr char kProgram[] = "talvorn-mss";
constexpr std::size_t kSendFileLimit = 1
                                       << 20;  // far above any database; the load reads whole files

struct CommandSyntax {
  std::string usage;
  std::vector<std::string> with_value;
  std::vector<std::string> flags;
  std::size_t files;  // positional arguments
};

const std::map<std::string, CommandSyntax> kSyntax = {
    {"read",
     {"usage: talvorn-mss read -o FILE.mss [--port TTY] [--json]\n"
      "Reads the panel's memory into FILE.mss, the same bytes as the main window's\n"
      "\"Salveaza in P.C.\" saves. The file is written only after a complete read.\n",
      {"-o", "--port"},
      {"--json"},
      0}},
    {"send",
     {"usage: talvorn-mss send FILE.mss [--port TTY] [--no-verify] [--backup OUT.mss] [--force]\n"
      "                        [--json]\n"
      "Sends FILE.mss into the panel as \"Trimite\" does, then reads the panel back and\n"
      "compares its 256 image lines with the file's (not with --no-verify): exit status\n"
      "1 when they differ. --backup first reads the panel into OUT.mss. A file for the\n"
      "other model than the panel's is refused (exit status 2) unless --force is given.\n",
      {"--port", "--backup"},
      {"--no-verify", "--force", "--json"},
      1}},
    {"erase",
     {"usage: talvorn-mss erase --yes [--port TTY] [--backup OUT.mss] [--json]\n"
      "Erases the panel's memory (all 0xFF) as \"Sterge memorie\" does. Refused without\n"
      "--yes. --backup first reads the panel into OUT.mss.\n",
      {"--port", "--backup"},
      {"--yes", "--json"},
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
};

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

  // One line on stderr; a bar being drawn is ended first.
  void Message(const std::string& text) {
    if (progress_ && !phase_.empty()) err_ << "\n";
    phase_.clear();
    err_ << kProgram << ": " << text << "\n";
  }

 private:
  std::ostream& err_;
  bool progress_;
  std::string phase_;
  std::chrono::steady_clock::time_point start_;
};

int Fail(Reporter& r, const std::string& text, int status = kExitRefused) {
  r.Message(text);
  return status;
}

// A step that did not end: the one-line reason and the exit status; `after`
// says what became of the files or the panel once the step had begun.
int StepFailed(Reporter& r, const StepResult& step, const std::string& after = "") {
  const std::string tail = after.empty() || step.end == StepEnd::REFUSED ? "" : "; " + after;
  if (step.end == StepEnd::INTERRUPTED) return Fail(r, "interrupted" + tail, kExitInterrupted);
  return Fail(r, step.reason + tail);
}

std::string ModelKey(PanelModel model) {
  return model == MODEL_KESTRIN ? "kestrin" : model == MODEL_MORVANE ? "morvane" : "none";
}

// Reads the panel into `path` (the backup of a send or an erase, or the read
// itself); false after telling why.
bool ReadInto(PanelTransfer& panel, Reporter& r, const std::string& path, const std::string& phase,
              const std::string& if_failed, int* status) {
  const ReadResult read = panel.Read(phase);
  if (!read.step.ok()) {
    *status = StepFailed(r, read.step, if_failed);
    return false;
  }
  const std::string failure = WriteOutputFile(
      path, {reinterpret_cast<const char*>(read.file.data()), read.file.size()});
  if (!failure.empty()) {
    *status = Fail(r, failure);
    return false;
  }
  return true;
}

std::string WriteCutShort(const std::string& backup) {
  return "the panel may hold part of the data" +
         (backup.empty() ? "" : ", its earlier memory is in " + backup);
}

// ---- the commands ------------------------------------------------------------------

int Read(const Arguments& o, PanelTransfer& panel, Reporter& r, std::ostream& out) {
  const std::string path = o.ValueOr("-o");
  int status = kExitOk;
  if (!ReadInto(panel, r, path, "Citire", "nothing written", &status)) return status;
  if (o.Has("--json")) {
    JsonWriter j;
    j.BeginObject().Key("command").String("read").Key("device").String(panel.Device());
    j.Key("model").String(ModelKey(panel.Model())).Key("file").String(path).EndObject();
    out << j.Text();
  } else {
    out << path << ": read from the " << ModelName(panel.Model()) << " panel on " << panel.Device()
        << "\n";
  }
  return kExitOk;
}

// A file for the other model would leave the panel with a database it cannot
// use: refused before anything is read or sent, unless the user insists.
std::string ModelRefusal(const Arguments& o, const PanelTransfer& panel,
                         const std::vector<std::uint8_t>& file) {
  const PanelModel model = ModelOfCode(file[kMssModelCodeOffset]);
  if (model == panel.Model() || o.Has("--force")) return "";
  return o.positional[0] + ": the file is for a " + ModelName(model) + " panel, the panel on " +
         panel.Device() + " is a " + ModelName(panel.Model()) +
         " panel: nothing sent (--force sends it all the same)";
}

int Write(const Arguments& o, PanelTransfer& panel, Reporter& r, std::ostream& out,
          const std::vector<std::uint8_t>* file) {
  if (file) {
    if (const std::string refusal = ModelRefusal(o, panel, *file); !refusal.empty())
      return Fail(r, refusal);
  }
  const std::string backup = o.ValueOr("--backup");
  int status = kExitOk;
  if (!backup.empty() &&
      !ReadInto(panel, r, backup, "Copie de siguranta", "no backup written, nothing sent", &status))
    return status;
  const StepResult written = file ? panel.Send(*file, "Trimitere") : panel.Erase("Stergere");
  if (!written.ok()) return StepFailed(r, written, WriteCutShort(backup));

  std::optional<ImageDifference> difference;
  if (file && !o.Has("--no-verify")) {
    const ReadResult back = panel.Read("Verificare");
    if (!back.step.ok())
      return StepFailed(r, back.step, "the file was sent, the read-back did not complete");
    difference = ImageLinesDiffer(*file, back.file);
  }
  const bool differs = difference && difference->lines > 0;
  if (o.Has("--json")) {
    JsonWriter j;
    j.BeginObject()
        .Key("command")
        .String(file ? "send" : "erase")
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
          .Number(difference->first_line);
    out << j.EndObject().Text();
  } else {
    out << (file ? o.positional[0] + ": sent to the " : std::string("erased the "))
        << ModelName(panel.Model()) << " panel on " << panel.Device()
        << (difference && !differs ? ", verified" : "") << "\n";
  }
  if (differs)
    return Fail(r,
                "verify: the panel differs from the file in " + std::to_string(difference->lines) +
                    " image lines, the first is line " + std::to_string(difference->first_line),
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
  if (o.Has("--json")) {
    std::string report = DiffJson(path, panel_name, diff);
    report.pop_back();  // its line feed
    out << "{\"differs\":" << (lines.lines > 0 ? "true" : "false")
        << ",\"lines_differ\":" << lines.lines << ",\"first_line\":" << lines.first_line
        << ",\"diff\":" << report << "}\n";
  } else {
    out << DiffText(path, panel_name, diff);
    if (lines.lines > 0)
      out << "image: " << lines.lines << " lines differ, the first is line " << lines.first_line
          << "\n";
  }
  return lines.lines > 0 ? kExitFound : kExitOk;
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
      *why = std::string(output) + " " + *path + ": the panel's memory is written to a .mss file, not to standard output";
    else if (const std::string refusal = FolderRefusal(*path); !refusal.empty())
      *why = refusal;
  }
  // A backup written over the file being sent or compared would lose it.
  if (const auto clash = OutputClash(o.positional, outputs)) *why = *clash;
  if (!why->empty()) return in;
  if (command == "send") {
    // As the main window's load: the whole file, refused when it is too short.
    FileReadResult read = ReadFileBytes(o.positional[0], kSendFileLimit);
    if (!read.bytes)
      *why = read.error;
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

int RunTransferCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                       bool progress) {
  const std::string& command = args.at(0);
  const CommandSyntax& syntax = kSyntax.at(command);
  const Arguments o = Parse(args, syntax);
  if (o.help) {
    out << syntax.usage;
    return kExitOk;
  }
  Reporter r(err, progress);
  std::string problem = o.error.empty() ? MissingOption(command, o) : o.error;
  if (!problem.empty()) {
    err << kProgram << ": " << problem << "\n" << syntax.usage;
    return kExitRefused;
  }
  std::string unusable;
  const Inputs in = ReadInputs(command, o, &unusable);
  if (!unusable.empty()) return Fail(r, unusable);

  static char name[] = "talvorn-mss";
  static char* argv[] = {name, nullptr};
  InitPlatformWithoutWindows(1, argv);
  PanelTransfer panel;
  panel.SetProgress([&r](const std::string& phase, int lines) { r.Progress(phase, lines); });
  const StepResult connected = panel.Connect(o.ValueOr("--port"));
  if (command == "status") return Status(o, panel, connected, r, out);
  if (!connected.ok()) return StepFailed(r, connected);
  if (command == "read") return Read(o, panel, r, out);
  if (command == "send") return Write(o, panel, r, out, &in.file);
  if (command == "erase") return Write(o, panel, r, out, nullptr);
  return Verify(o, panel, r, out, *in.database, in.file);
}
