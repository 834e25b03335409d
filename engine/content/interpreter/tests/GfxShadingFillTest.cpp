/*
 * Runs one-page PDFs that paint shadings through the sh operator, pattern fills, strokes and text,
 * and compares the recorded device calls with the expected ones. Most tests go through shade,
 * which fixes the resource names and object numbers, so the order of the object list matters. The
 * exact traces pin down the order of save, clip, matrix, background and painting, and that the
 * state is restored after them. Expected traces take the device's own shading call from offerLine,
 * which finds out once whether that call happens in this build.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/GfxFillTestSupport.h"

using namespace filltest;

namespace {

// Object 5 in the tests below.
const char* axial =
    "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] "
    "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> /Background [0.5] >>";

// The objects are numbered from 5 in list order: the shading comes first as /S, a shading pattern
// second as /SP, and anything they refer to follows from 7. With deviceShades false the device
// declines the shading, so the painter has to fill pieces itself.
PageRun shade(const std::string& content, const std::vector<std::string>& objects, bool deviceShades = true) {
  RunOptions options;
  options.shades = deviceShades;
  return runPage(onePagePdf(content, "<< /Shading << /S 5 0 R >> /Pattern << /SP 6 0 R >> >>", objects),
                 options);
}

// The shading painters offer each shading to the device first. Where they are not built in
// (they only fill pieces), the device is never asked, and the traces below have no line for
// the offer.
std::string offerLine(const char* call) {
  static int present = -1;
  // Probes once with a plain axial shading and keeps the answer, -1 meaning not yet known. The
  // probe is a separate page run, so it adds nothing to the trace being checked.
  if (present < 0) present = shade("/S sh", {axial}).shadingCalls == 1 ? 1 : 0;
  return present ? std::string(call) + " painted\n" : "";
}

TEST(ShadingFillTest, ShPaintsNoBackgroundButAShadingPatternDoes) {
  PageRun sh = shade("/S sh", {axial});
  // The shading has a /Background of 0.5, yet no colour change or fillPath may appear here.
  EXPECT_EQ(sh.trace,
            "saveState\n"
            "fillColorSpaceChanged kind=0\n"
            "setInShading true\n" +
                offerLine("fillAxialShading") +
                "setInShading false\n"
                "restoreState\n");
  EXPECT_TRUE(sh.errors.empty());

  // Through a pattern the shading's space is moved by the pattern matrix, and the background
  // covers the clip region (the filled square) first.
  PageRun fill = shade("/Pattern cs /SP scn 0 0 50 50 re f",
                       {axial, "<< /PatternType 2 /Shading 5 0 R /Matrix [1 0 0 1 10 0] >>"});
  // The clip is set before the pattern matrix, in page coordinates. The background comes after it,
  // so the same square is written in pattern space: moved by 10, x 0..50 becomes -10..40.
  EXPECT_EQ(fill.trace,
            "fillColorSpaceChanged kind=10\n"
            "fillColorChanged []\n"
            "saveState\n"
            "clipToPath ctm=[1 0 0 -1 -0 100] m0,0 l50,0 l50,50 l0,50 l0,0 h\n"
            "matrixChanged [1 0 0 1 10 0]\n"
            "fillColorSpaceChanged kind=0\n"
            "fillColorChanged [0.5]\n"
            "fillPath ctm=[1 0 0 -1 10 100] m-10,0 l40,0 l40,50 l-10,50 l-10,0 h\n"
            "setInShading true\n" +
                offerLine("fillAxialShading") +
                "setInShading false\n"
                "restoreState\n");
}

TEST(ShadingFillTest, ShadingBoxClipsAndHidesWhatLiesOutside) {
  std::string boxed =
      "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 1 0] /BBox [30 20 10 40] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >> >>";
  PageRun inside = shade("/S sh", {boxed});
  // The box is given with its x values reversed, and the clip path keeps the corners in that
  // order, starting at 30,20. The visibility test still has to accept it.
  EXPECT_EQ(inside.trace,
            "saveState\n"
            "clipToPath ctm=[1 0 0 -1 -0 100] m30,20 l10,20 l10,40 l30,40 l30,20 h\n"
            "fillColorSpaceChanged kind=2\n"
            "setInShading true\n" +
                offerLine("fillAxialShading") +
                "setInShading false\n"
                "restoreState\n");
  // Clipped away by an earlier clip, or off the page: nothing at all.
  EXPECT_EQ(shade("60 60 10 10 re W n /S sh", {boxed}).trace,
            "clipToPath ctm=[1 0 0 -1 -0 100] m60,60 l70,60 l70,70 l60,70 l60,60 h\n");
  // With the box off the page, not even a saveState is expected, so the test for visibility must
  // come before any state change.
  std::string offPage =
      "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /BBox [500 500 600 600] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>";
  EXPECT_EQ(shade("/S sh", {offPage}).trace, "");
  PageRun unknown = shade("/Nothing sh", {axial});
  EXPECT_EQ(unknown.trace, "");
  EXPECT_TRUE(hasError(unknown, "Unknown shading 'Nothing'"));
}

// The mesh data as hex text: 8-bit flags, coordinates and grey components.
std::string mesh(int type, const std::string& extra, const std::string& hex) {
  // The Decode array maps coordinate bytes to themselves and grey bytes to 0..1, so 0A0A00 is the
  // point 10,10 in black and 5050FF is 80,80 in white. The added ">" ends the hex data.
  return stream("/ShadingType " + std::to_string(type) +
                    " /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
                    "/Decode [0 255 0 255 0 1] /Filter /ASCIIHexDecode " +
                    extra,
                hex + ">");
}

TEST(ShadingFillTest, EachTypeReachesItsPainterOnce) {
  // One flag byte, then 48 digits for the 12 points, each byte 0x33, then four grey bytes. All
  // points fall on 51,51, which is enough to test the dispatch. The type 7 patch does the same
  // with 64 digits for 16 points.
  std::string patch6 = "00" + std::string(48, '3') + "00408040";
  std::string patch7 = "00" + std::string(64, '5') + "00408040";
  struct Case {
    const char* name;
    std::string shading;
    const char* call;
  } cases[] = {
      {"function",
       stream("/ShadingType 1 /ColorSpace /DeviceGray /Domain [0 1 0 1] "
              "/Function 7 0 R",
              ""),
       "fillFunctionShading"},
      {"axial", axial, "fillAxialShading"},
      {"radial",
       "<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [50 50 0 50 50 40] "
       "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>",
       "fillRadialShading"},
      {"free triangles", mesh(4, "/BitsPerFlag 8", "000A0A00 00500A80 000A50FF"), "fillGouraudShading"},
      {"lattice", mesh(5, "/VerticesPerRow 2", "0A0A00 500A40 0A5080 5050FF"), "fillGouraudShading"},
      {"coons", mesh(6, "/BitsPerFlag 8", patch6), "fillPatchMeshShading"},
      {"tensor", mesh(7, "/BitsPerFlag 8", patch7), "fillPatchMeshShading"},
  };
  // Averages its two inputs, so the result stays within 0..1. Just the type 1 case refers to it,
  // but it is passed for all so that it stays object 7.
  std::string function = stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]", "{ add 2 div }");
  std::string pattern = "<< /PatternType 2 /Shading 5 0 R >>";
  for (const Case& c : cases) {
    for (const char* content : {"/S sh", "/Pattern cs /SP scn 0 0 50 50 re f"}) {
      PageRun run = shade(content, {c.shading, pattern, function});
      EXPECT_TRUE(run.errors.empty()) << c.name << ": " << testing::PrintToString(run.errors);
      // The string has the offer directly between the two setInShading calls, so anything painted
      // in between after the device accepted would fail the test.
      EXPECT_EQ(countOf(run.trace, "setInShading true\n" + offerLine(c.call) + "setInShading false\n"), 1)
          << c.name << " " << content << "\n"
          << run.trace;
      EXPECT_EQ(run.shadingCalls, offerLine(c.call).empty() ? 0 : 1) << c.name;
    }
  }
}

TEST(ShadingFillTest, RadialEndExtensionOfCirclesMovingApartFillsItsLastCircle) {
  // Circles 10 apart whose radii grow by 9: the extension stops where the radius reaches the
  // box's diagonal (224), with that circle (centre x 253) still over the page. Its inside is
  // crossed by later circles, so after the swept band it is filled whole in the end colour.
  std::string radial =
      "<< /ShadingType 3 /ColorSpace /DeviceGray /Coords [10 50 5 20 50 14] /Extend [false true] "
      "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>";
  // The device must decline here, since the circles can be seen in the trace only as filled
  // pieces.
  PageRun run = shade("/S sh", {radial}, false);
  EXPECT_TRUE(run.errors.empty()) << testing::PrintToString(run.errors);
  size_t last = run.trace.rfind("fillPath ");
  ASSERT_NE(last, std::string::npos) << run.trace;
  std::string line = run.trace.substr(last, run.trace.find('\n', last) - last);
  // A single subpath shows that this is a whole circle and not a band between two.
  EXPECT_EQ(countOf(line, " m"), 1) << line;
  size_t m = line.find(" m");
  ASSERT_NE(m, std::string::npos);
  // The path starts at the circle's rightmost point, and stod stops at the comma after x. The
  // radius 5 + 9s reaches 223.6 at s = 24.3, where the centre is at 10 + 10s = 253, so x is about
  // 476.6.
  EXPECT_NEAR(std::stod(line.substr(m + 2)), 253 + 223.6, 1) << line;
  EXPECT_EQ(run.trace.substr(run.trace.rfind("fillColorChanged ")).substr(0, 21), "fillColorChanged [1]\n");
}

TEST(ShadingFillTest, SingularMatrixLeavesTheStateAsItWas) {
  PageRun run = shade("q 0 0 0 0 0 0 cm /Pattern cs /SP scn 0 0 10 10 re f Q 0 0 m 1 1 l S",
                      {axial, "<< /PatternType 2 /Shading 5 0 R >>"});
  EXPECT_TRUE(hasError(run, "Singular matrix in shading pattern fill"));
  // The singular matrix is noticed after the fill has saved and clipped, so that save needs its
  // own restore before the one from Q. No setInShading appears, and the last stroke has the page's
  // matrix again.
  EXPECT_EQ(run.trace,
            "saveState\n"
            "matrixChanged [0 0 0 0 0 0]\n"
            "fillColorSpaceChanged kind=10\n"
            "fillColorChanged []\n"
            "saveState\n"
            "clipToPath ctm=[0 0 0 0 0 100] m0,0 l10,0 l10,10 l0,10 l0,0 h\n"
            "restoreState\n"
            "restoreState\n"
            "strokePath ctm=[1 0 0 -1 -0 100] m0,0 l1,1\n");
}

TEST(ShadingFillTest, StrokeClipsToItsOutline) {
  PageRun run =
      shade("4 w /Pattern CS /SP SCN 10 10 m 20 20 l S", {axial, "<< /PatternType 2 /Shading 5 0 R >>"});
  // The clip is the outline of the stroke, not the path's interior. The pattern has no /Matrix, so
  // the identity is applied.
  EXPECT_NE(run.trace.find("saveState\nclipToStrokeOutline ctm=[1 0 0 -1 -0 100] m10,10 l20,20\n"
                           "matrixChanged [1 0 0 1 0 0]\n"),
            std::string::npos)
      << run.trace;
  // The background fills the stroke's widened box (8..22 around the segment).
  EXPECT_NE(run.trace.find("fillPath ctm=[1 0 0 -1 0 100] m8,8 l22,8 l22,22 l8,22 l8,8 h\n"),
            std::string::npos)
      << run.trace;
}

TEST(ShadingFillTest, PatternFilledTextClipsToItsGlyphsAndFillsTheGrownBox) {
  // Widths are in thousandths of the font size: 600 and 500 at size 10 give the advances 6 and 5,
  // which put the end of the text at x = 31.
  std::string font =
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65 /LastChar 66 "
      "/Widths [600 500] >>";
  // Calls runPage directly because the page needs a /Font resource, with the font as object 7.
  RunOptions options;
  options.shades = true;
  PageRun run = runPage(onePagePdf("BT /F1 10 Tf 20 30 Td /Pattern cs /SP scn (AB) Tj ET",
                                   "<< /Font << /F1 7 0 R >> /Pattern << /SP 6 0 R >> >>",
                                   {axial, "<< /PatternType 2 /Shading 5 0 R >>", font}),
                        options);
  // The glyphs become the clip (render mode 7); the fill itself adds no clip of its own and
  // covers the text's box grown by twice the font size: x 20..31 and y 30 become 0..51, 10..50.
  size_t text = run.trace.find(
      "textRenderModeChanged 7\n"
      "drawGlyph code=65 bytes=1 at 20,30 advance 6,0\n"
      "drawGlyph code=66 bytes=1 at 26,30 advance 5,0\n");
  EXPECT_NE(text, std::string::npos) << run.trace;
  // The search starts at the glyphs, so the fill must come after them and after the render mode is
  // back to 0. The first restoreState pairs with the saveState shown, and the second ends the
  // state that holds the glyph clip.
  EXPECT_NE(run.trace.find("textRenderModeChanged 0\n"
                           "saveState\n"
                           "matrixChanged [1 0 0 1 0 0]\n"
                           "fillColorSpaceChanged kind=0\n"
                           "fillColorChanged [0.5]\n"
                           "fillPath ctm=[1 0 0 -1 0 100] m0,10 l51,10 l51,50 l0,50 l0,10 h\n"
                           "setInShading true\n" +
                               offerLine("fillAxialShading") +
                               "setInShading false\n"
                               "restoreState\n"
                               "restoreState\n",
                           text),
            std::string::npos)
      << run.trace;
  EXPECT_EQ(run.trace.find("clipToPath"), std::string::npos) << run.trace;
}

}  // namespace
