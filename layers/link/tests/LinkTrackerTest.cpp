// The hot-area tracker's pressed looks on the screen under Wine and Xvfb (screenshots are kept
// in the screenshot folder), the multiplying highlight fill, and the settings the link layer
// reads from a document when it is attached.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/tests/BookTestHost.h"
#include "engine/document/links/PdfLink.h"
#include "layers/link/CLayerLink.h"
#include "layers/link/CLinkTracker.h"
#include "layers/tools/tests/ToolsTestSupport.h"
#include "GuiHarness.h"
#include "tests/support/GdiObjectCount.h"
#include "tests/support/PdfFixture.h"

namespace {

// One page of 300 x 300 points (400 x 400 pixels at 96 dpi) with links 5 to 9:
//   5 /H /I without quadrilaterals, 6 /H /O with three quadrilaterals, 7 /H /P without
//   quadrilaterals, 8 /H /P two pixels wide, 9 /H /P with two quadrilaterals;
// and a direct link dictionary (no object number) with /H /N. The catalog holds the player
// settings given.
std::string TrackerDocument(const std::string& settings = "") {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R " + settings + " >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [5 0 R 6 0 R 7 0 R 8 0 R 9 0 R "
           "<< /Type /Annot /Subtype /Link /Rect [200 20 280 60] /H /N /Dest [3 0 R /Fit] >>] >>");
  auto link = [&](int num, const std::string& rect, const std::string& extra) {
    f.object(num, "<< /Type /Annot /Subtype /Link /Rect [" + rect + "] /P 3 0 R /Border [0 0 1] " + extra +
                      " /Dest [3 0 R /Fit] >>");
  };
  link(5, "20 220 110 280", "/H /I");
  link(6, "150 150 290 290",
       "/H /O /QuadPoints [160 280 200 280 160 260 200 260  210 250 280 250 210 230 280 230  "
       "160 200 230 200 160 160 230 160]");
  link(7, "20 120 110 180", "/H /P");
  link(8, "20 40 21.5 90", "/H /P");
  link(9, "150 20 190 100", "/H /P /QuadPoints [150 100 190 100 150 80 190 80  150 40 190 40 150 20 190 20]");
  return f.finishClassic("/Root 1 0 R");
}

// A pattern that differs from pixel to pixel, drawn straight onto the window.
void PaintPattern(HWND hwnd) {
  HDC dc = GetDC(hwnd);
  for (int y = 0; y < 900; y += 4) {
    for (int x = 0; x < 600; x += 4) {
      HBRUSH brush = CreateSolidBrush(RGB((x * 7) & 0xFF, (y * 5) & 0xFF, ((x + y) * 3) & 0xFF));
      RECT r = {x, y, x + 4, y + 4};
      FillRect(dc, &r, brush);
      DeleteObject(brush);
    }
  }
  ReleaseDC(hwnd, dc);
  GdiFlush();
  // Wine hands what was drawn to the X server while it handles messages.
  ToolTestBase::Pump();
  Sleep(300);
  ToolTestBase::Pump();
}

kvgui::Image Shot(HWND hwnd, const wchar_t* name) {
  GdiFlush();
  ToolTestBase::Pump();
  Sleep(150);
  ToolTestBase::Pump();
  kvgui::Image image;
  EXPECT_TRUE(kvgui::Capture(hwnd, true, image));
  kvgui::SavePng(image, kvgui::ScreenshotFolder() + L"\\link-tracker-" + name + L".png");
  return image;
}

int Differences(const kvgui::Image& a, const kvgui::Image& b, RECT* bounds = nullptr) {
  int count = 0;
  RECT box = {100000, 100000, -1, -1};
  for (int y = 0; y < a.height && y < b.height; ++y) {
    for (int x = 0; x < a.width && x < b.width; ++x) {
      if (a.At(x, y) != b.At(x, y)) {
        ++count;
        box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
                   std::max<LONG>(box.bottom, y)};
      }
    }
  }
  if (bounds) *bounds = box;
  return count;
}

class LinkTrackerTest : public testing::Test, public ToolTestBase {
protected:
  void SetUp() override {
    ASSERT_TRUE(Open(TrackerDocument()));
    Pump();
    PaintPattern(host.m_hWnd);
  }
  void TearDown() override { Close(); }
  PdfLink* Link(int num) {
    if (num == 0) {
      // The direct dictionary: the link at its place.
      const POINT p = OnPage(1, 240, 40);
      return book->FindLinkAtViewPoint(p.x, p.y);
    }
    return book->FindLinkByObject(num, 0, 1);
  }
};

