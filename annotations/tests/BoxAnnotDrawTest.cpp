// The annotations drawn in a box over a real book: their hit tests in the view's client
// pixels, the shapes they draw themselves (pixel probes on GDI+ bitmaps), their frames, the
// sticky note's fixed-size icon, the turned drag-source stamp and the stamp's poster on its
// fill colour.
#include <gtest/gtest.h>

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "annotations/CTavroEllipseAnnot.h"
#include "annotations/CTavroFileAttachAnnot.h"
#include "annotations/CTavroFreeTextAnnot.h"
#include "annotations/CTavroRectangleAnnot.h"
#include "annotations/CTavroRedactAnnot.h"
#include "annotations/CTavroStampAnnot.h"
#include "annotations/CTavroStickyNoteAnnot.h"
#include "annotations/tests/AnnotBookTest.h"
#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/tests/BookTestHost.h"
#include "engine/core/base/RefCountLock.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

namespace {

// Objects of the fixture's one page (800 x 1000 points).
enum : int {
  kBoxPosterImage = 5,  // 2 x 2 red pixels
  kBoxFreeText = 6      // a text box at (50, 900, 150, 950) whose appearance is green
};

std::string boxFixture() {
  std::string red;
  for (int i = 0; i < 4; ++i) red.append("\xFF\x00\x00", 3);
  return makePdf({
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 800 1000] /Contents 4 0 R /Annots [6 0 R] >>",
      streamObject(""),
      streamObject(
          "/Type /XObject /Subtype /Image /Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8",
          red),
      "<< /Type /Annot /Subtype /FreeText /Rect [50 900 150 950] /F 4 /DA (/Helv 12 Tf 0 g) /AP << /N 7 0 R "
      ">> >>",
      streamObject("/Type /XObject /Subtype /Form /BBox [0 0 100 50]", "0 1 0 rg 0 0 100 50 re f"),
  });
}

// ARGB of a GDI+ bitmap's pixel.
uint32_t boxArgbAt(Gdiplus::Bitmap& bitmap, int x, int y) {
  Gdiplus::Color c;
  bitmap.GetPixel(x, y, &c);
  return c.GetValue();
}

// Mostly opaque and red.
bool isRedPixel(uint32_t argb) {
  return (argb >> 24) >= 128 && ((argb >> 16) & 0xFF) >= 128 && ((argb >> 8) & 0xFF) < 128 &&
         (argb & 0xFF) < 128;
}

// The run of red pixels on row y from x0 to x1 (exclusive).
int redRunOnRow(Gdiplus::Bitmap& bitmap, int y, int x0, int x1) {
  int n = 0;
  for (int x = x0; x < x1; ++x) n += isRedPixel(boxArgbAt(bitmap, x, y));
  return n;
}

RECT orderedRect(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

class BoxAnnotDrawTest : public AnnotBookTest {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(OpenBook("boxes.pdf", boxFixture(), 800, 800));
    book->SetBackgroundRendering(false);
  }

  template <class T>
  static T& OnPage(T& a) {
    a.page = 1;
    return a;
  }

  RECT Client(const double* rect) { return orderedRect(book->PageToViewRect(1, rect)); }
};

}  // namespace

