// talvorn-mss export and import: CSV dialects, every refusal with its line,
// round trips for both models, and what an import writes or leaves alone.

#include "db/csv.h"
#include "db/csv_tables.h"
#include "tests/tools/mss_fixture.h"

namespace mss_test {
namespace {

// Views the string's bytes without copying. The span is valid only while s lives, and each call
// here uses it within the same full expression or while the string is still held.
std::span<const std::uint8_t> AsBytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

struct DialectCase {
  const char* name;
  std::string file;
};

// The same three residents as spreadsheets write them.
const DialectCase kDialects[] = {
    {.name = "comma, UTF-8 without BOM, LF, English headers, comma-below S",
     .file = "apartment,name\n12,Ion Popa\n3,Ana \xC8\x98"
             "erban\n7,\"\xC5\xA2uic\xC4\x83, Ion\"\n"},
    {.name = "semicolon, UTF-8 with BOM, CR LF, Romanian headers",
     .file = "\xEF\xBB\xBFNr. Ap.;Nume\r\n12;Ion Popa\r\n3;Ana \xC5\x9E"
             "erban\r\n7;\xC5\xA2uic\xC4\x83, Ion\r\n"},
    {.name = "tab, UTF-8, columns in another order among others, blank lines",
     .file = "Etaj\tNume locatar\tNum\xC4\x83r apartament\n1\tIon Popa\t12\n\n2\tAna \xC5\x9E"
             "erban\t3\n3\t\"\xC5\xA2uic\xC4\x83, Ion\"\t7\n\n"},
    {.name = "semicolon, Windows-1250, quoted apartment as text",
     .file = "Nr.Ap.;Nume\r\n\"=\"\"12\"\"\";Ion Popa\r\n3;Ana \xAA"
             "erban\r\n007;\xDEuic\xE3, Ion\r\n"},
    {.name = "capital Romanian headers, apartment as text unquoted",
     .file = "NUM\xC4\x82R APARTAMENT;NUME LOCATAR\n=\"12\";Ion Popa\n3;Ana \xC8\x98"
             "erban\n7;\xC5\xA2uic\xC4\x83, Ion\n"},
};

// Five files differ in separator, byte-order mark, line ends, header language and case, column
// order and encoding, yet must give the same three residents in the same order. The expected names
// use the bytes that the Windows-1250 file carries, so the UTF-8 files must come out in those
// bytes too. The ="12" text forms and 007 must read as plain numbers.
TEST(MssCsv, DialectsGiveTheSameResidents) {
  const std::vector<Resident> expected = {{12, Name("Ion Popa")},
                                          {3, Name("Ana \xAA"
                                                   "erban")},
                                          {7, Name("\xDEuic\xE3, Ion")}};
  for (const DialectCase& c : kDialects) {
    SCOPED_TRACE(c.name);
    const ResidentsImport got = ResidentsFromCsv(AsBytes(c.file));
    // The streamed message reads errors[0] only when the assertion fails, which is exactly when
    // errors is not empty.
    ASSERT_TRUE(got.errors.empty()) << got.errors[0].line << ": " << CsvReasonText(got.errors[0]);
    ASSERT_EQ(got.residents.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(got.residents[i].apartment, expected[i].apartment);
      EXPECT_EQ(got.residents[i].name, expected[i].name);
    }
  }
}

TEST(MssCsv, CodesAsSpreadsheetsKeepThem) {
  // The code column is found under a Romanian header, and the other column is ignored. The quoted
  // ="..." text form drops its leading zeros, spaces around 16777215 are trimmed, and 0 and
  // 16777215 are the ends of the range.
  const CodesImport got = CodesFromCsv(
      AsBytes("Cod acces;Nota\r\n\"=\"\"0000042\"\"\";x\r\n 16777215 ;\r\n0;\r\n=\"007\";\r\n"));
  ASSERT_TRUE(got.errors.empty()) << CsvReasonText(got.errors[0]);
  EXPECT_EQ(got.codes, (std::vector<std::uint32_t>{42, 16777215, 0, 7}));
  EXPECT_EQ(got.lines, (std::vector<std::size_t>{2, 3, 4, 5}));
}

// A quote opens a quoted field only as the field's first character; anywhere
// else it is an ordinary character, as in spreadsheets and RFC 4180.
TEST(MssCsv, FieldsAsSpreadsheetsReadThem) {
  // `row` is records[1], since the header is records[0].
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> row;  // the second record
  } cases[] = {
      {"quotes inside an unquoted field", "a,b\n2,Ion \"Nelu\" Pop\n", {"2", "Ion \"Nelu\" Pop"}},
      {"one quote inside an unquoted field", "a,b\n1,Ab\"c\n", {"1", "Ab\"c"}},
      {"the text form unquoted", "a\n=\"00042\"\n", {"=\"00042\""}},
      {"doubled quote inside a quoted field", "a,b\n\"x\"\"y\",z\n", {"x\"y", "z"}},
      {"separator inside quotes, the header's quote inside a name",
       "Nume \"x\";b\n\"1,5\";x\n",
       {"1,5", "x"}},
      {"overlong and surrogate sequences are no UTF-8: Windows-1250",
       "a,b\n\xE0\x80\xAF,\xED\xA0\x80\n",
       {"\xC5\x95\xE2\x82\xAC\xC5\xBB", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}},
  };
  // Each file must give exactly two records. The last case's bytes are not valid UTF-8, so the
  // reader takes them as Windows-1250 and returns the fields as UTF-8 text.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const CsvReadResult read = ReadCsv(AsBytes(c.file));
    ASSERT_TRUE(read.table) << static_cast<int>(read.error);
    ASSERT_EQ(read.table->records.size(), 2u);
    EXPECT_EQ(read.table->records[1].fields, c.row);
  }
}

