// The page turn as the book paints it: each frame of a dragged and of an automatic turn, in every
// direction and kind, painted whole (the spread, then the turning page) over a book whose pages
// are flat colours, each with a black square at its top-left corner and its number in bars.
// Every frame is kept as a PNG under the screenshot folder.
#include <gtest/gtest.h>

#include <windows.h>
// The build leaves OLE out of windows.h; the GDI+ headers need its property types.
#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "book/BookInternals.h"
#include "book/BookManagers.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/engine/tests/BookFixtures.h"
#include "book/layout/PageTurnLoop.h"
#include "book/pageturn/CPageTurnTool.h"
#include "book/render/PageImageRequest.h"
#include "book/tests/BookTestHost.h"
#include "engine/core/base/RefCountLock.h"
#include "services/settings/ViewerPreferences.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"
#include "text/CPageViewInfo.h"

namespace {

const int kPages = 8;
// Page colours far apart in every channel pair, page 1 first.
const unsigned kColour[kPages + 1] = {0,        0xE63C3C, 0x3CC83C, 0x3C3CE6, 0xE6C828,
                                      0xC83CC8, 0x28C8C8, 0xF08C28, 0x8C8C8C};
const unsigned kBlankPaper = 0xFFFFFA;
// The black square's centre in page pixels (the square spans 12..40 at 96 dpi).
const double kSquareCentre = 26;
const double kPi = 3.14159265358979323846;

bool sameColour(unsigned a, unsigned b, int tolerance = 8) {
  for (int shift = 0; shift <= 16; shift += 8) {
    int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

// A 32-bit top-down DIB with a memory device context.
struct Frame {
  Frame(int w, int h) : width(w), height(h) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, (void**)&bits, nullptr, 0);
    old = SelectObject(dc, bitmap);
  }
  ~Frame() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  Frame(const Frame&) = delete;
  Frame& operator=(const Frame&) = delete;
  unsigned Pixel(int x, int y) const { return bits[(size_t)y * width + x] & 0xFFFFFF; }
  bool SavePng(const std::string& name) const {
    GdiFlush();
    std::string folder = BOOK_TURN_SCREENSHOTS;
    CreateDirectoryA(folder.c_str(), nullptr);
    std::wstring path = wideText(folder + "\\" + name + ".png");
    Gdiplus::Bitmap image(width, height, width * 4, PixelFormat32bppRGB, (BYTE*)bits);
    CLSID png;
    CLSIDFromString(L"{557CF406-1A04-11D3-9A73-0000F81EF32E}", &png);
    return image.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
  }
  int width, height;
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  unsigned* bits = nullptr;
};

// Signed distance of p from the polygon's edges: positive inside by that many pixels.
double insideBy(const TurnPointF* poly, int count, double x, double y) {
  if (count < 3) return -1;
  bool inside = false;
  double nearest = 1e30;
  for (int i = 0, j = count - 1; i < count; j = i++) {
    double xi = poly[i].x, yi = poly[i].y, xj = poly[j].x, yj = poly[j].y;
    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    double dx = xj - xi, dy = yj - yi, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((x - xi) * dx + (y - yi) * dy) / len2 : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    nearest = std::min(nearest, std::hypot(x - (xi + t * dx), y - (yi + t * dy)));
  }
  return inside ? nearest : -nearest;
}

double distanceFromLine(TPoint a, TPoint b, double x, double y) {
  double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  if (len == 0) return std::hypot(x - a.x, y - a.y);
  return std::fabs((x - a.x) * dy - (y - a.y) * dx) / len;
}

struct Share {
  int expected = 0, other = 0, total = 0;
};

// A recorded annotation that fills its page rectangle (points, drawn at the image's dpi) in one
// colour.
class BoxAnnotation : public BookAnnotation {
public:
  BoxAnnotation(int p, unsigned rgb) : page(p), colour(rgb) {}
  int GetPage() override { return page; }
  int GetObjNum() override { return 0; }
  int GetFlags() override { return 0; }
  void SetFlags(int) override {}
  void SetContents(LPCWSTR) override {}
  void SetTalkId(LPCWSTR) override {}
  bool HasAppearanceMarker() override { return true; }
  void Draw(CPDFBook*, Gdiplus::Graphics* graphics, float dpi) override {
    const float scale = dpi / 72.0f;
    Gdiplus::SolidBrush brush(Gdiplus::Color(0xFF000000 | colour));
    graphics->FillRectangle(&brush, 30 * scale, 60 * scale, 30 * scale, 15 * scale);
  }
  int page;
  unsigned colour;
};

class BoxManager : public BookAnnotManager {
public:
  ~BoxManager() override {
    for (BoxAnnotation* a : annots) delete a;
  }
  void SetBook(CPDFBook*) override {}
  void SetTalkClient(BookTalkClient*) override {}
  void SetAuthorName(LPCWSTR) override {}
  bool GetModified() override { return false; }
  void SetModified(bool) override {}
  int LoadPageAnnots(BookAnnotEditor*, int) override { return 0; }
  void RemoveAll() override {}
  int AddAnnot(BookAnnotation*) override { return 0; }
  BookAnnotation* FindAnnot(int) override { return nullptr; }
  BookAnnotation* AddFromTalk(BookTalk*) override { return nullptr; }
  BookAnnotation* ParseAnnotXml(const char*) override { return nullptr; }
  int GetAnnotCount(int page) override {
    int n = 0;
    for (BoxAnnotation* a : annots) n += a->page == page;
    return n;
  }
  BookAnnotation* GetAnnot(int index, int page) override {
    for (BoxAnnotation* a : annots)
      if (a->page == page && index-- == 0) return a;
    return nullptr;
  }
  std::vector<BoxAnnotation*> annots;
};

class CPDFBookPageTurnDraw : public ::testing::Test {
protected:
  void SetUp() override {
    createRefCountLock();
    StartGdiplusOnce();
    saved = g_viewerPreferences;
    g_viewerPreferences.DeviceResolution = 96;
    g_viewerPreferences.PageTurnStep = 5;
    g_viewerPreferences.PageTurnShadowSize = 40;
    g_viewerPreferences.PageTurnMinMouseDist = 8;
    g_viewerPreferences.PageTurnMinMouseMove = 2;
    g_viewerPreferences.PageTurnShowBackSide = 1;
    g_viewerPreferences.PageTurnDrawShadow = 1;
    host = MakeBookTestHost(kClient, kClient, false);
    ASSERT_NE(host, nullptr);
    // 150 x 225 points: 200 x 300 pixels at 96 dpi. Shapes on a 3-point grid land on whole
    // pixels, so the page images carry no blended edges.
    std::string kids;
    for (int i = 0; i < kPages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(kPages) + " >>"};
    for (int i = 1; i <= kPages; ++i) {
      unsigned c = kColour[i];
      char content[160];
      snprintf(content, sizeof content, "%.4f %.4f %.4f rg 0 0 150 225 re f 0 g 9 195 21 21 re f 0.25 g\n",
               (c >> 16) / 255.0, ((c >> 8) & 0xFF) / 255.0, (c & 0xFF) / 255.0);
      std::string text = content;
      for (int bar = 0; bar < i; ++bar) text += std::to_string(36 + 12 * bar) + " 60 6 90 re f\n";
      objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 150 225] /Contents " +
                        std::to_string(4 + 2 * (i - 1)) + " 0 R >>");
      objects.push_back(streamObject(text));
    }
    path = dir.write("colours.pdf", makePdf(objects));
  }
  void TearDown() override {
    if (book) {
      delete Internals(book).pageTurnTool;
      Internals(book).pageTurnTool = nullptr;
      Internals(book).view->host = nullptr;
      delete book;
    }
    if (host) DestroyWindow(host);
    g_viewerPreferences = saved;
  }

  void OpenBook(bool vertical, int rotation = 0) {
    book = CPDFBook::Create();
    ASSERT_EQ(book->pdf->Open(wideText(path).c_str(), nullptr, wideText(dir.path()).c_str(), 0), 1);
    book->pageCount = book->pdf->GetPageCount();
    Internals(book).viewRotation = rotation;
    Internals(book).view->host = host;
    Internals(book).viewMode = 2;
    Internals(book).startAtLeft = 1;
    Internals(book).readingOrderR2L = 0;
    Internals(book).pageTurnDir = vertical ? 2 : 1;  // the layout sets verticalTurn from it
    Internals(book).pageTurnMode = 2;
    book->SetZoom(100);
    book->GoToPage(3, true);
    ASSERT_EQ(Internals(book).spreadFirstPage, 3);
    ASSERT_EQ(Internals(book).verticalTurn, vertical ? 1 : 0);
    for (int page = 1; page <= kPages; ++page) {
      PageImage* image = book->RenderPageImage(PageImageRequest::Page(page).Locked());
      ASSERT_NE(image, nullptr);
      book->ReleasePageImage(image);
    }
  }

  void Paint(Frame& frame) {
    RECT all = {0, 0, frame.width, frame.height};
    HBRUSH white = (HBRUSH)GetStockObject(WHITE_BRUSH);
    FillRect(frame.dc, &all, white);
    book->Draw(frame.dc, &all);
    GdiFlush();
  }

  // Samples every third pixel of the area inside poly by at least 3 pixels (and, with shadows,
  // farther than the shadow from the fold) against the colour expected there.
  Share Sample(const Frame& frame, const CPageTurnTool& tool, const TurnPointF* poly, int count,
               unsigned expected, bool avoidFold, const TurnPointF* above = nullptr, int aboveCount = 0) {
    Share share;
    TPoint p1 = tool.ToView(tool.foldBottom), p2 = tool.ToView(tool.foldTop);
    int s = g_viewerPreferences.PageTurnShadowSize + 3;
    for (int y = tool.area.top; y < kClient; y += 3)
      for (int x = 0; x < kClient; x += 3) {
        if (insideBy(poly, count, x, y) < 3) continue;
        // What lies over the polygon (the back over the uncovered page) is checked on its own.
        if (above && insideBy(above, aboveCount, x, y) > -3) continue;
        if (avoidFold && distanceFromLine(p1, p2, x, y) <= s) continue;
        int fx = x + Internals(book).docRect.left, fy = y + Internals(book).docRect.top;
        if (fx >= frame.width || fy >= frame.height) continue;
        unsigned pixel = frame.Pixel(fx, fy);
        ++share.total;
        if (sameColour(pixel, expected)) {
          ++share.expected;
          continue;
        }
        for (int page = 1; page <= kPages; ++page)
          if (kColour[page] != expected && sameColour(pixel, kColour[page])) ++share.other;
        if (expected != kBlankPaper && sameColour(pixel, kBlankPaper)) ++share.other;
      }
    return share;
  }

  // Every pixel outside the union of the two repaint rectangles (area coordinates) is unchanged.
  int ChangedOutside(const Frame& a, const Frame& b, TurnRect r1, TurnRect r2) {
    auto inside = [](const TurnRect& r, int x, int y) {
      return r.right > r.left && x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    };
    int changed = 0;
    for (int y = 0; y < a.height; ++y)
      for (int x = 0; x < a.width; ++x) {
        int ax = x - Internals(book).docRect.left, ay = y - Internals(book).docRect.top;
        if (inside(r1, ax, ay) || inside(r2, ax, ay)) continue;
        if (a.Pixel(x, y) != b.Pixel(x, y)) ++changed;
      }
    return changed;
  }

  static constexpr int kClient = 700;
  kv::settings::ViewerPreferenceRecord saved;
  TestTempDir dir;
  std::string path;
  HWND host = nullptr;
  CPDFBook* book = nullptr;
};

