// Line, polyline and ink over a real book: their hit codes with the view's conversions, their
// pens, endings and smoothed strokes probed pixel by pixel, frames and handles, and geometry
// edits.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "annotations/CTavroInkAnnot.h"
#include "annotations/CTavroLineAnnot.h"
#include "annotations/CTavroPolylineAnnot.h"
#include "annotations/tests/MarkupBookFixture.h"

using namespace markup_test;

namespace {

constexpr uint32_t kRed = 0xFF0000;

void drawAt(CTavroAnnotation& a, CPDFBook* book, Dib& dib, float dpi) {
  Gdiplus::Graphics g(dib.dc);
  g.SetPageUnit(Gdiplus::UnitPixel);
  g.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
  a.Draw(book, &g, dpi);
}

using StrokeAnnotDrawTest = MarkupBookTest;

}  // namespace

TEST_F(StrokeAnnotDrawTest, LineHitCodes) {
  CTavroLineAnnot line(1, 100, 200, 300, 200);
  line.page = 1;
  const POINT a = ClientPoint(100, 200), b = ClientPoint(300, 200);
  const RECT r = Client(100, 200, 300, 200);
  const int mid = (a.x + b.x) / 2;
  EXPECT_EQ(line.HitTest(book, mid, a.y), 8);
  EXPECT_EQ(line.HitTest(book, mid, r.top - 4), 8);
  EXPECT_EQ(line.HitTest(book, mid, r.top - 6), -1);  // the box test comes first
  EXPECT_EQ(line.HitTest(book, a.x + 1, a.y), 0x10001);
  EXPECT_EQ(line.HitTest(book, b.x - 1, b.y + 2), 0x10002);
  // Both ends of a very short line report the start.
  CTavroLineAnnot tiny(1, 100, 200, 102, 200);
  tiny.page = 1;
  const POINT t1 = ClientPoint(100, 200), t2 = ClientPoint(102, 200);
  EXPECT_EQ(tiny.HitTest(book, t1.x, t1.y), 0x10001);
  EXPECT_EQ(tiny.HitTest(book, t2.x, t2.y), 0x10001);
}

TEST_F(StrokeAnnotDrawTest, PolylineHitCodes) {
  const TFPoint pts[] = {{100, 300}, {200, 300}, {200, 200}};
  CTavroPolylineAnnot p(pts, 3);
  p.page = 1;
  const POINT a = ClientPoint(100, 300), b = ClientPoint(200, 300), c = ClientPoint(200, 200);
  EXPECT_EQ(p.HitTest(book, a.x, a.y), 0x10001);
  EXPECT_EQ(p.HitTest(book, b.x, b.y), 0x10002);
  EXPECT_EQ(p.HitTest(book, c.x, c.y), 8);  // the last point is no handle
  EXPECT_EQ(p.HitTest(book, (a.x + b.x) / 2, a.y + 8), 8);
  EXPECT_EQ(p.HitTest(book, (a.x + b.x) / 2, (a.y + c.y) / 2), -1);
  // Without points: nothing drawn, never hit.
  CTavroPolylineAnnot none;
  none.page = 1;
  none.SetBBox(100, 200, 200, 300);
  EXPECT_EQ(none.HitTest(book, a.x, a.y), -1);
  Dib dib(600, 400);
  drawAt(none, book, dib, 72);
  EXPECT_EQ(dib.MarkedInColumn(150, 0, 400), 0);
}

TEST_F(StrokeAnnotDrawTest, InkHitCodesAndPens) {
  const TFPoint first[] = {{100, 300}, {300, 300}};
  const TFPoint second[] = {{100, 150}, {150, 150}, {200, 150}, {250, 150}};
  CTavroInkAnnot ink(first, 2);
  ink.AddPolyline(second, 4);
  ink.page = 1;
  const POINT third = ClientPoint(200, 150), between = ClientPoint(200, 300);
  EXPECT_EQ(ink.HitTest(book, third.x, third.y), 0x20003);
  EXPECT_EQ(ink.HitTest(book, between.x, between.y), 8);
  const POINT away = ClientPoint(200, 225);
  EXPECT_EQ(ink.HitTest(book, away.x, away.y), -1);

  // At 144 dpi (zoom 150 %) a 1-point stroke has a 2-pixel pen and the points a 2.5-point
  // reach: 2 points away hits the point, 3.5 misses it.
  book->SetZoom(150);
  ASSERT_FLOAT_EQ(book->GetViewDpi(), 144);
  const TFPoint dot[] = {{300, 200}};
  CTavroInkAnnot single(dot, 1);
  single.page = 1;
  const POINT at = ClientPoint(300, 200);
  EXPECT_EQ(single.HitTest(book, at.x - 4, at.y), 0x10001);
  EXPECT_EQ(single.HitTest(book, at.x - 6, at.y), -1);  // 3 points: no segment to fall back on
  CTavroInkAnnot level(first, 2);
  level.page = 1;
  Dib dib(1200, 800);
  drawAt(level, book, dib, 144);
  // Smoothing may soften the pen's edges by a pixel.
  EXPECT_GE(dib.MarkedInColumn(400, 150, 250), 2);
  EXPECT_LE(dib.MarkedInColumn(400, 150, 250), 3);
}