std::string Lines(const std::string& header, std::size_t count, const std::string& row) {
  std::string out = header + "\n";
  for (std::size_t i = 0; i < count; ++i) out += row + "\n";
  return out;
}

// `codes` chooses CodesFromCsv over ResidentsFromCsv. `line` is the 1-based file line the refusal
// names, or 0 when the whole file is refused. `reason` must appear in CsvReasonText.
struct RefusalCase {
  const char* name;
  bool codes = false;
  std::string file;
  std::size_t line;
  const char* reason;
};

const RefusalCase kRefusals[] = {
    {.name = "apartment above 255",
     .file = "apartment,name\n1,Ion\n256,Ana\n",
     .line = 3,
     .reason = "apartment 256 is outside 0..255"},
    {.name = "apartment not a number",
     .file = "apartment,name\n12a,Ion\n",
     .line = 2,
     .reason = "apartment \"12a\" is not a whole number"},
    {.name = "negative apartment",
     .file = "apartment,name\n-1,Ion\n",
     .line = 2,
     .reason = "apartment \"-1\" is not a whole number"},
    {.name = "apartment missing",
     .file = "apartment,name\n1,Ion\n,Ana\n",
     .line = 3,
     .reason = "apartment is empty"},
    {.name = "line counted past a field on two lines and a blank line",
     .file = "apartment,name,note\n1,Ion,\"two\nlines\"\n\n300,Ana,\n",
     .line = 5,
     .reason = "apartment 300"},
    {.name = "character the panel does not have",
     .file = "apartment,name\n1,Ion \xE2\x9C\x93\n",
     .line = 2,
     .reason = "outside the panel's character set"},
    {.name = "control character in a name",
     .file = "apartment,name\n1,\"Ion\tPopa\"\n",
     .line = 2,
     .reason = "outside the panel's character set"},
    {.name = "quote never closed",
     .file = "apartment,name\n1,Ion\n2,\"Ana\n3,Dan\n",
     .line = 3,
     .reason = "a quoted field is not closed"},
    {.name = "field on the second line of its record",
     .file = "note,apartment,name\n\"two\nlines\",300,Ion\n",
     .line = 3,
     .reason = "apartment 300"},
    {.name = "more fields than columns",
     .file = "apartment,name\n12,Pop,Ion\n",
     .line = 2,
     .reason = "3 fields, the header row has 2"},
    {.name = "UTF-16 with its byte-order mark",
     .file = std::string("\xFF\xFE"
                         "a\0p\0,\0n\0",
                         10),
     .line = 1,
     .reason = "UTF-16 is not read; save as CSV UTF-8"},
    {.name = "UTF-16 without a byte-order mark",
     .file = std::string("a\0p\0,\0n\0\n\0", 10),
     .line = 1,
     .reason = "UTF-16 is not read"},
    {.name = "UTF-32 with its byte-order mark, not taken for UTF-16",
     .file = std::string("\xFF\xFE\0\0"
                         "a\0\0\0",
                         8),
     .line = 1,
     .reason = "UTF-32 is not read; save as CSV UTF-8"},
    {.name = "UTF-32 big-endian without a byte-order mark",
     .file = std::string("\0\0\0a\0\0\0p", 8),
     .line = 1,
     .reason = "UTF-32 is not read"},
    {.name = "the name column twice, in two languages",
     .file = "Nume;Nr.Ap.;Name\n1;2;3\n",
     .line = 1,
     .reason = "two name columns in the header row (columns 1 and 3)"},
    {.name = "the code column twice, spelled alike",
     .codes = true,
     .file = "\n\ncod,x,Cod\n1,,2\n",
     .line = 3,
     .reason = "two code columns in the header row (columns 1 and 3)"},
    {.name = "larger than any list",
     .file = std::string(kMaxCsvFileSize + 1, '\n'),
     .line = 0,
     .reason = "larger than any resident or code list can be (256 KiB)"},
    {.name = "no name column",
     .file = "apartment,floor\n1,2\n",
     .line = 1,
     .reason = "no name column"},
    {.name = "no header", .file = "", .line = 1, .reason = "no header row"},
    {.name = "256 residents",
     .file = Lines("apartment,name", 256, "1,Ion"),
     .line = 257,
     .reason = "more than 255 residents"},
    {.name = "code above 24 bits",
     .codes = true,
     .file = "code\n1\n16777216\n",
     .line = 3,
     .reason = "code 16777216 is outside 0..16777215"},
    {.name = "code far too large",
     .codes = true,
     .file = "code\n99999999999999999999999\n",
     .line = 2,
     .reason = "is outside 0..16777215"},
    {.name = "code in hexadecimal",
     .codes = true,
     .file = "code\n0x12\n",
     .line = 2,
     .reason = "code \"0x12\" is not a whole number"},
    {.name = "a number with thousands separators",
     .codes = true,
     .file = "code\n1,234,567\n",
     .line = 2,
     .reason = "3 fields, the header row has 1"},
    {.name = "code missing",
     .codes = true,
     .file = "code;note\n;tag lost\n",
     .line = 2,
     .reason = "code is empty"},
    {.name = "no code column",
     .codes = true,
     .file = "apartment\n1\n",
     .line = 1,
     .reason = "no code column"},
    {.name = "1001 codes",
     .codes = true,
     .file = Lines("code", 1001, "5"),
     .line = 1002,
     .reason = "more than 1000 access codes"},
};

