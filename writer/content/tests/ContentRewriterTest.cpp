// The content-stream rewriter driven over small content: its table, what each kind of group,
// painting and marked section becomes, its number rule, and the peers reading the output.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/objects/PdfObject.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "writer/content/ContentRewriter.h"
#include "writer/content/tests/RewriterDriver.h"

namespace {

// The visible area for every run here: 200 by 200 units, so content at 300 or 500 lies outside.
const double page[4] = {0, 0, 200, 200};

std::vector<std::string> g_reports;
void recordReport(void*, int category, int, const char* text) {
  g_reports.push_back(std::string(errorCategoryName(category)) + ": " + text);
}

struct Rewritten {
  std::string text;
  std::vector<std::string> reports;
};

// Runs one content through a fresh rewriter. The error callback is global, so it is swapped just
// for the run and put back, and reports of earlier runs are cleared first.
Rewritten rewrite(const std::string& content, int commentOC = 0, int commentActualText = 0,
                  int keepShadings = 0) {
  XBuffer out(256, 1024);
  ContentRewriter rw(&out);
  rw.commentOptionalContent = commentOC;
  rw.commentActualText = commentActualText;
  rw.keepShadings = keepShadings;
  ErrorCallbackFunc saved = errorCallback;
  g_reports.clear();
  errorCallback = recordReport;
  Rewritten r;
  r.text = rewriteContent(&rw, content, page);
  errorCallback = saved;
  r.reports = g_reports;
  return r;
}

// What 0 0 5 5 re turns into: the fifth point repeats the first, and the closed flag adds the h.
const std::string square5 = "0 0 m\n5 0 l\n5 5 l\n0 5 l\n0 0 l\nh\n";

// Checks the table both ways: each row is found by its own name and agrees with the interpreter's
// row, and the interpreter's names found in the table number exactly as many as the rows.
TEST(ContentRewriter, BisectionFindsEachOfItsOperatorsAndNothingElse) {
  for (const ContentRewriterOperator& row : ContentRewriter::operatorTable) {
    // Unpacks the name from the highest byte down; the zero padding ends short names, so
    // 0x42540000 gives BT.
    char name[5] = {(char)(row.name >> 24), (char)(row.name >> 16), (char)(row.name >> 8), (char)row.name, 0};
    EXPECT_EQ(ContentRewriter::findOperator(name), &row) << name;
    // Each row has the interpreter's operand count and types.
    const GfxOperator* theirs = GfxInterpreter::findOperator(name);
    ASSERT_NE(theirs, nullptr) << name;
    EXPECT_EQ(theirs->numArgs, row.numArgs) << name;
    for (int i = 0; i < (row.numArgs < 0 ? -row.numArgs : row.numArgs); ++i)
      EXPECT_EQ(theirs->types[i], row.types[i]) << name << " operand " << i;
  }
  int found = 0;
  for (const GfxOperator& op : GfxInterpreter::operatorTable) {
    char name[5] = {(char)(op.name >> 24), (char)(op.name >> 16), (char)(op.name >> 8), (char)op.name, 0};
    if (ContentRewriter::findOperator(name)) ++found;
  }
  EXPECT_EQ(found, ContentRewriter::numOperators);
  // Near misses: a trailing space, a fourth letter after BDC, an operator the rewriter has no row
  // for (cm), and a byte above the ASCII range.
  for (const char* other : {"", "cm", "BX", "EI", "Tf ", "BDCX", "a", "zz", "\xff", "sh2", "ff"})
    EXPECT_EQ(ContentRewriter::findOperator(other), nullptr) << other;
}

struct Case {
  const char* name;
  std::string content;
  int commentOC, commentActualText;
  std::string expected;
};

TEST(ContentRewriter, Cases) {
  // For the group that only closes a section, the inner q is cut together with its 1 w, and its
  // EMC is written again in the parent. For the group that only opens one, the /P BMC line moves
  // to where the inner q stood. In the numbers row 0.000001 rounds to 0, and -0.5 plus the height
  // 5 gives 4.5.
  const std::vector<Case> cases = {
      {"visible fill", "0 0 5 5 re f", 0, 0, square5 + "f\n"},
      {"invisible filled group disappears", "q 1 0 0 rg 300 300 10 10 re f Q", 0, 0, ""},
      {"matrix-only group disappears", "q 1 0 0 1 5 5 cm Q 0 0 5 5 re F", 0, 0, square5 + "f\n"},
      {"kept group", "q 1 0 0 1 5 5 cm 0 0 5 5 re f Q", 0, 0, "q\n1 0 0 1 5 5 cm\n" + square5 + "f\nQ\n"},
      {"nested empty groups", "q q 2 w Q 0 0 5 5 re S q Q Q", 0, 0, "q\n" + square5 + "S\nQ\n"},
      {"stroke of a flat line", "0 100 m 200 100 l S", 0, 0, "0 100 m\n200 100 l\nS\n"},
      {"curve", "0 0 m 10 10 20 10 30 0 c 40 0 40 10 v S", 0, 0,
       "0 0 m\n10 10 20 10 30 0 c\n30 0 40 0 40 10 c\nS\n"},
      {"lone move point not filled", "5 5 m h 0 0 m 5 0 l 5 5 l f", 0, 0, "0 0 m\n5 0 l\n5 5 l\nf\n"},
      {"clip", "q 0 0 5 5 re W n 0 0 100 100 re f Q", 0, 0,
       "q\n" + square5 + "W n\n0 0 m\n100 0 l\n100 100 l\n0 100 l\n0 0 l\nh\nf\nQ\n"},
      {"text and images are not written", "BT /F1 12 Tf 10 10 Td (Hi) Tj ET /Im1 Do", 0, 0, ""},
      {"OC section commented", "/OC /L1 BDC 0 0 5 5 re f EMC", 1, 0,
       "%/OC /L1 BDC\n" + square5 + "f\n%EMC\n"},
      {"OC section kept", "/OC /L1 BDC 0 0 5 5 re f EMC", 0, 0, "/OC /L1 BDC\n" + square5 + "f\nEMC\n"},
      {"EMC with nothing open", "EMC 0 0 5 5 re f", 0, 0, square5 + "f\n"},
      {"group that only opens a section", "q q /P BMC Q 0 0 5 5 re f EMC Q", 0, 0,
       "q\n/P BMC\n" + square5 + "f\nEMC\nQ\n"},
      {"group that only closes a section", "/A BMC q q 1 w EMC Q 0 0 5 5 re f Q", 0, 0,
       "/A BMC\nq\nEMC\n" + square5 + "f\nQ\n"},
      {"actual-text span unwrapped", "/Span <</ActualText (x)>> BDC 0 0 5 5 re f EMC", 0, 1,
       "%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%\n" + square5 + "f\n%EMC\n"},
      {"numbers", "q 1 0 0 1 2.5 3.0 cm 0.000001 -0.5 5 5 re f Q", 0, 0,
       "q\n1 0 0 1 2.5 3 cm\n0 -0.5 m\n5 -0.5 l\n5 4.5 l\n0 4.5 l\n0 -0.5 l\nh\nf\nQ\n"},
      {"space in a name", "/A#20B BMC EMC", 0, 0, "/A#20B BMC\nEMC\n"},
      {"unbalanced Q", "Q", 0, 0, "Q\n"},
      {"shading dropped", "/Sh1 sh", 0, 0, ""},
  };
  for (const Case& c : cases) {
    Rewritten r = rewrite(c.content, c.commentOC, c.commentActualText);
    EXPECT_EQ(r.text, c.expected) << c.name;
  }
}

TEST(ContentRewriter, EMCWithNothingOpenIsReportedAndDropped) {
  Rewritten r = rewrite("EMC");
  EXPECT_EQ(r.text, "");
  ASSERT_EQ(r.reports.size(), 1u);
  EXPECT_NE(r.reports[0].find("Mismatched EMC operator"), std::string::npos) << r.reports[0];
}

// The sh is copied by the caller after a 0 from opShading, and the painted count it raised keeps q
// and Q.
TEST(ContentRewriter, KeptShadingIsCopiedAndKeepsItsGroup) {
  XBuffer out(64, 64);
  ContentRewriter rw(&out);
  rw.keepShadings = 1;
  EXPECT_EQ(rewriteContent(&rw, "q /Sh1 sh Q", page), "q\n/Sh1 sh\nQ\n");
}

TEST(ContentRewriter, NumberRule) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Row {
    double value;
    const char* text;
  };
  // 1.175e-38 is inside the zero range, limits included. -0.000001 is outside it and loses its
  // sign only after printing, as -0.00000. 1e39 and minus infinity meet the clamp, whose text is
  // the exact value of the double nearest 3.403e38.
  const std::vector<Row> rows = {{2.5, "2.5"},
                                 {3.0, "3"},
                                 {1e-40, "0"},
                                 {-1e-40, "0"},
                                 {1.175e-38, "0"},
                                 {-0.000001, "0"},
                                 {-7.25, "-7.25"},
                                 {12.345678, "12.34568"},
                                 {100, "100"},
                                 {0.1, "0.1"},
                                 {NAN, "0"},
                                 {1e39, "340299999999999993642572978492905881600"},
                                 {-inf, "-340299999999999993642572978492905881600"}};
  for (const Row& r : rows) {
    XBuffer out(16, 16);
    ContentRewriter::writeNumber(&out, r.value);
    EXPECT_EQ(std::string((const char*)out.data, (size_t)out.length), r.text) << r.value;
  }
}

