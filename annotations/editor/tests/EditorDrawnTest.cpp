// Annotations of every kind the engine draws, edited through the editor and saved
// incrementally, drawn by our raster device (kvtool render) and by mutool at the same
// resolution: they must agree within the render comparison's tolerance, and Ghostscript must
// draw the file without a word.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

namespace {

#ifdef KAVIRO_KVTOOL
const char* const kvtool = KAVIRO_KVTOOL;
#else
const char* const kvtool = "";
#endif

// The render comparison's threshold and largest passing share (tools/render-compare).
const double maxShare = 0.02;

bool canCompare() {
  return kvtool[0] && haveTool("mutool") && haveTool("gs") &&
         runCommandStatus(std::string("test -x ") + kvtool) == 0;
}

// The share of page 1's pixels that differ between our drawing and mutool's at 72 dpi; -1
// when a renderer failed.
double differingShare(const std::string& pdf, const TestTempDir& dir, std::string* report) {
  std::string ours = dir.path("ours"), theirs = dir.path("mutool.png");
  runCommandStatus("mkdir -p " + shellQuote(ours));
  if (runCommandStatus(std::string(kvtool) + " render " + shellQuote(pdf) + " --dpi 72 --pages 1-1 --out " +
                       shellQuote(ours) + " >/dev/null 2>&1") != 0)
    return -1;
  if (runCommandStatus("mutool draw -q -r 72 -o " + shellQuote(theirs) + " " + shellQuote(pdf) + " 1 2>&1",
                       report) != 0)
    return -1;
  std::string out;
  runCommandStatus(
      std::string(kvtool) + " compare " + shellQuote(ours + "/page-1.png") + " " + shellQuote(theirs), &out);
  *report += out;
  double share = -1;
  if (sscanf(out.c_str(), "share %lf", &share) != 1) return -1;
  return share;
}

std::string ghostscriptMessages(const std::string& pdf) {
  std::string out;
  runCommandStatus("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage " + shellQuote(pdf) + " 2>&1", &out);
  return out;
}

}  // namespace

TEST(EditorDrawnPeer, EditedKindsDrawAsMutoolDrawsThem) {
  if (!canCompare()) GTEST_SKIP() << "kvtool, mutool or gs is missing";
  for (const EditedKind& c : editedKinds()) {
    SCOPED_TRACE(c.name);
    TestTempDir dir;
    std::string path = dir.write("drawn.pdf", c.document());
    std::string out = dir.path("drawn-saved.pdf");
    {
      EditorSession s(path);
      ASSERT_EQ(s.editor.LockPage(1), 1);
      c.edit(s.editor);
      s.editor.UnlockPage();
      ASSERT_TRUE(s.save(out));
    }
    std::string report;
    double share = differingShare(out, dir, &report);
    EXPECT_GE(share, 0) << report;
    EXPECT_LE(share, maxShare) << report;
    EXPECT_EQ(ghostscriptMessages(out), "");
  }
}

TEST(EditorDrawnPeer, MissingAppearancesOfAQpdfWrittenPageDrawAsMutoolDrawsThem) {
  if (!canCompare() || !haveTool("qpdf")) GTEST_SKIP() << "kvtool, mutool, gs or qpdf is missing";
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {
      "/Subtype /Square /Rect [20 20 100 80] /C [1 0 0] /IC [0 0 1] /BS << /W 3 >>",
      "/Subtype /Circle /Rect [120 20 200 80] /C [0 0 1]",
      "/Subtype /Line /Rect [0 0 1 1] /C [0 0.5 0] /L [20 120 200 180]",
      "/Subtype /Ink /Rect [0 0 1 1] /C [0 0 1] /InkList [[20 200 60 260 100 210]]",
      "/Subtype /Highlight /Rect [0 0 1 1] /C [1 1 0] /QuadPoints [120 280 280 280 120 250 280 250]",
      "/Subtype /Text /Rect [220 120 240 140] /C [1 1 0]",
      "/Subtype /Square /Rect [220 200 280 240] /C [1 0 0] /F 2",
  };
  std::string plain = dir.write("plain.pdf", annotDocument(spec));
  // qpdf writes the page anew (object streams, no appearances anywhere).
  std::string rewritten = dir.path("qpdf.pdf");
  ASSERT_TRUE(
      runCommand("qpdf --object-streams=generate " + shellQuote(plain) + " " + shellQuote(rewritten)));
  std::string out = dir.path("qpdf-saved.pdf");
  {
    EditorSession s(rewritten);
    EXPECT_EQ(s.editor.GenerateMissingAppearances(1), 1);
    ASSERT_TRUE(s.save(out));
  }
  std::string report;
  double share = differingShare(out, dir, &report);
  EXPECT_GE(share, 0) << report;
  EXPECT_LE(share, maxShare) << report;
  EXPECT_EQ(ghostscriptMessages(out), "");
  // Every visible one has its appearance now.
  QpdfObjects saved;
  ASSERT_TRUE(loadQpdfObjects(out, &saved));
  int withAppearance = 0;
  for (const auto& [key, value] : saved.objects) {
    const JsonValue* subtype = value.find("/Subtype");
    if (!subtype || !value.find("/Rect") || subtype->text == "/Form") continue;
    if (value.find("/AP")) ++withAppearance;
  }
  EXPECT_EQ(withAppearance, 6);
}
