// The GDI+ output device against real GDI+: pages and their renderers, state conversion, and
// fixture pages drawn through the content interpreter.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/content/fontengine/RasterFontManager.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"
#include "engine/devices/gdiplus/arith/GdiplsDrawState.h"
#include "engine/devices/gdiplus/arith/GdiplsGeometry.h"
#include "engine/devices/gdiplus/device/GdiplsOutputDev.h"
#include "engine/devices/gdiplus/renderer/GdiplsRenderer.h"
#include "engine/devices/gdiplus/device/tests/GdiplusDeviceTestSupport.h"
#include "tests/support/PdfFixture.h"

namespace {

// Paper colour handed to each device in these tests. Its fourth byte is 0, yet cleared pages read
// back as fully opaque 0xFFFFFFFF.
const unsigned char white[4] = {255, 255, 255, 0};

// A graphics state over a page box at 72 dpi, y downwards, with its own small document.
class StateFixture {
public:
  // The default box has one side that rounds down and one that rounds up: 612.4 gives 612 pixels
  // and 791.6 gives 792.
  explicit StateFixture(double w = 612.4, double h = 791.6)
      : bytes(makePdf({"<< /Type /Catalog >>"})), table(bytes) {
    createRefCountLock();
    double box[4] = {0, 0, w, h};
    state = new GfxGraphicsState(box, 0, 1, table.get(), 72, 72);
  }
  // The state was built on the table's document, so it is deleted here, before the members it
  // refers to are destroyed.
  ~StateFixture() { delete state; }
  // Declared ahead of `table` because members are initialised in declaration order and the table
  // is built from these bytes.
  std::string bytes;
  FixtureTable table;
  GfxGraphicsState* state;
};

// Ignores alpha and accepts pure red only, so blended edge pixels do not count as ink.
bool isRed(unsigned int c) { return (c & 0xFFFFFF) == 0xFF0000; }

}  // namespace

class GdiplsOutputDevTest : public ::testing::Test {
protected:
  void SetUp() override { testEngineSettings(); }
};

TEST_F(GdiplsOutputDevTest, PagesGetRenderersOfTheirRoundedSize) {
  GdiplsOutputDev dev(white);
  StateFixture f;
  dev.beginPage(1, f.state);
  ASSERT_NE(dev.renderer, nullptr);
  EXPECT_EQ(dev.renderer->width, 612);
  EXPECT_EQ(dev.renderer->height, 792);
  // A second page of the same size keeps the renderer, without the last page's clip, level or
  // opacity.
  GdiplsRenderer* first = dev.renderer;
  // Adds a second level, so the next beginPage has a stack to unwind as well as values to reset.
  // Both levels get an opacity other than 1, so merely popping back to the lower one would leave
  // 0.25 and fail.
  dev.saveState(f.state);
  dev.renderer->state->fillOpacity = 0.5;
  gdip::GdipSetClipRectI(dev.renderer->graphics, 0, 0, 1, 1, Gdiplus::CombineModeIntersect);
  dev.renderer->state->next->fillOpacity = 0.25;
  dev.beginPage(2, f.state);
  EXPECT_EQ(dev.renderer, first);
  EXPECT_EQ(dev.renderer->state->next, nullptr);
  EXPECT_EQ(dev.renderer->state->fillOpacity, 1.0);
  // The 1 x 1 clip set above would hide this far corner if it had survived into the new page.
  EXPECT_TRUE(dev.renderer->isVisible(600, 780, 1, 1));
  ArgbPixels px = readPixels(dev.renderer->target->getBitmap());
  EXPECT_EQ(px.at(300, 400), 0xFFFFFFFFu);  // cleared to the paper colour

  // With no state there is no page box to measure, and the page falls back to 1 x 1.
  dev.beginPage(3, nullptr);
  EXPECT_EQ(dev.renderer->width, 1);
  EXPECT_EQ(dev.renderer->height, 1);
  // finishPage hands the bitmap to the caller, who must delete it, and leaves the device without a
  // renderer.
  std::unique_ptr<GdiplsBitmap> page(dev.finishPage());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->width, 1);
  EXPECT_EQ(dev.renderer, nullptr);
  EXPECT_EQ(dev.finishPage(), nullptr);  // no renderer
}