// Positions kept by the rewriter never lead outside its output: an opening line without a line
// feed, and a span whose line an earlier cut removed.
TEST(ContentRewriter, OpeningLinesAndCutsStayInsideTheOutput) {
  XBuffer out(64, 64);
  ContentRewriter rw(&out);
  PdfObject tag;
  tag.makeName("X");
  rw.opSave(nullptr, nullptr, 0);
  // Two groups are needed: the inner one holds an unclosed section, and such a group is cut only
  // when it has a parent.
  rw.opSave(nullptr, nullptr, 0);
  rw.opBeginMarked(nullptr, &tag, 1);
  // opBeginMarked answered 0, so the test appends the operator text as a caller would.
  out.putString("/X BMC");  // no line feed
  // The inner q starts at offset 2 and the section at 4; after the cut the section's line stands
  // at 2.
  rw.opRestore(nullptr, nullptr, 0);
  EXPECT_EQ(std::string((const char*)out.data, (size_t)out.length), "q\n/X BMC");
  tag.release();

  // The inner group opens one section and closes one, yet the one it closes is /A from outside, so
  // that EMC has to outlive the group.
  Rewritten r = rewrite("/A BMC q q EMC /Span <</ActualText (x)>> BDC Q 0 0 5 5 re f EMC Q", 0, 1);
  // The inner group painted nothing: it goes, its EMC stays, and the span opened in it moves
  // in front of the cut, where commenting it out finds it.
  EXPECT_EQ(r.text, "/A BMC\nq\nEMC\n%%%%%%%%%%%%%%%%%%%%%%%%%%%%%%\n" + square5 + "f\n%EMC\nQ\n");
}

