// Annotations of every kind the engine draws, edited through the editor and saved
// incrementally, drawn by our raster device (kvtool render) and by mutool at the same
// resolution: they must agree within the render comparison's tolerance, and Ghostscript must
// draw the file without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "annotations/editor/tests/AnnotEditorTestSupport.h"
#include "writer/exchange/XfdfDocument.h"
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

namespace {

// The box (points from the top left, inclusive) of the pixels darker than the paper in
// mutool's gray drawing of page 1 at 72 dpi; empty when none or when mutool failed.
std::vector<int> mutoolInk(const std::string& pdf, const TestTempDir& dir, const std::string& name) {
  std::string pgm = dir.path(name + ".pgm");
  if (runCommandStatus("mutool draw -q -r 72 -c gray -o " + shellQuote(pgm) + " " + shellQuote(pdf) +
                       " 1 >/dev/null 2>&1") != 0)
    return {};
  std::string data = readWholeFile(pgm);
  int w = 0, h = 0, max = 0, used = 0;
  if (sscanf(data.c_str(), "P5 %d %d %d%n", &w, &h, &max, &used) != 3 || w <= 0 || h <= 0) return {};
  size_t start = (size_t)used + 1;
  if (data.size() < start + (size_t)w * h) return {};
  std::vector<int> box;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if ((unsigned char)data[start + (size_t)y * w + x] > 208) continue;
      if (box.empty()) box = {x, y, x, y};
      box[0] = std::min(box[0], x);
      box[1] = std::min(box[1], y);
      box[2] = std::max(box[2], x);
      box[3] = std::max(box[3], y);
    }
  }
  return box;
}

}  // namespace

// A qpdf-written page whose annotations have no appearance: the appearances the editor makes for
// free text, named stamps and uncoloured redactions ink the page within 2 points of where
// mutool inks it when it makes appearances of its own.
TEST(EditorDrawnPeer, MissingAppearancesInkWhereMutoolsOwnDo) {
  if (!haveTool("mutool") || !haveTool("qpdf")) GTEST_SKIP() << "mutool or qpdf is missing";
  const char* const cases[] = {
      "/Subtype /FreeText /Rect [40 200 240 240] /BS << /W 0 >> /DA (/Helv 12 Tf 0 0 0 rg) "
      "/Contents (Free text)",
      "/Subtype /FreeText /Rect [40 150 260 240] /DA (/Helv 14 Tf 0 0 1 rg) /Contents (Two lines\\nof text)",
      "/Subtype /Stamp /Rect [60 100 250 150] /Name /Approved /C [1 0 0]",
      "/Subtype /Stamp /Rect [60 100 250 150] /Name /NotForPublicRelease /C [0 0 1]",
      "/Subtype /Stamp /Rect [60 100 250 150] /Name /Sold",
      "/Subtype /Stamp /Rect [60 100 250 150]",
      "/Subtype /Redact /Rect [60 100 200 130]",
      "/Subtype /Redact /Rect [50 90 210 140] /QuadPoints [60 130 200 130 60 100 200 100]",
  };
  for (const char* entries : cases) {
    SCOPED_TRACE(entries);
    TestTempDir dir;
    AnnotDocSpec spec;
    spec.annots = {std::string(entries) + " /F 4"};
    std::string plain = dir.write("plain.pdf", annotDocument(spec));
    std::string rewritten = dir.path("qpdf.pdf");
    ASSERT_TRUE(runCommand("qpdf " + shellQuote(plain) + " " + shellQuote(rewritten)));
    std::string out = dir.path("saved.pdf");
    {
      EditorSession s(rewritten);
      EXPECT_EQ(s.editor.GenerateMissingAppearances(1), 1);
      ASSERT_TRUE(s.save(out));
    }
    std::vector<int> theirs = mutoolInk(rewritten, dir, "theirs"), ours = mutoolInk(out, dir, "ours");
    ASSERT_EQ(theirs.size(), 4u);
    ASSERT_EQ(ours.size(), 4u) << "no ink from our appearance";
    for (int i = 0; i < 4; ++i)
      EXPECT_LE(std::abs(ours[i] - theirs[i]), 2)
          << "edge " << i << ": ours " << ours[0] << " " << ours[1] << " " << ours[2] << " " << ours[3]
          << ", mutool's " << theirs[0] << " " << theirs[1] << " " << theirs[2] << " " << theirs[3];
  }
}

// A link with a caption (MK) gets its look, which the page then shows; a plain link keeps none.
TEST(EditorDrawnPeer, LinkWithACaptionGetsItsLook) {
  if (!haveTool("mutool") || !haveTool("qpdf")) GTEST_SKIP() << "mutool or qpdf is missing";
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {
      "/Subtype /Link /Rect [40 200 200 240] /Border [0 0 0] /MK << /CA (Open) /BG [0.8 0.8 1] >> "
      "/DA (0 g /Helv 0 Tf)",
      "/Subtype /Link /Rect [40 100 200 140] /Border [0 0 0]",
  };
  std::string plain = dir.write("plain.pdf", annotDocument(spec));
  std::string out = dir.path("saved.pdf");
  {
    EditorSession s(plain);
    EXPECT_EQ(s.editor.GenerateMissingAppearances(1), 1);
    ASSERT_TRUE(s.save(out));
  }
  QpdfObjects saved;
  ASSERT_TRUE(loadQpdfObjects(out, &saved));
  int withLook = 0, links = 0;
  for (const auto& [key, value] : saved.objects) {
    const JsonValue* subtype = value.find("/Subtype");
    if (!subtype || subtype->text != "/Link") continue;
    ++links;
    if (value.find("/AP")) {
      ++withLook;
      EXPECT_TRUE(value.find("/MK")) << "the plain link got an appearance";
    }
  }
  EXPECT_EQ(links, 2);
  EXPECT_EQ(withLook, 1);
}