struct TurnCase {
  const char* name;
  int direction;
  int kind;
  bool vertical;
};

TEST_F(CPDFBookPageTurnDraw, EveryFrameShowsTheUncoveredAndTheBackPageAndRepaintsOnlyItsUpdateRects) {
  const TurnCase cases[] = {
      {"curl-normal", CPageTurnTool::directionNormal, CPageTurnTool::kindCurl, false},
      {"curl-mirrored", CPageTurnTool::directionMirrored, CPageTurnTool::kindCurl, false},
      {"slide-normal", CPageTurnTool::directionNormal, CPageTurnTool::kindSlide, false},
      {"slide-mirrored", CPageTurnTool::directionMirrored, CPageTurnTool::kindSlide, false},
      {"rigid-normal", CPageTurnTool::directionNormal, CPageTurnTool::kindRigid, false},
      {"rigid-mirrored", CPageTurnTool::directionMirrored, CPageTurnTool::kindRigid, false},
      {"curl-vertical", CPageTurnTool::directionNormal, CPageTurnTool::kindCurl, true},
      {"slide-vertical", CPageTurnTool::directionNormal, CPageTurnTool::kindSlide, true},
      {"rigid-vertical", CPageTurnTool::directionMirrored, CPageTurnTool::kindRigid, true},
  };
  for (const TurnCase& c : cases) {
    for (int scripted = 1; scripted >= 0; --scripted) {
      SCOPED_TRACE(std::string(c.name) + (scripted ? " drag" : " automatic"));
      // One book for the horizontal and one for the vertical turns: a turn leaves it as it was.
      if (book && Internals(book).verticalTurn != (c.vertical ? 1 : 0)) {
        Internals(book).view->host = nullptr;
        delete book;
        book = nullptr;
      }
      if (!book) OpenBook(c.vertical);
      if (HasFatalFailure()) return;
      const bool backward = c.direction == CPageTurnTool::directionMirrored;
      // Spread (3, 4): forward the back shows 5 and the turn uncovers 6; backward 2 and 1.
      const unsigned back = kColour[backward ? 2 : 5], next = kColour[backward ? 1 : 6];
      TurnRect area = {0, 0, Internals(book).docRect.right - Internals(book).docRect.left,
                       Internals(book).docRect.bottom - Internals(book).docRect.top};
      auto* tool =
          new CPageTurnTool(area, c.direction | CPageTurnTool::stateDragging, 0, 0, 2, c.kind, c.vertical);
      Internals(book).pageTurnTool = tool;
      TPoint rest = tool->ToView(tool->corner);
      // The drag: from the resting corner toward the far side in the internal frame, mapped to
      // the view (mirrored or transposed like the turn).
      std::vector<TPoint> drag;
      const int w = tool->rightPage.right - tool->rightPage.left, b = tool->rightPage.bottom;
      const TPoint internal[] = {{(double)tool->rightPage.right - 30, (double)b - 20},
                                 {(double)tool->rightPage.right - 90, (double)b - 70},
                                 {(double)tool->rightPage.left + w / 3.0, (double)b - 60}};
      if (scripted) {
        tool->DragTo((int)rest.x, (int)rest.y);
        for (const TPoint& p : internal) drag.push_back(tool->ToView(p));
      } else {
        tool->StartFinish(CPageTurnTool::stateAutomatic);
      }
      TurnRect previous = {0, 0, 0, 0};
      std::unique_ptr<Frame> last;
      int frameNumber = 0, backSquaresSeen = 0;
      for (size_t step = 0;; ++step) {
        if (step < drag.size()) {
          tool->DragTo((int)drag[step].x, (int)drag[step].y);
        } else {
          if (step == drag.size() && scripted) tool->StartFinish(CPageTurnTool::stateComplete);
          tool->Step();
          if (tool->finished) break;
        }
        if (step > 40) break;
        auto frame = std::make_unique<Frame>(kClient, kClient);
        Paint(*frame);
        frame->SavePng(std::string("turn-") + c.name + (scripted ? "-drag-" : "-auto-") +
                       std::to_string(frameNumber++));
        TurnRect update = TurnRepaintRect(*tool);
        if (last) {
          EXPECT_EQ(ChangedOutside(*last, *frame, previous, update), 0) << "frame " << frameNumber;
        }
        previous = update;
        bool avoidFold = c.kind != CPageTurnTool::kindRigid;
        if (tool->revealedCount >= 3) {
          Share s = Sample(*frame, *tool, tool->revealedPolygon, tool->revealedCount, next, avoidFold,
                           tool->backPolygon, tool->backCount);
          EXPECT_EQ(s.other, 0) << "frame " << frameNumber;
          if (s.total > 40) {
            EXPECT_GT(s.expected * 10, s.total * 6) << "frame " << frameNumber;
          }
        }
        if (tool->backCount >= 3 && c.kind != CPageTurnTool::kindRigid) {
          Share s = Sample(*frame, *tool, tool->backPolygon, tool->backCount, back, avoidFold);
          EXPECT_EQ(s.other, 0) << "frame " << frameNumber;
          if (s.total > 40) {
            EXPECT_GT(s.expected * 10, s.total * 6) << "frame " << frameNumber;
          }
        }
        // The back image's top-left corner, where its black square lies: placed at the turned
        // corner, turned along the line to the outer corner, against the spine (normal) or
        // the outer edge (mirrored).
        if (!c.vertical && c.kind == CPageTurnTool::kindCurl && tool->backCount >= 3) {
          TPoint cv = tool->ToView(tool->corner), ov = tool->ToView(tool->outerCorner);
          TPoint p1 = tool->ToView(tool->foldBottom), p2 = tool->ToView(tool->foldTop);
          double theta = p1.x != p2.x ? std::atan2(ov.y - cv.y, ov.x - cv.x) + kPi / 2 : 0;
          double lx = (backward ? -w : 0) + kSquareCentre, ly = -tool->area.bottom + kSquareCentre;
          double x = cv.x + lx * std::cos(theta) - ly * std::sin(theta);
          double y = cv.y + lx * std::sin(theta) + ly * std::cos(theta);
          if (insideBy(tool->backPolygon, tool->backCount, x, y) >= 3) {
            ++backSquaresSeen;
            EXPECT_TRUE(sameColour(
                frame->Pixel((int)x + Internals(book).docRect.left, (int)y + Internals(book).docRect.top), 0,
                40))
                << "frame " << frameNumber << " at " << x << "," << y;
          }
        }
        last = std::move(frame);
      }
      EXPECT_GT(frameNumber, 2);
      if (!c.vertical && c.kind == CPageTurnTool::kindCurl && scripted) {
        EXPECT_GT(backSquaresSeen, 0);
      }
      delete tool;
      Internals(book).pageTurnTool = nullptr;
    }
  }
}