// One fault per file means exactly one error is expected, naming that fault's line.
TEST(MssCsv, EveryRefusalNamesItsLine) {
  for (const RefusalCase& c : kRefusals) {
    SCOPED_TRACE(c.name);
    const std::vector<CsvLineError> errors =
        c.codes ? CodesFromCsv(AsBytes(c.file)).errors : ResidentsFromCsv(AsBytes(c.file)).errors;
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].line, c.line);
    EXPECT_NE(CsvReasonText(errors[0]).find(c.reason), std::string::npos)
        << CsvReasonText(errors[0]);
  }
}

TEST(MssCsv, LongNamesAreCutTo16WithAWarning) {
  const ResidentsImport got =
      ResidentsFromCsv(AsBytes("apartment,name\n4,Ionescu Maria Magdalena\n"));
  ASSERT_TRUE(got.errors.empty());
  EXPECT_EQ(got.residents[0].name, Name("Ionescu Maria Ma"));
  ASSERT_EQ(got.warnings.size(), 1u);
  EXPECT_EQ(got.warnings[0].line, 2u);
}

class MssExportImport : public MssFolder {};

// Fills both lists to the most an import accepts, 255 residents and 1000 codes, using names that
// test quoting and formula marks.
Fields FullMorvane() {
  Fields f;
  f.parameters = {20, 4, 15, 15};
  f.residents.clear();
  // Romanian letters, a full 16 characters, quotes and separators, and names
  // a spreadsheet would take as formulas.
  const std::string names[] = {
      "\xAA"
      "tefan \xE2\xEE",
      "\xDE"
      "epe\xBA \xE3",
      "Ionescu Magdalen",
      "  Dan, \"Nea\"",
      "=HYPERLINK(\"x\")",
      "@SUM(A1)",
      "-Ion",
      "+40 721",
      "'Ana",
      "'=1+1"};
  // Apartments are i % 256, which is 0 through 254 here, and names cycle through the ten above.
  for (int i = 0; i < 255; ++i)
    f.residents.push_back({std::uint16_t(i % 256), Name(names[i % std::size(names)])});
  f.codes.clear();
  // Codes are 0, then i * 16001 for indexes 1 to 998 (998 * 16001 = 15968998, still under 24
  // bits), then 16777215. All are distinct, and both ends of the range are covered.
  for (std::uint32_t i = 0; i < 1000; ++i)
    f.codes.push_back(i == 0 ? 0 : i == 999 ? 16777215 : i * 16001);
  return f;
}

