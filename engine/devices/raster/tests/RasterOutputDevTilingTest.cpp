// Tiling patterns on the raster device: coloured and uncoloured cells, tile positions, the
// tile and the per-cell road, and pattern strokes (a clip to the stroke's outline).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/rasterizer/RasterMath.h"
#include "engine/devices/raster/tests/RasterDeviceTestSupport.h"
#include "tests/support/PdfFixture.h"

using namespace rastertest;

namespace {

const Rgb whiteTiling = {255, 255, 255};
const Rgb redRgb = {255, 0, 0};

// A tiling pattern (object 5) with the given box and steps.
std::string pattern(int paintType, const std::string& box, double step, const std::string& cell) {
  return streamObject("/Type /Pattern /PatternType 1 /PaintType " + std::to_string(paintType) +
                          " /TilingType 1 /BBox " + box + " /XStep " + std::to_string(step) + " /YStep " +
                          std::to_string(step) + " /Resources << >>",
                      cell);
}

std::string patternPage(const std::string& content, const std::string& pat) {
  return onePage(content, "<< /Pattern << /P 5 0 R >> >>", 100, 100, {pat});
}

int abortPolls = 0;
int countPolls(void*) {
  ++abortPolls;
  return 0;
}
RenderCancel countingCancel(countPolls, nullptr);
RenderOptions countingAborts() {
  abortPolls = 0;
  RenderOptions options;
  options.cancel = &countingCancel;
  return options;
}

}  // namespace

TEST(RasterOutputDevTilingTest, TilePositionsTruncateTowardsZero) {
  struct Case {
    double v;
    int expected;
  } cases[] = {{-0.7, 0},           {-1.7, -1},           {2.4, 2},        {2.5, 2},       {2.99, 2},
               {-0.5, 0},           {124.99999, 125},     {125.0001, 125}, {-2.99999, -3}, {NAN, 0},
               {1e300, 0x20000000}, {-1e300, -0x20000000}};
  for (const Case& c : cases) EXPECT_EQ(tileRepeatPosition(c.v), c.expected) << c.v;
}

TEST(RasterOutputDevTilingTest, ColouredAndUncolouredCells) {
  // A 20-point cell: red in its lower-left 10 x 10, nothing elsewhere.
  auto coloured = render(patternPage("/Pattern cs /P scn 0 0 100 100 re f",
                                     pattern(1, "[0 0 20 20]", 20, "1 0 0 rg 0 0 10 10 re f")));
  ASSERT_TRUE(coloured);
  // Device rows run down: pattern y 0..10 is device rows 90..100, 70..80, ...
  EXPECT_EQ(pixel(*coloured, 5, 95), redRgb);
  EXPECT_EQ(pixel(*coloured, 45, 55), redRgb);
  EXPECT_EQ(pixel(*coloured, 15, 95), whiteTiling);
  EXPECT_EQ(pixel(*coloured, 5, 85), whiteTiling);

  // An uncoloured cell paints in the colour given with the pattern.
  auto uncoloured =
      render(onePage("/PR cs 0 0.5 0 /P scn 0 0 100 100 re f",
                     "<< /Pattern << /P 5 0 R >> /ColorSpace << /PR [/Pattern /DeviceRGB] >> >>", 100, 100,
                     {pattern(2, "[0 0 20 20]", 20, "0 0 10 10 re f")}));
  ASSERT_TRUE(uncoloured);
  EXPECT_EQ(pixel(*uncoloured, 5, 95), (Rgb{0, 128, 0}));
  EXPECT_EQ(pixel(*uncoloured, 15, 95), whiteTiling);

  // Cells reach only as far as the filled path.
  auto clipped = render(patternPage("/Pattern cs /P scn 0 0 30 30 re f",
                                    pattern(1, "[0 0 20 20]", 20, "1 0 0 rg 0 0 10 10 re f")));
  EXPECT_EQ(pixel(*clipped, 25, 75), redRgb);
  EXPECT_EQ(pixel(*clipped, 45, 95), whiteTiling);
}

TEST(RasterOutputDevTilingTest, LargeCellsRunTheirContentPerCellWithTheSamePicture) {
  // 1000 x 1000 pixels is still one tile; 1001 x 1000 runs the cell content for each cell
  // (each cell polls the abort callback); both draw the same.
  struct Case {
    const char* box;
    bool perCell;
  } cases[] = {{"[0 0 1000 1000]", false}, {"[0 0 1001 1000]", true}};
  for (const Case& c : cases) {
    RenderOptions options = countingAborts();
    auto page = render(patternPage("/Pattern cs /P scn 0 0 100 100 re f",
                                   pattern(1, c.box, 1000, "1 0 0 rg 0 0 50 50 re f")),
                       options);
    ASSERT_TRUE(page) << c.box;
    EXPECT_EQ(abortPolls > 0, c.perCell) << c.box;
    EXPECT_EQ(pixel(*page, 25, 75), redRgb) << c.box;
    EXPECT_EQ(pixel(*page, 75, 25), whiteTiling) << c.box;
  }
  // A cell of 65536 x 65536 pixels: its area does not fit 32 bits, and it is drawn per cell.
  RenderOptions options = countingAborts();
  auto huge = render(patternPage("/Pattern cs /P scn 0 0 100 100 re f",
                                 pattern(1, "[0 0 65536 65536]", 65536, "1 0 0 rg 0 0 50 50 re f")),
                     options);
  ASSERT_TRUE(huge);
  EXPECT_GT(abortPolls, 0);
  EXPECT_EQ(pixel(*huge, 25, 75), redRgb);
}

TEST(RasterOutputDevTilingTest, PatternStrokePaintsTheStrokeOutlineOnly) {
  auto page = render(patternPage("/Pattern CS /P SCN 10 w 10 50 m 90 50 l S",
                                 pattern(1, "[0 0 4 4]", 4, "1 0 0 rg 0 0 4 4 re f")));
  ASSERT_TRUE(page);
  EXPECT_EQ(pixel(*page, 50, 50), redRgb);
  EXPECT_EQ(pixel(*page, 50, 48), redRgb);
  EXPECT_EQ(pixel(*page, 50, 40), whiteTiling);
  EXPECT_EQ(pixel(*page, 5, 50), whiteTiling);
}