TEST_F(GdiplsOutputDevTest, PrintingOntoACallersGraphics) {
  GdiplsBitmap surface(300, 300, 2);
  GpGraphics* g = nullptr;
  gdip::GdipGetImageGraphicsContext(surface.getBitmap(), &g);
  ASSERT_NE(g, nullptr);
  {
    // The inner scope destroys the device before the graphics it draws on is deleted.
    GdiplsOutputDev dev(white);
    StateFixture f(200, 200);
    dev.setGraphics(g, 3);
    dev.beginPage(1, f.state);
    EXPECT_TRUE(dev.renderer->lowQuality);
    EXPECT_EQ(dev.renderer->drawMode, 3);
    // The test supplied no list, so this one was made by the device, and the renderer records into
    // the same list.
    ASSERT_NE(dev.collectedRects, nullptr);
    EXPECT_EQ(dev.renderer->collectedRects, dev.collectedRects);
    // Shadings are left out and their area recorded.
    EXPECT_TRUE(dev.shadingFillCommon(f.state));
    EXPECT_EQ(dev.collectedRects->length, 1);
    EXPECT_EQ(dev.finishPage(), nullptr);  // drawn on the caller's surface: nothing to hand over
  }
  gdip::GdipDeleteGraphics(g);

  GdiplsOutputDev screen(white);
  StateFixture f(50, 50);
  screen.beginPage(1, f.state);
  screen.renderer->state->blendFunction = blendMultiply;
  EXPECT_FALSE(screen.fillsShadings());  // page images: the interpreter paints shadings
  EXPECT_FALSE(screen.shadingFillCommon(f.state));
}

