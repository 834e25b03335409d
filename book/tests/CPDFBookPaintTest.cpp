// The book's painting against mutool's pages: in every view mode, at 100 % and with tiles, with
// the view turned, and what painting does while images are missing or fail.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>
#include <thread>

#include "book/BookInternals.h"
#include "book/BookRects.h"
#include "book/BookRenderHost.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "text/CPageViewInfo.h"
#include "text/CTextSelection.h"
#include "book/cache/CPageImageCache.h"
#include "book/engine/CMyPDF.h"
#include "book/render/PaintGeometry.h"
#include "book/render/RenderGeometry.h"
#include "book/render/RenderKeys.h"
#include "book/tests/PaintTestSupport.h"
#include "services/settings/ViewerPreferences.h"

namespace {

const unsigned kBackground = 0x282828;
const double kTolerance = 0.02;

// The preferences a test changes, restored after it.
struct PreferenceScope {
  kv::settings::ViewerPreferenceRecord saved = g_viewerPreferences;
  ~PreferenceScope() { g_viewerPreferences = saved; }
};

struct Case {
  const char* name;
  int viewMode;
  int zoom;
  int rotation;
  bool tiles;
  int firstPage;  // the current page, or the spread's first page in mode 2
  int r2l = 0;
  int turnDir = 1;  // 1 horizontal, 2 vertical
  int startAtLeft = 0;
  // Rendered as the window paints the page modes: the paint asks for its tiles and waits.
  bool waited = false;
};

std::string referenceName(int page, int zoom, int rotation) {
  const char* prefix = zoom == 150 ? "z-" : rotation == 90 ? "r-" : "p-";
  return FixturePath(prefix + std::to_string(page) + ".pnm");
}

// Every page the book lays out inside the canvas matches mutool's page in its rectangle, and
// everything outside the pages is the background.
void checkAgainstMutool(const Case& c) {
  PreferenceScope prefs;
  g_viewerPreferences.TileWidth = 128;
  g_viewerPreferences.TileHeight = 96;
  PaintBook pb(FixturePath("paint.pdf"), c.viewMode, c.zoom, c.rotation);
  CPDFBook* b = pb.book;
  ASSERT_EQ(b->pageCount, 10) << c.name;
  Internals(b).readingOrderR2L = c.r2l;
  Internals(b).pageTurnDir = c.turnDir;
  Internals(b).startAtLeft = c.startAtLeft;
  if (c.viewMode == 2)
    Internals(b).spreadFirstPage = c.firstPage;
  else
    Internals(b).currentPage = c.firstPage;
  Internals(b).renderable = c.tiles ? 0 : 1;
  Internals(b).deferRendering = c.waited ? 1 : 0;
  Internals(b).backgroundRendering = 0;
  if (c.waited) {
    // The window's budget: every tile of the paint stays (an item limit would evict some and
    // ask for them again).
    b->pageImageCache->itemLimit = 0;
    b->pageImageCache->byteBudget = 0x3200000;
  }
  pb.Relayout();
  std::unique_ptr<Canvas> painted(pb.NewCanvas());
  Canvas& canvas = *painted;
  const int started = b->RenderPipeline()->queue.GetStartedCount();
  pb.Paint(canvas);
  if (c.waited) {
    // One worker for each band of the tiles in sight (a band for each processor, at most one
    // for each tile), however often the paint asks for them.
    b->WaitRenderIdle();
    const int processors = std::max(1, (int)std::thread::hardware_concurrency());
    int shownTiles = 0, bands = 0;
    for (int page : {c.firstPage, c.viewMode == 2 ? c.firstPage + 1 : 0}) {
      if (page < 1 || page > b->pageCount) continue;
      RECT image;
      const TileGrid grid = b->PageTileGrid(page, b->GetPageLayoutRect(page), c.rotation, &image);
      std::vector<RenderRect> shown;
      for (int i = 0; i < grid.rows; ++i)
        for (int j = 0; j < grid.columns; ++j) {
          const RenderRect v = TileToView(grid.Tile(i, j), c.rotation, ToRenderRect(image));
          if (v.right > 0 && v.bottom > 0 && v.left < canvas.width && v.top < canvas.height)
            shown.push_back(grid.Tile(i, j));
        }
      shownTiles += (int)shown.size();
      bands += (int)SplitSlicesIntoBands(shown, processors).size();
    }
    EXPECT_GT(shownTiles, 0) << c.name;
    EXPECT_EQ(b->RenderPipeline()->queue.GetStartedCount() - started, bands) << c.name;
    // What a slow machine left for a later paint is there now.
    canvas.Fill(0xFF00FF);
    pb.Paint(canvas);
  }
  canvas.Save(std::string("paint-") + c.name);
  std::vector<RECT> rects;
  for (int page = 1; page <= b->pageCount; ++page) {
    if (c.viewMode == 2 && page != c.firstPage && page != c.firstPage + 1) continue;
    if ((c.viewMode == 1 || c.viewMode == 0) && page != c.firstPage) continue;
    RECT r = b->GetPageLayoutRect(page);
    if (c.viewMode >= 3) OffsetRect(&r, -Internals(b).view->GetScrollX(), -Internals(b).view->GetScrollY());
    if (r.right <= 0 || r.bottom <= 0 || r.left >= canvas.width || r.top >= canvas.height) continue;
    rects.push_back(r);
    RgbImage ref;
    ASSERT_TRUE(ref.Load(referenceName(page, c.zoom, c.rotation))) << page;
    EXPECT_LE(DifferingShare(canvas, r, ref), kTolerance) << c.name << " page " << page;
  }
  EXPECT_FALSE(rects.empty()) << c.name;
  // Every pixel painted: no seam between tiles lets the canvas show.
  long long unpainted = 0;
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) unpainted += canvas.Pixel(x, y) == 0xFF00FF;
  EXPECT_EQ(unpainted, 0) << c.name;