// The rewritten output of path-only content parses in both peers without warnings and draws
// the same visible paths as the original.
TEST(ContentRewriterPeer, PathOnlyContentDrawsTheSame) {
  if (!haveTool("mutool") || !haveTool("gs")) GTEST_SKIP() << "mutool or Ghostscript is missing";
  // Of these lines the group at 500 500 and the one with only a matrix should disappear; the
  // others cover fill, stroke, clip with a curve, optional content and nested groups.
  const std::string content =
      "q 1 0 0 rg 20 20 60 40 re f Q\n"
      "q 0 0 1 RG 3 w 10 150 m 190 150 l 100 190 l h S Q\n"
      "q 500 500 20 20 re f Q\n"
      "q 1 0 0 1 30 0 cm Q\n"
      "q 100 20 80 80 re W n 0 1 0 rg 90 10 m 180 50 190 120 120 110 c h f Q\n"
      "/OC /L1 BDC q 0.5 g 20 100 50 30 re f* Q EMC\n"
      "q q 0 0 1 rg 150 150 m 170 180 l 190 150 l b Q Q\n";
  Rewritten r = rewrite(content);
  ASSERT_FALSE(r.text.empty());
  TestTempDir dir;
  // Builds a one-page file around a content stream. L1 needs its entry under Properties, since the
  // content names it in a BDC.
  auto pdfWith = [&](const std::string& name, const std::string& body) {
    PdfFixture f;
    f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
    f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    f.object(3,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
             "/Resources << /Properties << /L1 5 0 R >> >> >>");
    f.stream(4, "", body);
    f.object(5, "<< /Type /OCG /Name (L1) >>");
    return dir.write(name, f.finishClassic("/Root 1 0 R"));
  };
  std::string before = pdfWith("before.pdf", content), after = pdfWith("after.pdf", r.text);
  for (const std::string& file : {before, after}) {
    std::string report;
    // Error output is merged into the report, so warnings can be searched for below.
    EXPECT_EQ(runCommandStatus(
                  "mutool draw -q -r 72 -o " + shellQuote(file + ".ppm") + " " + shellQuote(file) + " 1 2>&1",
                  &report),
              0);
    // A report that mentions ICC support is let through, as it concerns colour handling and not
    // the content's syntax.
    for (const char* word : {"error", "warning: "})
      if (report.find(word) != std::string::npos && report.find("ICC support") == std::string::npos)
        ADD_FAILURE() << file << ": " << report;
    EXPECT_EQ(runCommandStatus("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=png16m -r72 -o " +
                                   shellQuote(file + ".gs.png") + " " + shellQuote(file) + " 2>&1",
                               &report),
              0);
    // Ghostscript is held to more: with -q, any output at all fails the file.
    EXPECT_EQ(report, "") << file;
  }
  // Same size, same pixels (anti-aliasing of the same numbers is the same).
  std::string a = readWholeFile(before + ".ppm"), b = readWholeFile(after + ".ppm");
  // The loop below indexes both strings by the length of the first, so unequal sizes must stop the
  // test here.
  ASSERT_EQ(a.size(), b.size());
  size_t differing = 0;
  for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
  EXPECT_EQ(differing, 0u) << r.text;
}

}  // namespace
