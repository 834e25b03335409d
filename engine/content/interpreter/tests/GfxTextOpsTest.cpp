// Text operators on pages written as PDF text: TJ shifts, word spacing and code lengths,
// hidden text, invisible render mode, pattern-filled text and Type 3 glyph procedures that
// show text in their own font.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/content/font/GfxFont.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/device/RecordingOutputDev.h"
#include "tests/support/FontDictTestSupport.h"
#include "tests/support/GfxTestSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "tests/support/DocumentTestSupport.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// A simple font whose codes 32..90 are all 500 units wide.
std::string simpleFont() {
  std::string widths;
  for (int c = 32; c <= 90; ++c) widths += " 500";
  return "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 90 /Widths [" + widths +
         "] >>";
}

std::string type0Font(const std::string& encoding) {
  return "<< /Type /Font /Subtype /Type0 /BaseFont /K /Encoding " + encoding +
         " /DescendantFonts [<< /Type /Font /Subtype /CIDFontType2 /BaseFont /K /CIDSystemInfo << /Registry "
         "(Adobe) "
         "/Ordering (Identity) /Supplement 0 >> /DW 1000 >>] >>";
}

struct Glyph {
  unsigned code;
  int bytes;
  double x, y;  // user space
  int renderMode;
  unsigned unicode;
};

class TextDevice : public RecordingOutputDev {
public:
  std::vector<Glyph> glyphs;
  std::vector<double> shifts;
  std::vector<int> counts;
  std::vector<int> renderModes;  // each textRenderModeChanged
  std::vector<std::vector<double>> clipsAtModeChange;
  int type3Begins = 0, type3Ends = 0, fills = 0;
  bool charCount = false;
  bool glyphCalls = true;
  std::vector<double> stringStarts;  // x of each whole string, when glyphs are not drawn one by one

  bool needsCharCount() override { return charCount; }
  bool drawsGlyphs() override { return glyphCalls; }
  void drawTextString(GfxGraphicsState* state, ByteString*) override { stringStarts.push_back(state->curX); }
  void drawGlyph(GfxGraphicsState* state, double x, double y, double, double, double, double, unsigned code,
                 int nBytes, const unsigned* unicode, int unicodeLength) override {
    glyphs.push_back({code, nBytes, x, y, state->renderMode, unicodeLength > 0 ? unicode[0] : 0u});
  }
  void textShifted(GfxGraphicsState*, double shift) override { shifts.push_back(shift); }
  void countChars(int n) override { counts.push_back(n); }
  void textRenderModeChanged(GfxGraphicsState* state) override {
    renderModes.push_back(state->renderMode);
    double b[4];
    state->getUserClipBox(&b[0], &b[1], &b[2], &b[3]);
    clipsAtModeChange.push_back({b[0], b[1], b[2], b[3]});
  }
  int saveDepth = 0;
  std::vector<int> depthAtBegin, depthAtEnd;
  void saveState(GfxGraphicsState*) override { ++saveDepth; }
  void restoreState(GfxGraphicsState*) override { --saveDepth; }
  bool beginType3Glyph(GfxGraphicsState*, double, double, double, double, unsigned, const unsigned*,
                       int) override {
    ++type3Begins;
    depthAtBegin.push_back(saveDepth);
    return false;
  }
  void endType3Glyph(GfxGraphicsState*) override {
    ++type3Ends;
    depthAtEnd.push_back(saveDepth);
  }
  void fillPath(GfxGraphicsState*) override { ++fills; }
};

// Runs page 1 of a document whose objects 1..4 are catalog, pages, page and content; the page
// has the given resources, and extra objects follow from 5.
void runPage(TextDevice* device, const std::string& content, const std::string& resources,
             const std::vector<std::string>& extra = {}, const std::string& catalogExtra = "") {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R " + catalogExtra + " >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 100] >>",
      "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources " + resources + " >>",
      streamObject("", content)};
  objects.insert(objects.end(), extra.begin(), extra.end());
  TempFile file(makePdf(objects));
  ASSERT_TRUE(drawPageOfFile(file.path, device));
}

