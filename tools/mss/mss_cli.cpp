#include "tools/mss/mss_cli.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <map>
#include <optional>

#include "tools/mss/atomic_write.h"
#include "tools/mss/csv_tables.h"
#include "tools/mss/reports.h"

namespace {

constexpr char kProgram[] = "talvorn-mss";

const char kUsage[] =
    "usage: talvorn-mss COMMAND ARGUMENTS   (talvorn-mss COMMAND --help for one command)\n"
    "Inspect, check, compare, export and import TALVORN panel databases (.mss files).\n"
    "\n"
    "commands:\n"
    "  show FILE [--json]           model, parameters, texts, residents and access codes\n"
    "  check FILE [--json]          what to fix before sending the database to a panel\n"
    "  diff A B [--json]            differences between two databases, field by field\n"
    "  export FILE [--residents OUT.csv] [--codes OUT.csv]\n"
    "                               the resident list and/or the access codes as CSV\n"
    "  import FILE [--residents IN.csv] [--codes IN.csv] [-o OUT.mss] [--dry-run] [--json]\n"
    "                               replace the resident list and/or the access codes\n"
    "\n"
    "panel commands (over the cable; the adapter is found as TALVORN finds it):\n"
    "  read -o FILE [--port TTY]    the panel's memory into FILE\n"
    "  send FILE [--port TTY] [--no-verify] [--backup OUT]\n"
    "                               FILE into the panel, then read back and compared\n"
    "  erase --yes [--port TTY] [--backup OUT]\n"
    "                               the panel's memory erased\n"
    "  verify FILE [--port TTY]     the panel compared with FILE\n"
    "  status [--port TTY]          the adapter's port, the panel's model and mode\n"
    "  (each also takes --json)\n"
    "\n"
    "exit status: 0 success; 1 the databases differ (diff, verify, the read-back of\n"
    "send) or problems were found (check); 2 bad usage, a file that cannot be read\n"
    "or is rejected, or a panel that cannot be reached or a transfer that fails;\n"
    "130 a transfer interrupted.\n"
    "See docs/talvorn-mss.md for the CSV columns and the JSON shapes.\n";

const std::map<std::string, std::string> kCommandHelp = {
    {"show",
     "usage: talvorn-mss show FILE [--json]\n"
     "Prints the model, the four parameters, both texts in rows of 16 cells as the\n"
     "panel shows them, the text flags, the residents (row, apartment, name) and the\n"
     "access codes, with their counts. Names and texts are printed as UTF-8.\n"},
    {"check",
     "usage: talvorn-mss check FILE [--json]\n"
     "Lists what an installer should fix before sending: duplicate access codes and\n"
     "apartments, apartment 0 rows (the editor's fill rows are notes), names with\n"
     "trailing garbage or bytes without a character, a code count above 1000,\n"
     "parameters outside the editor's ranges, residents or texts in a Kestrin file.\n"
     "Exit status 1 when there is a problem (notes alone give 0).\n"},
    {"diff",
     "usage: talvorn-mss diff A B [--json]\n"
     "Compares two databases by meaning: model, parameters, text flags, texts (with\n"
     "positions), residents paired by apartment number (added, removed, renamed,\n"
     "reordered) and access codes (added, removed). The trailing byte, in which\n"
     "panel-saved and editor-saved files differ, is ignored. Exit status 1 when\n"
     "they differ.\n"},
    {"export",
     "usage: talvorn-mss export FILE [--residents OUT.csv] [--codes OUT.csv]\n"
     "Writes the residents (columns apartment, name) and/or the access codes (column\n"
     "code, written as =\"123\" so spreadsheets keep them as text) as UTF-8 CSV.\n"},
    {"import",
     "usage: talvorn-mss import FILE [--residents IN.csv] [--codes IN.csv] [-o OUT.mss]\n"
     "                          [--dry-run] [--json]\n"
     "Replaces the resident list and/or the access codes of FILE with the rows of\n"
     "the CSV files, under the editor's rules (at most 255 residents, apartments 0\n"
     "to 255, names cut to 16 characters, at most 1000 codes of 0 to 16777215).\n"
     "Separator , ; or tab, UTF-8 (with or without BOM) or Windows-1250. Any row\n"
     "that breaks a rule refuses the whole import, naming its line. Writes OUT.mss,\n"
     "or replaces FILE only after a complete write. --dry-run prints the differences\n"
     "(as diff does) and writes nothing.\n"},
};

struct Arguments {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;  // options with a value
  bool json = false;
  bool dry_run = false;
  bool help = false;
  std::string error;
};

// Options each command takes; those in `with_value` take the next argument.
Arguments Parse(const std::vector<std::string>& args, const std::vector<std::string>& with_value, bool takes_json,
                bool takes_dry_run) {
  Arguments a;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
      a.help = true;
    } else if (arg == "--json" && takes_json) {
      a.json = true;
    } else if (arg == "--dry-run" && takes_dry_run) {
      a.dry_run = true;
    } else if (std::find(with_value.begin(), with_value.end(), arg) != with_value.end()) {
      if (i + 1 == args.size()) {
        a.error = arg + " needs a file name";
        return a;
      }
      if (a.values.count(arg)) {
        a.error = arg + " given twice";
        return a;
      }
      a.values[arg] = args[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      a.error = "unknown option " + arg;
      return a;
    } else {
      a.positional.push_back(arg);
    }
  }
  return a;
}