TEST_F(LinkTrackerTest, InvertAndOutlineUndoThemselves) {
  const kvgui::Image before = Shot(host.m_hWnd, L"before");
  for (int num : {5, 6, 0}) {
    PdfLink* link = Link(num);
    ASSERT_NE(link, nullptr) << num;
    RECT changed;
    {
      CLinkTracker tracker(&host, book, link, 1);
      EXPECT_EQ(tracker.Mode(), num == 6 ? "O" : "I") << num;
      const kvgui::Image pressed = Shot(host.m_hWnd, num == 5   ? L"invert"
                                                     : num == 6 ? L"outline"
                                                                : L"direct");
      EXPECT_GT(Differences(before, pressed, &changed), 100) << num;
      const RECT hot = tracker.HotRect();
      EXPECT_GE(changed.left, hot.left - 1) << num;
      EXPECT_LE(changed.right, hot.right + 1) << num;
      if (num == 6) {
        EXPECT_EQ(tracker.QuadCount(), 3);
        // The outlines go around the corners: a pixel on the first quadrilateral's top and left
        // edges changed, one inside it (where a bow tie would cross) and one of the link
        // rectangle outside every quadrilateral did not.
        const POINT edge = OnPage(1, 180, 280), left = OnPage(1, 160, 270), inner = OnPage(1, 180, 270),
                    outside = OnPage(1, 270, 190);
        EXPECT_NE(pressed.At(edge.x, edge.y), before.At(edge.x, edge.y));
        EXPECT_NE(pressed.At(left.x, left.y), before.At(left.x, left.y));
        EXPECT_EQ(pressed.At(inner.x, inner.y), before.At(inner.x, inner.y));
        EXPECT_EQ(pressed.At(outside.x, outside.y), before.At(outside.x, outside.y));
      }
    }
    EXPECT_EQ(Differences(before, Shot(host.m_hWnd, L"released")), 0) << num;
  }
}