// `separator` defaults to a comma.
struct RoundTripCase {
  const char* name;
  PanelModel model;
  PanelImage image;
  const char* separator = ",";
};

// For each case, the original's lists are exported to CSV and imported into a copy that holds
// other lists. The output must equal the original byte for byte, and diff must find no difference.
// Residents take part only for Morvane, since a Kestrin database has none.
TEST_F(MssExportImport, ExportThenImportGivesTheSameFile) {
  Fields one;
  one.residents = {{9, Name("Ion")}};  // with the editor's two fill rows
  const RoundTripCase cases[] = {
      {"full Morvane", MODEL_MORVANE, EditorImage(FullMorvane())},
      {"full Morvane, semicolons", MODEL_MORVANE, EditorImage(FullMorvane()), ";"},
      {"Morvane with fill rows", MODEL_MORVANE, EditorImage(one)},
      {"full Kestrin", MODEL_KESTRIN, KestrinImage(FullMorvane().codes)},
      {"Kestrin without codes", MODEL_KESTRIN, KestrinImage({})},
  };
  for (const RoundTripCase& c : cases) {
    SCOPED_TRACE(c.name);
    const bool morvane = c.model == MODEL_MORVANE;
    const std::string original = WriteMss("original.mss", c.model, c.image);
    // The lists are exported, then imported into a copy whose lists differ.
    PanelImage changed = c.image;
    // These lists differ from every case's original, so an import that left a list untouched would
    // fail the comparison.
    if (morvane)
      WriteResidents(changed, std::vector<Resident>{
                                  {1, Name("X")}, {2, Name("Y")}, {3, Name("Z")}, {4, Name("W")}});
    WriteAccessCodes(changed, std::vector<std::uint32_t>{1, 2, 3});
    const std::string base = WriteMss("base.mss", c.model, changed);
    std::vector<std::string> export_args = {"export",          original,      "--codes",
                                            Path("codes.csv"), "--separator", c.separator};
    std::vector<std::string> import_args = {"import",          base, "--codes",
                                            Path("codes.csv"), "-o", Path("out.mss")};
    if (morvane) {
      export_args.insert(export_args.end(), {"--residents", Path("residents.csv")});
      import_args.insert(import_args.end(), {"--residents", Path("residents.csv")});
    }
    const ToolRun exported = RunTool(export_args);
    ASSERT_EQ(exported.status, kExitOk) << exported.err;
    const ToolRun imported = RunTool(import_args);
    ASSERT_EQ(imported.status, kExitOk) << imported.err;
    // The whole files are compared, so everything outside the lists must survive the import too.
    EXPECT_TRUE(ReadBytes("out.mss") == ReadBytes("original.mss"));
    EXPECT_EQ(RunTool({"diff", original, Path("out.mss")}).status, kExitOk);
  }
}