  EXPECT_EQ(ShareNotColour(canvas, rects, kBackground), 0.0) << c.name;
}

TEST(CPDFBookPaint, MatchesMutoolInEveryMode) {
  const Case cases[] = {
      {"column", 3, 100, 0, false, 1},
      {"column-turned", 3, 100, 90, false, 1},
      {"column-tiles", 3, 100, 0, true, 1},
      {"column-tiles-turned", 3, 100, 90, true, 1},
      {"single-landscape", 1, 100, 0, false, 4},
      {"single-rotated-page", 1, 100, 0, false, 7},
      {"single-tiles-turned", 1, 100, 90, true, 7},
      {"spread", 2, 100, 0, false, 2},
      {"spread-r2l", 2, 100, 0, false, 2, 1},
      {"spread-vertical", 2, 100, 0, false, 6, 0, 2},
      {"spread-start-at-left", 2, 100, 0, false, 3, 0, 1, 1},
      {"spread-start-at-left-r2l", 2, 100, 0, false, 5, 1, 1, 1},
      {"spread-tiles", 2, 100, 0, true, 8},
      {"two-columns", 4, 100, 0, false, 1},
      {"two-columns-turned", 4, 100, 90, false, 1},
      {"single-150", 1, 150, 0, false, 1},
      {"single-150-tiles", 1, 150, 0, true, 3},
      {"single-tiles-waited", 1, 100, 0, true, 4, 0, 1, 0, true},
      {"single-tiles-turned-waited", 1, 100, 90, true, 7, 0, 1, 0, true},
      {"spread-tiles-waited", 2, 100, 0, true, 8, 0, 1, 0, true},
  };
  for (const Case& c : cases) checkAgainstMutool(c);
}

// Mode 0 reads an article bead: only the bead's part of the page is shown.
TEST(CPDFBookPaint, ArticleBeadShowsOnlyTheBead) {
  PaintBook pb(FixturePath("paint.pdf"), 0, 100, 0);
  CPDFBook* b = pb.book;
  Internals(b).currentPage = 2;
  Internals(b).articleBead = new double[4]{20, 100, 280, 300};
  pb.Relayout();
  std::unique_ptr<Canvas> painted(pb.NewCanvas());
  Canvas& canvas = *painted;
  pb.Paint(canvas);
  canvas.Save("paint-article-bead");
  RECT bead = Internals(b).articleBeadRect;
  RECT page = b->GetPageLayoutRect(2);
  ASSERT_LT(bead.left, bead.right);
  RgbImage ref;
  ASSERT_TRUE(ref.Load(referenceName(2, 100, 0)));
  // The bead's pixels are the page's, at the page's place.
  long long off = 0, total = 0;
  for (int y = std::max(0, (int)bead.top); y < std::min<int>(canvas.height, bead.bottom); ++y)
    for (int x = std::max(0, (int)bead.left); x < std::min<int>(canvas.width, bead.right); ++x) {
      int rx = x - page.left, ry = y - page.top;
      if (rx < 0 || ry < 0 || rx >= ref.width || ry >= ref.height) continue;
      ++total;
      unsigned a = canvas.Pixel(x, y), e = ref.Pixel(rx, ry);
      for (int s = 0; s < 24; s += 8)
        if (std::abs((int)((a >> s) & 255) - (int)((e >> s) & 255)) > 48) {
          ++off;
          break;
        }
    }
  ASSERT_GT(total, 0);
  EXPECT_LE((double)off / total, kTolerance);
  EXPECT_EQ(ShareNotColour(canvas, {bead}, kBackground), 0.0);
}

