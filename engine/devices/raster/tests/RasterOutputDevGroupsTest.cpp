// Transparency groups and soft masks of the raster device: group bitmaps and their place,
// the colour mode of soft-mask groups, masks from alpha and luminosity, and pages that use
// them.
#include <gtest/gtest.h>

#include <memory>

#include "engine/content/function/Function.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/devices/raster/tests/RasterDeviceTestSupport.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/ErrorCapture.h"
#include "tests/support/GfxTestSupport.h"

using namespace rastertest;

namespace {

const unsigned char whiteGroups[3] = {255, 255, 255};

// A 20 x 20 page on an rgb8 device, its state in device orientation.
struct Page {
  std::unique_ptr<GfxGraphicsState> state;
  RasterOutputDev dev;
  Page() : dev(rgb8, whiteGroups, true, true) {
    createRefCountLock();
    double box[4] = {0, 0, 20, 20};
    state.reset(new GfxGraphicsState(box, 0, 1, nullptr, 72, 72));
    dev.beginPage(1, state.get());
  }
  // Fills the user-space rectangle with an RGB colour.
  void fill(double x0, double y0, double x1, double y1, double r, double g, double b) {
    GfxColorValue c = {};
    c.c[0] = (int)(r * 65536);
    c.c[1] = (int)(g * 65536);
    c.c[2] = (int)(b * 65536);
    state->setFillColorSpace(GfxColorSpace::getDevice(nullptr, gfxColorSpaceDeviceRGB));
    state->setFillColor(&c);
    dev.fillColorChanged(state.get());
    state->moveTo(x0, y0);
    state->lineTo(x1, y0);
    state->lineTo(x1, y1);
    state->lineTo(x0, y1);
    state->closePath();
    dev.fillPath(state.get());
    state->clearPath();
  }
  RasterBitmap* mask() { return dev.getRasterizer()->state->softMask; }
};

int maskAt(RasterBitmap* m, int x, int y) { return m->row(y)[x]; }

// A page whose content draws form /F (object 5) after the given set-up.
std::string formPage(const std::string& before, const std::string& formDict, const std::string& formContent,
                     const std::string& extraResources = "", const std::vector<std::string>& more = {}) {
  std::vector<std::string> extra = {
      streamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100] " + formDict, formContent)};
  extra.insert(extra.end(), more.begin(), more.end());
  return onePage(before + " /F Do", "<< /XObject << /F 5 0 R >> " + extraResources + " >>", 100, 100, extra);
}

}  // namespace

TEST(RasterOutputDevGroupsTest, GroupBoxIsClampedToTheTargetAndPlacedOffItPaintsNothing) {
  Page p;
  // Wholly left of and above the page: a 1 x 1 group at column and row 0.
  double off[4] = {-50, 30, -40, 40};  // user y 30..40 is above a 20-point page
  p.dev.beginGroup(p.state.get(), off, nullptr, true, false, false);
  EXPECT_EQ(p.dev.getGroupDepth(), 1);
  EXPECT_EQ(p.dev.getBitmap()->width, 1);
  EXPECT_EQ(p.dev.getBitmap()->height, 1);
  p.dev.endGroup(p.state.get());
  EXPECT_EQ(p.dev.getGroupDepth(), 1);
  p.dev.paintGroup(p.state.get(), off);
  EXPECT_EQ(p.dev.getGroupDepth(), 0);
  // A box inside: its device extent (one more pixel to the right and below).
  double in[4] = {2, 2, 6, 10};
  p.dev.beginGroup(p.state.get(), in, nullptr, true, false, false);
  EXPECT_EQ(p.dev.getBitmap()->width, 5);
  EXPECT_EQ(p.dev.getBitmap()->height, 9);
  // An isolated group that draws nothing paints nothing.
  p.dev.endGroup(p.state.get());
  p.dev.paintGroup(p.state.get(), in);
  p.dev.endPage();
  EXPECT_EQ(pixel(*p.dev.getBitmap(), 4, 14), (Rgb{255, 255, 255}));
}