// 150 x 75 points at zoom 100 are 200 x 100 client pixels.
TEST_F(BoxAnnotDrawTest, RectangleBandAndHandles) {
  CTavroRectangleAnnot a(1, 100, 800, 250, 875);
  OnPage(a);
  const RECT r = Client(a.innerRect);
  ASSERT_EQ(r.right - r.left, 200);
  ASSERT_EQ(r.bottom - r.top, 100);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  EXPECT_EQ(a.HitTest(book, r.left + 8, cy), 8);
  EXPECT_EQ(a.HitTest(book, cx, cy), -1);
  EXPECT_EQ(a.HitTest(book, cx, r.top), 4);
  EXPECT_EQ(a.HitTest(book, r.right, r.bottom), 2);
  EXPECT_EQ(a.HitTest(book, r.left - 6, cy), -1);
  a.fillColor = 0x00FF00;
  EXPECT_EQ(a.HitTest(book, cx, cy), 8);
  // A layer toggle is hit inside too.
  a.fillColor = -1;
  a.toggleLayer = std::make_unique<ToggleLayerInfo>();
  EXPECT_EQ(a.HitTest(book, cx, cy), 8);
  a.toggleLayer.reset();
  // Stored the other way round: the same answers.
  CTavroRectangleAnnot turned(1, 250, 875, 100, 800);
  OnPage(turned);
  for (POINT p : {POINT{r.left + 8, cy}, POINT{cx, cy}, POINT{cx, r.top}, POINT{r.right, r.bottom}})
    EXPECT_EQ(turned.HitTest(book, p.x, p.y), a.HitTest(book, p.x, p.y)) << p.x << "," << p.y;
  // Locked or not, it is hit: these hit tests do not consult the flags.
  a.flags |= kAnnotFlagReadOnly | kAnnotFlagLocked;
  EXPECT_EQ(a.HitTest(book, r.left + 8, cy), 8);
  // 15 x 15 points are 20 x 20 pixels: every point of the box and its margin is a handle or 8.
  CTavroRectangleAnnot small(1, 100, 800, 115, 815);
  OnPage(small);
  const RECT s = Client(small.innerRect);
  ASSERT_EQ(s.right - s.left, 20);
  int misses = 0;
  for (int y = s.top - 5; y < s.bottom + 5; ++y)
    for (int x = s.left - 5; x < s.right + 5; ++x) misses += small.HitTest(book, x, y) == -1;
  EXPECT_EQ(misses, 0);
}

TEST_F(BoxAnnotDrawTest, EllipseOutline) {
  CTavroEllipseAnnot a(1, 100, 800, 250, 875);
  OnPage(a);
  const RECT r = Client(a.innerRect);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  EXPECT_EQ(a.HitTest(book, cx, cy), -1);
  EXPECT_EQ(a.HitTest(book, cx, r.top), 4);
  // 30 pixels right of the top middle, on the outline: y where (30 / 100)^2 + (dy / 50)^2 = 1.
  EXPECT_EQ(a.HitTest(book, cx + 30, cy - 48), 8);
  // A fill colour is kept but its interior is not hit.
  a.fillColor = 0x00FF00;
  EXPECT_EQ(a.HitTest(book, cx, cy), -1);
  // No height: the segment, no division by zero.
  CTavroEllipseAnnot flat(1, 100, 800, 250, 800);
  OnPage(flat);
  flat.SetBBox(100, 790, 250, 810);
  const RECT f = Client(flat.innerRect);
  EXPECT_EQ(flat.HitTest(book, f.left + 50, f.top + 3), 8);
  EXPECT_EQ(flat.HitTest(book, f.left + 50, f.top + 9), -1);
}

TEST_F(BoxAnnotDrawTest, RedactionAndTextBoxHits) {
  CTavroRedactAnnot redact(100, 800, 250, 875);
  OnPage(redact);
  const RECT r = Client(redact.innerRect);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  EXPECT_EQ(redact.HitTest(book, cx, cy), 8);
  redact.fillColor = -1;
  EXPECT_EQ(redact.HitTest(book, cx, cy), -1);
  EXPECT_EQ(redact.HitTest(book, r.left + 3, r.top + 30), 8);
  EXPECT_EQ(redact.HitTest(book, r.left + 3, cy), 7);
  EXPECT_EQ(redact.HitTest(book, r.left, r.top), 0);
  // A deep rectangle under 5 pixels: every point goes to the handle test.
  CTavroRedactAnnot narrow(100, 800, 250, 815);
  OnPage(narrow);
  narrow.fillColor = -1;
  const RECT n = Client(narrow.innerRect);
  EXPECT_EQ(narrow.HitTest(book, (n.left + n.right) / 2, (n.top + n.bottom) / 2), 8);

  CTavroFreeTextAnnot text(1, 0, 100, 800, 250, 875);
  OnPage(text);
  EXPECT_EQ(text.HitTest(book, cx, cy), 8);
  EXPECT_EQ(text.HitTest(book, cx, r.top), 4);
  EXPECT_EQ(text.HitTest(book, cx, r.bottom + 6), -1);
  // The attachment is hit as a text box on its icon area.
  CTavroFileAttachAnnot file(100, 800, 250, 875);
  OnPage(file);
  EXPECT_EQ(file.HitTest(book, cx, cy), 8);
  EXPECT_EQ(file.HitTest(book, cx, r.top), 4);
}