TEST_F(CPDFBookPageTurnDraw, WithoutABackImageTheBackIsBlankPaper) {
  g_viewerPreferences.PageTurnShowBackSide = 0;
  OpenBook(false);
  TurnRect area = {0, 0, Internals(book).docRect.right - Internals(book).docRect.left,
                   Internals(book).docRect.bottom - Internals(book).docRect.top};
  auto* tool = new CPageTurnTool(area, CPageTurnTool::directionNormal | CPageTurnTool::stateDragging, 0, 0, 2,
                                 CPageTurnTool::kindCurl, false);
  Internals(book).pageTurnTool = tool;
  tool->DragTo(area.right, area.bottom);
  tool->DragTo(area.right - 150, area.bottom);
  ASSERT_EQ(tool->backCount, 4);
  Frame frame(kClient, kClient);
  Paint(frame);
  frame.SavePng("turn-blank-back");
  Share s = Sample(frame, *tool, tool->backPolygon, tool->backCount, kBlankPaper, true);
  EXPECT_GT(s.total, 20);
  EXPECT_EQ(s.expected, s.total);
}

// The tabs of the page a turn uncovers show where that page shows, reaching into it as the tabs
// of a shown page do: a level drag uncovers a strip of the right page's outer edge, where page
// 6's tab stands.
TEST_F(CPDFBookPageTurnDraw, TheUncoveredPageShowsItsUserTabs) {
  OpenBook(false);
  CUserTagManager* tags = book->GetUserTags();
  tags->SetDrawTags(true);
  CPageViewInfo* tag = CPageViewInfo::Create();
  tag->page = 6;
  tags->AddTag(tag, nullptr, RGB(255, 0, 0));
  TurnRect area = {0, 0, Internals(book).docRect.right - Internals(book).docRect.left,
                   Internals(book).docRect.bottom - Internals(book).docRect.top};
  auto* tool = new CPageTurnTool(area, CPageTurnTool::directionNormal | CPageTurnTool::stateDragging, 0, 0, 2,
                                 CPageTurnTool::kindCurl, false);
  Internals(book).pageTurnTool = tool;
  tool->DragTo(area.right, area.bottom);
  tool->DragTo(area.right - 150, area.bottom);
  ASSERT_GE(tool->revealedCount, 3);
  Frame frame(kClient, kClient);
  Paint(frame);
  frame.SavePng("turn-user-tabs");
  // The tab as the book places it on the right page's right edge, in document pixels.
  RECT page = book->GetPageLayoutRect(4);
  int shown = 0;
  for (int y = page.top; y < page.bottom; ++y)
    for (int x = page.left; x < page.right; ++x) {
      if (book->FindUserTagOnSide(page, 6, 6, 6, 1, x, y) != tag) continue;
      if (insideBy(tool->revealedPolygon, tool->revealedCount, x - Internals(book).docRect.left + 0.5,
                   y - Internals(book).docRect.top + 0.5) < 2)
        continue;
      ++shown;
      unsigned pixel = frame.Pixel(x, y);
      EXPECT_TRUE((pixel >> 16 & 0xFF) > 150 && (pixel >> 8 & 0xFF) < 100 && (pixel & 0xFF) < 100)
          << std::hex << pixel << " at " << std::dec << x << "," << y;
    }
  EXPECT_GT(shown, 10);
}