// After a zoom change the first paint shows the image of the old zoom scaled into the page's
// rectangle; the worker's repaint brings the exact one.
TEST(CPDFBookPaint, NearestZoomSubstituteThenExactImage) {
  PaintBook pb(FixturePath("paint.pdf"), 1, 100, 0);
  CPDFBook* b = pb.book;
  Internals(b).deferRendering = 1;
  Internals(b).backgroundRendering = 1;
  std::unique_ptr<Canvas> painted(pb.NewCanvas());
  Canvas& canvas = *painted;
  pb.Paint(canvas);
  b->WaitRenderIdle();
  pb.Paint(canvas);
  RgbImage ref100, ref150;
  ASSERT_TRUE(ref100.Load(referenceName(1, 100, 0)));
  ASSERT_TRUE(ref150.Load(referenceName(1, 150, 0)));
  EXPECT_LE(DifferingShare(canvas, b->GetPageLayoutRect(1), ref100), kTolerance);

  Internals(b).viewDpi = 144.0f;
  pb.Relayout();
  ValidateRect(pb.host, nullptr);
  canvas.Fill(0xFF00FF);
  pb.Paint(canvas);
  canvas.Save("paint-substitute");
  RECT r = b->GetPageLayoutRect(1);
  // Scaled from 96 dpi: the shapes are there, their edges a little soft.
  EXPECT_LE(DifferingShare(canvas, r, ref150), 0.15);
  b->WaitRenderIdle();
  RECT dirty;
  EXPECT_TRUE(GetUpdateRect(pb.host, &dirty, FALSE)) << "the worker repaints its page";
  pb.Paint(canvas);
  canvas.Save("paint-after-render");
  EXPECT_LE(DifferingShare(canvas, r, ref150), kTolerance);
}

// Small tiles (128 x 96) rendered in the background; the page painted twice at 100 % and twice
// at 150 %: the first paint's slices keep the queue busy, the second asks for the whole page
// that the next zoom change substitutes. (Inside a PreferenceScope.)
void paintTilesAt100Then150(PaintBook& pb, Canvas& canvas) {
  g_viewerPreferences.TileWidth = 128;
  g_viewerPreferences.TileHeight = 96;
  CPDFBook* b = pb.book;
  Internals(b).renderable = 0;
  Internals(b).deferRendering = 1;
  Internals(b).backgroundRendering = 1;
  for (int round = 0; round < 2; ++round) {
    pb.Paint(canvas);
    b->WaitRenderIdle();
  }
  Internals(b).viewDpi = 144.0f;
  pb.Relayout();
  for (int round = 0; round < 2; ++round) {
    pb.Paint(canvas);
    b->WaitRenderIdle();
  }
}

// In tile mode, while some tiles of the new zoom are still missing, the old zoom's whole page
// scaled shows under them (only a part of it is scaled) and the tiles there are exact.
TEST(CPDFBookPaint, TileSubstituteUnderTheMissingTiles) {
  PreferenceScope prefs;
  PaintBook pb(FixturePath("paint.pdf"), 1, 100, 0);
  CPDFBook* b = pb.book;
  std::unique_ptr<Canvas> painted(pb.NewCanvas());
  Canvas& canvas = *painted;
  paintTilesAt100Then150(pb, canvas);
  RgbImage ref150;
  ASSERT_TRUE(ref150.Load(referenceName(1, 150, 0)));
  RECT r = b->GetPageLayoutRect(1);
  // The page's rectangle may be a pixel narrower than mutool's page.
  const int W = std::min((int)(r.right - r.left), ref150.width),
            H = std::min((int)(r.bottom - r.top), ref150.height);
  // Two tiles apart go missing: one across the triangle's slope, one across the bar's edge.
  // The tiles cut up the page image, which may be a pixel wider than the rectangle.
  const RECT tiled = b->PageImageRect(1, r);
  TileGrid grid = MakeTileGrid(tiled.right - tiled.left, tiled.bottom - tiled.top, 128, 96);
  RenderRect gone[2] = {grid.Tile(1, 3), grid.Tile(3, 0)};
  for (const RenderRect& t : gone)
    ASSERT_EQ(b->pageImageCache->RemoveByPrefix(
                  PageSliceKey(1, Internals(b).layerRevision, ZoomNumber(Internals(b).viewDpi), 0, t, false)),
              1);
  ValidateRect(pb.host, nullptr);
  canvas.Fill(0xFF00FF);
  pb.Paint(canvas);
  canvas.Save("paint-tile-substitute");
  auto differing = [&](int left, int top, int right, int bottom) {
    int off = 0, total = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x, ++total) {
        unsigned a = canvas.Pixel(r.left + x, r.top + y), e = ref150.Pixel(x, y);
        for (int shift = 0; shift <= 16; shift += 8)
          if (std::abs((int)((a >> shift) & 0xFF) - (int)((e >> shift) & 0xFF)) > 48) {
            ++off;
            break;
          }
      }
    return (double)off / total;
  };
  for (const RenderRect& t : gone)  // scaled from 96 dpi: a little soft
    EXPECT_LE(differing(t.left, t.top, t.right, t.bottom), 0.15) << t.left << "," << t.top;
  // Between them and around them the tiles as rendered.
  EXPECT_LE(differing(0, 0, W, gone[0].top), kTolerance);
  EXPECT_LE(differing(0, gone[0].bottom, W, gone[1].top), kTolerance);
  EXPECT_LE(differing(0, gone[1].bottom, W, H), kTolerance);
  EXPECT_LE(DifferingShare(canvas, r, ref150), 0.15);
}