TEST(RasterOutputDevGroupsTest, GreySoftMaskGroupDrawsInMono8AndThePageModeReturns) {
  Page p;
  GfxColorSpace* gray = GfxColorSpace::getDevice(nullptr, gfxColorSpaceDeviceGray);
  double box[4] = {0, 0, 20, 20};
  p.dev.beginGroup(p.state.get(), box, gray, true, false, true);
  EXPECT_EQ(p.dev.getColorMode(), mono8);
  EXPECT_EQ(p.dev.getBitmap()->mode, mono8);
  p.fill(0, 10, 10, 20, 1, 1, 1);  // white in the top-left quarter (device rows 0..9)
  p.dev.endGroup(p.state.get());
  EXPECT_EQ(p.dev.getColorMode(), rgb8);
  EXPECT_EQ(p.dev.getBitmap()->mode, rgb8);
  GfxColorValue black = {};
  p.dev.setSoftMask(p.state.get(), box, false, nullptr, &black);
  ASSERT_TRUE(p.mask());
  EXPECT_EQ(maskAt(p.mask(), 3, 3), 255);
  EXPECT_EQ(maskAt(p.mask(), 15, 15), 0);
  EXPECT_EQ(p.dev.getGroupDepth(), 0);
  sharedDecRef(gray);
}

TEST(RasterOutputDevGroupsTest, SoftMaskFromLuminosityAlphaBackdropAndTransfer) {
  GfxColorSpace* rgb = GfxColorSpace::getDevice(nullptr, gfxColorSpaceDeviceRGB);
  GfxColorValue whiteBackdrop = {};
  whiteBackdrop.c[0] = whiteBackdrop.c[1] = whiteBackdrop.c[2] = 0x10000;
  PdfObject invertObj = gfxtest::parseObject("<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>");
  Function* invert = Function::parse(&invertObj, nullptr, 0);
  invertObj.release();
  ASSERT_TRUE(invert);
  struct Case {
    const char* name;
    bool alpha;
    GfxColorSpace* space;
    Function* transfer;
    int drawn, untouched, outsideGroup;
  } cases[] = {
      // Luminosity over a white backdrop: untouched pixels become white (255), and so does
      // everything outside the group, where the backdrop is all there is.
      {"luminosity, space", false, rgb, nullptr, 76, 255, 255},
      // Without a blending space the backdrop is black.
      {"luminosity, no space", false, nullptr, nullptr, 76, 0, 0},
      // Alpha ignores the backdrop and the space; outside the group it is 0.
      {"alpha", true, rgb, nullptr, 255, 0, 0},
      // A transfer of 1 - x inverts the mask, outside the group too.
      {"luminosity, inverted", false, rgb, invert, 179, 0, 0},
      {"luminosity, no space, inverted", false, nullptr, invert, 179, 255, 255},
  };
  for (const Case& c : cases) {
    Page p;
    double box[4] = {0, 0, 10, 20};  // the left half: device columns 0..10
    p.dev.beginGroup(p.state.get(), box, c.space, true, false, true);
    p.fill(0, 10, 5, 20, 1, 0, 0);  // red at device (0..4, 0..9)
    p.dev.endGroup(p.state.get());
    p.dev.setSoftMask(p.state.get(), box, c.alpha, c.transfer, &whiteBackdrop);
    ASSERT_TRUE(p.mask()) << c.name;
    EXPECT_NEAR(maskAt(p.mask(), 2, 2), c.drawn, 1) << c.name;
    EXPECT_EQ(maskAt(p.mask(), 7, 15), c.untouched) << c.name;
    EXPECT_EQ(maskAt(p.mask(), 15, 15), c.outsideGroup) << c.name;
  }
  delete invert;
  sharedDecRef(rgb);
}

TEST(RasterOutputDevGroupsTest, EmptySoftMaskHidesEverythingAndClearing) {
  Page p;
  EXPECT_TRUE(p.dev.setEmptySoftMask(p.state.get()));
  p.fill(0, 0, 20, 20, 0, 0, 1);
  EXPECT_EQ(alphaAt(*p.dev.getBitmap(), 5, 5), 0);
  p.dev.clearSoftMask(p.state.get());
  EXPECT_EQ(p.mask(), nullptr);
  p.fill(0, 0, 20, 20, 0, 0, 1);
  EXPECT_EQ(pixel(*p.dev.getBitmap(), 5, 5), (Rgb{0, 0, 255}));
}