int Refuse(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n";
  return kExitRefused;
}

int UsageError(std::ostream& err, const std::string& command, const std::string& message) {
  err << kProgram << ": " << message << "\n" << kCommandHelp.at(command);
  return kExitRefused;
}

std::optional<std::vector<std::uint8_t>> ReadCsvFile(const std::string& path, std::ostream& err) {
  FileReadResult read = ReadFileBytes(path, SIZE_MAX);
  if (!read.bytes) Refuse(err, read.error);
  return std::move(read.bytes);
}

bool Write(const std::string& path, const std::string& content, std::ostream& err) {
  const std::string failure = WriteFileAtomically(path, content);
  if (!failure.empty()) Refuse(err, failure);
  return failure.empty();
}

int Show(const Arguments& a, std::ostream& out, std::ostream& err) {
  if (a.positional.size() != 1) return UsageError(err, "show", "show takes one file");
  const MssReadResult read = ReadMssPath(a.positional[0]);
  if (!read.database) return Refuse(err, read.error);
  out << (a.json ? ShowJson(a.positional[0], *read.database) : ShowText(a.positional[0], *read.database));
  return kExitOk;
}

int Check(const Arguments& a, std::ostream& out, std::ostream& err) {
  if (a.positional.size() != 1) return UsageError(err, "check", "check takes one file");
  const MssReadResult read = ReadMssPath(a.positional[0]);
  if (!read.database) return Refuse(err, read.error);
  const std::vector<Finding> findings = CheckDatabase(*read.database);
  out << (a.json ? CheckJson(a.positional[0], findings) : CheckText(a.positional[0], findings));
  const bool problem = std::any_of(findings.begin(), findings.end(),
                                   [](const Finding& f) { return f.severity == Severity::PROBLEM; });
  return problem ? kExitFound : kExitOk;
}

int Diff(const Arguments& a, std::ostream& out, std::ostream& err) {
  if (a.positional.size() != 2) return UsageError(err, "diff", "diff takes two files");
  const MssReadResult first = ReadMssPath(a.positional[0]);
  if (!first.database) return Refuse(err, first.error);
  const MssReadResult second = ReadMssPath(a.positional[1]);
  if (!second.database) return Refuse(err, second.error);
  const MssDiff diff = DiffDatabases(*first.database, *second.database);
  out << (a.json ? DiffJson(a.positional[0], a.positional[1], diff)
                 : DiffText(a.positional[0], a.positional[1], diff));
  return diff.Differs() ? kExitFound : kExitOk;
}

// A Kestrin panel has no resident list: the editor neither reads nor writes one.
bool RefuseKestrinResidents(const MssDatabase& db, const Arguments& a, const std::string& path, std::ostream& err) {
  if (db.model != MODEL_KESTRIN || !a.values.count("--residents")) return false;
  Refuse(err, path + ": a Kestrin database has no resident list");
  return true;
}

int Export(const Arguments& a, std::ostream& out, std::ostream& err) {
  if (a.positional.size() != 1) return UsageError(err, "export", "export takes one file");
  if (a.values.empty()) return UsageError(err, "export", "export needs --residents or --codes");
  const std::string& path = a.positional[0];
  const MssReadResult read = ReadMssPath(path);
  if (!read.database) return Refuse(err, read.error);
  if (RefuseKestrinResidents(*read.database, a, path, err)) return kExitRefused;
  if (a.values.count("--residents")) {
    const std::string& csv = a.values.at("--residents");
    if (!Write(csv, ResidentsToCsv(read.database->residents), err)) return kExitRefused;
    out << csv << ": " << read.database->residents.size() << " residents\n";
  }
  if (a.values.count("--codes")) {
    const std::string& csv = a.values.at("--codes");
    if (!Write(csv, CodesToCsv(read.database->codes), err)) return kExitRefused;
    out << csv << ": " << read.database->codes.size() << " access codes\n";
  }
  return kExitOk;
}