// The extent in pixels of the dark pixels of a gray PNM (mutool's .pgm) inside the box of
// columns x0..x1 and rows y0..y1: {left, top, right, bottom}, all -1 when there are none or
// the file is not one.
std::vector<int> inkExtent(const std::string& pgm, int x0, int y0, int x1, int y1) {
  std::vector<int> none = {-1, -1, -1, -1};
  FILE* f = fopen(pgm.c_str(), "rb");
  if (!f) return none;
  int w = 0, h = 0, maxval = 0;
  const bool header = fscanf(f, "P5 %d %d %d", &w, &h, &maxval) == 3 && fgetc(f) != EOF;
  std::vector<unsigned char> pixels(header && w > 0 && h > 0 && w <= 4096 && h <= 4096 ? (size_t)w * h : 0);
  const bool read = !pixels.empty() && fread(pixels.data(), 1, pixels.size(), f) == pixels.size();
  fclose(f);
  if (!read || maxval != 255) return none;
  std::vector<int> box = {w, h, -1, -1};
  for (int y = std::max(0, y0); y <= std::min(h - 1, y1); ++y)
    for (int x = std::max(0, x0); x <= std::min(w - 1, x1); ++x)
      if (pixels[(size_t)y * w + x] < 128) {
        box[0] = std::min(box[0], x), box[1] = std::min(box[1], y);
        box[2] = std::max(box[2], x), box[3] = std::max(box[3], y);
      }
  return box[2] < 0 ? none : box;
}

// A free text whose size is only in its appearance string ("/Helv 16 Tf", no style string),
// carried by XFDF into a copy without it: the new one is written at 16 points, and mutool draws
// its text as large as it draws the original's (which has no appearance, so mutool makes its
// own): the text's ink, inside the frame, within a pixel at 72 dpi (12 points would be a
// quarter narrower).
TEST(EditorDrawnPeer, AnXfdfFreeTextComesInAtItsAppearanceStringsSize) {
  if (!haveTool("mutool") || !haveTool("qpdf")) GTEST_SKIP() << "mutool or qpdf is missing";
  TestTempDir dir;
  AnnotDocSpec spec;
  spec.annots = {
      "/Subtype /FreeText /Rect [20 150 280 190] /DA (/Helv 16 Tf 0 0 0 rg) /Contents (Sixteen points)"};
  std::string source = dir.write("free-text.pdf", annotDocument(spec));
  std::string blank = dir.write("blank.pdf", annotDocument(AnnotDocSpec{}));
  std::string restored = dir.path("free-text-imported.pdf");
  kv::xfdf::XfdfDocument records;
  {
    EditorSession s(source);
    ASSERT_EQ(records.collectAnnots(*s.editor.GetXfdfEditor(), 1), 1);
  }
  {
    EditorSession s(blank);
    EXPECT_GE((*records.annots)[0]->apply(*s.editor.GetXfdfEditor()), 0);
    ASSERT_TRUE(s.save(restored));
  }
  QpdfObjects out;
  ASSERT_TRUE(loadQpdfObjects(restored, &out));
  const std::vector<std::string> keys = out.annotKeys();
  ASSERT_EQ(keys.size(), 1u);
  const std::string da = textOf(out.get(keys[0])->find("/DA"));
  EXPECT_NE(da.find("/Helv 16 Tf"), std::string::npos) << da;

  std::vector<int> extents[2];
  const std::string pdfs[2] = {source, restored};
  for (int i = 0; i < 2; ++i) {
    std::string report;
    const std::string pgm = dir.path(i ? "imported.pgm" : "source.pgm");
    ASSERT_EQ(runCommandStatus("mutool draw -q -r 72 -c gray -o " + shellQuote(pgm) + " " +
                                   shellQuote(pdfs[i]) + " 1 2>&1",
                               &report),
              0)
        << report;
    // The frame's inside: page x 20..280 and y 150..190, rows counted from the top of 300.
    extents[i] = inkExtent(pgm, 23, 300 - 190 + 3, 277, 300 - 150 - 3);
    ASSERT_GE(extents[i][0], 0) << "no text drawn in " << pdfs[i];
  }
  const int widths[2] = {extents[0][2] - extents[0][0], extents[1][2] - extents[1][0]};
  const int heights[2] = {extents[0][3] - extents[0][1], extents[1][3] - extents[1][1]};
  std::printf("text ink in mutool's drawing: original %d x %d px, imported %d x %d px\n", widths[0],
              heights[0], widths[1], heights[1]);
  EXPECT_NEAR(widths[1], widths[0], 1);
  EXPECT_NEAR(heights[1], heights[0], 1);
}