TEST_F(BoxAnnotDrawTest, StickyNoteIconAtEveryZoom) {
  CTavroStickyNoteAnnot note(100, 700);
  OnPage(note);
  RECT icon;
  EXPECT_EQ(note.GetIconRect(book, &icon), 1);
  EXPECT_EQ(icon.right - icon.left, 42);
  EXPECT_EQ(icon.bottom - icon.top, 42);
  EXPECT_EQ(note.GetIconRect(book, nullptr), 1);
  // Read-only and locked: still hit on its icon, but it stays where it is.
  note.flags |= kAnnotFlagReadOnly | kAnnotFlagLocked;
  EXPECT_EQ(note.HitTest(book, icon.left + 20, icon.top + 20), 8);
  EXPECT_EQ(note.HitTest(book, icon.right + 4, icon.bottom + 4), 8);
  EXPECT_EQ(note.HitTest(book, icon.right + 5, icon.top), -1);
  EXPECT_EQ(note.MoveBy(10, 10), 0);
  // At 200 % the icon keeps its size, away from where the box now lies.
  book->SetZoom(200);
  RECT big;
  note.GetIconRect(book, &big);
  EXPECT_EQ(big.right - big.left, 42);
  const RECT boxClient = Client(note.box);
  EXPECT_EQ(boxClient.right - boxClient.left, 96);
  const POINT onIcon = {big.left + 30, big.top + 30};
  EXPECT_FALSE(PtInRect(&boxClient, onIcon));
  EXPECT_EQ(note.HitTest(book, onIcon.x, onIcon.y), 8);
}

TEST_F(BoxAnnotDrawTest, TurnedDragSourceStamp) {
  // 150 x 37.5 points: 200 x 50 client pixels.
  CTavroStampAnnot stamp(1, 100, 800, 250, 837.5);
  OnPage(stamp);
  const RECT r = Client(stamp.box);
  ASSERT_EQ(r.bottom - r.top, 50);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // 80 pixels below the centre: outside the rectangle, but inside it once turned back 90
  // degrees about the centre.
  EXPECT_EQ(stamp.HitTest(book, cx, cy + 80), -1);
  stamp.dragDrop = std::make_unique<DragDropInfo>();
  stamp.dragDrop->kind = kDragDropSource;
  stamp.dragDrop->hotspot = -1;
  stamp.dragDrop->settings[0] = 90;
  EXPECT_EQ(stamp.HitTest(book, cx, cy + 80), 8);
  EXPECT_EQ(stamp.HitTest(book, cx + 80, cy), -1);
  // Only a drag source turns.
  stamp.dragDrop->kind = kDragDropTarget;
  EXPECT_EQ(stamp.HitTest(book, cx, cy + 80), -1);
}

TEST_F(BoxAnnotDrawTest, StampPosterOnItsFillColour) {
  CTavroStampAnnot stamp(1, 100, 800, 250, 837.5);
  OnPage(stamp);
  stamp.posterImages = std::make_unique<PosterImageInfo>();
  stamp.posterImages->normalImage = kBoxPosterImage;
  stamp.posterImages->normalWidth = stamp.posterImages->normalHeight = 2;
  const RECT r = orderedRect(book->PageRectToImage(1, stamp.box, 96));
  const int cy = (r.top + r.bottom) / 2;
  for (int32_t fill : {-1, 0x00FF00}) {
    stamp.fillColor = fill;
    stamp.ReleaseAppearanceImage(book);
    Gdiplus::Bitmap page(1100, 1400, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&page);
      stamp.Draw(book, &g, 0);
    }
    // The square image fitted into the wide box, centred; the sides show the fill, opaque.
    EXPECT_TRUE(isRedPixel(boxArgbAt(page, (r.left + r.right) / 2, cy)))
        << std::hex << boxArgbAt(page, (r.left + r.right) / 2, cy);
    const uint32_t side = boxArgbAt(page, r.left + 10, cy);
    const uint32_t expected = fill == -1 ? 0u : 0xFF00FF00u;
    EXPECT_EQ(fill == -1 ? side >> 24 : side, expected) << std::hex << side;
  }
}