// Turned tiles drawn over a partial substitute: an edge of a tile that the device leaves out
// shows the page's colour, never the background (a line of it would split the page in two).
TEST(CPDFBookPaint, TurnedTilesOverASubstituteShowNoBackgroundInThePage) {
  PreferenceScope prefs;
  PaintBook pb(FixturePath("paint.pdf"), 1, 100, 90);
  CPDFBook* b = pb.book;
  std::unique_ptr<Canvas> painted(pb.NewCanvas());
  Canvas& canvas = *painted;
  paintTilesAt100Then150(pb, canvas);
  RECT r = b->GetPageLayoutRect(1);
  TileGrid grid = MakeTileGrid(r.bottom - r.top, r.right - r.left, 128, 96);
  ASSERT_EQ(b->pageImageCache->RemoveByPrefix(PageSliceKey(
                1, Internals(b).layerRevision, ZoomNumber(Internals(b).viewDpi), 0, grid.Tile(1, 1), false)),
            1);
  ValidateRect(pb.host, nullptr);
  canvas.Fill(0xFF00FF);
  pb.Paint(canvas);
  canvas.Save("paint-turned-tile-substitute");
  long long background = 0;
  for (int y = std::max(0, (int)r.top); y < std::min<int>(canvas.height, r.bottom); ++y)
    for (int x = std::max(0, (int)r.left); x < std::min<int>(canvas.width, r.right); ++x)
      background += canvas.Pixel(x, y) == kBackground || canvas.Pixel(x, y) == 0xFF00FF;
  EXPECT_EQ(background, 0);
}

// A page that yields no image (here the image budget refuses every page) is left in the frame
// colour, and painting asks for it no more until the zoom changes.
TEST(CPDFBookPaint, FailedPageCostsNoFurtherRenders) {
  PreferenceScope prefs;
  g_viewerPreferences.MaxPageImageSizeMB = 0;
  PaintBook pb(FixturePath("paint.pdf"), 1, 100, 0);
  CPDFBook* b = pb.book;
  Internals(b).deferRendering = 1;
  Internals(b).backgroundRendering = 1;
  std::unique_ptr<Canvas> painted(pb.NewCanvas());
  Canvas& canvas = *painted;
  pb.Paint(canvas);
  b->WaitRenderIdle();
  int started = b->RenderPipeline()->queue.GetStartedCount();
  EXPECT_EQ(started, 1);
  ValidateRect(pb.host, nullptr);
  for (int i = 0; i < 3; ++i) {
    pb.Paint(canvas);
    b->WaitRenderIdle();
  }
  EXPECT_EQ(b->RenderPipeline()->queue.GetStartedCount(), started);
  RECT dirty;
  EXPECT_FALSE(GetUpdateRect(pb.host, &dirty, FALSE));
  RECT r = b->GetPageLayoutRect(1);
  EXPECT_EQ(canvas.Pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2), 0xFFFFFFu);
  // Another zoom is another chance.
  Internals(b).viewDpi = 120.0f;
  pb.Relayout();
  pb.Paint(canvas);
  b->WaitRenderIdle();
  EXPECT_EQ(b->RenderPipeline()->queue.GetStartedCount(), started + 1);
}