// Names a spreadsheet would evaluate go out behind a ' (and a name that
// begins with ' gets one more, which the import takes off again).
TEST_F(MssExportImport, ExportedCsvKeepsCodesAndFormulasAsText) {
  Fields f;
  f.residents = {{1, Name("Ion, \"Nea\"")},
                 {2, Name("\xAA"
                          "tefan")},
                 {3, Name("=HYPERLINK(\"x\")")},
                 {4, Name("@SUM(A1)")},
                 {5, Name("-Ion")},
                 {6, Name("'Ana")}};
  f.codes = {7, 16777215};
  const std::string db = WriteMss("db.mss", MODEL_MORVANE, EditorImage(f));
  // Each export is compared byte for byte. The expected output has a byte-order mark, CR LF line
  // ends, and English headers whatever the separator. A field holding the separator or a quote is
  // quoted, with its quotes doubled. Codes appear as quoted ="n" text.
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::string residents;
    std::string codes;
  } cases[] = {
      {.name = "commas, as scripts have them",
       .options = {},
       .residents =
           "\xEF\xBB\xBF"
           "apartment,name\r\n1,\"Ion, \"\"Nea\"\"\"\r\n2,\xC5\x9E"
           "tefan\r\n3,\"'=HYPERLINK(\"\"x\"\")\"\r\n4,'@SUM(A1)\r\n5,'-Ion\r\n6,''Ana\r\n",
       .codes = "\xEF\xBB\xBF"
                "code\r\n\"=\"\"7\"\"\"\r\n\"=\"\"16777215\"\"\"\r\n"},
      {.name = "semicolons, the headers kept",
       .options = {"--separator", ";"},
       .residents =
           "\xEF\xBB\xBF"
           "apartment;name\r\n1;\"Ion, \"\"Nea\"\"\"\r\n2;\xC5\x9E"
           "tefan\r\n3;\"'=HYPERLINK(\"\"x\"\")\"\r\n4;'@SUM(A1)\r\n5;'-Ion\r\n6;''Ana\r\n",
       .codes = "\xEF\xBB\xBF"
                "code\r\n\"=\"\"7\"\"\"\r\n\"=\"\"16777215\"\"\"\r\n"},
      {.name = "tabs",
       .options = {"--separator=tab"},
       .residents =
           "\xEF\xBB\xBF"
           "apartment\tname\r\n1\t\"Ion, \"\"Nea\"\"\"\r\n2\t\xC5\x9E"
           "tefan\r\n3\t\"'=HYPERLINK(\"\"x\"\")\"\r\n4\t'@SUM(A1)\r\n5\t'-Ion\r\n6\t''Ana\r\n",
       .codes = "\xEF\xBB\xBF"
                "code\r\n\"=\"\"7\"\"\"\r\n\"=\"\"16777215\"\"\"\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"export",      db,        "--residents",
                                     Path("r.csv"), "--codes", Path("c.csv")};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ToolRun r = RunTool(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(ReadBytes("r.csv"), c.residents);
    EXPECT_EQ(ReadBytes("c.csv"), c.codes);
    // Reading the export back must give the original names, with the added ' marks taken off
    // again.
    const ResidentsImport back = ResidentsFromCsv(AsBytes(ReadBytes("r.csv")));
    ASSERT_TRUE(back.errors.empty());
    ASSERT_EQ(back.residents.size(), f.residents.size());
    for (std::size_t i = 0; i < f.residents.size(); ++i)
      EXPECT_EQ(back.residents[i].name, f.residents[i].name) << i;
  }
}

// A ' is taken off only before what a spreadsheet would evaluate (or a second
// '), so a name like 'Ion from an earlier export or a hand-made file stays.
TEST(MssCsv, TheImportTakesOffOnlyTheMarkTheExportAdds) {
  // "'=1+1" loses its mark, while "'Ion" and a lone "'" keep theirs. "''Ana" loses one mark, and
  // the quoted "'-Dan, Pop" loses its mark too. A ' after a leading space is not the first
  // character, so it stays.
  const ResidentsImport got = ResidentsFromCsv(
      AsBytes("apartment,name\n1,'=1+1\n2,'Ion\n3,''Ana\n4,'\n5,\"'-Dan, Pop\"\n6, '@x\n"));
  ASSERT_TRUE(got.errors.empty()) << CsvReasonText(got.errors[0]);
  std::vector<Bytes> names;
  for (const Resident& r : got.residents) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<Bytes>{Name("=1+1"), Name("'Ion"), Name("'Ana"), Name("'"),
                                       Name("-Dan, Pop"), Name(" '@x")}));
}

