// talvorn-mss check: each finding once, on a small database with one fault.

#include <functional>

#include "tests/tools/mss_fixture.h"
#include "tools/mss/mss_check.h"

namespace mss_test {
namespace {

// Copies the bytes of stored16 over the name of resident slot `slot`, starting two bytes into the
// slot, after EditorImage has built the image. This lets a case place bytes that Fields would not
// produce. No length is checked, and every caller passes exactly 16 bytes.
void PokeName(PanelImage& image, std::size_t slot, const std::string& stored16) {
  std::copy(stored16.begin(), stored16.end(),
            image.bytes.begin() + kResidentsOffset + kResidentSlotLength * slot + 2);
}

// One table case. `fields` edits the default Fields before EditorImage encodes them, and `poke`
// edits the encoded image afterwards. The other members describe the one finding CheckDatabase
// must return. Rows are 1-based and stay empty for findings about the whole database. The defaults
// change nothing, so a case sets only what it breaks, in member order as designated initializers
// require.
struct CheckCase {
  const char* name;
  PanelModel model = MODEL_MORVANE;
  std::function<void(Fields&)> fields = [](Fields&) {};
  std::function<void(PanelImage&)> poke = [](PanelImage&) {};
  const char* kind;
  Severity severity = Severity::PROBLEM;
  std::vector<std::size_t> rows = {};
  const char* message_part;
};

// Each case starts from the default database, which the next test shows is clean, and breaks
// exactly one thing.
const CheckCase kCases[] = {
    {.name = "duplicate code",
     .fields =
         [](Fields& f) {
           // Indexes 0 and 2 hold the same code and are reported as rows 1 and 3.
           f.codes = {7, 8, 7, 9};
         },
     .kind = "duplicate_code",
     .rows = {1, 3},
     .message_part = "code 7 appears 2 times"},
    {.name = "duplicate apartment",
     .fields = [](Fields& f) { f.residents[2].apartment = 1; },
     .kind = "duplicate_apartment",
     .rows = {1, 3},
     .message_part = "apartment 1 appears 2 times"},
    {.name = "apartment 0",
     .fields = [](Fields& f) { f.residents[1].apartment = 0; },
     .kind = "apartment_zero",
     .rows = {2},
     .message_part = "row 2: apartment 0"},
    {.name = "apartment above 255",
     .fields = [](Fields& f) { f.residents[0].apartment = 300; },
     .kind = "apartment_out_of_range",
     .rows = {1},
     .message_part = "apartment 300"},
    {.name = "name with bytes after a 0x00",
     .poke = [](PanelImage& image) { PokeName(image, 1, std::string("Ana\0garbage!!!!!", 16)); },
     .kind = "name_trailing_garbage",
     .rows = {2},
     .message_part = "0x00"},
    {.name = "name ending in erased bytes",
     .poke =
         [](PanelImage& image) { PokeName(image, 2, "Dan Radu\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"); },
     .kind = "name_trailing_garbage",
     .rows = {3},
     .message_part = "0xFF"},
    {.name = "name with a control byte",
     .fields = [](Fields& f) { f.residents[0].name = Name("Ion\x07Popa"); },
     .kind = "name_outside_mapping",
     .rows = {1},
     .message_part = "row 1"},
    {.name = "name with a byte that 1250 leaves unassigned",
     .fields = [](Fields& f) { f.residents[2].name = Name("Dan\x81"); },
     .kind = "name_outside_mapping",
     .rows = {3},
     .message_part = "row 3"},
    {.name = "code_end past the thousandth code",
     .poke =
         [](PanelImage& image) {
           // The end marker counts three bytes per code, so kAccessCodesOffset plus 3003 gives
           // 7933. It is stored low byte first, as 0xFD then 0x1E, which is one code past the
           // limit of 1000.
           const std::uint32_t code_end = kAccessCodesOffset + 3 * 1001;  // 7933
           image.bytes[kCodeEndOffset] = code_end & 0xFF;
           image.bytes[kCodeEndOffset + 1] = code_end >> 8;
         },
     .kind = "code_count_over_limit",
     .message_part = "1001 codes"},
    {.name = "code_end before the first code",
     .poke =
         [](PanelImage& image) {
           // The comma operator runs both stores. Low byte 0x00 and high byte 0x10 make 4096,
           // which lies below kAccessCodesOffset (7933 - 3003 = 4930), so the end falls before the
           // first code.
           image.bytes[kCodeEndOffset] = 0x00, image.bytes[kCodeEndOffset + 1] = 0x10;
         },
     .kind = "code_count_over_limit",
     .message_part = "before the first code"},
    {.name = "lock time 0",
     .fields = [](Fields& f) { f.parameters.lock_time = 0; },
     .kind = "parameter_out_of_range",
     .message_part = "lock_time is 0, outside the editor's 1..20"},
    {.name = "panel address 5",
     .fields = [](Fields& f) { f.parameters.panel_address = 5; },
     .kind = "parameter_out_of_range",
     .message_part = "panel_address is 5, outside the editor's 1..4"},
    {.name = "erased advert time",
     .fields = [](Fields& f) { f.parameters.advert_time = 255; },
     .kind = "parameter_out_of_range",
     .message_part = "advert_time is 255, outside the editor's 1..15"},
    {.name = "Kestrin file with a text",
     .model = MODEL_KESTRIN,
     .fields = [](Fields& f) { f.residents.clear(); },
     .kind = "kestrin_texts",
     .message_part = "Kestrin"},
    {.name = "Kestrin file with residents",
     .model = MODEL_KESTRIN,
     .fields = [](Fields& f) { f.address.clear(), f.advert.clear(); },
     .kind = "kestrin_residents",
     .rows = {1, 2, 3},
     .message_part = "3 residents"},
};

// ASSERT_EQ returns from the whole test, so a case with the wrong number of findings hides every
// case after it; SCOPED_TRACE names the failing case.
TEST(MssCheck, EachFindingOnceWithItsRows) {
  for (const CheckCase& c : kCases) {
    SCOPED_TRACE(c.name);
    Fields fields;
    c.fields(fields);
    PanelImage image = EditorImage(fields);
    c.poke(image);
    const std::vector<Finding> findings = CheckDatabase(DatabaseOf(c.model, image));
    ASSERT_EQ(findings.size(), 1u);
    EXPECT_EQ(findings[0].kind, c.kind);
    EXPECT_EQ(findings[0].severity, c.severity);
    EXPECT_EQ(findings[0].rows, c.rows);
    // The message need only contain message_part somewhere. The full message is printed on
    // failure.
    EXPECT_NE(findings[0].message.find(c.message_part), std::string::npos) << findings[0].message;
  }
}

TEST(MssCheck, EditorDatabasesAreCleanAndFillRowsAreNotes) {
  // Both the default Morvane image and a Kestrin image holding codes 1 and 2 give no finding at
  // all.
  EXPECT_TRUE(CheckDatabase(DatabaseOf(MODEL_MORVANE, EditorImage())).empty());
  EXPECT_TRUE(CheckDatabase(DatabaseOf(MODEL_KESTRIN, KestrinImage({1, 2}))).empty());
  // An erased database holds no codes and no residents: only its parameters are off.
  const auto erased = CheckDatabase(DatabaseOf(MODEL_MORVANE, PanelImage()));
  // An image from PanelImage() gives four findings, all about parameters, and none about codes or
  // residents.
  EXPECT_EQ(erased.size(), 4u);
  for (const Finding& f : erased) EXPECT_EQ(f.kind, "parameter_out_of_range");

  // A single resident leaves the editor's two fill rows at rows 2 and 3, each reported as a NOTE
  // and not a problem.
  Fields one;
  one.residents = {{7, Name("Ion Popa")}};
  const auto filled = CheckDatabase(DatabaseOf(MODEL_MORVANE, EditorImage(one)));
  ASSERT_EQ(filled.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(filled[i].kind, "fill_row");
    EXPECT_EQ(filled[i].severity, Severity::NOTE);
    EXPECT_EQ(filled[i].rows, std::vector<std::size_t>{i + 2});
  }
  // A name ended by 0x00 and padded with 0x00 or spaces is no garbage.
  PanelImage padded = EditorImage();
  // "Ion", then three 0x00, six spaces and four 0x00: 16 bytes with only padding after the first
  // 0x00.
  PokeName(padded, 0, std::string("Ion\0\0\0      \0\0\0", 16));
  EXPECT_TRUE(CheckDatabase(DatabaseOf(MODEL_MORVANE, padded)).empty());

  // An apartment 0 row with a blank name at the top of the table is no fill row.
  Fields top;
  // The blank apartment-0 row comes first, ahead of the real residents, so it is reported as
  // apartment_zero rather than as a fill row.
  top.residents = {{0, Name("")}, {4, Name("Ana")}, {5, Name("Dan")}};
  const auto problem = CheckDatabase(DatabaseOf(MODEL_MORVANE, EditorImage(top)));
  ASSERT_EQ(problem.size(), 1u);
  EXPECT_EQ(problem[0].kind, "apartment_zero");
}

class MssCheckCommand : public MssFolder {};

// Two equal codes give one problem naming rows 1 and 2. The JSON line is compared whole, so key
// order and spacing are part of what is checked. A file with only notes exits with kExitOk, prints
// the counts and leaves stderr empty.
TEST_F(MssCheckCommand, ExitStatusAndJsonShape) {
  Fields fields;
  fields.codes = {5, 5};
  const std::string bad = WriteMss("bad.mss", MODEL_MORVANE, EditorImage(fields));
  Fields one;
  one.residents = {{7, Name("Ion")}};
  const std::string notes = WriteMss("notes.mss", MODEL_MORVANE, EditorImage(one));

  const ToolRun problem = RunTool({"check", bad, "--json"});
  EXPECT_EQ(problem.status, kExitFound);
  EXPECT_EQ(problem.out,
            "{\"file\":\"" + JsonPath(bad) +
                "\",\"problems\":1,\"notes\":0,\"findings\":[{\"kind\":\"duplicate_code\","
                "\"severity\":\"problem\",\"field\":\"codes\",\"rows\":[1,2],"
                "\"message\":\"rows 1, 2: code 5 appears 2 times\"}]}\n");
  const ToolRun fine = RunTool({"check", notes});
  EXPECT_EQ(fine.status, kExitOk) << fine.out;
  EXPECT_NE(fine.out.find("0 problems, 2 notes"), std::string::npos) << fine.out;
  EXPECT_EQ(fine.err, "");
}

}  // namespace
}  // namespace mss_test