// The page stack of a 500-page book is held at 50 pixels at 100 %: measured at the middle of
// the page's right edge, from the page to the background.
TEST(CPDFBookPaint, VolumeStackOfFiveHundredPages) {
  PaintBook pb(FixturePath("pages500.pdf"), 1, 100, 0);
  CPDFBook* b = pb.book;
  ASSERT_EQ(b->pageCount, 500);
  Internals(b).drawVolumeEffect = 1;
  pb.Relayout();
  std::unique_ptr<Canvas> painted(pb.NewCanvas());
  Canvas& canvas = *painted;
  pb.Paint(canvas);
  canvas.Save("paint-volume-500");
  RECT d = Internals(b).docRect;
  int y = (d.top + d.bottom) / 2, x = d.right;
  while (x < canvas.width && canvas.Pixel(x, y) != kBackground) ++x;
  EXPECT_NEAR(x - d.right, 50, 1);
}

// A 500-page book in one column at 100 %, scrolled from the first page to the last in jumps of
// 20 pages without waiting for the workers: the renders that complete stay within twice the
// pages that were ever visible, never reach every page, the jobs of pages scrolled away are
// cancelled, and the pages of the last view are there in the end.
TEST(CPDFBookPaint, FastScrollOfFiveHundredPagesRendersLittleMoreThanItShows) {
  // A small window: its paint costs little beside a page's render, as a jump costs the host.
  PaintBook pb(FixturePath("pages500.pdf"), 3, 100, 0, 320, 240);
  CPDFBook* b = pb.book;
  ASSERT_EQ(b->pageCount, 500);
  Internals(b).deferRendering = 1;  // as a host paints: requests only
  Internals(b).backgroundRendering = 1;
  pb.Relayout();
  std::unique_ptr<Canvas> painted(pb.NewCanvas());
  Canvas& canvas = *painted;
  std::set<int> shown;
  int first = 1, last = 0;
  for (int jump = 0; jump <= 25; ++jump) {
    int page = std::min(1 + 20 * jump, b->pageCount);
    Internals(b).view->cachedScrollY = b->GetPageLayoutRect(page).top;
    Internals(b).currentPage = page;
    b->GetVisiblePageRange(&first, &last);
    for (int p = first; p <= last; ++p)
      if (b->IsPageVisible(p)) shown.insert(p);
    pb.Paint(canvas);
  }
  b->WaitRenderIdle();
  RenderQueue& queue = b->RenderPipeline()->queue;
  int completed = queue.GetStoredCount();
  std::printf("%zu pages shown, %d workers started, %d images made, %d requests cancelled\n", shown.size(),
              queue.GetStartedCount(), completed, queue.GetCancelledCount());
  EXPECT_GT(completed, 0);
  EXPECT_LE(completed, 2 * (int)shown.size()) << shown.size() << " pages shown";
  EXPECT_LT(completed, b->pageCount);
  EXPECT_GT(queue.GetCancelledCount(), 0) << queue.GetStartedCount() << " started";
  for (int p = first; p <= last; ++p) {
    if (!b->IsPageVisible(p)) continue;
    PageImage* image = b->FindPageImage(p);
    EXPECT_NE(image, nullptr) << "page " << p << " of the last view";
    if (image) b->ReleasePageImage(image);
  }
  pb.Paint(canvas);
  canvas.Save("paint-scroll-500-end");
}

// The turn handles of a page mode sit 5 pixels from the bottom corners of the page; without
// images they are 40 pixels square, and the hit rectangles are 5 pixels larger all round.
TEST(CPDFBookPaint, TurnHandleRectanglesAreRecorded) {
  PreferenceScope prefs;
  g_viewerPreferences.ShowPageTurnHandle = 0;
  PaintBook pb(FixturePath("paint.pdf"), 1, 100, 0);
  CPDFBook* b = pb.book;
  Internals(b).pageTurnMode = 1;
  Internals(b).currentPage = 5;
  pb.Relayout();
  std::unique_ptr<Canvas> painted(pb.NewCanvas());
  pb.Paint(*painted);
  RECT d = Internals(b).docRect;
  RECT prev = {d.left, d.bottom - 50, d.left + 50, d.bottom};
  RECT next = {d.right - 50, d.bottom - 50, d.right, d.bottom};
  EXPECT_TRUE(EqualRect(&Internals(b).prevHandleRect, &prev));
  EXPECT_TRUE(EqualRect(&Internals(b).nextHandleRect, &next));
  // The last page has nothing after it.
  Internals(b).currentPage = 10;
  pb.Relayout();
  pb.Paint(*painted);
  EXPECT_TRUE(IsRectEmpty(&Internals(b).nextHandleRect));
  EXPECT_FALSE(IsRectEmpty(&Internals(b).prevHandleRect));
}