// Each refusal of an export leaves no file behind and nothing on stdout.
TEST_F(MssExportImport, AnExportThatCouldNotBeReadBackIsRefused) {
  Fields f;
  // Rows 2 to 4 each hold a tab, a CR or an LF, and each row gives its own error line.
  f.residents = {{1, Name("Ion")}, {2, Name("Ana\tPop")}, {3, Name("Dan\r")}, {4, Name("E\nva")}};
  const std::string db = WriteMss("db.mss", MODEL_MORVANE, EditorImage(f));
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {.name = "names with a tab, a carriage return and a line feed",
       .args = {"export", db, "--codes", Path("c.csv"), "--residents", Path("r.csv")},
       .err = "talvorn-mss: " + db +
              ": resident row 2: the name holds a tab or a line end, which the panel cannot show\n"
              "talvorn-mss: " +
              db +
              ": resident row 3: the name holds a tab or a line end, which the panel cannot show\n"
              "talvorn-mss: " +
              db +
              ": resident row 4: the name holds a tab or a line end, which the panel cannot show\n"
              "talvorn-mss: nothing written\n"},
      {.name = "two outputs to one stream",
       .args = {"export", db, "--residents", "-", "--codes", "-"},
       .err = "talvorn-mss: --residents and --codes both go to standard output; nothing written\n"},
      {.name = "a separator the import would not find",
       .args = {"export", db, "--codes", Path("c.csv"), "--separator", "|"},
       .err = "talvorn-mss: --separator takes ',', ';' or 'tab'\n"},
  };
  // Every case must exit with kExitRefused, print nothing on stdout and begin stderr with `err`.
  // Neither CSV may exist afterwards, so no partial file is left.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolRun r = RunTool(c.args);
    EXPECT_EQ(r.status, kExitRefused);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
    EXPECT_FALSE(fs::exists(Path("c.csv")));
    EXPECT_FALSE(fs::exists(Path("r.csv")));
  }
  // The codes hold no names: they still go out alone.
  EXPECT_EQ(RunTool({"export", db, "--codes", Path("c.csv")}).status, kExitOk);
}

TEST_F(MssExportImport, RefusedImportWritesNothing) {
  const std::string db = WriteMss("db.mss", MODEL_MORVANE, EditorImage());
  const std::string before = ReadBytes("db.mss");
  WriteBytes("good.csv", "apartment,name\n5,Ana\n");
  WriteBytes("bad.csv", "code\n1\nx\n2\n99999999\n");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"import", db, "--residents", Path("good.csv"), "--codes",
                                 Path("bad.csv")},
        std::vector<std::string>{"import", db, "--codes", Path("bad.csv"), "-o",
                                 Path("out.mss")}}) {
    const ToolRun r = RunTool(args);
    EXPECT_EQ(r.status, kExitRefused);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(Path("bad.csv") + ": line 3: code \"x\" is not a whole number"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find(Path("bad.csv") + ": line 5: code 99999999 is outside"), std::string::npos)
        << r.err;
    EXPECT_EQ(ReadBytes("db.mss"), before);
    EXPECT_FALSE(fs::exists(Path("out.mss")));
  }
  // db.mss, good.csv and bad.csv must be the folder's only entries.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()),
            3);  // no temporary left
}

