#include <gtest/gtest.h>

#include <cmath>

#include "book/output/PrintPlacement.h"

namespace {

// A4 at 600 dpi with a margin of 100 dots on every side.
PrinterGeometry a4() {
  PrinterGeometry p;
  p.dpi = 600;
  p.paperWidth = 4960;
  p.paperHeight = 7016;
  p.offsetX = p.offsetY = 100;
  p.width = p.paperWidth - 200;
  p.height = p.paperHeight - 200;
  return p;
}

TEST(PrintPlacement, PagesArePlacedByFitCentreAndRotation) {
  struct Case {
    const char* what;
    double pageWidth, pageHeight;
    bool fit, centre, autoRotate;
    PrintPlacement expected;  // rotation, resolution, x, y, width, height
  } cases[] = {
      // Letter fitted to the printable area: 600 x min(4760 / 5100, 6816 / 6600).
      {"letter fitted", 612, 792, true, false, false, {0, 560, 0, 0, 4760, 6160}},
      {"letter fitted and centred", 612, 792, true, true, false, {0, 560, 0, 328, 4760, 6160}},
      // Actual size from the paper's corner, partly outside the printable area.
      {"actual size", 612, 792, false, false, false, {0, 600, -100, -100, 5100, 6600}},
      // Centred on the paper, not on the printable area.
      {"actual size centred", 612, 792, false, true, false, {0, 600, -170, 108, 5100, 6600}},
      // A landscape page on portrait paper turns with autoRotate only.
      {"landscape turned", 792, 612, false, false, true, {270, 600, -100, -100, 5100, 6600}},
      {"landscape unturned", 792, 612, false, false, false, {0, 600, -100, -100, 6600, 5100}},
      {"landscape turned and fitted", 792, 612, true, true, true, {270, 560, 0, 328, 4760, 6160}},
      {"landscape fitted unturned", 792, 612, true, true, false, {0, 432.727F, 0, 1569, 4760, 3678}},
      // A portrait page on portrait paper stays as it is with autoRotate.
      {"portrait kept", 612, 792, false, false, true, {0, 600, -100, -100, 5100, 6600}},
  };
  for (const Case& c : cases) {
    PrintPlacement p = PlacePrintedPage(a4(), c.pageWidth, c.pageHeight, c.fit, c.centre, c.autoRotate);
    EXPECT_EQ(p.rotation, c.expected.rotation) << c.what;
    EXPECT_NEAR(p.resolution, c.expected.resolution, 0.01) << c.what;
    EXPECT_EQ(p.x, c.expected.x) << c.what;
    EXPECT_EQ(p.y, c.expected.y) << c.what;
    EXPECT_EQ(p.width, c.expected.width) << c.what;
    EXPECT_EQ(p.height, c.expected.height) << c.what;
  }
}

TEST(PrintPlacement, ZeroOrInvalidPageExtentsCountAsOnePoint) {
  const double bads[] = {0.0, -5.0, std::nan(""), INFINITY};
  for (double bad : bads) {
    PrintPlacement p = PlacePrintedPage(a4(), bad, 792, true, true, true);
    EXPECT_TRUE(std::isfinite(p.resolution) && p.resolution > 0) << bad;
    // 1 point at the fitted resolution, which the page's height decides.
    EXPECT_EQ(p.width, (int)(p.resolution / 72 + 0.5)) << bad;
    EXPECT_EQ(p.height, 6816) << bad;
    EXPECT_GE(p.x, 0) << bad;
  }
}

TEST(PrintPlacement, APrinterWithoutResolutionOrAreaPlacesNothing) {
  PrinterGeometry broken[4] = {a4(), a4(), a4(), a4()};
  broken[0].dpi = 0;
  broken[1].width = 0;
  broken[2].height = -3;
  broken[3].dpi = -600;
  for (const PrinterGeometry& printer : broken) {
    PrintPlacement p = PlacePrintedPage(printer, 612, 792, true, true, true);
    EXPECT_EQ(p.resolution, 0);
    EXPECT_EQ(p.width, 0);
  }
  // A paper size the printer does not report is its printable area; huge offsets stay in range.
  PrinterGeometry odd = a4();
  odd.paperWidth = odd.paperHeight = 0;
  odd.offsetX = -2147483647;
  PrintPlacement p = PlacePrintedPage(odd, 612, 792, false, true, false);
  EXPECT_EQ(p.y, (6816 - 200) / 2 - 3300);
  EXPECT_GT(p.x, 0);
}

}  // namespace
