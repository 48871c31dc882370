/*
 * Turns the arguments after the program's name into one of five file commands and returns the exit
 * status. RunMssTool handles the no-argument, help and version cases, looks the command up in
 * kCommands, parses its options, and calls the command's Run function with the two output streams.
 * Each command reads its .mss files through ReadMssPath, reports a refusal on err through Refuse
 * or UsageError, and returns kExitOk, kExitFound or kExitRefused. With --json, err is captured so
 * that a refusal also prints a JSON error document on out, built from the lines Failure picks out.
 */
#include "tools/mss/mss_cli.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>

#include "db/csv_tables.h"
#include "tools/mss/arguments.h"
#include "tools/mss/json_writer.h"
#include "tools/mss/mss_check.h"
#include "tools/mss/output_file.h"
#include "tools/mss/reports.h"

namespace {

// Every message a command writes to err begins with this name and ": ", and Failure relies on that
// prefix to tell those messages from a help text that follows them.
constexpr char kProgram[] = "talvorn-mss";

// Printed on err with status 2 when there are no arguments or the command is unknown, and on out
// with status 0 for --help, -h or help.
const char kUsage[] =
    "usage: talvorn-mss COMMAND ARGUMENTS   (talvorn-mss COMMAND --help for one command)\n"
    "Inspect, check, compare, export and import TALVORN panel databases (.mss files).\n"
    "\n"
    "commands:\n"
    "  show FILE [--json]           model, parameters, texts, residents and access codes\n"
    "  check FILE [--json]          what to fix before sending the database to a panel\n"
    "  diff A B [--json]            differences between two databases, field by field\n"
    "  export FILE [--residents OUT.csv] [--codes OUT.csv] [--separator ';']\n"
    "                               the resident list and/or the access codes as CSV\n"
    "  import FILE [--residents IN.csv] [--codes IN.csv] [-o OUT.mss] [--dry-run] [--json]\n"
    "              [--strict]       replace the resident list and/or the access codes\n"
    "\n"
    "options: --opt=VALUE or --opt VALUE; -- ends the options; an output named - is\n"
    "standard output. talvorn-mss --version prints the version.\n"
    "\n"
    "panel commands (over the cable; the adapter is found as TALVORN finds it):\n"
    "  read -o FILE [--port TTY] [--twice]\n"
    "                               the panel's memory into FILE (--twice: read again,\n"
    "                               written only when both reads agree)\n"
    "  send FILE [--port TTY] [--no-verify] [--backup OUT | --no-backup] [--force]\n"
    "                               FILE into the panel after a backup, then read back\n"
    "                               and compared (--force: a file of the other model too)\n"
    "  erase --yes [--port TTY] [--backup OUT | --no-backup]\n"
    "                               the panel's memory erased after a backup\n"
    "  restore BACKUP --yes [--port TTY] [--no-verify] [--backup OUT | --no-backup]\n"
    "                               a backup put back into the panel, as send does\n"
    "  verify FILE [--port TTY]     the panel compared with FILE\n"
    "  status [--port TTY]          the adapter's port, the panel's model and mode\n"
    "  history                      the transfers of the window and the tool, newest\n"
    "                               first, grouped by building, with their outcomes\n"
    "  (each also takes --json; --port TTY: that tty, a relative path from the\n"
    "   current folder, instead of the adapter discovery finds)\n"
    "\n"
    "exit status: 0 success; 1 the databases differ (diff, verify, the read-back of\n"
    "send) or problems were found (check); 2 bad usage, a file that cannot be read\n"
    "or is rejected, or a panel that cannot be reached or a transfer that fails;\n"
    "130 a transfer interrupted (Ctrl+C, SIGTERM, SIGHUP).\n"
    "See docs/talvorn-mss.md for the CSV columns and the JSON shapes.\n";

// Keyed by command name and read with .at() by UsageError and RunMssTool, so every name in
// kCommands needs an entry here or .at() throws std::out_of_range.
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
     "usage: talvorn-mss export FILE [--residents OUT.csv] [--codes OUT.csv] [--separator ';']\n"
     "Writes the residents (columns apartment, name) and/or the access codes (column\n"
     "code, written as =\"123\" so spreadsheets keep them as text) as UTF-8 CSV.\n"
     "--separator ';' separates the columns with semicolons, as a spreadsheet set up\n"
     "for Romanian (or another language with a decimal comma) reads them; ',' (the\n"
     "default) and 'tab' are taken too. A name that begins with = + - @ or ' is\n"
     "written behind a ', so a spreadsheet keeps it as text (import takes the '\n"
     "off again); a name holding a tab or a line end refuses the export, naming\n"
     "its row. An output named - goes to standard output, at most one of the two.\n"},
    {"import",
     "usage: talvorn-mss import FILE [--residents IN.csv] [--codes IN.csv] [-o OUT.mss]\n"
     "                          [--dry-run] [--json] [--strict]\n"
     "Replaces the resident list and/or the access codes of FILE with the rows of\n"
     "the CSV files, under the editor's rules (at most 255 residents, apartments 0\n"
     "to 255, names cut to 16 characters, at most 1000 codes of 0 to 16777215).\n"
     "Separator , ; or tab, UTF-8 (with or without BOM) or Windows-1250. Any row\n"
     "that breaks a rule refuses the whole import, naming its line. Writes OUT.mss,\n"
     "or replaces FILE only after a complete write. Duplicate codes and apartments\n"
     "and cut names are warned about; --strict refuses the import on any warning.\n"
     "--dry-run prints the differences (as diff does) and writes nothing.\n"},
};