TEST_F(GdiplsOutputDevTest, StateChangesInDevicePixels) {
  GdiplsOutputDev dev(white);
  StateFixture f(100, 100);
  dev.beginPage(1, f.state);
  GdiplsDrawState* s = dev.renderer->state;
  struct Case {
    double ctm[6];
    double lineWidth;
    double expected;
  } cases[] = {
      {{2, 0, 0, 2, 0, 0}, 1.5, 3.0}, {{0, 3, -3, 0, 0, 0}, 1.5, 4.5}, {{1, 0, 0, -1, 0, 100}, 0.2, 0.2}};
  // The width is scaled by the matrix: 1.5 x 2 = 3, and 1.5 x 3 = 4.5 under a quarter turn. The
  // flipped unit matrix leaves 0.2 alone, so thin lines are not raised here.
  for (const Case& c : cases) {
    f.state->setMatrix(c.ctm[0], c.ctm[1], c.ctm[2], c.ctm[3], c.ctm[4], c.ctm[5]);
    f.state->setLineWidth(c.lineWidth);
    dev.matrixChanged(f.state, 0, 0, 0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(s->lineWidth, c.expected);
  }
  // Under a scale of 2 the dashes 1 and 0.2 become 2 and 0.4, and a dash below one pixel is raised
  // to 1. The phase, 0.1 x 2 = 0.2, is not raised.
  f.state->setMatrix(2, 0, 0, 2, 0, 0);
  double* dash = new double[3]{1, 0.2, 3};
  f.state->setLineDash(dash, 3, 0.1);
  dev.dashChanged(f.state);
  ASSERT_EQ(s->dashCount, 3);
  EXPECT_EQ(s->dashArray[0], 2.0);
  EXPECT_EQ(s->dashArray[1], 1.0);  // 0.4 raised
  EXPECT_DOUBLE_EQ(s->dashPhase, 0.2);
  f.state->setFlatness(0);
  dev.flatnessChanged(f.state);
  EXPECT_EQ(s->flatness, 1.0);

  f.state->setBlendMode(1);  // Multiply
  dev.blendModeChanged(f.state);
  f.state->setFillOpacity(0.5);
  dev.fillOpacityChanged(f.state);
  // Opacity is held in whole 255ths, rounded down: 0.5 x 255 = 127.5 gives 127.
  EXPECT_DOUBLE_EQ(s->fillOpacity, 127 / 255.0);
  f.state->setBlendMode(0);
  dev.blendModeChanged(f.state);
  // Normal blending is represented by a null function.
  EXPECT_EQ(s->blendFunction, nullptr);

  // The bottom level stays when the interpreter restores once too often.
  dev.restoreState(f.state);
  EXPECT_EQ(dev.renderer->state, s);
}

TEST_F(GdiplsOutputDevTest, StartDocKeepsASharedManagerAlive) {
  GdiplsOutputDev dev(white);
  dev.startDoc(nullptr, nullptr);
  RasterFontManager* own = dev.fontManager;
  EXPECT_EQ(own->refCount, 1);
  // The count goes 1, 2, 1. Releasing first would take it to 0 and destroy the manager being
  // passed in.
  dev.startDoc(nullptr, own);  // raised before the old reference goes
  EXPECT_EQ(dev.fontManager, own);
  EXPECT_EQ(own->refCount, 1);
}

TEST_F(GdiplsOutputDevTest, FixturePagesDrawThroughTheInterpreter) {
  struct Case {
    const char* name;
    std::string content;
    // PDF's y runs upwards and device y downwards: the fill spans 20 to 70 from the bottom, so its
    // top is 200 - 70 = 130. The 4-wide stroke about y = 50 likewise starts at 200 - 52 = 148. An
    // empty box means no red at all.
    InkBox expected;  // of the red pixels, device pixels at 72 dpi on a 200 x 200 page
  } cases[] = {
      {"fill", "1 0 0 rg 20 20 100 50 re f", {20, 130, 100, 50}},
      {"stroke", "1 0 0 RG 4 w 50 50 m 150 50 l S", {50, 148, 100, 4}},
      {"even-odd clip", "20 20 160 160 re 60 60 80 80 re W* n 1 0 0 rg 0 0 200 200 re f", {20, 20, 160, 160}},
      {"clip restored", "q 0 0 10 10 re W n Q 1 0 0 rg 100 100 50 50 re f", {100, 50, 50, 50}},
      {"lone move", "1 0 0 rg 50 50 m f", {}},
      {"separation None", "/CS0 cs 1 scn 0 0 200 200 re f", {}},
  };
  for (const Case& c : cases) {
    GdiplsOutputDev dev(white);
    std::string pdf = onePagePdf(c.content, "/ColorSpace << /CS0 [/Separation /None /DeviceGray {}] >>");
    ASSERT_TRUE(renderFixturePage(pdf, &dev, 72)) << c.name;
    std::unique_ptr<GdiplsBitmap> page(dev.finishPage());
    ASSERT_NE(page, nullptr) << c.name;
    ArgbPixels px = readPixels(page->getBitmap());
    InkBox box = inkBox(px, isRed);
    EXPECT_NEAR(box.x, c.expected.x, 1) << c.name;
    EXPECT_NEAR(box.y, c.expected.y, 1) << c.name;
    EXPECT_NEAR(box.w, c.expected.w, 2) << c.name;
    EXPECT_NEAR(box.h, c.expected.h, 2) << c.name;
    // The ink box only sees the outer edge, so the hole, 60 to 140 on both axes, needs a probe at
    // its centre.
    if (std::string(c.name) == "even-odd clip") {
      EXPECT_FALSE(isRed(px.at(100, 100))) << "the hole stays white";
    }
  }
}

TEST_F(GdiplsOutputDevTest, AGroupGDIPlusCannotAllocateIsGivenUpAfterBoundedHalvings) {
  GdiplsBitmap surface(100, 100, 2);
  GpGraphics* g = nullptr;
  gdip::GdipGetImageGraphicsContext(surface.getBitmap(), &g);
  {
    GdiplsOutputDev dev(white);
    StateFixture f(1e9, 1e9);  // a page far beyond any bitmap, drawn onto a caller's surface
    dev.setGraphics(g, 0);
    dev.beginPage(1, f.state);
    f.state->setMatrix(1, 0, 0, 1, 0, 0);
    // After 12 halvings each side is still about 244,000 pixels, some 6e10 in all, which exceeds
    // 512 MiB even at one byte per pixel.
    const double bbox[4] = {0, 0, 1e9, 1e9};  // even 12 halvings leave it over 512 MiB
    double before[6];
    memcpy(before, f.state->ctm, sizeof before);
    dev.beginGroup(f.state, bbox, nullptr, true, false, false);
    EXPECT_EQ(dev.renderer, nullptr);  // drawn nowhere
    // The interpreter still closes a group that was given up, so both calls must cope with a null
    // renderer. Once they have run, the page's own renderer is back.
    dev.endGroup(f.state);
    dev.paintGroup(f.state, bbox);
    EXPECT_NE(dev.renderer, nullptr);
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(f.state->ctm[i], before[i]);  // the matrix is back
  }
  gdip::GdipDeleteGraphics(g);
}
