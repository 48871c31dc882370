// talvorn-mss diff: differences by meaning, and its exit statuses.

#include "tools/mss/mss_diff.h"
#include "tests/tools/mss_fixture.h"

namespace mss_test {
namespace {

// Side a is always a Morvane database. Side b takes model_b, so a model difference appears only
// when a test passes another model.
MssDiff Diff(const Fields& a, const Fields& b, PanelModel model_b = MODEL_MORVANE) {
  return DiffDatabases(DatabaseOf(MODEL_MORVANE, EditorImage(a)),
                       DatabaseOf(model_b, EditorImage(b)));
}

// Clearing the advert flips only has_advert_text. The cleared text is compared as eight spaces
// over "Interfon", so the advert's content still counts as a text change.
TEST(MssDiff, ParametersTextsAndFlags) {
  Fields a, b;
  b.parameters.lock_time = 9;
  b.address = "Bloc B3, Str. Teilor 14";
  b.advert = "";
  const MssDiff d = Diff(a, b, MODEL_KESTRIN);
  ASSERT_TRUE(d.model);
  EXPECT_EQ(d.model->second, MODEL_KESTRIN);
  ASSERT_EQ(d.parameters.size(), 1u);
  EXPECT_EQ(d.parameters[0].name, "lock_time");
  EXPECT_EQ(d.parameters[0].to, 9);
  ASSERT_EQ(d.text_flags.size(), 1u);
  EXPECT_EQ(d.text_flags[0].name, "has_advert_text");
  // Runs of changed cells, each at the index of its first cell.
  ASSERT_EQ(d.texts.size(), 4u);
  EXPECT_EQ(d.texts[0].text, "address");
  EXPECT_EQ(d.texts[0].position, 5u);
  EXPECT_EQ(d.texts[0].from, Name("A"));
  EXPECT_EQ(d.texts[0].to, Name("B"));
  EXPECT_EQ(d.texts[1].position, 22u);
  EXPECT_EQ(d.texts[1].to, Name("4"));
  EXPECT_EQ(d.texts[2].text, "advert");
  EXPECT_EQ(d.texts[2].position, 0u);
  EXPECT_EQ(d.texts[2].from, Name("Interfon"));
  EXPECT_EQ(d.texts[2].to, Name("        "));
  // Cell 8 holds a space on both sides, so the advert change splits into two runs, at 0 and 9.
  EXPECT_EQ(d.texts[3].position, 9u);  // the space between the words did not change
  EXPECT_EQ(d.texts[3].from, Name("TALVORN"));
}

// Rows are 1-based. Duplicate apartments pair in order of appearance, so the second 2 ("Eva", row
// 3) is compared with the second 2 ("Iva").
TEST(MssDiff, ResidentsPairedByApartment) {
  Fields a, b;
  a.residents = {
      {1, Name("Ion")}, {2, Name("Ana")}, {2, Name("Eva")}, {3, Name("Dan")}, {4, Name("Gil")}};
  // 1 removed, the second 2 renamed, 5 added at the top, 3 and 4 unchanged in place.
  b.residents = {
      {5, Name("Rus")}, {2, Name("Ana")}, {2, Name("Iva")}, {3, Name("Dan")}, {4, Name("Gil  ")}};
  const MssDiff d = Diff(a, b);
  ASSERT_EQ(d.residents_removed.size(), 1u);
  EXPECT_EQ(d.residents_removed[0].row, 1u);
  EXPECT_EQ(d.residents_removed[0].apartment, 1);
  ASSERT_EQ(d.residents_added.size(), 1u);
  EXPECT_EQ(d.residents_added[0].row, 1u);
  EXPECT_EQ(d.residents_added[0].name, Name("Rus"));
  ASSERT_EQ(d.residents_renamed.size(), 1u);
  EXPECT_EQ(d.residents_renamed[0].apartment, 2);
  EXPECT_EQ(d.residents_renamed[0].row_a, 3u);
  EXPECT_EQ(d.residents_renamed[0].row_b, 3u);
  EXPECT_EQ(d.residents_renamed[0].from, Name("Eva"));
  EXPECT_EQ(d.residents_renamed[0].to, Name("Iva"));
  // Apartment 5 replacing apartment 1 at row 1 is an add plus a remove, not a reorder.
  EXPECT_FALSE(d.residents_reordered);

  // Swapping rows 4 and 5 puts apartments 4 and 3 out of their old relative order, which sets
  // residents_reordered.
  std::swap(b.residents[3], b.residents[4]);
  EXPECT_TRUE(Diff(a, b).residents_reordered);
}

// Codes are compared as a multiset. Row numbers are 1-based and point to the occurrence that left
// or arrived.
TEST(MssDiff, CodesAsACollection) {
  Fields a, b;
  a.codes = {10, 20, 20, 30};
  b.codes = {30, 20, 40, 10};  // one 20 removed, 40 added; order does not count
  const MssDiff d = Diff(a, b);
  ASSERT_EQ(d.codes_removed.size(), 1u);
  EXPECT_EQ(d.codes_removed[0].code, 20u);
  // The second 20 in a sits at row 3, so that occurrence is reported as removed.
  EXPECT_EQ(d.codes_removed[0].row, 3u);
  ASSERT_EQ(d.codes_added.size(), 1u);
  EXPECT_EQ(d.codes_added[0].code, 40u);
  EXPECT_EQ(d.codes_added[0].row, 3u);
  EXPECT_TRUE(d.Differs());
  b.codes = {30, 20, 10, 20};
  // The same codes with the same counts in another order give no difference.
  EXPECT_FALSE(Diff(a, b).Differs());
}

class MssDiffCommand : public MssFolder {};

// The two files differ in bytes but decode to one database. The diff compares meaning, so the exit
// status is kExitOk.
TEST_F(MssDiffCommand, PanelSavedAndEditorSavedFilesOfOneDatabaseAreTheSame) {
  const std::string panel = WriteMss("panel.mss", MODEL_MORVANE, EditorImage(), 0x1C);
  const std::string editor = WriteMss("editor.mss", MODEL_MORVANE, EditorImage());
  ASSERT_NE(ReadBytes("panel.mss"), ReadBytes("editor.mss"));
  const ToolRun same = RunTool({"diff", panel, editor});
  EXPECT_EQ(same.status, kExitOk) << same.out;
  EXPECT_EQ(same.out, panel + " and " + editor + " hold the same database\n");
  EXPECT_EQ(same.err, "");
}

TEST_F(MssDiffCommand, ExitStatusesAndJsonShape) {
  Fields b;
  b.parameters.advert_time = 7;
  b.residents[1].name = Name("Ana \xBA");  // ş
  b.codes = {100, 300};
  const std::string a_path = WriteMss("a.mss", MODEL_MORVANE, EditorImage());
  const std::string b_path = WriteMss("b.mss", MODEL_MORVANE, EditorImage(b));

  const ToolRun differs = RunTool({"diff", a_path, b_path, "--json"});
  // kExitFound marks a difference, so a script can tell "differs" apart from "same" (kExitOk) and
  // from "refused".
  EXPECT_EQ(differs.status, kExitFound);
  // The JSON keys come in a fixed order. model is null when both sides share a model. The name
  // byte 0xBA is written out as UTF-8 "ş".
  EXPECT_EQ(differs.out, "{\"a\":\"" + JsonPath(a_path) + "\",\"b\":\"" + JsonPath(b_path) +
                             "\",\"differs\":true,\"model\":null,"
                             "\"parameters\":[{\"name\":\"advert_time\",\"from\":5,\"to\":7}],"
                             "\"text_flags\":[],\"texts\":[],"
                             "\"residents\":{\"added\":[],\"removed\":[],\"renamed\":[{"
                             "\"apartment\":2,\"row_a\":2,\"row_b\":2,"
                             "\"from\":\"Ana Dinu\",\"to\":\"Ana ş\"}],\"reordered\":false},"
                             "\"codes\":{\"added\":[{\"row\":2,\"code\":300}],\"removed\":[{"
                             "\"row\":2,\"code\":200}]}}\n");
  EXPECT_EQ(RunTool({"diff", a_path, a_path, "--json"}).status, kExitOk);
  const ToolRun text = RunTool({"diff", a_path, b_path});
  EXPECT_NE(text.out.find("resident renamed: apartment 2, row 2 -> 2: \"Ana Dinu\" -> \"Ana ş\""),
            std::string::npos)
      << text.out;

  // An unreadable second file is refused. stdout stays empty and stderr names the file.
  const ToolRun missing = RunTool({"diff", a_path, Path("none.mss")});
  EXPECT_EQ(missing.status, kExitRefused);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("none.mss"), std::string::npos);
  // A diff needs two paths, so a single argument is refused.
  EXPECT_EQ(RunTool({"diff", a_path}).status, kExitRefused);
}

}  // namespace
}  // namespace mss_test
