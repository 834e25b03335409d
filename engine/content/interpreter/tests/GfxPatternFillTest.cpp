#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/GfxFillTestSupport.h"

using namespace filltest;

namespace {

// A tiling pattern stream (object 5) with the given dictionary entries; the cell paints a
// small square.
std::string tiling(const std::string& entries, const std::string& cell = "0 0 2 2 re f") {
  return stream("/PatternType 1 /PaintType 1 /TilingType 1 " + entries, cell);
}

const char* patternPage = "<< /Pattern << /P 5 0 R >> >>";

TEST(PatternFillTest, OneCellIsDrawnAsFormContentInsideADetachedState) {
  // The filled square covers exactly one cell; the stroke after it sees the page's state again.
  std::string pdf = onePagePdf("/Pattern cs /P scn 1 1 8 8 re f 0 0 m 3 3 l S", patternPage,
                               {tiling("/BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>")});
  PageRun run = runPage(pdf);
  EXPECT_EQ(run.trace,
            "fillColorSpaceChanged kind=10\n"
            "fillColorChanged []\n"
            "saveState\n"
            "fillColorSpaceChanged kind=0\n"
            "strokeColorSpaceChanged kind=0\n"
            "clipToPath ctm=[1 0 0 -1 -0 100] m1,1 l9,1 l9,9 l1,9 l1,1 h\n"
            "lineWidthChanged 1\n"
            "saveState\n"
            "matrixChanged [1 0 0 1 0 0]\n"
            "clipToPath ctm=[1 0 0 -1 0 100] m0,0 l10,0 l10,10 l0,10 l0,0 h\n"
            "fillPath ctm=[1 0 0 -1 0 100] m0,0 l2,0 l2,2 l0,2 l0,0 h\n"
            "restoreState\n"
            "restoreState\n"
            "strokePath ctm=[1 0 0 -1 -0 100] m0,0 l3,3\n");
  EXPECT_TRUE(run.errors.empty());
}

TEST(PatternFillTest, DeviceThatTilesGetsOneCallWithTheCellRange) {
  // The filled area is 0..30 x 0..20 in pattern space (the page matrix flips y back).
  struct Case {
    const char* entries;
    const char* expected;
  } cases[] = {
      {"/BBox [0 0 10 10] /XStep 10 /YStep 10",
       "matrix=[1 0 0 1 0 0] box=[0 0 10 10] cells=-1,-1..4,3 step=10,10"},
      // A negative step tiles with its absolute value.
      {"/BBox [0 0 10 10] /XStep -10 /YStep 10",
       "matrix=[1 0 0 1 0 0] box=[0 0 10 10] cells=-1,-1..4,3 step=10,10"},
      // The box is normalised before use.
      {"/BBox [10 10 0 0] /XStep 10 /YStep -10",
       "matrix=[1 0 0 1 0 0] box=[0 0 10 10] cells=-1,-1..4,3 step=10,10"},
      {"/BBox [0 0 4 4] /XStep 5 /YStep 5", "matrix=[1 0 0 1 0 0] box=[0 0 4 4] cells=0,0..7,5 step=5,5"},
      // A pattern matrix scales pattern space: the area is 0..15 x 0..10 there.
      {"/BBox [0 0 10 10] /XStep 10 /YStep 10 /Matrix [2 0 0 2 0 0]",
       "matrix=[2 0 0 2 0 0] box=[0 0 10 10] cells=-1,-1..2,2 step=10,10"},
  };
  for (const Case& c : cases) {
    std::string pdf = onePagePdf("/Pattern cs /P scn 0 0 30 20 re f", patternPage,
                                 {tiling(std::string(c.entries) + " /Resources << >>")});
    RunOptions options;
    options.tiles = true;
    PageRun run = runPage(pdf, options);
    EXPECT_EQ(run.tilingCalls, 1) << c.entries;
    EXPECT_NE(run.trace.find(std::string("fillTilingPattern paint=1 ") + c.expected + " resources\n"),
              std::string::npos)
        << c.entries << "\n"
        << run.trace;
    // The device draws the cells itself: no cell content runs here.
    EXPECT_EQ(run.trace.find("fillPath"), std::string::npos) << run.trace;
  }
}

TEST(PatternFillTest, EmptyClipDrawsNoCellAndRestoresTheState) {
  // A device that sees every box: the fill gets as far as the clip, which is empty.
  std::string pdf = onePagePdf(
      "0 0 10 10 re W n /Pattern cs /P scn 50 50 10 10 re f "
      "0 0 m 1 1 l S",
      patternPage, {tiling("/BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>")});
  RunOptions options;
  options.allVisible = true;
  PageRun run = runPage(pdf, options);
  EXPECT_EQ(run.trace,
            "clipToPath ctm=[1 0 0 -1 -0 100] m0,0 l10,0 l10,10 l0,10 l0,0 h\n"
            "fillColorSpaceChanged kind=10\n"
            "fillColorChanged []\n"
            "saveState\n"
            "fillColorSpaceChanged kind=0\n"
            "strokeColorSpaceChanged kind=0\n"
            "clipToPath ctm=[1 0 0 -1 -0 100] m50,50 l60,50 l60,60 l50,60 l50,50 h\n"
            "lineWidthChanged 1\n"
            "restoreState\n"
            "strokePath ctm=[1 0 0 -1 -0 100] m0,0 l1,1\n");
}

TEST(PatternFillTest, UncolouredPatternPaintsInTheColourGivenWithIt) {
  // Red is given for fills, blue for strokes; an uncoloured cell paints in the colour that
  // came with the pattern it is painted through.
  std::string resources = "<< /Pattern << /P 5 0 R >> /ColorSpace << /Cs [/Pattern /DeviceRGB] >> >>";
  std::string setup = "/Cs cs 1 0 0 /P scn /Cs CS 0 0 1 /P SCN ";
  std::string pattern = stream(
      "/PatternType 1 /PaintType 2 /TilingType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
      "/Resources << >>",
      "0 0 2 2 re f");
  PageRun stroke = runPage(onePagePdf(setup + "2 w 3 3 m 7 7 l S", resources, {pattern}));
  EXPECT_NE(stroke.trace.find("clipToStrokeOutline ctm=[1 0 0 -1 -0 100] m3,3 l7,7\n"), std::string::npos)
      << stroke.trace;
  size_t inside = stroke.trace.find("clipToStrokeOutline");
  EXPECT_NE(stroke.trace.find("fillColorSpaceChanged kind=2\nstrokeColorSpaceChanged kind=2\n"
                              "fillColorChanged [0 0 1]\nstrokeColorChanged [0 0 1]\n"),
            std::string::npos)
      << stroke.trace;
  // A stroke keeps its line width for the outline clip; its cells then start from width 1.
  EXPECT_EQ(stroke.trace.find("lineWidthChanged", 0), stroke.trace.find("lineWidthChanged 2"))
      << stroke.trace;
  EXPECT_NE(stroke.trace.find("lineWidthChanged 1", inside), std::string::npos) << stroke.trace;
  EXPECT_NE(stroke.trace.find("fillPath", inside), std::string::npos) << stroke.trace;

  PageRun fill = runPage(onePagePdf(setup + "3 3 4 4 re f", resources, {pattern}));
  EXPECT_NE(fill.trace.find("fillColorChanged [1 0 0]\nstrokeColorChanged [1 0 0]\n"), std::string::npos)
      << fill.trace;
}

TEST(PatternFillTest, SingularMatricesAndZeroStepsDrawNothing) {
  struct Case {
    const char* content;
    const char* entries;
    const char* message;
  } cases[] = {
      {"0 0 0 0 0 0 cm", "/XStep 10 /YStep 10", "Singular matrix in tiling pattern fill"},
      {"", "/XStep 10 /YStep 10 /Matrix [0 0 0 0 5 5]", "Singular matrix in tiling pattern fill"},
      {"", "/XStep 0 /YStep 10", "Invalid XStep or YStep in tiling pattern fill"},
      {"", "/XStep 10 /YStep 0", "Invalid XStep or YStep in tiling pattern fill"},
  };
  for (const Case& c : cases) {
    std::string pdf =
        onePagePdf(std::string("q ") + c.content + " /Pattern cs /P scn " + "0 0 30 20 re f Q 0 0 m 1 1 l S",
                   patternPage, {tiling(std::string("/BBox [0 0 10 10] /Resources << >> ") + c.entries)});
    RunOptions options;
    options.allVisible = true;
    PageRun run = runPage(pdf, options);
    EXPECT_TRUE(hasError(run, c.message)) << c.entries;
    // Nothing is saved, clipped or drawn for the fill; the state after Q is the page's.
    EXPECT_EQ(countOf(run.trace, "saveState"), 1) << run.trace;
    EXPECT_EQ(run.trace.find("clipToPath"), std::string::npos) << run.trace;
    EXPECT_EQ(run.trace.find("fillPath"), std::string::npos) << run.trace;
    EXPECT_NE(run.trace.find("restoreState\nstrokePath ctm=[1 0 0 -1 -0 100] m0,0 l1,1\n"), std::string::npos)
        << run.trace;
  }
}

TEST(PatternFillTest, TooManyCellsAreRefusedAtOnce) {
  // Cell counts around the bound, given to a device that tiles (cheap to check), and steps
  // so small or boxes so large that the range overflows any integer.
  struct Case {
    const char* entries;
    bool drawn;
  } cases[] = {
      // 0..200 x 0..100 with steps 0.2 and 0.1: 1001 x 1001 cells with a box of size 0.
      {"/BBox [0 0 0 0] /XStep 0.2 /YStep 0.1", false},
      // 0.25 x 0.1: 801 x 1001 cells.
      {"/BBox [0 0 0 0] /XStep 0.25 /YStep 0.1", true},
      {"/BBox [0 0 1 1] /XStep 0.000000001 /YStep 0.000000001", false},
      // Cell indices beyond any int on both sides.
      {"/BBox [-2000000000 0 2000000000 1] /XStep 0.001 /YStep 1", false},
  };
  for (const Case& c : cases) {
    for (bool tiles : {true, false}) {
      if (c.drawn && !tiles) continue;  // drawing 800,000 cells one by one is slow
      std::string pdf = onePagePdf("/Pattern cs /P scn 0 0 200 100 re f", patternPage,
                                   {tiling(std::string(c.entries) + " /Resources << >>")});
      RunOptions options;
      options.tiles = tiles;
      PageRun run = runPage(pdf, options);
      EXPECT_EQ(run.tilingCalls, c.drawn ? 1 : 0) << c.entries;
      EXPECT_EQ(hasError(run, "Too many cells in tiling pattern fill"), !c.drawn) << c.entries;
      EXPECT_EQ(run.trace.find("fillPath"), std::string::npos) << c.entries;
      // The refused fill still restores what it changed.
      EXPECT_EQ(countOf(run.trace, "saveState"), countOf(run.trace, "restoreState"));
    }
  }
}

int abortAlways(void* data) {
  ++*(int*)data;
  return 1;
}

TEST(PatternFillTest, AbortStopsAfterTheCellInProgress) {
  std::string pdf = onePagePdf("/Pattern cs /P scn 0 0 30 20 re f", patternPage,
                               {tiling("/BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>")});
  int polls = 0;
  RunOptions options;
  RenderCancel cancel(abortAlways, &polls);
  options.cancel = &cancel;
  PageRun run = runPage(pdf, options);
  EXPECT_EQ(countOf(run.trace, "fillPath"), 1) << run.trace;
  EXPECT_GE(polls, 1);
  EXPECT_EQ(countOf(run.trace, "saveState"), countOf(run.trace, "restoreState"));
}

TEST(PatternFillTest, PatternThatPaintsWithItselfStops) {
  // The pattern's resources name the pattern itself: that entry is refused while it is
  // parsed, and the cell's "/P" then finds the page's pattern, whose content is running.
  std::string pdf =
      onePagePdf("/Pattern cs /P scn 1 1 8 8 re f 0 0 m 1 1 l S", patternPage,
                 {tiling("/BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << /Pattern << /P 5 0 R >> >>",
                         "/Pattern cs /P scn 0 0 5 5 re f 0 g 0 0 1 1 re f")});
  PageRun run = runPage(pdf);
  EXPECT_TRUE(hasError(run, "Loop in content streams")) << testing::PrintToString(run.errors);
  // One level of cell content ran; its own pattern fill drew nothing.
  EXPECT_EQ(countOf(run.trace, "fillPath"), 1) << run.trace;
  EXPECT_NE(run.trace.find("strokePath ctm=[1 0 0 -1 -0 100] m0,0 l1,1\n"), std::string::npos);
  EXPECT_EQ(countOf(run.trace, "saveState"), countOf(run.trace, "restoreState"));
}

TEST(PatternFillTest, PatternsInPatternCellsNestBoundedly) {
  // 120 patterns, each cell filling with the next one, found through the page's resources;
  // the chain is cut where forms stop nesting.
  const int count = 120;
  std::string names;
  std::vector<std::string> objects;
  for (int i = 0; i < count; ++i) {
    names += "/P" + std::to_string(i) + " " + std::to_string(5 + i) + " 0 R ";
    std::string cell =
        i + 1 < count ? "/Pattern cs /P" + std::to_string(i + 1) + " scn 0 0 5 5 re f" : "0 0 1 1 re f";
    objects.push_back(tiling("/BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources << >>", cell));
  }
  std::string pdf =
      onePagePdf("/Pattern cs /P0 scn 1 1 8 8 re f", "<< /Pattern << " + names + ">> >>", objects);
  PageRun run = runPage(pdf);
  EXPECT_TRUE(hasError(run, "Tiling patterns nested too deeply"));
  EXPECT_EQ(run.trace.find("fillPath"), std::string::npos);
  EXPECT_EQ(countOf(run.trace, "saveState"), countOf(run.trace, "restoreState"));
}

}  // namespace