TEST_F(StrokeAnnotDrawTest, InkStrokesAreSmoothed) {
  // A two-point stroke is the straight segment; a one-point stroke a round dot.
  const TFPoint diagonal[] = {{100, 300}, {200, 200}};
  const TFPoint dot[] = {{400, 100}};
  CTavroInkAnnot ink(diagonal, 2);
  ink.AddPolyline(dot, 1);
  ink.page = 1;
  ink.lineWidth = 4;
  Dib dib(600, 400);
  drawAt(ink, book, dib, 72);
  EXPECT_EQ(dib.Pixel(150, 150), kRed);  // on the segment, image y = 400 - 250
  EXPECT_EQ(dib.Pixel(150, 120), 0xFFFFFFu);
  EXPECT_EQ(dib.Pixel(400, 300), kRed);
  EXPECT_EQ(dib.Pixel(410, 300), 0xFFFFFFu);
  // Points that are not numbers are left out of the stroke.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TFPoint holed[] = {{100, 100}, {nan, nan}, {300, 100}};
  CTavroInkAnnot h(holed, 3);
  h.page = 1;
  Dib other(600, 400);
  drawAt(h, book, other, 72);
  EXPECT_EQ(other.Pixel(200, 300), kRed);
}

TEST_F(StrokeAnnotDrawTest, LineWithEndings) {
  CTavroLineAnnot line(2, 100, 100, 200, 100);
  line.page = 1;
  line.startLineEnding = L"OpenArrow";
  line.endLineEnding = L"Square";
  Dib dib(600, 400);
  drawAt(line, book, dib, 72);
  // Image y = 400 - y at 72 dpi. The square 12 x 12 around the pulled end (198, 100).
  EXPECT_EQ(dib.Pixel(204, 300), kRed);
  EXPECT_EQ(dib.Pixel(198, 294), kRed);
  EXPECT_EQ(dib.Pixel(210, 300), 0xFFFFFFu);
  // The arrow's upper barb, halfway from the tip (102, 100) to (117.588, 109).
  EXPECT_EQ(dib.Pixel(110, 296), kRed);
  EXPECT_EQ(dib.Pixel(110, 285), 0xFFFFFFu);
  // An ending name in another letter case draws nothing.
  line.startLineEnding = L"openarrow";
  line.endLineEnding = L"";
  Dib lower(600, 400);
  drawAt(line, book, lower, 72);
  EXPECT_EQ(lower.Pixel(110, 296), 0xFFFFFFu);
  EXPECT_EQ(lower.Pixel(150, 300), kRed);
  // A pen of width 0 (read from a file) is still drawn, one pixel wide.
  line.lineWidth = 0;
  Dib thin(600, 400);
  drawAt(line, book, thin, 72);
  EXPECT_GE(thin.MarkedInColumn(150, 290, 310), 1);
  EXPECT_LE(thin.MarkedInColumn(150, 290, 310), 2);
}

TEST_F(StrokeAnnotDrawTest, FramesHandlesAndEdits) {
  CTavroLineAnnot line(1, 100, 200, 300, 250);
  line.page = 1;
  Dib marks(800, 600);
  SelectObject(marks.dc, GetStockObject(BLACK_PEN));
  SelectObject(marks.dc, GetStockObject(BLACK_BRUSH));
  line.DrawHandles(book, marks.dc);
  const POINT a = ClientPoint(100, 200);
  EXPECT_EQ(marks.Pixel(a.x - 5, a.y - 5), 0u);
  EXPECT_EQ(marks.Pixel(a.x + 5, a.y), 0xFFFFFFu);
  // Moving its ends leaves the box until the caller sets it; moving the line moves both.
  line.SetInnerRect(0, 0, 10, 10);
  double inner[4];
  line.GetInnerRect(inner);
  EXPECT_EQ(inner[2], 10);
  EXPECT_EQ(line.box[2], 300);
  EXPECT_EQ(line.MoveBy(5, 5), 1);
  EXPECT_EQ(line.x2, 15);
  EXPECT_EQ(line.box[2], 305);
  line.flags |= kAnnotFlagLocked;
  EXPECT_EQ(line.MoveBy(5, 5), 0);
  EXPECT_EQ(line.x2, 15);
  EXPECT_FALSE(line.CanResize());
  EXPECT_EQ(line.IsLineShape(), 1);

  // A polyline's outline mapped into a target rectangle.
  const TFPoint pts[] = {{100, 300}, {200, 300}, {200, 200}};
  CTavroPolylineAnnot p(pts, 3);
  p.page = 1;
  Dib outline(800, 600);
  SelectObject(outline.dc, GetStockObject(BLACK_PEN));
  const RECT target = {10, 10, 110, 110};
  p.DrawSelectionFrame(book, outline.dc, &target);
  EXPECT_EQ(outline.Pixel(50, 10), 0u);   // the first segment along the top
  EXPECT_EQ(outline.Pixel(110, 50), 0u);  // the second down the right side
  EXPECT_EQ(outline.Pixel(50, 50), 0xFFFFFFu);
  EXPECT_TRUE(p.MoveBy(10, 0));
  EXPECT_EQ(p.points[2].x, 210);
}
