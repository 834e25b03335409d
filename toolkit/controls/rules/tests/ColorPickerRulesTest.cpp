/*
 * Checks the colour picker's geometry and colour mapping without windows: honeycomb, mixer bands,
 * comparison halves, RGB/CMY cube, hue panels, roller, axis planes and dialog fields. Most tests
 * lay out cells or a geometry for a fixed size, then go both ways, from a colour to its marks and
 * from a point to a colour. The honeycomb is also compared with a Python script run as a separate
 * process. Sizes are chosen so that the expected pixels can be worked out by hand.
 */
#include "toolkit/controls/rules/ColorPickerRules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

namespace kv::controls {
namespace {

using kv::toolkit::makeRgb;

// Takes the largest of the three channel differences, so one limit bounds every channel; a sum
// would let one channel drift further.
int channelDistance(Rgb a, Rgb b) {
  using namespace kv::toolkit;
  return std::max(
      {std::abs(redOf(a) - redOf(b)), std::abs(greenOf(a) - greenOf(b)), std::abs(blueOf(a) - blueOf(b))});
}

// Cell centres and colours against a Python reimplementation of the layout rule (centre,
// rings walked side by side, the grey row) with colorsys for the hue, luminance and
// saturation rule; colours within one unit per channel.
TEST(ColorPickerRules, HoneycombMatchesPythonReimplementation) {
  // The comparison needs an interpreter, so a machine without one skips this test and does not
  // fail it.
  if (!haveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  TestTempDir dir;
  const std::string script = dir.write(
      "honeycomb.py",
      "import colorsys, math, sys\n"
      "def cells(W, H):\n"
      "  c = min(W // 16 + 2, int((H - 10) / 16) + 2); d = 2 * c\n"
      "  x0, y0 = W // 2, int((H - d - 10) / 2)\n"
      "  out = [(x0, y0, c, (255, 255, 255))]\n"
      "  dx = [-0.5, -1.0, -0.5, 0.5, 1.0, 0.5]; dy = [0.8660254, 0, -0.8660254, -0.8660254, 0, 0.8660254]\n"
      "  for j in range(1, 7):\n"
      "    x, y = x0 + j * c, y0\n"
      "    for m in range(6):\n"
      "      for s in range(j):\n"
      "        hue = math.trunc(math.degrees(math.atan2(y - y0, x - x0)))\n"
      "        r, g, b = colorsys.hls_to_rgb((hue % 360) / 360, (7 - j) / 7 + 0.1, 1)\n"
      "        out.append((x, y, c, (int(r * 255), int(g * 255), int(b * 255))))\n"
      "        x += math.trunc(dx[m] * c); y += math.trunc(dy[m] * c)\n"
      "  yr = H - c - 5; gap = math.trunc(c / 2.3)\n"
      "  x = (W - c // 2 - 15 * c // 2 - 3 * c) // 2\n"
      "  out.append((x, yr, d, (255, 255, 255))); x += d\n"
      "  for k in range(1, 16):\n"
      "    v = 255 - 15 * k\n"
      "    out.append((x, yr - gap if k % 2 else yr + gap, c, (v, v, v))); x += c // 2\n"
      "  x += 3 * c // 2 - 1\n"
      "  out.append((x, yr, d, (0, 0, 0)))\n"
      "  return out\n"
      "for W, H in ((300, 300), (211, 150), (420, 260)):\n"
      "  for i, (x, y, size, rgb) in enumerate(cells(W, H)):\n"
      "    print(W, H, i, x, y, size, *rgb)\n");
  std::string out;
  // The script prints one line per cell: width, height, index, centre x and y, size, then red,
  // green and blue. The read loop below depends on that order.
  ASSERT_TRUE(runCommand("python3 " + shellQuote(script), &out));
  std::istringstream in(out);
  int w, h, i, x, y, size, r, g, b, seen = 0, lastW = 0;
  std::vector<ColorCell> cells;
  while (in >> w >> h >> i >> x >> y >> size >> r >> g >> b) {
    // The three sizes have different widths and their lines come grouped, so a change of width is
    // enough to start a new layout. The starting value 0 forces the first one.
    if (w != lastW) layoutHoneycomb(cells, w, h, false), lastW = w;
    // 1 centre, 6 × (1 + 2 + ... + 6) = 126 ring cells and 17 in the grey row (white, 15 greys,
    // black). This must stop the test on failure, because i indexes the vector below.
    ASSERT_EQ(cells.size(), 144u);
    ColorCell want;
    // The expected outline comes from the same SetHexagon as the cells, so this compares centres
    // and sizes only. The vertices themselves are checked in HexagonVerticesAndHitTest.
    want.SetHexagon(x, y, size);
    EXPECT_EQ(cells[size_t(i)].points, want.points) << w << "x" << h << " cell " << i;
    EXPECT_LE(channelDistance(cells[size_t(i)].color, makeRgb(r, g, b)), 1) << w << "x" << h << " cell " << i;
    ++seen;
  }
  // The loop ends quietly at the first line it cannot read, so the count proves that all 432 cells
  // were compared.
  EXPECT_EQ(seen, 3 * 144);
}

TEST(ColorPickerRules, HoneycombRingsAndWhiteMarksTwoCells) {
  std::vector<ColorCell> cells;
  layoutHoneycomb(cells, 300, 300, false);
  // Ring j holds 6j cells, all at the same luminance, one step darker outwards.
  int first = 1;
  for (int j = 1; j <= 6; ++j) {
    const Hsl ring = hslOf(cells[size_t(first)].color);
    for (int k = first; k < first + 6 * j; ++k)
      EXPECT_NEAR(hslOf(cells[size_t(k)].color).luminance, ring.luminance, 0.01)
          << "ring " << j << " cell " << k;
    first += 6 * j;
  }
  // The centre and the 126 ring cells take indices 0 to 126, so the grey row starts at 127.
  EXPECT_EQ(first, 127);
  // White is both the centre cell and the large cell that opens the grey row; black is only the
  // row's last cell, 143.
  EXPECT_EQ(selectedCells(cells, MixerKind::Grey, false, kWhite), (std::vector<int>{0, 127}));
  EXPECT_EQ(selectedCells(cells, MixerKind::Grey, false, 0), (std::vector<int>{143}));
  EXPECT_TRUE(selectedCells(cells, MixerKind::Grey, false, makeRgb(1, 2, 3)).empty());
  // A press on a cell's centre picks it; keeping cells on a resize keeps their colours.
  const IntPoint centre{cells[40].points[1].x, (cells[40].points[1].y + cells[40].points[4].y) / 2};
  // Points 1 and 4 are the top and bottom vertices, so halfway between them is the centre. Cell 40
  // lies in ring 4, which spans 37 to 60.
  EXPECT_EQ(cellAt(cells, centre.x, centre.y), 40);
  cells[40].color = makeRgb(9, 9, 9);
  // The last argument keeps the colours while the outlines are still computed for the new size;
  // passing false below restores the computed colours too.
  layoutHoneycomb(cells, 200, 200, true);
  EXPECT_EQ(cells[40].color, makeRgb(9, 9, 9));
  std::vector<ColorCell> fresh;
  layoutHoneycomb(fresh, 200, 200, false);
  EXPECT_EQ(cells[40].points, fresh[40].points);
  layoutHoneycomb(cells, 200, 200, false);
  EXPECT_EQ(cells[40].color, fresh[40].color);
}

TEST(ColorPickerRules, HexagonVerticesAndHitTest) {
  ColorCell cell;
  cell.SetHexagon(50, 40, 20);  // k = 5.7735
  // The vertices run clockwise on screen from the upper left, the top at index 1 and the bottom at
  // index 4.
  const std::array<IntPoint, 6> want = {{{40, 34}, {50, 30}, {60, 34}, {60, 47}, {50, 51}, {40, 47}}};
  EXPECT_EQ(cell.points, want);
  EXPECT_TRUE(cell.HitTest(50, 40));
  EXPECT_TRUE(cell.HitTest(41, 40));
  // The point is inside the bounding box but above the slanted edge, which is near y 33 at x 41,
  // so a plain rectangle test would fail here.
  EXPECT_FALSE(cell.HitTest(41, 31));  // outside the upper-left edge
  EXPECT_FALSE(cell.HitTest(61, 40));
}

TEST(ColorPickerRules, MixerBandsSelectionAndPicking) {
  // Heights of 10 to 39 cannot hold 256 bands, yet each band must keep at least 2 pixels.
  for (int height : {10, 20, 39, 300}) {
    std::vector<ColorCell> bands;
    layoutBands(bands, MixerKind::Grey, 200, height, false);
    ASSERT_EQ(bands.size(), 256u);
    for (const ColorCell& b : bands) ASSERT_GE(b.rect.height(), 2) << height;
  }
  std::vector<ColorCell> rgb;
  // 532 less 10 at either end leaves 512, exactly 2 pixels for each of 256 bands. Three columns of
  // 80 with two gaps of 20 take 280 of 300, so the first starts at 10.
  layoutBands(rgb, MixerKind::Rgb, 300, 532, false);
  ASSERT_EQ(rgb.size(), 768u);
  // Columns 80 wide, 20 apart, centred; band i of 2 pixels from 10 + 2i.
  EXPECT_EQ(rgb[256].rect, (IntRect{110, 10, 190, 12}));
  EXPECT_EQ(rgb[0].rect.left, 10);
  EXPECT_EQ(rgb[512 + 255].rect, (IntRect{210, 520, 290, 522}));
  // Index 300 is 256 + 44: the second column, green 44.
  EXPECT_EQ(rgb[300].color, makeRgb(0, 44, 0));
  const Rgb color = makeRgb(10, 20, 30);
  // One mark per column: red 10, green 256 + 20 = 276, blue 512 + 30 = 542.
  EXPECT_EQ(selectedCells(rgb, MixerKind::Rgb, true, color), (std::vector<int>{10, 276, 542}));
  // x 150 falls in the green column (110 to 190) and y 208 in its band 99. Only green changes; red
  // and blue come from the current colour.
  EXPECT_EQ(pickFromCell(rgb, cellAt(rgb, 150, 10 + 2 * 99), true, MixerKind::Rgb, color),
            makeRgb(10, 99, 30));
  std::vector<ColorCell> cmy;
  layoutBands(cmy, MixerKind::Cmy, 300, 532, false);
  EXPECT_EQ(cmy[5].color, makeRgb(250, 255, 255));  // cyan 5
  // Each ink is 255 minus its channel: 255 - 10 = 245, 255 - 20 = 235, 255 - 30 = 225.
  EXPECT_EQ(selectedCells(cmy, MixerKind::Cmy, true, color), (std::vector<int>{245, 256 + 235, 512 + 225}));
  // Yellow 100 sets blue to 255 - 100 = 155 and leaves red and green.
  EXPECT_EQ(pickFromCell(cmy, 512 + 100, true, MixerKind::Cmy, color), makeRgb(10, 20, 155));
  std::vector<ColorCell> grey;
  layoutBands(grey, MixerKind::Grey, 300, 532, false);
  EXPECT_EQ(selectedCells(grey, MixerKind::Grey, true, makeRgb(7, 7, 7)), (std::vector<int>{7}));
  // A colour whose channels differ has no place in the grey column, so nothing is marked.
  EXPECT_TRUE(selectedCells(grey, MixerKind::Grey, true, makeRgb(7, 7, 8)).empty());
}

TEST(ColorPickerRules, ComparisonLowerHalfGivesTheOldColour) {
  std::vector<ColorCell> halves;
  // An odd height of 31 gives two halves of 15, so row 30 belongs to neither and hits -1.
  layoutComparison(halves, makeRgb(255, 0, 0), makeRgb(0, 0, 255), 40, 31);
  EXPECT_EQ(halves[0].rect, (IntRect{0, 0, 40, 15}));
  EXPECT_EQ(halves[1].rect, (IntRect{0, 15, 40, 30}));
  EXPECT_EQ(pickFromCell(halves, cellAt(halves, 5, 20), false, MixerKind::Grey, 0), makeRgb(0, 0, 255));
  EXPECT_EQ(cellAt(halves, 5, 30), -1);
}

TEST(ColorPickerRules, CubeCornersShowTheirColours) {
  for (bool cmy : {false, true}) {
    const CubeGeometry g = cubeGeometry(210, 210);
    ASSERT_TRUE(g.usable());
    const std::vector<Rgb> bits = cubeBitmap(g, cmy);
    const int w = g.rect.width();
    // Reads the bitmap row by row with its origin at the square's top left, so client points must
    // first have g.rect's corner subtracted. The offsets step off the vertex into a face.
    auto at = [&](IntPoint p, int dx, int dy) {
      return bits[size_t(p.y - g.rect.top + dy) * size_t(w) + size_t(p.x - g.rect.left + dx)];
    };
    // The CMY cube shows the inverse at every corner, so one table serves both cubes; its centre
    // is white where the RGB cube's is black.
    auto expect = [&](Rgb rgbColor) { return cmy ? kv::toolkit::InvertColor(rgbColor) : rgbColor; };
    struct Case {
      const char* where;
      IntPoint p;
      int dx, dy;
      Rgb rgb;
    } cases[] = {
        {"centre", g.centre, -1, 0, 0},
        {"top", g.top, -1, 1, makeRgb(255, 0, 0)},
        {"upper left", g.upperLeft, 1, 1, makeRgb(255, 255, 0)},
        {"lower left", g.lowerLeft, 1, -1, makeRgb(0, 255, 0)},
        {"bottom", g.bottom, 0, -2, makeRgb(0, 255, 255)},
        {"lower right", g.lowerRight, -2, -1, makeRgb(0, 0, 255)},
        {"upper right", g.upperRight, -2, 1, makeRgb(255, 0, 255)},
    };
    // The samples lie one or two pixels from the vertices, where the colour has already moved a
    // little; the limit of 12 allows for that.
    for (const Case& c : cases)
      EXPECT_LE(channelDistance(at(c.p, c.dx, c.dy), expect(c.rgb)), 12)
          << c.where << (cmy ? " cmy" : " rgb");
  }
}

TEST(ColorPickerRules, CubeSquareShrinksOffQuarterSizes) {
  const CubeGeometry even = cubeGeometry(210, 300);  // 200 wide: a multiple of 4
  EXPECT_EQ(even.rect, (IntRect{5, 50, 205, 250}));
  const CubeGeometry odd = cubeGeometry(211, 211);  // 201 = 4 × 50 + 1
  // The 201 pixels left inside the margins shrink to 198 = 4 × 49 + 2. Half of it puts the top
  // vertex at 5 + 99 = 104, and the quarter 49 puts the lower left one at 203 - 49.
  EXPECT_EQ(odd.rect, (IntRect{5, 5, 203, 203}));
  EXPECT_EQ(odd.top, (IntPoint{104, 5}));
  EXPECT_EQ(odd.lowerLeft, (IntPoint{5, 203 - 49}));
  // Degenerate sizes make no bitmap and take no drag.
  for (int size : {0, 5, 10, 11, 12}) {
    const CubeGeometry g = cubeGeometry(size, size);
    EXPECT_FALSE(g.usable()) << size;
    EXPECT_TRUE(cubeBitmap(g, false).empty());
    EXPECT_EQ(cubeDrag(g, 1, makeRgb(1, 2, 3), false, 0, 0), makeRgb(1, 2, 3));
  }
}

TEST(ColorPickerRules, CubeHandlesClampAndFacesPick) {
  const CubeGeometry g = cubeGeometry(210, 210);
  const CubeHandles h = cubeHandles(g, makeRgb(255, 0, 0), false);
  // Red 255 puts the first handle on the top vertex, while green 0 and blue 0 leave the other two
  // on the centre.
  EXPECT_EQ(h.first, (IntPoint{g.centre.x, g.top.y}));
  EXPECT_EQ(h.second, g.centre);
  // A press 3 and 4 pixels off the handle's point still takes it.
  EXPECT_EQ(cubeHandleAt(h, h.first.x + 3, h.first.y - 4), 1);
  EXPECT_EQ(cubeHandleAt(h, g.centre.x, g.centre.y), 2);  // the second lies over the third: tested first
  const Rgb c = makeRgb(100, 100, 100);
  struct Case {
    int mode, x, y;
    Rgb want;
  } cases[] = {
      {1, 0, g.centre.y + 50, makeRgb(0, 100, 100)},    // past the centre
      {1, 0, g.rect.top - 40, makeRgb(255, 100, 100)},  // past the top vertex
      {2, g.centre.x + 30, 0, makeRgb(100, 0, 100)},   {2, -100, 0, makeRgb(100, 255, 100)},
      {3, g.centre.x - 1, 0, makeRgb(100, 100, 0)},    {3, 1000, 0, makeRgb(100, 100, 255)},
  };
  // Mode 1 drags red upwards, 2 green to the left and 3 blue to the right, each from 0 at the
  // centre to 255 at the edge. The other coordinate is ignored and the other two channels stay.
  for (const Case& k : cases)
    EXPECT_EQ(cubeDrag(g, k.mode, c, false, k.x, k.y), k.want) << k.mode << " " << k.x;
  EXPECT_EQ(cubeDrag(g, 3, c, true, 1000, 0), makeRgb(100, 100, 0));  // yellow 255 in the CMY cube
  const std::vector<Rgb> bits = cubeBitmap(g, false);
  const IntPoint upperLeftFace{(g.upperLeft.x + g.centre.x) / 2, (g.upperLeft.y + g.centre.y) / 2};
  const auto picked = cubeFacePick(g, bits, c, false, upperLeftFace.x, upperLeftFace.y, 0, 32);
  ASSERT_TRUE(picked.has_value());
  // Halfway between the yellow vertex and the centre lies the face of red and green, where blue is
  // 0.
  EXPECT_EQ(kv::toolkit::blueOf(*picked), 0);
  const auto locked = cubeFacePick(g, bits, c, false, upperLeftFace.x, upperLeftFace.y, kMouseCtrl, 32);
  EXPECT_EQ(kv::toolkit::blueOf(*locked), 100);  // Ctrl keeps the byte the face does not show
  EXPECT_FALSE(cubeFacePick(g, bits, c, false, upperLeftFace.x, upperLeftFace.y, 0, 8).has_value());
  // The square's corner lies outside the hexagon that the cube fills, so there is no colour to
  // pick.
  EXPECT_FALSE(cubeFacePick(g, bits, c, false, g.rect.left + 1, g.rect.top + 1, 0, 32).has_value());
}

TEST(ColorPickerRules, PanelsMapPointsAndLockCoordinates) {
  const PanelLayout l = layoutPanel(300, 300);
  // The width loses 8 and the height 32: 292 × 268. The slider starts at 4 + 268 + 4 = 276.
  EXPECT_EQ(l.panelWidth, 292);
  EXPECT_EQ(l.panelHeight, 268);
  EXPECT_EQ(l.sliderOrigin(), (IntPoint{4, 276}));
  EXPECT_EQ(panelDragMode(l, 277), kDragSlider);
  // The boundary row 276 still belongs to the panel; the slider's drag begins one below it.
  EXPECT_EQ(panelDragMode(l, 276), kDragPanel);
  const IntPoint mark{30, 40};
  // Client points lose the origin of 4, so 104 becomes 100. A locked coordinate is taken from the
  // mark instead.
  EXPECT_EQ(panelPoint(l, 104, 204, 0, mark), (IntPoint{100, 200}));
  EXPECT_EQ(panelPoint(l, 104, 204, kMouseCtrl, mark), (IntPoint{30, 200}));   // vertical only
  EXPECT_EQ(panelPoint(l, 104, 204, kMouseShift, mark), (IntPoint{100, 40}));  // horizontal only
  // Clamping includes the far end: 268 is allowed although the last pixel row is 267.
  EXPECT_EQ(panelPoint(l, -50, 1000, 0, mark), (IntPoint{0, 268}));
  EXPECT_EQ(sliderPoint(l, 1000), 292);
  // Each size uses up a dimension exactly or falls short of it: 8 - 8 and 300 - 268 - 32 leave 0.
  for (auto [w, h] : {std::pair{8, 300}, std::pair{300, 32}, std::pair{0, 0}})
    EXPECT_FALSE(layoutPanel(w, h).usable());
  // The mixer's panel: hue across, saturation up; its mark comes back from the colour.
  EXPECT_EQ(mixerPanelPixel(l, 0, 267), makeRgb(127, 127, 127));
  const Hsl red = hslOf(makeRgb(255, 0, 0));
  // The bottom row 267 is saturation 0, and the scale runs the full 268 upwards, so saturation 1
  // lands one row above the panel.
  EXPECT_EQ(mixerMark(l, red), (IntPoint{0, -1}));
  EXPECT_EQ(basicHueSliderPixel(l, 0), makeRgb(255, 0, 0));
  // Here saturation runs across and luminance vertically: 1 gives the right end 292 and 0.5 gives
  // half of 268.
  EXPECT_EQ(basicHueMark(l, red), (IntPoint{292, 134}));
}

TEST(ColorPickerRules, RollerRingGivesFullSaturation) {
  const PanelLayout l = layoutPanel(300, 300);
  const RollerGeometry g = rollerGeometry(l);
  ASSERT_TRUE(g.usable);
  EXPECT_EQ(g.radius, 132);
  double hue, sat;
  // 10 pixels outside the wheel to the left: inside the ring, saturation 1 at hue 0.
  const int x = g.centreX - g.radius - 10, y = g.centreY;
  // The point must be off the wheel, or the ring check that follows would prove nothing.
  EXPECT_FALSE(rollerPixel(g, x, y).has_value());
  ASSERT_TRUE(inRollerRing(g, x, y));
  rollerPick(g, x, y, hue, sat);
  EXPECT_DOUBLE_EQ(sat, 1);
  EXPECT_DOUBLE_EQ(hue, 0);
  EXPECT_FALSE(inRollerRing(g, g.centreX - g.radius - 19, y));
  rollerPick(g, g.centreX, g.centreY + 66, hue, sat);  // below the centre: a quarter turn back
  // Saturation is the square of the distance: 66 of 132 is 0.5, squared 0.25. rollerMark takes the
  // root to come back to the same point.
  EXPECT_DOUBLE_EQ(hue, 0.75);
  EXPECT_DOUBLE_EQ(sat, 0.25);
  EXPECT_EQ(rollerMark(g, {0.75, 0.25, 0.5}), (IntPoint{g.centreX, g.centreY + 66}));
  EXPECT_FALSE(rollerGeometry(layoutPanel(12, 300)).usable);
}

TEST(ColorPickerRules, AxisPlanes) {
  // 263 - 8 and 287 - 32 both give 255, so one pixel is one channel unit and no expected value
  // needs rounding.
  const PanelLayout l = layoutPanel(263, 287);  // panel 255 x 255
  const Rgb c = makeRgb(10, 20, 30);
  // Axis 0 holds red, with green across and blue down; axis 2 holds blue, with red across and
  // green down.
  EXPECT_EQ(planeColorAt(0, c, 100, 200, l), makeRgb(10, 100, 200));
  EXPECT_EQ(planeColorAt(2, c, 100, 200, l), makeRgb(100, 200, 30));
  // On the ink axes the offsets are subtracted: green 255 - 100 = 155, blue 255 - 200 = 55.
  EXPECT_EQ(planeColorAt(3, c, 100, 200, l), makeRgb(10, 155, 55));  // cyan kept, magenta 100, yellow 200
  EXPECT_EQ(sliderColorAt(3, 55, l), makeRgb(200, 255, 255));
  // A position past the slider's end is clamped to 255.
  EXPECT_EQ(sliderColorAt(1, 1000, l), makeRgb(0, 255, 0));
  EXPECT_EQ(setAxisValue(4, c, 0), makeRgb(10, 255, 30));
  IntPoint plane;
  int slider;
  planeMarks(1, c, l, plane, slider);
  // Marks are in client coordinates, so the margin of 4 is added to red 10, blue 30 and, on the
  // slider, green 20.
  EXPECT_EQ(plane, (IntPoint{4 + 10, 4 + 30}));
  EXPECT_EQ(slider, 4 + 20);
}

TEST(ColorPickerRules, DialogFieldConversions) {
  // Luminance 0.5 is 127.5 in field units and rounds up to 128.
  EXPECT_EQ(hslFields(makeRgb(255, 0, 0)), (std::array<int, 3>{0, 255, 128}));
  EXPECT_EQ(cmyFields(makeRgb(255, 0, 10)), (std::array<int, 3>{0, 255, 245}));
  EXPECT_EQ(colorFromRgbFields(1, 2, 3), makeRgb(1, 2, 3));
  EXPECT_EQ(colorFromCmyFields(0, 255, 245), makeRgb(255, 0, 10));
  // Each field's half unit moves the hue a little off red.
  EXPECT_EQ(colorFromHslFields(0, 255, 128), makeRgb(255, 4, 1));
  // At full luminance the result is white whatever the hue and saturation.
  EXPECT_EQ(colorFromHslFields(0, 0, 255), makeRgb(255, 255, 255));
  // Text with no digits reads as 0, and anything after the digits is ignored. Numbers too large
  // stop at 2147483648, one past the 32-bit signed maximum, so they stay out of range.
  struct Case {
    const wchar_t* text;
    int64_t value;
    bool inRange;
  } cases[] = {
      {L"", 0, true},
      {L"abc", 0, true},
      {L" 12x", 12, true},
      {L"255", 255, true},
      {L"256", 256, false},
      {L"-1", -1, false},
      {L"+7", 7, true},
      {L"4294967296", 2147483648, false},  // would wrap to 0 in 32 bits
      {L"4294967297", 2147483648, false},
      {L"99999999999999999999999", 2147483648, false},
  };
  for (const Case& c : cases) {
    const FieldValue v = parseColorField(c.text);
    // The message gives the text's length, as wide text does not print on the narrow stream.
    EXPECT_EQ(v.inRange, c.inRange) << "text " << std::wstring(c.text).size();
    // The value is compared only for texts in range.
    if (c.inRange) EXPECT_EQ(v.value, c.value);
  }
  EXPECT_EQ(std::wstring(colorModeEnglishName(0)), L" basic colors");
  EXPECT_EQ(std::wstring(colorModeEnglishName(14)), L" yellow axis");
  EXPECT_EQ(std::wstring(colorModeEnglishName(15)), L"");
}

}  // namespace
}  // namespace kv::controls
