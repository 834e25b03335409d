// Path conversion, fills, strokes and clips of the raster device, drawn from small pages.
#include <gtest/gtest.h>

#include <memory>

#include "engine/content/graphics/GfxPathData.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/devices/raster/tests/RasterDeviceTestSupport.h"
#include "engine/rasterizer/RasterVectorPath.h"

using namespace rastertest;

namespace {

const Rgb whiteRgb = {255, 255, 255};
const Rgb blackRgb = {0, 0, 0};

}  // namespace

TEST(RasterOutputDevPathsTest, ConvertPathClosesClosedSubpathsAndDropsLonePointsOnRequest) {
  createRefCountLock();
  GfxPathData* data = new GfxPathData();
  data->moveTo(1, 1);  // a lone point, then a new subpath replaces nothing: moveTo again
  data->lineTo(1, 1);
  data->moveTo(5, 5);  // lone point
  data->moveTo(0, 0);
  data->lineTo(10, 0);
  data->lineTo(10, 10);
  data->close();
  data->moveTo(20, 20);
  data->curveTo(21, 21, 22, 22, 23, 20);
  data->moveTo(30, 30);  // trailing lone point
  std::unique_ptr<RasterVectorPath> fill(RasterOutputDev::convertPath(data, true));
  std::unique_ptr<RasterVectorPath> stroke(RasterOutputDev::convertPath(data, false));
  // Fill: (1,1)-(1,1); (0,0) (10,0) (10,10) (0,0) closed; (20,20) and a curve. The lone
  // points (5,5 was replaced by 0,0 in the data; 30,30) are dropped.
  ASSERT_EQ(fill->length, 2 + 4 + 4);
  EXPECT_EQ(fill->points[2].x, 0);
  EXPECT_TRUE(fill->flags[5] & rasterPathClosed);
  EXPECT_FALSE(fill->flags[1] & rasterPathClosed);
  EXPECT_EQ(fill->curveCount, 1);
  EXPECT_EQ(fill->points[9].x, 23);
  // Stroke keeps the trailing point as a subpath of its own (it may draw a dot).
  ASSERT_EQ(stroke->length, fill->length + 1);
  EXPECT_EQ(stroke->points[10].x, 30);
  sharedPathRelease(data);
}

TEST(RasterOutputDevPathsTest, FillRulesStrokesAndDots) {
  // Two nested squares drawn the same way: non-zero fills the hole, even-odd leaves it.
  const char* squares = "10 10 80 80 re 30 30 40 40 re ";
  auto nz = render(onePage(std::string(squares) + "f"));
  auto eo = render(onePage(std::string(squares) + "f*"));
  ASSERT_TRUE(nz && eo);
  EXPECT_EQ(pixel(*nz, 50, 50), blackRgb);
  EXPECT_EQ(pixel(*eo, 50, 50), whiteRgb);
  EXPECT_EQ(pixel(*eo, 20, 20), blackRgb);

  // A zero-length subpath: round caps stroke a dot.
  auto dot = render(onePage("1 J 10 w 50 50 m 50 50 l S"));
  EXPECT_EQ(pixel(*dot, 50, 50), blackRgb);
  EXPECT_EQ(pixel(*dot, 50, 57), whiteRgb);

  // A wide stroke with butt caps covers its width, not its ends' surroundings.
  auto line = render(onePage("1 0 0 RG 10 w 20 50 m 80 50 l S"));
  EXPECT_EQ(pixel(*line, 50, 47), (Rgb{255, 0, 0}));
  EXPECT_EQ(pixel(*line, 50, 40), whiteRgb);
  EXPECT_EQ(pixel(*line, 17, 50), whiteRgb);
}

TEST(RasterOutputDevPathsTest, NonMarkingColourSpacesPaintNothing) {
  std::string res =
      "<< /ColorSpace << /N [/Separation /None /DeviceGray "
      "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>] >> >>";
  auto fill = render(onePage("/N cs 1 sc 0 0 100 100 re f", res));
  auto stroke = render(onePage("/N CS 1 SC 20 w 0 50 m 100 50 l S", res));
  ASSERT_TRUE(fill && stroke);
  EXPECT_EQ(pixel(*fill, 50, 50), whiteRgb);
  EXPECT_EQ(pixel(*stroke, 50, 50), whiteRgb);
}

TEST(RasterOutputDevPathsTest, ClipsByRuleAndToAnEmptyPath) {
  struct Case {
    const char* content;
    Rgb inHole, inRing, outside;
  } cases[] = {
      // Non-zero clip to two nested squares: the hole stays inside the clip.
      {"10 10 80 80 re 30 30 40 40 re W n 0 0 100 100 re f", blackRgb, blackRgb, whiteRgb},
      {"10 10 80 80 re 30 30 40 40 re W* n 0 0 100 100 re f", whiteRgb, blackRgb, whiteRgb},
      // A clip to a lone point is a clip to nothing.
      {"50 50 m W n 0 0 100 100 re f", whiteRgb, whiteRgb, whiteRgb},
      // A triangle clip (not a rectangle: the clip keeps a path).
      {"10 10 m 90 10 l 50 90 l h W n 0 0 100 100 re f", blackRgb, blackRgb, whiteRgb},
  };
  for (const Case& c : cases) {
    auto page = render(onePage(c.content));
    ASSERT_TRUE(page);
    EXPECT_EQ(pixel(*page, 50, 50), c.inHole) << c.content;
    EXPECT_EQ(pixel(*page, 50, 80), c.inRing) << c.content;
    EXPECT_EQ(pixel(*page, 3, 3), c.outside) << c.content;
  }
}