// A page in tile mode shows exactly what its whole image shows: the tiles are the image cut up
// and lie where it lies, turned pixel for pixel. Pages of every /Rotate (533 1/3 pixels high, so
// that the page's pixel size is rounded) in every view rotation, in a single page's rectangle
// (a pixel narrower than its image) and in a spread; only edges that fall on a pixel boundary
// may take one anti-aliasing sample more or less in a tile.
TEST(CPDFBookPaint, TilesShowTheWholePageImagePixelForPixel) {
  PreferenceScope prefs;
  g_viewerPreferences.TileWidth = 128;
  g_viewerPreferences.TileHeight = 96;
  struct Case {
    int viewMode, page;
  } cases[] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 2}};
  PaintBook pb(FixturePath("turns.pdf"), 1, 100, 0);
  CPDFBook* b = pb.book;
  ASSERT_EQ(b->pageCount, 4);
  std::unique_ptr<Canvas> whole(pb.NewCanvas()), tiled(pb.NewCanvas());
  for (const Case& c : cases)
    for (int rotation : {0, 90, 180, 270}) {
      Internals(b).viewMode = c.viewMode;
      Internals(b).currentPage = c.page;
      Internals(b).spreadFirstPage = c.viewMode == 2 ? c.page : 0;
      Internals(b).viewRotation = rotation;
      std::string name = "mode " + std::to_string(c.viewMode) + " page " + std::to_string(c.page) + " view " +
                         std::to_string(rotation);
      for (int renderable : {1, 0}) {
        Canvas& canvas = renderable ? *whole : *tiled;
        Internals(b).renderable = renderable;
        pb.Relayout();
        canvas.Fill(0xFF00FF);
        pb.Paint(canvas);
      }
      long long differing = 0;
      int worst = 0;
      for (int y = 0; y < whole->height; ++y)
        for (int x = 0; x < whole->width; ++x) {
          unsigned a = whole->Pixel(x, y), t = tiled->Pixel(x, y);
          int d = 0;
          for (int shift = 0; shift <= 16; shift += 8)
            d = std::max(d, std::abs((int)((a >> shift) & 255) - (int)((t >> shift) & 255)));
          differing += d != 0;
          worst = std::max(worst, d);
        }
      if (worst > 48) {
        whole->Save("paint-whole-" + std::to_string(c.viewMode) + "-" + std::to_string(c.page) + "-" +
                    std::to_string(rotation));
        tiled->Save("paint-tiled-" + std::to_string(c.viewMode) + "-" + std::to_string(c.page) + "-" +
                    std::to_string(rotation));
      }
      EXPECT_LE(worst, 48) << name;
      EXPECT_LE(differing, 1000) << name;  // of the page's 213 000 pixels
    }
}

// In tile mode with background rendering a page still gets a whole-page image at the zoom the
// size guard allows, the substitute of the next zoom change.
TEST(CPDFBookPaint, TileModeRequestsAGuardedWholePage) {
  PaintBook pb(FixturePath("paint.pdf"), 1, 150, 0);
  CPDFBook* b = pb.book;
  Internals(b).renderable = 0;
  Internals(b).deferRendering = 1;
  Internals(b).backgroundRendering = 1;
  std::unique_ptr<Canvas> painted(pb.NewCanvas());
  pb.Paint(*painted);
  b->WaitRenderIdle();
  pb.Paint(*painted);  // the first paint's slices kept the queue busy
  b->WaitRenderIdle();
  std::vector<std::wstring> keys;
  b->pageImageCache->CollectKeysByPrefix(L"000001-0-", &keys);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0], L"000001-0-9600");  // at most 100 %, which this page fits
}

// The gutter shadow is zoom x CenterShadowSize / 100 pixels wide and left out below 5: with
// size 4 none at 100 %, a 6-pixel band at 150 % (darkest at the gutter).
TEST(CPDFBookPaint, GutterShadowFromFivePixels) {
  PreferenceScope prefs;
  g_viewerPreferences.CenterShadowSize = 4;
  for (int zoom : {100, 150}) {
    PaintBook pb(FixturePath("paint.pdf"), 2, zoom, 0);
    CPDFBook* b = pb.book;
    Internals(b).spreadFirstPage = 2;
    Internals(b).drawCenterShadow = 1;
    pb.Relayout();
    std::unique_ptr<Canvas> painted(pb.NewCanvas());
    Canvas& canvas = *painted;
    pb.Paint(canvas);
    canvas.Save("paint-gutter-" + std::to_string(zoom));
    RECT left = b->GetPageLayoutRect(2);
    RgbImage ref;
    ASSERT_TRUE(ref.Load(referenceName(2, zoom, 0)));
    int y = (left.top + left.bottom) / 2;
    auto darker = [&](int x) {
      unsigned a = canvas.Pixel(x, y), e = ref.Pixel(x - left.left, y - left.top);
      int sum = 0;
      for (int s = 0; s < 24; s += 8) sum += (int)((e >> s) & 255) - (int)((a >> s) & 255);
      return sum;
    };
    if (zoom == 100) {
      EXPECT_LT(darker(left.right - 1), 10);
    } else {
      EXPECT_GT(darker(left.right - 1), 20);
      EXPECT_LT(darker(left.right - 8), 10);
    }
  }
}