TEST_F(CPDFBookPageTurnDraw, SpreadAnnotationsLandOnTheirPagesAtEveryRotation) {
  const unsigned boxColour = 0x101010;
  for (int rotation : {0, 90, 180, 270}) {
    SCOPED_TRACE(rotation);
    if (book) {
      Internals(book).view->host = nullptr;
      delete book;
      book = nullptr;
    }
    OpenBook(false, rotation);
    if (HasFatalFailure()) return;
    auto* manager = new BoxManager;
    manager->annots = {new BoxAnnotation(3, boxColour), new BoxAnnotation(4, boxColour),
                       new BoxAnnotation(5, 0xFFFFFF)};
    delete book->annotManager;
    book->annotManager = manager;
    Frame frame(kClient, kClient);
    Paint(frame);
    {
      Gdiplus::Graphics graphics(frame.dc);
      graphics.SetPageUnit(Gdiplus::UnitPixel);
      DrawSpreadAnnotations(book, &graphics);
    }
    GdiFlush();
    frame.SavePng("spread-annotations-" + std::to_string(rotation));
    const double scale = 96.0 / 72.0;
    // The box's centre in the page's own pixels, mapped as the page image is turned.
    const double cx = 45 * scale, cy = 67.5 * scale;
    for (int page : {3, 4}) {
      RECT r = book->GetPageLayoutRect(page);
      double x = r.left + cx, y = r.top + cy;
      if (rotation == 90) x = r.right - cy, y = r.top + cx;
      if (rotation == 180) x = r.right - cx, y = r.bottom - cy;
      if (rotation == 270) x = r.left + cy, y = r.bottom - cx;
      EXPECT_TRUE(sameColour(frame.Pixel((int)x, (int)y), boxColour)) << "page " << page;
      // The unturned place shows the page (unless it is the same place).
      if (rotation != 0) {
        EXPECT_FALSE(sameColour(frame.Pixel((int)(r.left + cx), (int)(r.top + cy)), boxColour, 2));
      }
    }
  }
}

}  // namespace