TEST_F(LinkTrackerTest, PushShiftsTheContentAndLeavingPutsItBack) {
  const kvgui::Image before = Shot(host.m_hWnd, L"push-before");
  PdfLink* link = Link(7);
  ASSERT_NE(link, nullptr);
  CLinkTracker* tracker = new CLinkTracker(&host, book, link, 1);
  ASSERT_EQ(tracker->Mode(), "P");
  const RECT hot = tracker->HotRect();
  // The link's border (1 point, one pixel) stays as it is: the look is inside it.
  const RECT r = {hot.left + 1, hot.top + 1, hot.right - 1, hot.bottom - 1};
  const kvgui::Image pressed = Shot(host.m_hWnd, L"push-pressed");
  // Inside the edges the content is shifted 2 pixels right and down.
  for (int y = r.top + 4; y < r.bottom - 4; y += 7) {
    for (int x = r.left + 4; x < r.right - 4; x += 7) {
      ASSERT_EQ(pressed.At(x, y), before.At(x - 2, y - 2)) << x << "," << y;
    }
  }
  // Dark top and left edges, white bottom and right edges.
  EXPECT_EQ(pressed.At(r.left, (r.top + r.bottom) / 2), 0u);
  EXPECT_EQ(pressed.At(r.left + 1, (r.top + r.bottom) / 2), 0u);
  EXPECT_EQ(pressed.At((r.left + r.right) / 2, r.top), 0u);
  EXPECT_EQ(pressed.At((r.left + r.right) / 2, r.bottom - 1), 0xFFFFFFu);
  EXPECT_EQ(pressed.At(r.right - 1, (r.top + r.bottom) / 2), 0xFFFFFFu);
  // Off the link: the earlier pixels come back; back on it: pressed again.
  const CRect previous = tracker->m_rect;
  tracker->m_rect = CRect(0, 0, hot.right + 20, hot.bottom + 20);
  tracker->OnChangedRect(previous);
  EXPECT_FALSE(tracker->inside);
  EXPECT_EQ(Differences(before, Shot(host.m_hWnd, L"push-left")), 0);
  tracker->m_rect = CRect(0, 0, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  tracker->OnChangedRect(previous);
  EXPECT_TRUE(tracker->inside);
  delete tracker;
  EXPECT_EQ(Differences(before, Shot(host.m_hWnd, L"push-released")), 0);

  // Two pixels wide: nothing shows while pressed.
  {
    CLinkTracker narrow(&host, book, Link(8), 1);
    EXPECT_LE(narrow.HotRect().right - narrow.HotRect().left, 2);
    EXPECT_EQ(Differences(before, Shot(host.m_hWnd, L"push-narrow")), 0);
  }
  // With quadrilaterals: the strokes are XOR and undo themselves.
  {
    CLinkTracker quads(&host, book, Link(9), 1);
    EXPECT_GT(Differences(before, Shot(host.m_hWnd, L"push-quads")), 20);
  }
  EXPECT_EQ(Differences(before, Shot(host.m_hWnd, L"push-quads-released")), 0);
}

TEST_F(LinkTrackerTest, AThousandPressesKeepTheGdiObjects) {
  CLinkTracker(&host, book, Link(7), 1);  // the first use may create lasting objects
  const unsigned long objects = GdiObjectCount();
  ASSERT_GT(objects, 0u);
  for (int i = 0; i < 1000; ++i) {
    CLinkTracker tracker(&host, book, Link(i % 2 ? 7 : 9), 1);
  }
  std::vector<QuadFigure> figures(1);
  figures[0] = QuadFigure{true, 10, 10, 50, 20, {}};
  HDC dc = GetDC(host.m_hWnd);
  for (int i = 0; i < 1000; ++i) FillHighlightPath(dc, 0xCCC8FF00u, figures);
  ReleaseDC(host.m_hWnd, dc);
  EXPECT_EQ(GdiObjectCount(), objects);
}

// A memory bitmap, white with a black band, under a highlight.
TEST(LinkHighlightTest, TheHighlightMultipliesWithThePage) {
  StartGdiplusOnce();
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 60);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = {0, 0, 100, 60}, band = {0, 20, 100, 30};
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  FillRect(dc, &band, (HBRUSH)GetStockObject(BLACK_BRUSH));
  std::vector<QuadFigure> figures(1);
  figures[0] = QuadFigure{true, 10, 10, 60, 40, {}};
  FillHighlightPath(dc, HighlightArgb(0xFFC8, 80), figures);
  const COLORREF paper = GetPixel(dc, 40, 15), text = GetPixel(dc, 40, 25), outside = GetPixel(dc, 90, 15);
  EXPECT_NEAR(GetRValue(paper), 211, 1);
  EXPECT_NEAR(GetGValue(paper), 255, 1);
  EXPECT_NEAR(GetBValue(paper), 51, 1);
  EXPECT_EQ(text, RGB(0, 0, 0));
  EXPECT_EQ(outside, RGB(255, 255, 255));
  // A subtitle's own colour is opaque; alpha 0 leaves the page as it was.
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  FillHighlightPath(dc, HighlightArgb(0xFFC8, 0), figures);
  EXPECT_EQ(GetPixel(dc, 40, 15), RGB(255, 255, 255));
  FillHighlightPath(dc, OpaqueArgb(0, 0, 255), figures);
  EXPECT_EQ(GetPixel(dc, 40, 15), RGB(0, 0, 255));
  // A clip box the highlight does not meet: nothing drawn.
  FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
  IntersectClipRect(dc, 80, 0, 100, 60);
  FillHighlightPath(dc, OpaqueArgb(0, 0, 255), figures);
  SelectClipRgn(dc, nullptr);
  EXPECT_EQ(GetPixel(dc, 40, 15), RGB(255, 255, 255));
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

// The player settings as the layer reads them when it is attached.
class LinkSettingsTest : public testing::Test, public ToolTestBase {
protected:
  void TearDown() override { Close(); }
  LinkLayerSettings Attached(const std::string& entries) {
    EXPECT_TRUE(Open(TrackerDocument("/PieceInfo << /TavroPlayer << /Private << " + entries + " >> >> >>")));
    CLayerLink layer(nullptr, book, &host);
    layer.Attach(book, &host);
    const LinkLayerSettings s = layer.settings;
    layer.Shutdown(true);
    return s;
  }
};

TEST_F(LinkSettingsTest, OutOfRangeSettingsKeepTheDefaults) {
  const LinkLayerSettings s =
      Attached("/Subtitle.Highlight.Alpha 101 /Subtitle.Highlight.Color [10 20] /Media.Rate.Normal (x)");
  EXPECT_EQ(s.highlightAlpha, 80);
  EXPECT_EQ(s.highlightColor, 0xFFC8u);
  EXPECT_EQ(s.rateSlow, 80);
  EXPECT_EQ(s.rateNormal, 100);
  EXPECT_EQ(s.rateFast, 120);
}

TEST_F(LinkSettingsTest, SettingsInRangeAreTaken) {
  const LinkLayerSettings s =
      Attached("/Subtitle.Highlight.Alpha 0 /Subtitle.Highlight.Color [1 2 3] /Media.Rate.Slow 50");
  EXPECT_EQ(s.highlightAlpha, 0);
  EXPECT_EQ(s.highlightColor, 0x030201u);
  EXPECT_EQ(s.rateSlow, 50);
}

}  // namespace