TEST_F(MssExportImport, DryRunShowsTheChangeAndWritesNothing) {
  const std::string db = WriteMss("db.mss", MODEL_MORVANE, EditorImage());
  const std::string before = ReadBytes("db.mss");
  WriteBytes("codes.csv", "code\n100\n999\n");
  // The dry run lists only row 2's change from 200 to 999, so the default image holds codes 100
  // and 200, and the first is kept.
  const ToolRun dry = RunTool({"import", db, "--codes", Path("codes.csv"), "--dry-run"});
  EXPECT_EQ(dry.status, kExitOk) << dry.err;
  EXPECT_EQ(dry.out, "code removed: row 2, 200\ncode added: row 2, 999\n");
  EXPECT_EQ(ReadBytes("db.mss"), before);

  const ToolRun real = RunTool({"import", db, "--codes", Path("codes.csv")});
  EXPECT_EQ(real.status, kExitOk) << real.err;
  // The real import reports the new totals, and the file must equal the encoding of the default
  // Fields with codes 100 and 999.
  EXPECT_EQ(real.out, db + ": 3 residents, 2 access codes\n");
  Fields expected;
  expected.codes = {100, 999};
  const MssFileBytes file = EncodeMssFile(MODEL_MORVANE, EditorImage(expected));
  EXPECT_TRUE(ReadBytes("db.mss") == std::string(file.begin(), file.end()));
}

// Duplicates are written as the editor would save them, but named as check
// names them, by the CSV's lines; --strict refuses instead.
TEST_F(MssExportImport, DuplicatesAreWarnedAboutAndStrictRefuses) {
  const std::string db = WriteMss("db.mss", MODEL_MORVANE, EditorImage());
  const std::string before = ReadBytes("db.mss");
  const struct {
    const char* option;
    std::string csv;
    std::string warning;
  } cases[] = {
      {"--codes", "code\n5\n\n7\n5\n",
       "c.csv: warning: lines 2, 5: code 5 appears 2 times (duplicate_code)"},
      {"--residents", "apartment,name\n4,Ion\n4,Ana\n",
       "c.csv: warning: lines 2, 3: apartment 4 appears 2 times"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    WriteBytes("c.csv", c.csv);
    const ToolRun strict = RunTool({"import", db, c.option, Path("c.csv"), "--strict"});
    EXPECT_EQ(strict.status, kExitRefused);
    EXPECT_NE(strict.err.find(c.warning), std::string::npos) << strict.err;
    EXPECT_EQ(ReadBytes("db.mss"), before);
    const ToolRun lenient = RunTool({"import", db, c.option, Path("c.csv"), "-o", Path("out.mss")});
    EXPECT_EQ(lenient.status, kExitOk) << lenient.err;
    EXPECT_NE(lenient.err.find(c.warning), std::string::npos) << lenient.err;
    EXPECT_EQ(RunTool({"check", Path("out.mss")}).status, kExitFound);
  }
}

// Importing 4 residents and 1 code over full lists must give the same file as encoding those short
// lists with the rest of FullMorvane. That means no rows 5 to 255 and no codes 2 to 1000 remain,
// while the parameters are kept.
TEST_F(MssExportImport, ShorterListLeavesNoOldRowsBehind) {
  const std::string db = WriteMss("db.mss", MODEL_MORVANE, EditorImage(FullMorvane()));
  WriteBytes("r.csv", "apartment,name\n1,Ion\n2,Ana\n3,Dan\n4,Eva\n");
  WriteBytes("c.csv", "code\n5\n");
  ASSERT_EQ(RunTool({"import", db, "--residents", Path("r.csv"), "--codes", Path("c.csv")}).status,
            kExitOk);
  Fields expected = FullMorvane();
  expected.residents = {{1, Name("Ion")}, {2, Name("Ana")}, {3, Name("Dan")}, {4, Name("Eva")}};
  expected.codes = {5};
  const MssFileBytes file = EncodeMssFile(MODEL_MORVANE, EditorImage(expected));
  EXPECT_TRUE(ReadBytes("db.mss") == std::string(file.begin(), file.end()));
}

// Import and export alike refuse --residents for a Kestrin database with kExitRefused.
TEST_F(MssExportImport, KestrinHasNoResidentList) {
  const std::string db = WriteMss("k.mss", MODEL_KESTRIN, KestrinImage({1}));
  WriteBytes("r.csv", "apartment,name\n1,Ion\n");
  for (const char* command : {"import", "export"}) {
    const ToolRun r = RunTool({command, db, "--residents", Path("r.csv")});
    EXPECT_EQ(r.status, kExitRefused) << command;
    EXPECT_NE(r.err.find("Kestrin database has no resident list"), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace mss_test