using Run = int (*)(const Arguments&, std::ostream&, std::ostream&);
// Describes one command: the function that runs it and the options it accepts, which are handed to
// ParseArguments.
struct Command {
  Run run;
  // Options that stand alone and take no value.
  std::vector<std::string> flags;       // --json, --dry-run, ...
  // Options that take a value, given either as a separate argument or after an '='.
  std::vector<std::string> with_value;  // "--codes FILE" or "--codes=FILE"
};

// The whole argument list, including the command name in args[0], goes to ParseArguments.
Arguments Parse(const std::vector<std::string>& args, const Command& command) {
  return ParseArguments(args, command.flags, command.with_value);
}

// The messages of a failed command, as its JSON error document gives them:
// the lines it wrote under the program's name, without it (a usage text
// that follows them is left out).
std::string Failure(const std::string& said) {
  const std::string prefix = std::string(kProgram) + ": ";
  std::string failure;
  std::istringstream lines(said);
  // A line without the prefix, such as each line of a command help after a usage error, is
  // dropped.
  for (std::string line; std::getline(lines, line);)
    if (line.starts_with(prefix))
      failure += (failure.empty() ? "" : "\n") + line.substr(prefix.size());
  return failure;
}

// Always returns kExitRefused, so callers can write "return Refuse(...)". ReadCsvFile, Write and
// RefuseClash ignore that value and signal failure through their own results.
int Refuse(std::ostream& err, const std::string& message) {
  err << kProgram << ": " << message << "\n";
  return kExitRefused;
}

int UsageError(std::ostream& err, const std::string& command, const std::string& message) {
  // The error message comes first, then that command's full help.
  err << kProgram << ": " << message << "\n" << kCommandHelp.at(command);
  return kExitRefused;
}

// A CSV larger than any list can be is refused after reading one byte past
// the limit, never read whole (a huge file, /dev/zero).
std::optional<std::vector<std::uint8_t>> ReadCsvFile(const std::string& path, std::ostream& err) {
  // The limit allows one byte more than kMaxCsvFileSize. A result that long shows the file is
  // larger than the limit, so the file is never read whole.
  FileReadResult read = ReadFileBytes(path, kMaxCsvFileSize + 1);
  // The error is printed here and nullopt is returned. The caller then returns kExitRefused
  // without printing another message.
  if (!read.bytes) Refuse(err, read.error);
  return std::move(read.bytes);
}

// An output named "-", or one that is the standard output itself, goes to
// `out`; every other one through WriteOutputFile.
bool Write(const std::string& path, const std::string& content, std::ostream& out,
           std::ostream& err) {
  // An output named "-" is written to out; nothing is opened.
  if (IsStandardOutput(path)) {
    out << content;
    return true;
  }
  // WriteOutputFile returns an empty string when the write succeeds, and the message to print
  // otherwise.
  const std::string failure = WriteOutputFile(path, content);
  if (!failure.empty()) Refuse(err, failure);
  return failure.empty();
}

