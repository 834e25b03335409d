/*
 * Works out where a page step, a page jump, a scroll or a zoom command should lead, as plain
 * numbers computed from a BookLayout. Nothing here changes the layout: targets are returned, and
 * only the caller's page and pinned values are written through pointers. The stored result
 * (docRect, docWidth, verticalTurn) is read beside the live input, so the layout must have been
 * made for the current state before these functions are asked. The fit functions instead measure
 * pages afresh at trial resolutions.
 */
#include "book/layout/BookNavigation.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "engine/document/geometry/LineGeometry.h"

// ZoomStep copies this table into an array sized 3 + 19, so a new preset needs both sizes changed.
const int zoomPresets[19] = {10,  25,  33,  50,  66,   75,   100,  125,  150, 200,
                             300, 400, 600, 800, 1200, 1600, 2400, 3200, 6400};

int ClampZoom(int percent) { return std::max(minZoom, std::min(percent, maxZoom)); }

// Integer division cuts down to the quarter turn below: a wrapped 135 gives 90, not 180.
int NormalizeRotation(int degrees) { return WrapDegrees(degrees) / 90 * 90; }

// The page is clamped first, and an empty document still gives page 1. In two-page mode, page 6
// starts at 5 with startAtLeft and at 6 without it. Without it page 1 gives 0, the empty slot
// before the first page.
PageMove GoToPageMove(int viewMode, bool startAtLeft, int pageCount, int page) {
  int current = std::max(1, std::min(page, pageCount));
  int first = current;
  if (viewMode == 2) first = startAtLeft ? (current % 2 == 1 ? current : current - 1) : current / 2 * 2;
  return {current, first};
}

namespace {

// Whether the whole spread fits the client area in the direction it turns.
bool spreadFits(const BookLayout& layout) {
  const BookLayoutInput& in = layout.Input();
  const BookLayoutResult& r = layout.Result();
  return r.verticalTurn ? in.clientHeight >= r.docRect.Height() : in.clientWidth >= r.docRect.Width();
}

}  // namespace

// Returns 0 when there is nowhere to go back to. A spread that does not fit is stepped through
// page by page, so that its second page is not skipped; only a fitting one is left as a whole.
int PrevPageTarget(const BookLayout& layout, bool orodarRule) {
  const BookLayoutInput& in = layout.Input();
  int current = in.currentPage;
  if (in.viewMode == 0 || current <= 1) return 0;
  int c = current - 1;
  if (in.viewMode == 2 && spreadFits(layout)) {
    c = in.spreadFirstPage - (orodarRule ? 2 : 1);
    // Before the first full spread: its lone page, which the spread's first page - 1 names (a
    // step to current - 1 from the right page would stay on the spread).
    if (c <= 0) c = in.spreadFirstPage - 1 >= 1 ? in.spreadFirstPage - 1 : current - 1;
  } else if (in.viewMode == 4 && in.clientWidth >= layout.Result().docWidth) {
    // Back by a row of the two columns, from either slot of the row.
    if (in.startAtLeft)
      c = current - 1 - (current % 2 == 0 ? 1 : 0);
    else
      c = current / 2 * 2 - 2;
  }
  // Without startAtLeft, pages 2 and 3 both compute 0 in the row step above, which becomes page 1
  // here.
  return std::max(c, 1);
}

// Returns 0 on the last page and in article mode. With startAtLeft the row step takes both 5 and 6
// to 7; without it, both 4 and 5 go to 6.
int NextPageTarget(const BookLayout& layout) {
  const BookLayoutInput& in = layout.Input();
  int current = in.currentPage;
  if (in.viewMode == 0 || current >= layout.PageCount()) return 0;
  int c = current + 1;
  if (in.viewMode == 2 && spreadFits(layout)) {
    c = in.spreadFirstPage + 2;
    // No further spread exists, so the step stays inside this one: with 5 pages and spread 4-5,
    // page 4 still leads to 5.
    if (c > layout.PageCount()) c = current + 1;
  } else if (in.viewMode == 4 && in.clientWidth >= layout.Result().docWidth) {
    // On by a row, from either slot of the row.
    if (in.startAtLeft)
      c = current + 1 + (current % 2 == 1 ? 1 : 0);
    else
      c = current / 2 * 2 + 2;
  }
  return std::min(c, layout.PageCount());
}