TEST_F(BoxAnnotDrawTest, FilteredOutTextBoxDrawsItsOutline) {
  CTavroFreeTextAnnot text(2, 0, 50, 900, 150, 950);
  OnPage(text);
  text.objNum = kBoxFreeText;
  text.fillColor = -1;
  // At 144 dots per inch the box is (100, 100) to (300, 200).
  const RECT r = orderedRect(book->PageRectToImage(1, text.innerRect, 144));
  ASSERT_EQ(r.left, 100);
  ASSERT_EQ(r.top, 100);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  {
    text.flags |= kAnnotFlagFilteredOut;
    Gdiplus::Bitmap image(400, 400, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&image);
      text.Draw(book, &g, 144);
    }
    EXPECT_EQ(redRunOnRow(image, cy, r.left - 10, r.left + 10), 4);
    EXPECT_EQ(redRunOnRow(image, cy, r.right - 10, r.right + 10), 4);
    EXPECT_EQ(boxArgbAt(image, cx, cy) >> 24, 0u);
    // With a fill colour the inside is painted.
    text.fillColor = 0xFF0000;
    Gdiplus::Bitmap filled(400, 400, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&filled);
      text.Draw(book, &g, 144);
    }
    EXPECT_EQ(boxArgbAt(filled, cx, cy), 0xFF0000FFu);
    text.fillColor = -1;
  }
  // Without the flag: its appearance image, green.
  text.flags &= ~(uint32_t)kAnnotFlagFilteredOut;
  Gdiplus::Bitmap image(400, 400, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&image);
    text.Draw(book, &g, 144);
  }
  const uint32_t inside = boxArgbAt(image, cx, cy);
  EXPECT_EQ(inside & 0xFFFFFF, 0x00FF00u) << std::hex << inside;
  EXPECT_EQ(redRunOnRow(image, cy, r.left - 10, r.left + 10), 0);
}

TEST_F(BoxAnnotDrawTest, PenWidthsOfRectangleAndEllipse) {
  struct Case {
    float dpi;
    int pen;
  } cases[] = {{144, 3}, {96, 2}};
  for (const Case& c : cases) {
    CTavroRectangleAnnot rectangle(1.5, 50, 900, 150, 950);
    CTavroEllipseAnnot ellipse(1.5, 50, 900, 150, 950);
    for (CTavroBoxAnnot* a :
         {static_cast<CTavroBoxAnnot*>(&rectangle), static_cast<CTavroBoxAnnot*>(&ellipse)}) {
      OnPage(*a);
      const RECT r = orderedRect(book->PageRectToImage(1, a->innerRect, c.dpi));
      const int cy = (r.top + r.bottom) / 2;
      Gdiplus::Bitmap image(400, 400, PixelFormat32bppARGB);
      {
        Gdiplus::Graphics g(&image);
        a->Draw(book, &g, c.dpi);
      }
      EXPECT_EQ(redRunOnRow(image, cy, r.left - 10, r.left + 10), c.pen) << c.dpi << " type " << a->type;
      // Stored the other way round it draws the same pixels.
      a->SetInnerRect(a->innerRect[2], a->innerRect[3], a->innerRect[0], a->innerRect[1]);
      Gdiplus::Bitmap turned(400, 400, PixelFormat32bppARGB);
      {
        Gdiplus::Graphics g(&turned);
        a->Draw(book, &g, c.dpi);
      }
      int differ = 0;
      for (int y = 0; y < 400; y += 2)
        for (int x = 0; x < 400; x += 2) differ += boxArgbAt(image, x, y) != boxArgbAt(turned, x, y);
      EXPECT_EQ(differ, 0) << c.dpi << " type " << a->type;
    }
  }
}