bool ReportLineErrors(const std::string& csv, const std::vector<CsvLineError>& errors, std::ostream& err) {
  for (const CsvLineError& e : errors) err << kProgram << ": " << csv << ": line " << e.line << ": " << e.reason << "\n";
  return !errors.empty();
}

// Every CSV is read and checked before anything is written: one bad line in
// either file refuses the whole import.
int Import(const Arguments& a, std::ostream& out, std::ostream& err) {
  if (a.positional.size() != 1) return UsageError(err, "import", "import takes one file");
  if (!a.values.count("--residents") && !a.values.count("--codes"))
    return UsageError(err, "import", "import needs --residents or --codes");
  if (a.json && !a.dry_run) return UsageError(err, "import", "--json goes with --dry-run");
  const std::string& path = a.positional[0];
  const MssReadResult read = ReadMssPath(path);
  if (!read.database) return Refuse(err, read.error);
  if (RefuseKestrinResidents(*read.database, a, path, err)) return kExitRefused;
  PanelImage image = read.database->image;
  bool refused = false;
  if (a.values.count("--residents")) {
    const std::string& csv = a.values.at("--residents");
    const auto bytes = ReadCsvFile(csv, err);
    if (!bytes) return kExitRefused;
    ResidentsImport rows = ResidentsFromCsv(*bytes);
    refused |= ReportLineErrors(csv, rows.errors, err);
    for (const CsvLineError& w : rows.warnings) err << kProgram << ": " << csv << ": line " << w.line << ": " << w.reason << "\n";
    if (rows.errors.empty()) ReplaceResidents(image, std::move(rows.residents));
  }
  if (a.values.count("--codes")) {
    const std::string& csv = a.values.at("--codes");
    const auto bytes = ReadCsvFile(csv, err);
    if (!bytes) return kExitRefused;
    const CodesImport rows = CodesFromCsv(*bytes);
    refused |= ReportLineErrors(csv, rows.errors, err);
    if (rows.errors.empty()) ReplaceCodes(image, rows.codes);
  }
  if (refused) return Refuse(err, "nothing imported, nothing written");
  const std::string target = a.values.count("-o") ? a.values.at("-o") : path;
  const MssDatabase result = DatabaseOf(read.database->model, image);
  if (a.dry_run) {
    const MssDiff diff = DiffDatabases(*read.database, result);
    out << (a.json ? DiffJson(path, target, diff) : DiffText(path, target, diff));
    return kExitOk;
  }
  const MssFileBytes file = EncodeMssFile(read.database->model, image);
  if (!Write(target, std::string(file.begin(), file.end()), err)) return kExitRefused;
  out << target << ": " << result.residents.size() << " residents, " << result.codes.size() << " access codes\n";
  return kExitOk;
}

struct Command {
  int (*run)(const Arguments&, std::ostream&, std::ostream&);
  std::vector<std::string> with_value;
  bool json;
  bool dry_run;
};

const std::map<std::string, Command> kCommands = {
    {"show", {Show, {}, true, false}},
    {"check", {Check, {}, true, false}},
    {"diff", {Diff, {}, true, false}},
    {"export", {Export, {"--residents", "--codes"}, false, false}},
    {"import", {Import, {"--residents", "--codes", "-o"}, true, true}},
};

}  // namespace

int RunMssTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << kUsage;
    return kExitRefused;
  }
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    out << kUsage;
    return kExitOk;
  }
  const auto command = kCommands.find(args[0]);
  if (command == kCommands.end()) {
    err << kProgram << ": unknown command " << args[0] << "\n" << kUsage;
    return kExitRefused;
  }
  const Command& c = command->second;
  const Arguments a = Parse(args, c.with_value, c.json, c.dry_run);
  if (a.help) {
    out << kCommandHelp.at(args[0]);
    return kExitOk;
  }
  if (!a.error.empty()) return UsageError(err, args[0], a.error);
  return c.run(a, out, err);
}
