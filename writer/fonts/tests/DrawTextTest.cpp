// Text layout with the standard Helvetica entry (widths from the built-in tables, ascent 718,
// descent -207): the operators written for each kind of layout and the measured extents.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/content/fontfile/tables/BuiltinFontTables.h"
#include "engine/core/base/XBuffer.h"
#include "writer/fonts/FontEmbedder.h"
#include "writer/fonts/tests/DrawTextCases.h"

namespace {

// The extents start at -1, so a test can tell "not stored" from a measured 0. ops stays empty when
// the call writes nothing or only measures.
struct Drawn {
  int answer = 0;
  std::string ops;
  double width = -1, height = -1, size = -1;
};

// An embedder without a document whose only entry is Helvetica, resource name Helv.
struct Helvetica {
  FontEmbedder fonts{nullptr};
  Helvetica() {
    buildStandardFontWidths();
    FontEntry* e = fonts.addStandardFont("Helvetica", "PDFDocEncoding");
    e->resourceName = "Helv";
    // The requests name no font, so drawText works with the entry selected here; index 0 is the
    // Helvetica entry, the only one.
    fonts.selected = 0;
  }

  // Runs one request and gathers its answer, operators and extents. The size is set on the
  // embedder, not in the request, and write = false passes no buffer, so the text is only
  // measured.
  Drawn draw(const std::u16string& text, int flags, double size, Box box, int cells = 0, bool write = true) {
    fonts.fontSize = size;
    std::vector<uint16_t> units(text.begin(), text.end());
    // The terminator is not counted in length. Empty text needs it: its length is 0, and a length
    // below 1 makes drawText count up to the terminating 0.
    units.push_back(0);
    XBuffer out(64, 256);
    Drawn d;
    DrawTextRequest rq;
    rq.out = write ? &out : nullptr;
    rq.text = units.data();
    rq.length = (int)text.size();
    rq.flags = flags;
    rq.outWidth = &d.width;
    rq.outHeight = &d.height;
    rq.outFontSize = &d.size;
    rq.combCells = cells;
    rq.x0 = box.x0, rq.y0 = box.y0, rq.x1 = box.x1, rq.y1 = box.y1;
    d.answer = fonts.drawText(&rq);
    if (out.length > 0) d.ops.assign((const char*)out.data, (size_t)out.length);
    return d;
  }
};

const std::string tail = "ET\nQ\n";

// Builds what precedes the text operators. The re operator takes a corner, a width and a height,
// so {0, 0, 30, 40} gives "0.000 0.000 30.000 40.000 re". The font line is fixed at 12.00, so this
// fits only text drawn at 12 points.
std::string head(Box b, int flags = 0) {
  char clip[128];
  snprintf(clip, sizeof clip, "%.3f %.3f %.3f %.3f re\nW n\n", b.x0, b.y0, b.x1 - b.x0, b.y1 - b.y0);
  return std::string("q\n") + (flags & TextNoClip ? "" : clip) + "BT\n100 Tz\n/Helv 12.00 Tf\n";
}

TEST(DrawText, HelveticaABInTheBoxGivesItsTenLines) {
  Helvetica h;
  Drawn d = h.draw(u"AB", TextSingleLine, 12, box100x20);
  EXPECT_EQ(d.answer, 1);
  // The line height is 120 x 925 / 1000 = 111 tenths, of which 111 x 718 / 925 = 86 lie above the
  // baseline. The box top is at 200 tenths, so the baseline is at 200 - 86 = 114, written as
  // 11.4000.
  EXPECT_EQ(d.ops,
            "q\n"
            "0.000 0.000 100.000 20.000 re\n"
            "W n\n"
            "BT\n"
            "100 Tz\n"
            "/Helv 12.00 Tf\n"
            "1.0 0.0 0.0 1.0 0.0000 11.4000 Tm\n"
            "<4142>Tj\n"
            "ET\n"
            "Q\n");
  EXPECT_DOUBLE_EQ(d.width, 16.0);  // 2 x 667 thousandths at 12 points, in tenths: 80 + 80
  EXPECT_DOUBLE_EQ(d.height, 11.1);
  EXPECT_DOUBLE_EQ(d.size, 12.0);
}

TEST(DrawText, LayoutCasesWriteTheirOperators) {
  const std::vector<LayoutCase> cases = layoutCases();
  for (const LayoutCase& c : cases) {
    Helvetica h;
    Drawn d = h.draw(c.text, c.flags, c.size, c.box, c.cells);
    EXPECT_EQ(d.ops, head(c.box, c.flags) + c.body + tail) << c.name;
  }
}

TEST(DrawText, MeasuresWidthHeightAndSize) {
  struct Case {
    const char* name;
    std::u16string text;
    int flags;
    double size;
    Box box;
    bool write;
    double width, height, fontSize;  // -1: not stored
  };
  const double none = -1;
  // Results are whole tenths of a point, cut down: in "single line shrinks" the size is 75 tenths,
  // the line height 75 x 925 / 1000 = 69.4 becomes 69, and ten letters of 50 fill the 500 of the
  // box. TextFitWidthOnly accepts the same 6.9 in a box only 5 high.
  const std::vector<Case> cases = {
      // The trailing space is not written but measured: 80 + 33 tenths.
      {"trailing space", u"A ", TextSingleLine, 12, box100x20, true, 11.3, 11.1, 12},
      {"measuring only", u"A ", TextSingleLine, 12, box100x20, false, 11.3, 11.1, 12},
      // Three lines: (LH + 2 x 133) / 10 with LH = 111.
      {"three lines", u"AB CD EF", 0, 12, box30x40, true, 17.2, 37.7, 12},
      {"three lines measured", u"AB CD EF", 0, 12, box30x40, false, 17.2, 37.7, 12},
      {"cut text stores nothing", u"AB CD EF", 0, 12, box30x20, true, none, none, none},
      {"cut also when measuring", u"AB CD EF", 0, 12, box30x20, false, none, none, none},
      // A single line shrinks once: 120 x 500 / 800 tenths.
      {"single line shrinks",
       u"ABABABABAB",
       TextSingleLine | TextFit,
       12,
       {0, 0, 50, 20},
       true,
       50,
       6.9,
       7.5},
      {"single line by width",
       u"ABABABABAB",
       TextSingleLine | TextFitWidthOnly,
       12,
       {0, 0, 50, 5},
       true,
       50,
       6.9,
       7.5},
      // Too high only: 120 x 50 / 111.
      {"single line by height", u"AB", TextSingleLine | TextFit, 12, {0, 0, 100, 5}, true, 7.2, 4.9, 5.4},
      {"single line never grows", u"AB", TextSingleLine | TextFit, 2, box100x20, true, 2.6, 1.8, 2},
      // Wrapped: 120, 80, 60, 50 (line 46 < 50), 55 (line 50 = 50).
      {"wrapped halves", u"AB", TextFit, 12, {0, 0, 100, 5}, true, 7.2, 5.0, 5.5},
      // ... down to 40, then the lower bound halves: 30, 25, 22 (line 20 = 20).
      {"wrapped below 4 points", u"AB", TextFit, 12, {0, 0, 100, 2}, true, 2.8, 2.0, 2.2},
      // 20, 30, 35, 37, 38, 39: grows towards 4 points.
      {"wrapped grows to 4 points", u"AB", TextFit, 2, box100x20, true, 5.2, 3.6, 3.9},
  };
  for (const Case& c : cases) {
    Helvetica h;
    Drawn d = h.draw(c.text, c.flags, c.size, c.box, 0, c.write);
    // Cut text answers 1 as well, so the answer does not show the cut; the extents left at -1 do.
    EXPECT_EQ(d.answer, 1) << c.name;
    EXPECT_NEAR(d.width, c.width, 1e-9) << c.name;
    EXPECT_NEAR(d.height, c.height, 1e-9) << c.name;
    EXPECT_NEAR(d.size, c.fontSize, 1e-9) << c.name;
  }
}

TEST(DrawText, NoTextAnswersZeroAndWritesNothing) {
  Helvetica h;
  EXPECT_EQ(h.draw(u"", 0, 12, box100x20).answer, 0);
  EXPECT_EQ(h.draw(u"", 0, 12, box100x20).ops, "");
  // A length below 1 counts to the terminating 0.
  std::vector<uint16_t> units = {'A', 'B', 0};
  XBuffer out(64, 64);
  // The request is filled by hand because draw passes the real length. x0, y0 and the extent
  // pointers keep the request's defaults.
  DrawTextRequest rq;
  rq.out = &out;
  rq.text = units.data();
  rq.length = -1;
  rq.flags = TextSingleLine;
  rq.x1 = 100, rq.y1 = 20;
  h.fonts.fontSize = 12;
  EXPECT_EQ(h.fonts.drawText(&rq), 1);
  EXPECT_NE(std::string((const char*)out.data, (size_t)out.length).find("<4142>Tj"), std::string::npos);
}

TEST(DrawText, RenderModeWritesLineWidth) {
  Helvetica h;
  // Mode 1 strokes the outlines in PDF, so the line width matters; both operators come after the
  // matrix and before the string is shown.
  h.fonts.renderMode = 1;
  h.fonts.lineWidth = 0.5;
  EXPECT_EQ(h.draw(u"AB", TextSingleLine, 12, box100x20).ops,
            head(box100x20) + "1.0 0.0 0.0 1.0 0.0000 11.4000 Tm\n0.50 w 1 Tr\n<4142>Tj\n" + tail);
}

// Fonts that report no ascent and no descent: the font size is the line height.
TEST(DrawText, ZeroLineHeightTakesTheFontSize) {
  Helvetica h;
  // A copy is changed, so that the shared Helvetica record keeps its ascent and descent for other
  // tests.
  StandardFontRecord flat = *findStandardFontRecord("Helvetica");
  flat.ascent = flat.descent = 0;
  FontEntry* e = new FontEntry(nullptr, "Helvetica", nullptr, "PDFDocEncoding", nullptr, &flat);
  e->resourceName = "Helv";
  // The new entry takes the slot of the old one, so the selected index 0 stays valid.
  delete h.fonts.entries[0];
  h.fonts.entries[0] = e;
  // With the font size as line height, all 120 tenths lie above the baseline: 200 - 120 = 80,
  // written as 8.0000.
  EXPECT_EQ(h.draw(u"AB", TextSingleLine, 12, box100x20).ops,
            head(box100x20) + "1.0 0.0 0.0 1.0 0.0000 8.0000 Tm\n<4142>Tj\n" + tail);
  // Fitting to a height divides by the line height (120 x 50 / 111 with the usual metrics), so a
  // line height left at 0 would show here as a size that is not above 0.
  for (int flags : {TextSingleLine | TextVCenter | TextFit, TextSingleLine | TextVBottom, (int)TextFit,
                    TextFit | TextVBottom}) {
    Drawn d = h.draw(u"AB CD EF GH", flags, 12, box30x20);
    EXPECT_EQ(d.answer, 1);
    EXPECT_GT(d.size, 0) << flags;
  }
}

// Sizes, boxes and cell counts from documents: whatever they hold, the call ends with a
// bounded, finite appearance.
TEST(DrawText, HostileSizesBoxesAndCellsStayBounded) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const std::vector<double> sizes = {0, -12, 1e-300, 1e300, inf, -inf, nan};
  const std::vector<Box> boxes = {{0, 0, 0, 0},
                                  {0, 0, 100, 0},
                                  {0, 0, 0, 20},
                                  {100, 20, 0, 0},
                                  {-1e300, -1e300, 1e300, 1e300},
                                  {nan, nan, nan, nan},
                                  {0, 0, inf, inf},
                                  {0, 0, 1e-300, 1e-300}};
  const std::vector<int> cells = {0, -1, 1, 1000000000};
  const std::vector<int> flagSets = {
      TextSingleLine,        TextSingleLine | TextFit,        TextFit,
      TextFit | TextVBottom, TextAllowOverflow | TextJustify, TextSingleLine | TextFitWidthOnly};
  // One embedder serves all 7 x 8 x 4 x 6 = 1344 calls, so whatever state one call leaves behind
  // reaches the next.
  Helvetica h;
  for (double size : sizes)
    for (const Box& b : boxes)
      for (int c : cells)
        for (int flags : flagSets) {
          Drawn d = h.draw(u"AB CD\nE\u0301F GH", flags, size, b, c);
          // Stops here on another answer, because the check of the last five characters below
          // needs output at least that long.
          ASSERT_EQ(d.answer, 1);
          EXPECT_EQ(d.ops.find("nan"), std::string::npos) << d.ops;
          EXPECT_EQ(d.ops.find("inf"), std::string::npos) << d.ops;
          EXPECT_LT(d.ops.size(), 4096u);
          EXPECT_EQ(d.ops.substr(d.ops.size() - 5), tail);
        }
}