// A target already on screen needs no turn, such as the other page of the shown spread.
bool TurnIsAnimated(const BookLayout& layout, int target, bool renderable, int pageTurnMode) {
  return layout.IsPageMode() && !layout.IsPageVisible(target) && renderable && pageTurnMode != 0;
}

bool CanGoPrevPage(const BookLayout& layout) {
  const BookLayoutInput& in = layout.Input();
  return in.viewMode >= 1 && in.viewMode <= 4 && in.currentPage > 1;
}

bool CanGoNextPage(const BookLayout& layout) {
  const BookLayoutInput& in = layout.Input();
  return in.viewMode >= 1 && in.viewMode <= 4 && in.currentPage < layout.PageCount();
}

bool CanGoFirstPage(const BookLayout& layout) {
  return layout.PageCount() > 0 && layout.ShownFirstPage() > 1;
}

int LastPageTarget(const BookLayout& layout) { return layout.PageCount(); }

bool CanGoLastPage(const BookLayout& layout) {
  // Compared with the last spread's own first page: on the last spread there is nowhere to go.
  const BookLayoutInput& in = layout.Input();
  int n = layout.PageCount();
  return n > 0 && layout.ShownFirstPage() < GoToPageMove(in.viewMode, in.startAtLeft, n, n).spreadFirst;
}

// Tells whether a jump lands exactly one step away, so that it can be done as a page turn. The
// view mode number doubles as the pages per step: in mode 2 with first page 4, pages 2 and 3 are
// previous, 6 and 7 next, and everything else direct. Article mode replaces the requested page
// with the current one.
TurnRoute TurnToPageRoute(const BookLayout& layout, int* page) {
  const BookLayoutInput& in = layout.Input();
  if (in.viewMode == 0) *page = in.currentPage;
  if (in.viewMode != 1 && in.viewMode != 2) return TurnRoute::direct;
  int s = in.viewMode, f = layout.ShownFirstPage(), p = *page;
  if (p >= f - s && p <= f - 1 && CanGoPrevPage(layout)) return TurnRoute::previous;
  if (p >= f + s && p <= f + 2 * s - 1 && CanGoNextPage(layout)) return TurnRoute::next;
  return TurnRoute::direct;
}