// What the command tells about its writes goes to stderr when a result itself
// goes to stdout, so that stdout holds the result alone.
std::ostream& ReportStream(const std::vector<std::string>& outputs, std::ostream& out,
                           std::ostream& err) {
  // For example, export --residents - --codes c.csv puts the residents CSV on out, so the line
  // "c.csv: N access codes" goes to err.
  return std::any_of(outputs.begin(), outputs.end(), IsStandardOutput) ? err : out;
}

bool RefuseClash(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs,
                 std::ostream& err) {
  // OutputClash compares the input paths with the output paths and returns a message when they
  // clash, or nothing. A clash stops the command before anything is written.
  const auto clash = OutputClash(inputs, outputs);
  if (clash) Refuse(err, *clash + "; nothing written");
  return clash.has_value();
}

int Show(const Arguments& a, std::ostream& out, std::ostream& err) {
  // Exactly one positional argument is required; for none or two, the show help follows the
  // message.
  if (a.positional.size() != 1) return UsageError(err, "show", "show takes one file");
  const MssReadResult read = ReadMssPath(a.positional[0]);
  if (!read.database) return Refuse(err, read.error);
  // Both forms are given the path so that they can name the file.
  out << (a.Has("--json") ? ShowJson(a.positional[0], *read.database)
                          : ShowText(a.positional[0], *read.database));
  return kExitOk;
}

int Check(const Arguments& a, std::ostream& out, std::ostream& err) {
  if (a.positional.size() != 1) return UsageError(err, "check", "check takes one file");
  const MssReadResult read = ReadMssPath(a.positional[0]);
  if (!read.database) return Refuse(err, read.error);
  const std::vector<Finding> findings = CheckDatabase(*read.database);
  out << (a.Has("--json") ? CheckJson(a.positional[0], findings)
                          : CheckText(a.positional[0], findings));
  // Only PROBLEM findings give status 1. A database whose only findings are notes, such as the
  // editor's fill rows, returns 0.
  const bool problem = std::any_of(findings.begin(), findings.end(), [](const Finding& f) {
    return f.severity == Severity::PROBLEM;
  });
  return problem ? kExitFound : kExitOk;
}

int Diff(const Arguments& a, std::ostream& out, std::ostream& err) {
  if (a.positional.size() != 2) return UsageError(err, "diff", "diff takes two files");
  // The second file is read only after the first has been read successfully, so only the first
  // failure is reported.
  const MssReadResult first = ReadMssPath(a.positional[0]);
  if (!first.database) return Refuse(err, first.error);
  const MssReadResult second = ReadMssPath(a.positional[1]);
  if (!second.database) return Refuse(err, second.error);
  // The first file is the "from" side of every change and the second is the "to" side.
  const MssDiff diff = DiffDatabases(*first.database, *second.database);
  out << (a.Has("--json") ? DiffJson(a.positional[0], a.positional[1], diff)
                          : DiffText(a.positional[0], a.positional[1], diff));
  // The status is 1 when any part of the diff is non-empty, as MssDiff::Differs decides.
  return diff.Differs() ? kExitFound : kExitOk;
}

// A Kestrin panel has no resident list: the editor neither reads nor writes one.
bool RefuseKestrinResidents(const MssDatabase& db, const Arguments& a, const std::string& path,
                            std::ostream& err) {
  // The refusal applies only when the database is a Kestrin file and --residents is given. A
  // --codes option alone passes for either model.
  if (db.model != MODEL_KESTRIN || !a.Value("--residents")) return false;
  Refuse(err, path + ": a Kestrin database has no resident list");
  return true;
}

// Collects the values of the given options in the order listed, skipping any option not given. For
// example, export --codes c.csv yields {"c.csv"}.
std::vector<std::string> ValuesOf(const Arguments& a, std::initializer_list<const char*> options) {
  std::vector<std::string> values;
  for (const char* option : options)
    if (const std::string* value = a.Value(option)) values.push_back(*value);
  return values;
}