TEST(DrawText, BreakOpportunities) {
  struct Case {
    char16_t a, b;
    bool canBreak;
  };
  // The pair is in text order: a stands before the possible break, b after it. A comma or closing
  // bracket holds on to what precedes it, an opening one to a letter that follows; Hangul and Han
  // characters otherwise part from their neighbours.
  const std::vector<Case> cases = {
      {'A', 'B', false},    {'A', ' ', true},     {' ', 'A', true},   {'A', ',', false},
      {'A', '.', false},    {'A', ')', false},    {'A', '(', true},   {'(', 'A', false},
      {'"', 'A', false},    {u'한', u'국', true}, {'A', u'한', true}, {u'한', 'A', true},
      {u'漢', u'字', true}, {u'א', u'ב', false},  {'A', u'א', true},  {u'é', u'è', false},
      {u'한', ',', false},  {'(', u'한', false},  {'[', '{', true},   {'1', '2', false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(canBreakBetween(c.a, c.b), c.canBreak) << (unsigned)c.a << " " << (unsigned)c.b;
}

}  // namespace

namespace {

// Fitting lays the text out once per size tried and once more to draw.
TEST(DrawText, FittingPassesHalveTheInterval) {
  struct Case {
    const char* name;
    int flags;
    double size;
    Box box;
    // A negative count means that only an upper bound is checked.
    int passes;
  };
  const std::vector<Case> cases = {
      {"no fitting", 0, 12, box100x20, 1},
      {"single line fits", TextSingleLine | TextFit, 12, box100x20, 1},
      {"single line shrinks once", TextSingleLine | TextFit, 12, {0, 0, 100, 5}, 2},
      // 120, 80, 60, 50, 55, then the drawing pass.
      {"wrapped", TextFit, 12, {0, 0, 100, 5}, 6},
      // 120, 80, 60, 50, 45, 42, 41, 40, 30, 25, 22, then the drawing pass.
      {"wrapped below 4 points", TextFit, 12, {0, 0, 100, 2}, 12},
      // Huge sizes in a tiny box still end after a few dozen passes.
      {"huge size", TextFit, 1e9, {0, 0, 1, 1}, -1},
  };
  for (const Case& c : cases) {
    // A new embedder for each case, so that layoutPasses counts this one call.
    Helvetica h;
    h.draw(u"AB", c.flags, c.size, c.box);
    if (c.passes >= 0)
      EXPECT_EQ(h.fonts.layoutPasses, c.passes) << c.name;
    else
      EXPECT_LE(h.fonts.layoutPasses, 2 + 17 + 17) << c.name;  // the size and the lower bound halve
  }
}

}  // namespace