namespace {

bool containsRect(const LayoutRect& outer, const LayoutRect& r) {
  return r.left >= outer.left && r.right <= outer.right && r.top >= outer.top && r.bottom <= outer.bottom;
}

// A rectangle narrower or lower than twice the margin comes out empty, and Meets is then false for
// it.
LayoutRect shrunk(LayoutRect r, int by) { return {r.left + by, r.top + by, r.right - by, r.bottom - by}; }

// Widened to 64 bits because the product of two large extents would overflow int.
long long visibleArea(const LayoutRect& a, const LayoutRect& b) {
  long long w = (long long)std::min(a.right, b.right) - std::max(a.left, b.left);
  long long h = (long long)std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
  return w > 0 && h > 0 ? w * h : 0;
}

// Keeps the current page while it is wholly in view or, when pinned, while its inner part, 20
// pixels in from each edge, still shows. Once that fails the pin is dropped and the page is chosen
// from what is visible.
int continuousSync(const BookLayout& layout, const LayoutRect& v, bool* pinned) {
  const BookLayoutInput& in = layout.Input();
  LayoutRect cur = layout.GetPageLayoutRect(in.currentPage);
  if (containsRect(v, cur) || (*pinned && shrunk(cur, 20).Meets(v))) return in.currentPage;
  *pinned = false;
  bool r2l = in.readingOrderR2L;
  // Probes the corner where reading starts and the opposite one. The right and bottom edges lie
  // outside the rectangle, hence the - 1.
  int near = layout.HitTestPage(nullptr, r2l ? v.right - 1 : v.left, v.top);
  int far = layout.HitTestPage(nullptr, r2l ? v.left : v.right - 1, v.bottom - 1);
  if (near == far) return near;
  int from = std::min(near, far), to = std::max(near, far);
  int best = from;
  long long bestArea = -1;
  for (int p = from; p <= to; ++p) {
    LayoutRect r = layout.GetPageLayoutRect(p);
    // The first page wholly in view beats a larger one that is cut off. The strict comparison
    // below lets the lower page win a tie.
    if (containsRect(v, r)) return p;
    long long area = visibleArea(r, v);
    if (area > bestArea) {
      best = p;
      bestArea = area;
    }
  }
  return best;
}

// Chooses between the two pages of a spread larger than the view. The view's position along the
// turn direction decides: at the start edge the first page, at the end edge the second, in between
// the page under the view's centre. May return 0 or a page past the end, which SyncPageToView
// clamps.
int spreadSync(const BookLayout& layout, const LayoutRect& v, bool* pinned) {
  const BookLayoutInput& in = layout.Input();
  const BookLayoutResult& res = layout.Result();
  if (shrunk(layout.GetPageLayoutRect(in.currentPage), 20).Meets(v)) return in.currentPage;
  *pinned = false;
  const LayoutRect& d = res.docRect;
  int first = in.spreadFirstPage;
  bool reachesStart, reachesEnd;
  if (res.verticalTurn) {
    if (v.Height() >= d.Height()) return in.currentPage;
    reachesStart = v.top <= d.top;
    reachesEnd = v.bottom >= d.bottom;
  } else {
    if (v.Width() >= d.Width()) return in.currentPage;
    // The view is narrower than the spread here, so it cannot reach both edges at once;
    // right-to-left reading only swaps which edge is the start.
    bool left = v.left <= d.left, right = v.right >= d.right;
    reachesStart = in.readingOrderR2L ? right : left;
    reachesEnd = in.readingOrderR2L ? left : right;
  }
  if (reachesStart) return first;
  if (reachesEnd) return first + 1;
  return layout.HitTestPage(nullptr, v.left + v.Width() / 2, v.top + v.Height() / 2);
}

}  // namespace

// The client rectangle may have its corners in any order; it is sorted and moved by the scroll
// position into document pixels. One of at most 2 x 2 pixels counts as a click: it picks the page
// under it and pins it, so that later calls with a larger area in the continuous modes do not move
// off it at once.
int SyncPageToView(const BookLayout& layout, LayoutRect client, bool* pinned) {
  const BookLayoutInput& in = layout.Input();
  LayoutRect v = {std::min(client.left, client.right), std::min(client.top, client.bottom),
                  std::max(client.left, client.right), std::max(client.top, client.bottom)};
  v.Offset(in.scrollX, in.scrollY);
  int page;
  if (v.Width() <= 2 && v.Height() <= 2) {
    page = layout.HitTestPage(nullptr, v.left + v.Width() / 2, v.top + v.Height() / 2);
    *pinned = true;
  } else if (!layout.IsPageMode()) {
    page = continuousSync(layout, v, pinned);
  } else if (in.viewMode == 2) {
    page = spreadSync(layout, v, pinned);
  } else {
    page = layout.ShownFirstPage();
  }
  return std::max(1, std::min(page, layout.PageCount()));
}

namespace {

float zoomResolution(int percent, float deviceResolution) { return percent * deviceResolution / 100.0f; }

// Rounds to the nearest percent, so the zoom can come out slightly too large; FitZoom steps down
// from it.
int zoomOf(double ratio) { return TruncToInt(ratio * 100 + 0.5); }

}  // namespace