// The separator given with --separator: scripts read the comma, which stays
// the default; a spreadsheet set up for Romanian opens semicolons in columns.
std::optional<char> SeparatorOf(const Arguments& a) {
  const std::string* given = a.Value("--separator");
  // Without --separator, or with ",", the separator is a comma. "tab" and a literal tab character
  // both give '\t'. Any other value, such as "|", gives nullopt, which Export turns into a usage
  // error.
  if (!given || *given == ",") return ',';
  if (*given == ";") return ';';
  if (*given == "tab" || *given == "\t") return '\t';
  return std::nullopt;
}

int Export(const Arguments& a, std::ostream& out, std::ostream& err) {
  if (a.positional.size() != 1) return UsageError(err, "export", "export takes one file");
  const std::vector<std::string> outputs = ValuesOf(a, {"--residents", "--codes"});
  // The output paths are collected first, so the usage errors come before any file is read.
  if (outputs.empty()) return UsageError(err, "export", "export needs --residents or --codes");
  const std::optional<char> separator = SeparatorOf(a);
  if (!separator) return UsageError(err, "export", "--separator takes ',', ';' or 'tab'");
  // Two CSV files, each with its byte-order mark and header, run together on
  // one stream would read as one broken table.
  if (std::count_if(outputs.begin(), outputs.end(), IsStandardOutput) > 1)
    return Refuse(err, "--residents and --codes both go to standard output; nothing written");
  // The checks that follow run in order: the .mss file must be readable, a Kestrin file refuses
  // --residents, and no output may clash with the input. Any failure returns 2 before anything is
  // written.
  const std::string& path = a.positional[0];
  const MssReadResult read = ReadMssPath(path);
  if (!read.database) return Refuse(err, read.error);
  if (RefuseKestrinResidents(*read.database, a, path, err)) return kExitRefused;
  if (RefuseClash({path}, outputs, err)) return kExitRefused;
  // The dialect is a copy of kCsvForScripts, with only the separator changed.
  CsvDialect dialect = kCsvForScripts;
  dialect.separator = *separator;
  // Every list is checked before anything is written.
  const CsvExport residents = ResidentsToCsv(read.database->residents, dialect);
  if (a.Value("--residents") && !residents.refused.empty()) {
    // Each refused row is named on its own line, and the single "nothing written" line follows
    // them, so that Failure returns them all.
    for (const CsvLineError& e : residents.refused)
      err << kProgram << ": " << path << ": resident row " << e.line << ": " << CsvReasonText(e)
          << "\n";
    return Refuse(err, "nothing written");
  }
  // Chosen once from both outputs, so each count line goes to the stream that carries no CSV.
  std::ostream& report = ReportStream(outputs, out, err);
  if (const std::string* csv = a.Value("--residents")) {
    // A failed write returns 2 at once. When the codes write fails, a residents file already
    // written stays as it is.
    if (!Write(*csv, residents.text, out, err)) return kExitRefused;
    report << *csv << ": " << read.database->residents.size() << " residents\n";
  }
  if (const std::string* csv = a.Value("--codes")) {
    // The codes need no check before writing; CodesToCsv returns the text directly.
    if (!Write(*csv, CodesToCsv(read.database->codes, dialect), out, err)) return kExitRefused;
    report << *csv << ": " << read.database->codes.size() << " access codes\n";
  }
  return kExitOk;
}

// One message about a CSV file: "line 7: apartment 300 is outside 0..255".
struct LineMessage {
  // A line number of 0 makes ReportLines leave out the "line N: " part.
  std::size_t line;  // 0: the file as a whole
  std::string text;
};

// Keeps each error's line number and turns its reason into text with CsvReasonText.
std::vector<LineMessage> Worded(const std::vector<CsvLineError>& errors) {
  std::vector<LineMessage> out;
  for (const CsvLineError& e : errors) out.push_back({e.line, CsvReasonText(e)});
  return out;
}