class GfxTextOps : public testing::Test {
protected:
  void SetUp() override { createRefCountLock(); }
  fonttest::ConfiguredSettings settings{""};
  std::string fonts = "<< /Font << /F1 " + simpleFont() + " /K " + type0Font("/Identity-H") + " /V " +
                      type0Font("/Identity-V") + " >> >>";
};

TEST_F(GfxTextOps, SpacedTextShifts) {
  struct Case {
    const char* content;
    std::vector<double> x;
    std::vector<double> shifts;
  } cases[] = {
      {"BT /F1 10 Tf 10 10 Td [(A) 1000 (B)] TJ ET", {10, 5}, {1000}},
      {"BT /F1 10 Tf 50 Tz 10 10 Td [(A) 1000 (B)] TJ ET", {10, 7.5}, {1000}},
      {"BT /F1 10 Tf 10 10 Td [(A) -500 (B) 250.5 (C)] TJ ET", {10, 20, 22.495}, {-500, 250.5}},
      {"BT /F1 10 Tf 10 10 Td [(A) /Name (B) [1] (C)] TJ ET", {10, 15, 20}, {}},
      {"BT /F1 10 Tf 10 10 Td 2 Tc [(AB)] TJ ET", {10, 17}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    TextDevice device;
    gfxtest::ErrorLog log;
    runPage(&device, c.content, fonts);
    ASSERT_EQ(device.glyphs.size(), c.x.size());
    for (size_t i = 0; i < c.x.size(); ++i) EXPECT_NEAR(device.glyphs[i].x, c.x[i], 1e-9) << i;
    EXPECT_EQ(device.shifts, c.shifts);
    if (std::string(c.content).find("/Name") != std::string::npos) {
      EXPECT_EQ(log.count("Element of show/space array must be number or string"), 2) << log.joined();
    }
  }
  // Vertical writing: a number moves down the column, glyphs advance by the default height.
  TextDevice device;
  runPage(&device, "BT /V 10 Tf 100 90 Td [<0001> 1000 <0002>] TJ ET", fonts);
  ASSERT_EQ(device.glyphs.size(), 2u);
  EXPECT_NEAR(device.glyphs[0].y, 90, 1e-9);
  EXPECT_NEAR(device.glyphs[1].y, 70, 1e-9);
  EXPECT_NEAR(device.glyphs[1].x, device.glyphs[0].x, 1e-9);
}

// Word spacing belongs to the one-byte code 32 only: not to the byte 0x20 inside a two-byte
// code, even where a CMap mixes one- and two-byte codes.
TEST_F(GfxTextOps, WordSpacingOnlyForTheSingleByteSpace) {
  std::string mixed = streamObject(
      "/Type /CMap /CMapName /KvMixed /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) "
      "/Supplement 0 >>",
      "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
      "2 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange\n"
      "2 begincidrange <00> <7F> 0 <8000> <FFFF> 128 endcidrange\n"
      "endcmap CMapName currentdict /CMap defineresource pop end end\n");
  std::string resources = "<< /Font << /F1 " + simpleFont() + " /K " + type0Font("/Identity-H") + " /M " +
                          type0Font("5 0 R") + " >> >>";
  struct Case {
    const char* content;
    std::vector<double> x;
    std::vector<int> bytes;
  } cases[] = {
      {"BT /F1 10 Tf 10 10 Td 10 Tw (A A) Tj ET", {10, 15, 30}, {1, 1, 1}},
      {"BT /K 10 Tf 10 10 Td 10 Tw <00200041 2020> Tj ET", {10, 20, 30}, {2, 2, 2}},
      {"BT /M 10 Tf 10 10 Td 10 Tw <20418020 20> Tj ET", {10, 30, 40, 50}, {1, 1, 2, 1}},
      {"BT /F1 10 Tf 10 10 Td 4 3 (A A) \" ET", {10, 18, 30}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    TextDevice device;
    runPage(&device, c.content, resources, {mixed});
    ASSERT_EQ(device.glyphs.size(), c.x.size());
    for (size_t i = 0; i < c.x.size(); ++i) {
      EXPECT_NEAR(device.glyphs[i].x, c.x[i], 1e-9) << i;
      EXPECT_EQ(device.glyphs[i].bytes, c.bytes[i]) << i;
    }
  }
}

// The same rule when the device takes whole strings: the advance of a string counts the word
// spacing once per single-byte space.
TEST_F(GfxTextOps, WordSpacingOfWholeStrings) {
  std::string mixed = streamObject("/Type /CMap /CMapName /KvMixed",
                                   "2 begincodespacerange <00> <7F> <8000> <FFFF> endcodespacerange\n"
                                   "2 begincidrange <00> <7F> 0 <8000> <FFFF> 128 endcidrange\n");
  std::string resources = "<< /Font << /F1 " + simpleFont() + " /K " + type0Font("/Identity-H") + " /M " +
                          type0Font("5 0 R") + " >> >>";
  struct Case {
    const char* content;
    double second;  // where the second string starts
  } cases[] = {
      {"BT /F1 10 Tf 10 10 Td 10 Tw 2 Tc (A A) Tj (B) Tj ET", 10 + 3 * 7 + 10},
      {"BT /K 10 Tf 10 10 Td 10 Tw <00200041> Tj <0041> Tj ET", 30},
      {"BT /M 10 Tf 10 10 Td 10 Tw <20418020> Tj <20> Tj ET", 50},
      {"BT /F1 10 Tf 10 10 Td 10 Tw 50 Tz (A A) Tj (B) Tj ET", 10 + (15 + 10) * 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    TextDevice device;
    device.glyphCalls = false;
    runPage(&device, c.content, resources, {mixed});
    EXPECT_TRUE(device.glyphs.empty());
    ASSERT_EQ(device.stringStarts.size(), 2u);
    EXPECT_NEAR(device.stringStarts[0], 10, 1e-9);
    EXPECT_NEAR(device.stringStarts[1], c.second, 1e-9);
  }
}

// Paths built and painted between two strings of one text object leave the text position
// where the first string ended (the path's own points are another current point).
TEST_F(GfxTextOps, PathsInsideATextObjectKeepThePosition) {
  std::string resources = "<< /Font << /F1 " + simpleFont() + " >> >>";
  for (const char* path : {"50 60 m 70 80 l S", "5 5 20 20 re f", "50 60 m 1 2 3 4 v h n", "90 90 m"}) {
    SCOPED_TRACE(path);
    TextDevice device;
    runPage(&device, std::string("BT /F1 10 Tf 10 10 Td (AB) Tj ") + path + " (C) Tj ET", resources);
    ASSERT_EQ(device.glyphs.size(), 3u);
    EXPECT_NEAR(device.glyphs[2].x, 20, 1e-9);
    EXPECT_NEAR(device.glyphs[2].y, 10, 1e-9);
  }
}

// Text in an optional-content section that is off reaches no device call except the count,
// and leaves the position where it was.
TEST_F(GfxTextOps, HiddenText) {
  std::string catalog = "/OCProperties << /OCGs [5 0 R] /D << /OFF [5 0 R] >> >>";
  std::string resources = "<< /Font << /F1 " + simpleFont() + " >> /Properties << /Off 5 0 R >> >>";
  std::vector<std::string> extra = {"<< /Type /OCG /Name (hidden) >>"};
  const char* content =
      "BT /F1 10 Tf 10 10 Td /OC /Off BDC (AB) Tj [(C) 5000 (D)] TJ (E) ' 1 2 (F) \" EMC (G) Tj ET";
  for (bool charCount : {false, true}) {
    SCOPED_TRACE(charCount);
    TextDevice device;
    device.charCount = charCount;
    runPage(&device, content, resources, extra, catalog);
    ASSERT_EQ(device.glyphs.size(), 1u);
    EXPECT_EQ(device.glyphs[0].code, (unsigned)'G');
    EXPECT_NEAR(device.glyphs[0].x, 10, 1e-9);  // the hidden TJ number did not move it either
    EXPECT_TRUE(device.shifts.empty());
    EXPECT_EQ(device.counts, charCount ? std::vector<int>({2, 1, 1, 1, 1}) : std::vector<int>());
  }
}

// Render mode 3 (neither fill nor stroke) still gives glyphs, with mode 3 so that the device
// paints nothing, and moves the position; extraction keeps the text.
TEST_F(GfxTextOps, InvisibleRenderMode) {
  std::string resources = "<< /Font << /F1 " + simpleFont() + " >> >>";
  TextDevice device;
  runPage(&device, "BT /F1 10 Tf 10 10 Td 3 Tr (AB) Tj 0 Tr (C) Tj ET", resources);
  ASSERT_EQ(device.glyphs.size(), 3u);
  EXPECT_EQ(device.glyphs[0].renderMode, 3);
  EXPECT_EQ(device.glyphs[1].renderMode, 3);
  EXPECT_EQ(device.glyphs[1].unicode, (unsigned)'B');
  EXPECT_NEAR(device.glyphs[1].x, 15, 1e-9);
  EXPECT_EQ(device.glyphs[2].renderMode, 0);
  EXPECT_NEAR(device.glyphs[2].x, 20, 1e-9);
  EXPECT_EQ(device.renderModes, std::vector<int>({3, 0}));
}

void expectBox(const std::vector<double>& box, const std::vector<double>& expected) {
  ASSERT_EQ(box.size(), 4u);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(box[i], expected[i], 1e-6) << i;
}

// Filling text with a pattern turns the fill modes into clip modes for the glyphs, then clips
// to the text's box grown by twice the font size and goes back to the original mode.
TEST_F(GfxTextOps, PatternFilledTextBecomesAClip) {
  std::string resources = "<< /Font << /F1 " + simpleFont() + " >> /Pattern << /P0 5 0 R >> >>";
  std::vector<std::string> extra = {streamObject(
      "/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>",
      "0 0 5 5 re f")};
  struct Case {
    int mode;
    int glyphMode;  // the mode the glyphs are drawn in
  } cases[] = {{0, 7}, {2, 5}, {4, 7}, {6, 5}, {1, 1}, {3, 3}, {5, 5}, {7, 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TextDevice device;
    std::string content =
        "/Pattern cs /P0 scn BT /F1 10 Tf 20 30 Td " + std::to_string(c.mode) + " Tr (AB) Tj (C) Tj ET";
    runPage(&device, content, resources, extra);
    ASSERT_EQ(device.glyphs.size(), 3u);
    for (const Glyph& g : device.glyphs) EXPECT_EQ(g.renderMode, c.glyphMode);
    EXPECT_NEAR(device.glyphs[2].x, 30, 1e-9);  // the second string continues after the first
    bool pattern = !(c.mode & 1);
    if (!pattern) {
      EXPECT_EQ(device.renderModes, std::vector<int>({c.mode}));
      continue;
    }
    // Per string: the clip mode, then mode 0 for the fill with the grown clip box.
    ASSERT_EQ(device.renderModes, std::vector<int>({c.mode, c.glyphMode, 0, c.glyphMode, 0}));
    expectBox(device.clipsAtModeChange[2], {0, 10, 50, 50});
    expectBox(device.clipsAtModeChange[4], {10, 10, 55, 50});
  }
}

// A Type 3 font whose resources name the font itself, and whose glyph procedure shows text in
// that font: the outer glyphs draw, the nested ones are refused, and the page ends.
// A glyph procedure that saves states and never restores them: they end before the glyph,
// so a device that draws the glyph on a target of its own restores them there.
TEST_F(GfxTextOps, Type3StatesLeftOpenEndBeforeTheGlyph) {
  std::vector<std::string> extra = {
      "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
      "/CharProcs << /a 6 0 R >> /Encoding << /Differences [65 /a] >> /FirstChar 65 /LastChar 65 "
      "/Widths [1000] >>",
      streamObject("", "1000 0 0 0 750 750 d1 q q 0 0 750 750 re f q")};
  TextDevice device;
  runPage(&device, "q BT /T 10 Tf (AA) Tj ET Q", "<< /Font << /T 5 0 R >> >>", extra);
  ASSERT_EQ(device.type3Begins, 2);
  EXPECT_EQ(device.depthAtBegin, device.depthAtEnd);
  EXPECT_EQ(device.saveDepth, 0);
}

TEST_F(GfxTextOps, Type3FontShowingItsOwnText) {
  auto type3 = [](int self, const char* tag, int proc, int other, const char* otherTag) {
    return "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
           "/CharProcs << /a " +
           std::to_string(proc) +
           " 0 R >> /Encoding << /Type /Encoding /Differences [65 /a] >> /FirstChar 65 "
           "/LastChar 65 /Widths [1000] /Resources << /Font << /" +
           tag + " " + std::to_string(self) + " 0 R /" + otherTag + " " + std::to_string(other) +
           " 0 R >> >> >>";
  };
  // Objects 5 and 6 are fonts T and U; 7 and 8 their procedures; T shows T and U, U shows T.
  std::vector<std::string> extra = {
      type3(5, "T", 7, 6, "U"), type3(6, "U", 8, 5, "T"),
      streamObject("", "1000 0 d0 0 0 100 100 re f BT /T 1 Tf (A) Tj /U 1 Tf (A) Tj ET"),
      streamObject("", "1000 0 d0 0 0 50 50 re f BT /T 1 Tf (AA) Tj ET")};
  TextDevice device;
  gfxtest::ErrorLog log;
  runPage(&device, "BT /T 10 Tf 0 0 Td (AA) Tj ET", "<< /Font << /T 5 0 R >> >>", extra);
  // Each outer glyph runs T's procedure (one fill), which runs U's once (one fill); everything
  // deeper names a font already running and is refused. Refused glyphs are closed too, so
  // the device's glyph stack stays in step.
  EXPECT_EQ(device.fills, 4);
  EXPECT_EQ(device.type3Ends, device.type3Begins);
  EXPECT_GE(log.count("Type 3 glyph procedures nest too deeply"), 4) << log.joined();
  EXPECT_TRUE(log.has("Font 'T' refers to itself through its resources")) << log.joined();
}

// Type 3 fonts whose glyph procedures each show a long string in the next font: without a
// budget the work would multiply at every level (80 glyphs to the fifth power here). The
// procedures run inside one outermost glyph are capped, so the page ends quickly.
TEST_F(GfxTextOps, NestedType3FontsCannotMultiplyTheWork) {
  const int fonts = 5;
  std::string resources = "<< /Font << ";
  std::vector<std::string> extra;
  std::string many(80, 'A');
  for (int i = 0; i < fonts; ++i) {
    int font = 5 + 2 * i, proc = font + 1;
    std::string next =
        i + 1 < fonts ? "/T" + std::to_string(i + 1) + " " + std::to_string(font + 2) + " 0 R" : "";
    extra.push_back(
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
        "/CharProcs << /a " +
        std::to_string(proc) +
        " 0 R >> /Encoding << /Differences [65 /a] >> "
        "/FirstChar 65 /LastChar 65 /Widths [1000] /Resources << /Font << " +
        next + " >> >> >>");
    std::string body = "1000 0 d0 0 0 10 10 re f";
    if (i + 1 < fonts) body += " BT /T" + std::to_string(i + 1) + " 1 Tf (" + many + ") Tj ET";
    extra.push_back(streamObject("", body));
    resources += "/T" + std::to_string(i) + " " + std::to_string(font) + " 0 R ";
  }
  resources += ">> >>";
  TextDevice device;
  gfxtest::ErrorLog log;
  runPage(&device, "BT /T0 10 Tf 0 0 Td (" + many + ") Tj ET", resources, extra);
  // Every outermost glyph runs its own procedure and a bounded number of nested ones.
  EXPECT_GE(device.fills, 80 * 2);
  EXPECT_LE(device.fills, 80 * 300);
  EXPECT_EQ(device.type3Ends, device.type3Begins);
  EXPECT_TRUE(log.has("Type 3 glyph procedures nest too deeply"));
}

}  // namespace