// Finds the largest whole percent that fits, or 0 when the client area or resolution is unusable.
// It starts as if no scroll bars were shown, estimates a zoom from the sizes at 100 percent, then
// measures real pixel sizes and steps down until they fit. When a bar turns out to be needed, its
// thickness is taken off and the estimate starts again.
int FitZoom(const BookLayout& layout, int page, int fitType, const FitZoomHost& host,
            float deviceResolution) {
  const BookLayoutInput& in = layout.Input();
  if (host.clientWidth <= 0 || host.clientHeight <= 0 || !(deviceResolution > 0)) return 0;
  int sb = std::max(0, host.vScrollWidth), hb = std::max(0, host.hScrollHeight);
  // A bar that is shown has already reduced the client area, so its thickness is added back to get
  // the full room.
  long long u0 = (long long)host.clientWidth + (host.vScrollShown ? sb : 0);
  long long v0 = (long long)host.clientHeight + (host.hScrollShown ? hb : 0);
  int g = std::max(0, in.pageGap), count = layout.PageCount();
  bool pageMode = layout.IsPageMode();
  long long mh = 2LL * g + (in.viewMode == 4 ? g / 2 : 0), mv = 2LL * g;
  long long extra = 0;
  if (in.viewMode == 3) extra = (long long)count * 2 * g;
  // One gap pair between each two rows: 5 pages without startAtLeft make 3 rows, so a gap of 4
  // adds 2 * 8 = 16 pixels.
  if (in.viewMode == 4) extra = ((count + (in.startAtLeft ? 0 : 1) + 1) / 2 - 1) * 2LL * g;
  int W, Hd, pw, ph;
  layout.GetDocumentSize(deviceResolution, page, &W, &Hd);
  layout.PageSize(page, deviceResolution, &pw, &ph);
  // A page that measures nothing counts as one pixel: no division by zero.
  long long H = std::max(1, pageMode ? Hd : ph);
  long long Wd = std::max(1, W);
  pw = std::max(1, pw);
  long long u = u0 - mh, v = v0 - mv;
  // Each bar is deducted at most once, which limits the restarts to two and makes the outer loop
  // end.
  bool vAllowance = sb > 0, hAllowance = hb > 0;
  for (;;) {
    double ratio;
    if (fitType == 2)
      ratio = (double)u / Wd;
    else if (fitType == 3)
      ratio = (double)v / H;
    else if (fitType == 4)
      ratio = !pageMode                      ? (double)u / pw
              : layout.Result().verticalTurn ? (double)v / std::max(1LL, H / 2)
                                             : (double)u / std::max(1LL, Wd / 2);
    else
      ratio = std::min((double)u / Wd, (double)v / H);
    int zoom = zoomOf(ratio);
    if (zoom < minZoom) return minZoom;
    if (zoom > maxZoom) return maxZoom;
    // Fitting a single page, or half a spread along its turn direction, takes the estimate as it
    // is, without scroll bar or size checks.
    if (fitType == 4) return zoom;
    bool restart = false;
    for (; !restart; --zoom) {
      float dpi = zoomResolution(zoom, deviceResolution);
      int wc, hc, pwc, phc;
      layout.GetDocumentSize(dpi, page, &wc, &hc);
      // Hc is the height of everything that scrolls and decides whether a vertical bar is needed,
      // while Ht is what must fit: in continuous modes just the one page.
      long long Wc = wc, Hc = hc + (pageMode ? 0 : extra);
      long long Ht = hc;
      if (!pageMode) {
        layout.PageSize(page, dpi, &pwc, &phc);
        Ht = phc;
      }
      bool widthOk = Wc <= u, heightOk = Ht <= v;
      if (fitType == 2) {
        if (vAllowance && Hc > v) {
          // The continue also runs --zoom, which does no harm because the outer loop computes zoom
          // anew from the reduced room.
          u -= sb, vAllowance = false, restart = true;
          continue;
        }
        if (zoom <= minZoom || widthOk) return zoom;
      } else if (fitType == 3) {
        if (hAllowance && Wc > u) {
          v -= hb, hAllowance = false, restart = true;
          continue;
        }
        if (zoom <= minZoom || heightOk) return zoom;
      } else {
        if (hAllowance && Wc > u) {
          v -= hb, hAllowance = false, restart = true;
          continue;
        }
        if (vAllowance && Hc > v) {
          u -= sb, vAllowance = false, restart = true;
          continue;
        }
        if (zoom <= minZoom || (widthOk && heightOk)) return zoom;
      }
    }
  }
}