// Each message is printed as "talvorn-mss: CSV: line N: KIND TEXT", with kind either "" or
// "warning: ". Because every line starts with the program's name, Failure includes warnings as
// well as errors.
void ReportLines(const std::string& csv, const char* kind, const std::vector<LineMessage>& lines,
                 std::ostream& err) {
  for (const LineMessage& m : lines) {
    err << kProgram << ": " << csv << ": ";
    if (m.line) err << "line " << m.line << ": ";
    err << kind << m.text << "\n";
  }
}

// The duplicates that check would find in the imported list, named by the
// CSV's lines: the import still writes them, as the editor would save them.
std::vector<LineMessage> Duplicates(const MssDatabase& db, const char* kind,
                                    const std::vector<std::size_t>& lines) {
  // CheckDatabase runs over the whole result, including the other list, and only findings of the
  // given kind are kept.
  std::vector<LineMessage> found;
  for (const Finding& f : CheckDatabase(db)) {
    if (f.kind != kind) continue;
    std::string where;
    for (std::size_t row : f.rows)
      where +=
          (where.empty() ? "" : ", ") + std::to_string(row <= lines.size() ? lines[row - 1] : row);
    // The text after the finding's first ": " is kept, dropping the part before it.
    const std::string what =
        f.message.substr(f.message.find(": ") + 2);  // "code 5 appears 2 times"
    // The line is 0 because the message names its own lines.
    found.push_back({0, "lines " + where + ": " + what + " (" + kind + ")"});
  }
  return found;
}

// Holds the outcome of one imported CSV until both files have been read.
struct ImportedList {
  std::string csv;
  std::vector<LineMessage> errors;
  std::vector<LineMessage> warnings;
  // The CSV line of each imported row, in table order, which Duplicates uses to map finding rows.
  std::vector<std::size_t> lines;
  // "duplicate_apartment" for residents and "duplicate_code" for codes: the kind of check finding
  // that becomes a warning for this list.
  const char* duplicate_kind;
};

// Every CSV is read and checked before anything is written: one bad line in
// either file refuses the whole import, as does a warning with --strict.
int Import(const Arguments& a, std::ostream& out, std::ostream& err) {
  if (a.positional.size() != 1) return UsageError(err, "import", "import takes one file");
  const std::vector<std::string> inputs = ValuesOf(a, {"--residents", "--codes"});
  if (inputs.empty()) return UsageError(err, "import", "import needs --residents or --codes");
  // RunMssTool applies the same rule when it decides whether to capture err for JSON.
  if (a.Has("--json") && !a.Has("--dry-run"))
    return UsageError(err, "import", "--json goes with --dry-run");
  const std::string& path = a.positional[0];
  // Without -o, FILE itself is the target.
  const std::string target = a.Value("-o") ? *a.Value("-o") : path;
  // A dry run writes nothing, so a clash matters only when the target will be written. The clash
  // is checked before any file is read.
  if (!a.Has("--dry-run") && RefuseClash(inputs, {target}, err)) return kExitRefused;
  const MssReadResult read = ReadMssPath(path);
  if (!read.database) return Refuse(err, read.error);
  if (RefuseKestrinResidents(*read.database, a, path, err)) return kExitRefused;
  // The lists are replaced in a copy of the image, so read.database keeps the original contents
  // for the dry-run diff.
  PanelImage image = read.database->image;
  std::vector<ImportedList> lists;
  if (const std::string* csv = a.Value("--residents")) {
    const auto bytes = ReadCsvFile(*csv, err);
    if (!bytes) return kExitRefused;
    ResidentsImport rows = ResidentsFromCsv(*bytes);
    lists.push_back(
        {*csv, Worded(rows.errors), Worded(rows.warnings), rows.lines, "duplicate_apartment"});
    // The list is replaced only when the CSV has no errors. A list with errors leaves the image as
    // read, and the import is refused further on.
    if (rows.errors.empty()) ReplaceResidents(image, std::move(rows.residents));
  }
  if (const std::string* csv = a.Value("--codes")) {
    // A CSV that cannot be read stops the command at once, before any message about the other
    // list.
    const auto bytes = ReadCsvFile(*csv, err);
    if (!bytes) return kExitRefused;
    const CodesImport rows = CodesFromCsv(*bytes);
    // Reading codes produces no warnings of its own; their only warnings are the duplicates added
    // below.
    lists.push_back({*csv, Worded(rows.errors), {}, rows.lines, "duplicate_code"});
    if (rows.errors.empty()) ReplaceCodes(image, rows.codes);
  }
  // The result is decoded again from the changed image, so Duplicates and the diff see the fields
  // by the image's own rules, as a panel would read them.
  const MssDatabase result = DatabaseOf(read.database->model, image);
  bool refused = false;
  bool warned = false;
  // The errors of every list are printed, so a bad line in each of the two files shows in one run.
  // Duplicates are sought only in lists without errors.
  for (ImportedList& list : lists) {
    ReportLines(list.csv, "", list.errors, err);
    if (!list.errors.empty()) {
      refused = true;
      continue;
    }
    const std::vector<LineMessage> duplicates = Duplicates(result, list.duplicate_kind, list.lines);
    list.warnings.insert(list.warnings.end(), duplicates.begin(), duplicates.end());
    ReportLines(list.csv, "warning: ", list.warnings, err);
    warned |= !list.warnings.empty();
  }
  // Errors always refuse the import, and warnings refuse it only with --strict.
  if (refused || (warned && a.Has("--strict")))
    return Refuse(err, "nothing imported, nothing written");
  if (a.Has("--dry-run")) {
    // The diff runs from the file as read to the result and is labelled with the source and target
    // paths. The status is 0 even when they differ.
    const MssDiff diff = DiffDatabases(*read.database, result);
    out << (a.Has("--json") ? DiffJson(path, target, diff) : DiffText(path, target, diff));
    return kExitOk;
  }
  // The file is encoded from the changed image with the model as read.
  const MssFileBytes file = EncodeMssFile(read.database->model, image);
  if (!Write(target, std::string(file.begin(), file.end()), out, err)) return kExitRefused;
  // When the target is "-", the .mss bytes go to out and this summary goes to err.
  ReportStream({target}, out, err) << target << ": " << result.residents.size() << " residents, "
                                   << result.codes.size() << " access codes\n";
  return kExitOk;
}