TEST(RasterOutputDevGroupsTest, GroupBeyondTheByteBudgetIsSkippedWithAReport) {
  ErrorCapture errors;
  Page p;
  p.dev.setPageByteBudget(1000);  // a 20 x 20 rgb8 group with alpha needs 1600
  double box[4] = {0, 0, 20, 20};
  p.dev.beginGroup(p.state.get(), box, nullptr, true, false, false);
  EXPECT_TRUE(errors.has("Transparency group of 20 x 20 pixels is beyond the memory budget"));
  p.fill(0, 0, 20, 20, 0, 0, 1);
  p.dev.endGroup(p.state.get());
  p.dev.paintGroup(p.state.get(), box);
  EXPECT_EQ(alphaAt(*p.dev.getBitmap(), 5, 5), 0);
  // A smaller one still fits.
  double small[4] = {0, 0, 5, 5};
  p.dev.beginGroup(p.state.get(), small, nullptr, true, false, false);
  p.fill(0, 0, 20, 20, 0, 0, 1);
  p.dev.endGroup(p.state.get());
  p.dev.paintGroup(p.state.get(), small);
  EXPECT_EQ(pixel(*p.dev.getBitmap(), 2, 17), (Rgb{0, 0, 255}));
  EXPECT_EQ(errors.count("Transparency group"), 1);
}

TEST(RasterOutputDevGroupsTest, PagesWithGroupsAndSoftMasks) {
  const std::string half = "/ExtGState << /Half << /ca 0.5 >> >>";
  const std::string gs = "/ExtGState << /Half << /ca 0.5 >> /M 6 0 R >>";
  // A mask group in colour large enough for its alpha to lie in pages of its own, which go back
  // as the group is flattened onto its backdrop: white on the left half, red along the bottom.
  const std::string largeColourMask =
      onePage("/M gs 0 0 1 rg 0 0 300 300 re f", "<< " + gs + " >>", 300, 300,
              {streamObject("/Type /XObject /Subtype /Form /BBox [0 0 300 300] /Group << /S "
                            "/Transparency /CS /DeviceRGB >>",
                            "1 1 1 rg 0 0 150 300 re f 1 0 0 rg 0 0 300 20 re f"),
               "<< /Type /ExtGState /SMask << /S /Luminosity /G 5 0 R >> >>"});
  struct Case {
    const char* name;
    std::string pdf;
    int x, y;
    Rgb expected;
  } cases[] = {
      // Group opacity applies to the group as a whole: the overlap of two opaque squares is
      // as light as the rest.
      {"group opacity",
       formPage("/Half gs", "/Group << /S /Transparency >>", "0 0 1 rg 10 10 50 50 re f 30 30 50 50 re f",
                half),
       40,
       60,
       {128, 128, 255}},
      // Without a group each fill takes the opacity: the overlap is darker.
      {"no group",
       onePage("/Half gs 0 0 1 rg 10 10 50 50 re f 30 30 50 50 re f", "<< " + half + " >>"),
       40,
       60,
       {64, 64, 255}},
      // Knockout: the second half-transparent square replaces the first where they meet.
      {"knockout",
       formPage("", "/Group << /S /Transparency /K true >>",
                "/Half gs 1 0 0 rg 10 10 50 50 re f 0 0 1 rg 30 30 50 50 re f", half),
       40,
       60,
       {128, 128, 255}},
      // A luminosity mask of a white left half lets the fill through only there.
      {"luminosity mask, inside",
       onePage("/M gs 0 0 1 rg 0 0 100 100 re f", "<< " + gs + " >>", 100, 100,
               {streamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S "
                             "/Transparency /CS /DeviceGray >>",
                             "1 g 0 0 50 100 re f"),
                "<< /Type /ExtGState /SMask << /S /Luminosity /G 5 0 R >> >>"}),
       20,
       50,
       {0, 0, 255}},
      {"luminosity mask, outside",
       onePage("/M gs 0 0 1 rg 0 0 100 100 re f", "<< " + gs + " >>", 100, 100,
               {streamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S "
                             "/Transparency /CS /DeviceGray >>",
                             "1 g 0 0 50 100 re f"),
                "<< /Type /ExtGState /SMask << /S /Luminosity /G 5 0 R >> >>"}),
       80,
       50,
       {255, 255, 255}},
      // A white backdrop shows the fill where the mask group draws nothing.
      {"luminosity mask, white backdrop",
       onePage("/M gs 0 0 1 rg 0 0 100 100 re f", "<< " + gs + " >>", 100, 100,
               {streamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S "
                             "/Transparency /CS /DeviceGray >>",
                             "0 g 0 0 50 100 re f"),
                "<< /Type /ExtGState /SMask << /S /Luminosity /G 5 0 R /BC [1] >> >>"}),
       80,
       50,
       {0, 0, 255}},
      // ... and so it does outside the group's box, which holds only the left half.
      {"luminosity mask, white backdrop outside the box",
       onePage("/M gs 0 0 1 rg 0 0 100 100 re f", "<< " + gs + " >>", 100, 100,
               {streamObject("/Type /XObject /Subtype /Form /BBox [0 0 50 100] /Group << /S "
                             "/Transparency /CS /DeviceGray >>",
                             "0 g 0 0 30 100 re f"),
                "<< /Type /ExtGState /SMask << /S /Luminosity /G 5 0 R /BC [1] >> >>"}),
       80,
       50,
       {0, 0, 255}},
      // The large colour mask lets the fill through where it is white, not where it is black.
      {"luminosity mask in colour, large, inside", largeColourMask, 60, 150, {0, 0, 255}},
      {"luminosity mask in colour, large, outside", largeColourMask, 240, 150, {255, 255, 255}},
      // Red has a luminosity of 0.3: the fill comes through at that share.
      {"luminosity mask in colour, large, partly", largeColourMask, 240, 290, {179, 179, 255}},
      // Levels the group's content saves and never restores end with the group: it is still
      // painted at the opacity it was drawn with.
      {"group opacity, unbalanced save",
       onePage(
           "q /Half gs /F Do Q", "<< /XObject << /F 5 0 R >> " + half + " >>", 100, 100,
           {streamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >>",
                         "q 0 0 1 rg 10 10 50 50 re f q")}),
       30,
       60,
       {128, 128, 255}},
      // Nor is a mask whose group does so set on the level below its own: it ends at Q.
      {"luminosity mask, unbalanced save",
       onePage("q /M gs Q 0 0 1 rg 0 0 100 100 re f", "<< " + gs + " >>", 100, 100,
               {streamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S "
                             "/Transparency /CS /DeviceGray >>",
                             "q 1 g 0 0 50 100 re f"),
                "<< /Type /ExtGState /SMask << /S /Luminosity /G 5 0 R >> >>"}),
       80,
       50,
       {0, 0, 255}},
  };
  for (const Case& c : cases) {
    auto page = render(c.pdf);
    ASSERT_TRUE(page) << c.name;
    EXPECT_TRUE(near(pixel(*page, c.x, c.y), c.expected, 2)) << c.name << ": " << pixel(*page, c.x, c.y);
  }
}