// Zoom at which a PDF rectangle of the current page fills the client area less a gap on each side.
// At 72 dpi with a user unit of 1, a width of 300 points in a client width of 808 with gap 4 gives
// 800 / 300, so 266 percent if height allows more. The result is cut rather than rounded, and not
// clamped to the zoom limits here.
int FitRectZoom(const BookLayout& layout, const double* rect, float deviceResolution) {
  const BookLayoutInput& in = layout.Input();
  int g = std::max(0, in.pageGap);
  double cw = (double)in.clientWidth - 2.0 * g, ch = (double)in.clientHeight - 2.0 * g;
  auto extent = [](double a, double b) {
    // Corners may come in either order; an empty or non-finite side counts as one unit, which
    // keeps the divisions below finite.
    double e = std::fabs(b - a);
    return std::isfinite(e) && e > 0 ? e : 1.0;
  };
  int page = std::max(1, std::min(in.currentPage, layout.PageCount()));
  double k = layout.PixelsPerUnitOf(page, deviceResolution);
  double rw = extent(rect[0], rect[2]) * k;
  double rh = extent(rect[1], rect[3]) * k;
  int turn = layout.TotalRotationOf(page);
  // The rectangle is unrotated, so a quarter turn puts its height along the window's width.
  if (turn == 90 || turn == 270) std::swap(rw, rh);
  return TruncToInt(std::min(cw / rw, ch / rh) * 100);
}

// Takes the nearest candidate strictly beyond the current zoom in the asked direction, or the
// current zoom when none is left. The fit zooms compete with the presets: zooming in from 100 with
// fitWidth 110 stops at 110 before 125.
int ZoomStep(int viewMode, bool in, int current, int fitWidth, int fitHeight, int fitOnePage) {
  int candidates[3 + 19];
  int n = 0;
  if ((viewMode == 2 || viewMode == 4) && std::llabs((long long)fitOnePage - current) < 10000)
    candidates[n++] = fitOnePage;
  candidates[n++] = fitWidth;
  candidates[n++] = fitHeight;
  for (int preset : zoomPresets) candidates[n++] = preset;
  int best = current;
  long long bestDistance = LLONG_MAX;
  for (int i = 0; i < n; ++i) {
    long long d = in ? (long long)candidates[i] - current : (long long)current - candidates[i];
    if (d > 0 && d < bestDistance) {
      best = candidates[i];
      bestDistance = d;
    }
  }
  return best;
}

// With page turning on, the whole page must fit the image budget at 3 bytes per pixel: 2000 x 3000
// pixels take 17578 KiB, too much for 17 MB but within 18. Otherwise the page must fit into one
// tile in both directions.
bool CanRenderAtZoom(const BookLayout& layout, int percent, float deviceResolution, int pageTurnMode,
                     const RenderLimits& limits) {
  int w, h;
  layout.PageSize(layout.Input().currentPage, zoomResolution(percent, deviceResolution), &w, &h);
  if (layout.IsPageMode() && pageTurnMode != 0 && layout.PageCount() > 1) {
    long long kib = (long long)w * h * 3 / 1024;
    return kib >= 0 && kib <= (long long)limits.maxPageImageSizeMB * 1024;
  }
  return w <= limits.tileWidth && h <= limits.tileHeight;
}