// Document values no pixel integer holds: nothing drawn, nothing overflowing.
TEST_F(BoxAnnotDrawTest, HugeWidthsAndRectangles) {
  CTavroRectangleAnnot huge(1, -1e30, -1e30, 1e30, 1e30);
  OnPage(huge);
  huge.fillColor = 0x00FF00;
  Gdiplus::Bitmap image(200, 200, PixelFormat32bppARGB);
  {
    Gdiplus::Graphics g(&image);
    huge.Draw(book, &g, 144);
    huge.lineWidth = 1e9;
    huge.SetInnerRect(50, 900, 150, 950);
    huge.Draw(book, &g, 144);
  }
  EXPECT_EQ(huge.HitTest(book, 10, 10), 8);
  CTavroEllipseAnnot ellipse(1e9, 0, 0, 1e30, 1e30);
  OnPage(ellipse);
  ellipse.HitTest(book, 10, 10);
  CTavroStickyNoteAnnot note(1e30, -1e30);
  OnPage(note);
  note.noteWidth = 2147483647;
  RECT icon;
  note.GetIconRect(book, &icon);
  note.HitTest(book, 0, 0);
}

TEST_F(BoxAnnotDrawTest, FramesAndHandles) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 900;
  info.bmiHeader.biHeight = -900;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(bitmap, nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  const RECT all = {0, 0, 900, 900};
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  SelectObject(dc, GetStockObject(BLACK_PEN));
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  CTavroFreeTextAnnot text(1, 0, 100, 800, 250, 875);
  OnPage(text);
  const RECT given = {10, 10, 40, 40};
  text.DrawSelectionFrame(book, dc, &given);
  const RECT inner = Client(text.innerRect);
  // Two frames: the one given and the inner rectangle's.
  EXPECT_EQ(GetPixel(dc, 10, 20), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, inner.left, (inner.top + inner.bottom) / 2), RGB(0, 0, 0));
  // The ellipse's frame is an ellipse through the inner rectangle: its corner stays clear.
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  CTavroEllipseAnnot ellipse(1, 100, 800, 250, 875);
  OnPage(ellipse);
  ellipse.DrawSelectionFrame(book, dc, nullptr);
  EXPECT_EQ(GetPixel(dc, inner.left, (inner.top + inner.bottom) / 2), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, inner.left + 2, inner.top + 2), RGB(255, 255, 255));
  // The sticky note ignores a given rectangle and frames its icon 3 pixels out.
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  CTavroStickyNoteAnnot note(100, 700);
  OnPage(note);
  note.DrawSelectionFrame(book, dc, &given);
  RECT icon;
  note.GetIconRect(book, &icon);
  EXPECT_EQ(GetPixel(dc, 10, 20), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, icon.left - 3, (icon.top + icon.bottom) / 2), RGB(0, 0, 0));
  // Handles: the inner rectangle's for the rectangle, the box's for the stamp.
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  CTavroRectangleAnnot rectangle(1, 100, 800, 250, 875);
  OnPage(rectangle);
  rectangle.SetBBox(80, 780, 270, 895);
  rectangle.DrawHandles(book, dc);
  EXPECT_EQ(GetPixel(dc, inner.left - 5, inner.top), RGB(0, 0, 0));
  CTavroStampAnnot stamp(1, 100, 800, 250, 875);
  OnPage(stamp);
  stamp.SetBBox(80, 780, 270, 895);
  const RECT box = Client(stamp.box);
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  stamp.DrawHandles(book, dc);
  EXPECT_EQ(GetPixel(dc, box.left - 5, box.top), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, inner.left - 5, inner.top), RGB(255, 255, 255));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}