// The inverted selection of the GDI hosts: a second call erases the first, and the selections
// of at most 20 pages are kept.
TEST(CPDFBookPaint, XorSelectionErasesItselfAndKeepsTwentyPages) {
  PaintBook pb(FixturePath("text22.pdf"), 3, 100, 0);
  CPDFBook* b = pb.book;
  ASSERT_EQ(b->pageCount, 22);
  int start[3] = {1, 0, 0}, end[3] = {22, kTextPositionMax, kTextPositionMax};
  std::copy(start, start + 3, Internals(b).deferredStart);
  std::copy(end, end + 3, Internals(b).deferredEnd);
  std::unique_ptr<Canvas> painted(pb.NewCanvas());
  Canvas& canvas = *painted;
  pb.Paint(canvas);
  std::vector<unsigned> before;
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) before.push_back(canvas.Pixel(x, y));
  b->DrawTextSelection(canvas.dc());
  canvas.Save("paint-xor-selection");
  long long changed = 0, i = 0;
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) changed += canvas.Pixel(x, y) != before[(size_t)i++];
  EXPECT_GT(changed, 1000);
  b->DrawTextSelection(canvas.dc());
  changed = i = 0;
  for (int y = 0; y < canvas.height; ++y)
    for (int x = 0; x < canvas.width; ++x) changed += canvas.Pixel(x, y) != before[(size_t)i++];
  EXPECT_EQ(changed, 0);

  for (int page = 1; page <= 21; ++page) b->DrawPageSelectionXor(canvas.dc(), page);
  ASSERT_EQ(Internals(b).selections.size(), 20u);
  for (CTextSelection* s : Internals(b).selections) EXPECT_NE(s->pageNumber, 1);
}

// Tags put into the book's own manager, which it paints in its sorted order.
class TagList {
public:
  explicit TagList(CUserTagManager* managerA) : manager(managerA) {}
  CPageViewInfo* Add(int page, unsigned color) {
    CPageViewInfo* t = CPageViewInfo::Create();
    t->page = page;
    manager->AddTag(t, nullptr, color);
    return t;
  }
  void Hide() { manager->SetDrawTags(false); }
  CUserTagManager* manager;
};

TagList giveTags(CPDFBook* b) {
  CUserTagManager* manager = b->GetUserTags();
  manager->RemoveTag(-1);
  manager->SetDrawTags(true);
  return TagList(manager);
}

// A tab's colour drawn at alpha 200 over the dark background or the white page: its own
// component leads by far.
bool reddish(unsigned rgb) {
  return (rgb >> 16 & 0xFF) > 150 && (rgb >> 8 & 0xFF) < 100 && (rgb & 0xFF) < 100;
}
bool greenish(unsigned rgb) {
  return (rgb >> 8 & 0xFF) > 150 && (rgb >> 16 & 0xFF) < 100 && (rgb & 0xFF) < 100;
}
bool bluish(unsigned rgb) {
  return (rgb & 0xFF) > 150 && (rgb >> 16 & 0xFF) < 100 && (rgb >> 8 & 0xFF) < 100;
}