TEST(RasterOutputDevGroupsTest, AGroupInsideAKnockoutGroupStartsFromTheKnockoutGroupsBackdrop) {
  // Over green, a knockout group draws a red square at half opacity and then a non-isolated
  // group with a blue square at half opacity that overlaps it. The inner group starts from
  // what the knockout group started from (the green page, or nothing when the knockout group
  // is isolated), not from the red square, which it knocks out: where they overlap the page
  // shows blue over green, as it does where the blue square is alone.
  for (const char* isolated : {"false", "true"}) {
    SCOPED_TRACE(isolated);
    const std::string half = "/ExtGState << /Half << /ca 0.5 >> >>";
    auto page = render(onePage(
        "0 1 0 rg 0 0 100 100 re f /K Do", "<< /XObject << /K 5 0 R >> >>", 100, 100,
        {streamObject(
             std::string("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency "
                         "/K true /I ") +
                 isolated + " >> /Resources << /XObject << /C 6 0 R >> " + half + " >>",
             "q /Half gs 1 0 0 rg 10 10 50 50 re f Q /C Do"),
         streamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >> "
                      "/Resources << " +
                          half + " >>",
                      "/Half gs 0 0 1 rg 30 30 50 50 re f")}));
    ASSERT_TRUE(page);
    Rgb alone = pixel(*page, 70, 30), overlap = pixel(*page, 40, 60), red = pixel(*page, 20, 80);
    EXPECT_TRUE(near(alone, Rgb{0, 128, 128}, 3)) << alone;
    EXPECT_TRUE(near(overlap, alone, 3)) << overlap;
    EXPECT_TRUE(near(red, Rgb{128, 128, 0}, 3)) << red;
  }
}