// Each name here also needs an entry in kCommandHelp.
const std::map<std::string, Command> kCommands = {
    {"show", {Show, {"--json"}, {}}},
    {"check", {Check, {"--json"}, {}}},
    {"diff", {Diff, {"--json"}, {}}},
    {"export", {Export, {}, {"--residents", "--codes", "--separator"}}},
    {"import", {Import, {"--json", "--dry-run", "--strict"}, {"--residents", "--codes", "-o"}}},
};

}  // namespace

int RunMssTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << kUsage;
    return kExitRefused;
  }
  // Only the first argument is checked for the general help and the version.
  if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    out << kUsage;
    return kExitOk;
  }
  if (args[0] == "--version") {
    out << kProgram << " " << TALVORN_VERSION << "\n";
    return kExitOk;
  }
  const auto command = kCommands.find(args[0]);
  if (command == kCommands.end()) {
    err << kProgram << ": unknown command " << args[0] << "\n" << kUsage;
    return kExitRefused;
  }
  const Arguments a = Parse(args, command->second);
  // A command's --help is checked before a parse error, so it prints the help even when other
  // options are wrong.
  if (a.help) {
    out << kCommandHelp.at(args[0]);
    return kExitOk;
  }
  // A parse error comes before the JSON capture below, so it never produces a JSON error document.
  if (!a.error.empty()) return UsageError(err, args[0], a.error);
  // What --json asks for, import's only with --dry-run (a usage error otherwise).
  const bool json = a.Has("--json") && (args[0] != "import" || a.Has("--dry-run"));
  // Without JSON, the command writes directly to err.
  if (!json) return command->second.run(a, out, err);
  std::ostringstream said;
  // The command writes its messages into said. They are then copied to err unchanged, and only
  // status 2 adds a JSON error document built by ErrorJson on out. Status 1 has its result on out
  // already.
  const int status = command->second.run(a, out, said);
  err << said.str();
  if (status == kExitRefused) out << ErrorJson(args[0], status, Failure(said.str()));
  return status;
}