// At 10 % the tabs are 3-pixel squares one above the other at the right edge of the single page;
// the shown page's tab is three times as deep and reaches into the page. The pointer finds the
// tab it is over, and the hand cursor shows there.
TEST(CPDFBookPaint, UserTagsAreTabsAtThePageEdgesThatThePointerFinds) {
  PaintBook pb(FixturePath("paint.pdf"), 1, 10, 0);
  CPDFBook* b = pb.book;
  Internals(b).currentPage = 5;
  TagList tags = giveTags(b);
  CPageViewInfo* shown = tags.Add(5, RGB(255, 0, 0));
  CPageViewInfo* later = tags.Add(8, RGB(0, 255, 0));
  CPageViewInfo* earlier = tags.Add(2, RGB(0, 0, 255));
  pb.Relayout();
  std::unique_ptr<Canvas> painted(pb.NewCanvas());
  Canvas& canvas = *painted;
  pb.Paint(canvas);
  canvas.Save("paint-user-tags-10");
  RECT page = b->GetPageLayoutRect(5);
  int R = page.right, T = page.top;
  // Slots: 1 + 4 * index pixels below the top, 3 pixels each.
  EXPECT_TRUE(reddish(canvas.Pixel(R + 1, T + 2)));
  EXPECT_TRUE(reddish(canvas.Pixel(R - 5, T + 2)));  // inside the page
  EXPECT_TRUE(greenish(canvas.Pixel(R + 1, T + 6)));
  EXPECT_TRUE(bluish(canvas.Pixel(R + 1, T + 10)));
  EXPECT_EQ(canvas.Pixel(R + 4, T + 6), kBackground);  // 3 pixels wide
  EXPECT_EQ(canvas.Pixel(R + 1, T + 4), kBackground);  // 3 pixels tall
  EXPECT_EQ(canvas.Pixel(R + 1, T + 14), kBackground);

  EXPECT_EQ(b->HitTestUserTag(R + 1, T + 2), shown);
  EXPECT_EQ(b->HitTestUserTag(R - 5, T + 2), shown);
  EXPECT_EQ(b->HitTestUserTag(R + 2, T + 7), later);
  EXPECT_EQ(b->HitTestUserTag(R - 2, T + 6), nullptr);  // not the shown page: outside only
  EXPECT_EQ(b->HitTestUserTag(R, T + 11), earlier);
  EXPECT_EQ(b->HitTestUserTag(R + 1, T + 14), nullptr);
  EXPECT_EQ(b->HitTestUserTag(R - 30, T + 2), nullptr);  // well inside the page
  Internals(b).pageTurnMode = 0;
  b->OnPageTurnMouseMove(Internals(b).view, R + 1, T + 6);
  EXPECT_EQ(Internals(b).pageCursor, (int)(ULONG_PTR)IDC_HAND);
  b->OnPageTurnMouseMove(Internals(b).view, R + 1, T + 14);
  EXPECT_EQ(Internals(b).pageCursor, 0);

  // Hidden tags are neither drawn nor found.
  tags.Hide();
  pb.Paint(canvas);
  EXPECT_EQ(canvas.Pixel(R + 1, T + 6), kBackground);
  EXPECT_EQ(b->HitTestUserTag(R + 1, T + 6), nullptr);
}

// In a spread the first page's tags stand at its outer (left) edge and the second page's at the
// right one; right-to-left reading exchanges the sides.
TEST(CPDFBookPaint, UserTagsOfASpreadStandAtItsOuterEdges) {
  // At 50 % the spread fits the canvas; tabs are 15 pixels, one every 22.
  for (int r2l = 0; r2l <= 1; ++r2l) {
    PaintBook pb(FixturePath("paint.pdf"), 2, 50, 0);
    CPDFBook* b = pb.book;
    Internals(b).spreadFirstPage = 2;
    Internals(b).readingOrderR2L = r2l;
    TagList tags = giveTags(b);
    CPageViewInfo* left = tags.Add(2, RGB(255, 0, 0));   // slot 0: 7..22 below the top
    CPageViewInfo* right = tags.Add(5, RGB(0, 255, 0));  // slot 1: 29..44, behind
    pb.Relayout();
    std::unique_ptr<Canvas> painted(pb.NewCanvas());
    pb.Paint(*painted);
    painted->Save(r2l ? "paint-user-tags-spread-r2l" : "paint-user-tags-spread");
    RECT first = b->GetPageLayoutRect(2), second = b->GetPageLayoutRect(3);
    ASSERT_GE(std::min(first.left, second.left), 15);
    ASSERT_LE(std::max(first.right, second.right), painted->width - 15);
    int firstEdge = r2l ? first.right + 8 : first.left - 8, inside = r2l ? first.right - 20 : first.left + 20;
    int secondEdge = r2l ? second.left - 8 : second.right + 8;
    EXPECT_TRUE(reddish(painted->Pixel(firstEdge, first.top + 15))) << r2l;
    EXPECT_TRUE(reddish(painted->Pixel(inside, first.top + 15))) << r2l;
    EXPECT_TRUE(greenish(painted->Pixel(secondEdge, second.top + 36))) << r2l;
    EXPECT_EQ(painted->Pixel(secondEdge, second.top + 15), kBackground) << r2l;
    EXPECT_EQ(b->HitTestUserTag(firstEdge, first.top + 15), left);
    EXPECT_EQ(b->HitTestUserTag(secondEdge, second.top + 36), right);
    EXPECT_EQ(b->HitTestUserTag(firstEdge, first.top + 36), nullptr);
  }
}

}  // namespace
