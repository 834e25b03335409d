// What the view shows and shows next: the images of the pages at the view's scroll position
// asked for outside the paint (a scroll's renders start before the window is painted), and the
// screen beyond them in the direction of reading asked for once nothing shown is missing.
#include <algorithm>

#include "book/BookRects.h"
#include "book/BookRenderHost.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/cache/PageImage.h"
#include "book/engine/CMyPDF.h"
#include "book/render/PaintGeometry.h"
#include "book/render/PageImageRequest.h"
#include "book/render/RenderKeys.h"
#include "engine/document/geometry/LineGeometry.h"

namespace {

bool meets(const RECT& a, const RECT& b) {
  RECT i;
  return IntersectRect(&i, &a, &b) != 0;
}

}  // namespace

int CPDFBook::RequestMissingPageImage(int page) {
  if (RenderPipeline()->failures.Has(
          PageImageKey(page, layerRevision, ZoomNumber(viewDpi), writer != nullptr)))
    return 0;
  if (PageImage* image = FindPageImage(page)) {
    ReleasePageImage(image);
    return 0;
  }
  return RequestPageImage(PageImageRequest::Page(page)) ? 1 : 0;
}

int CPDFBook::RequestMissingTiles(int page, const RECT& viewRect, int rotation,
                                  const std::function<bool(const RECT&)>& shown, RECT* missingBox,
                                  bool waited) {
  // The grid of the whole page image, placed as the paint places it.
  RECT imageRect;
  const TileGrid grid = PageTileGrid(page, viewRect, rotation, &imageRect);
  const RenderRect pageRect = ToRenderRect(imageRect);
  BookRenderHost* pipeline = RenderPipeline();
  const int zoomNumber = ZoomNumber(viewDpi);
  std::vector<RECT> wanted;
  for (int i = 0; i < grid.rows; ++i)
    for (int j = 0; j < grid.columns; ++j) {
      const RenderRect tile = grid.Tile(i, j);
      RECT seen = ToRECT(TileToView(tile, rotation, pageRect));
      if (!shown(seen)) continue;
      if (PageImage* image = FindPageSliceImage(page, tile.left, tile.top, tile.right, tile.bottom)) {
        ReleasePageImage(image);
        continue;
      }
      if (missingBox) UnionRect(missingBox, missingBox, &seen);
      if (pipeline->failures.Has(PageSliceKey(page, layerRevision, zoomNumber, 0, tile, writer != nullptr)))
        continue;
      wanted.push_back(ToRECT(tile));
    }
  if (waited) return RequestWaitedSlices(page, wanted);
  // Together, so that one render can make them all.
  return wanted.empty() ? 0 : RequestSliceRenders(page, true, wanted);
}

HWND CPDFBook::GetViewWindow() const { return view ? view->host : nullptr; }

bool CPDFBook::GetViewArea(RECT* area) {
  if (!view || !view->host || !GetClientRect(view->host, area)) return false;
  OffsetRect(area, view->GetScrollX(), view->GetScrollY());
  return true;
}

void CPDFBook::PostToView(int code, unsigned int value) {
  if (view) view->Post((WPARAM)code, (LPARAM)value);
}

BookShownPages CPDFBook::ShownPages() {
  BookShownPages shown;
  int first = 0, last = -1;
  if (IsOpen() && pageCount > 0) {
    GetVisiblePageRange(&first, &last);
    // The screen read ahead is wanted as much as the one shown.
    int aheadFirst = 1, aheadLast = 0;
    GetPageRangeMeeting(readAheadRect, &aheadFirst, &aheadLast);
    if (aheadFirst <= aheadLast) {
      first = std::min(first, aheadFirst);
      last = std::max(last, aheadLast);
    }
  }
  shown.first = first;
  shown.last = last;
  shown.turning = pageTurnTool != nullptr;
  if (last < first) return shown;
  // Document pixels less the scroll position are client pixels in every mode: the continuous
  // ones subtract it while drawing, the others draw with the host's origin moved by it.
  const int scrollX = view ? view->GetScrollX() : 0;
  const int scrollY = view ? view->GetScrollY() : 0;
  shown.rects.reserve((size_t)(last - first + 1));
  for (int page = first; page <= last; ++page) {
    // Where the page's images lie, which a repaint for one of its slices must cover.
    RECT r = PageImageRect(page, GetPageLayoutRect(page));
    shown.rects.push_back(RenderRect{(int)r.left - scrollX, (int)r.top - scrollY, (int)r.right - scrollX,
                                     (int)r.bottom - scrollY});
  }
  shown.rotation = pdf ? WrapDegrees(viewRotation) : 0;
  return shown;
}

void CPDFBook::GetPageRangeMeeting(const RECT& area, int* first, int* last) {
  *first = 1;
  *last = 0;
  if (!IsOpen() || pageCount <= 0 || IsRectEmpty(&area)) return;
  if (viewMode < kViewModeOneColumn) {
    GetVisiblePageRange(first, last);
    return;
  }
  // Continuous pages lie in rows from the top: from the page at the area's top-left corner
  // (less a row, for the other column) down to the second page that starts below the area.
  PagePoint at = {0, 0, 0};
  DocToPagePoint(area.left, area.top, &at);
  int beyond = 0;
  for (int page = std::max(1, at.page - 2); page <= pageCount && beyond < 2; ++page) {
    const RECT r = GetPageLayoutRect(page);
    if (r.top >= area.bottom) {
      ++beyond;
      continue;
    }
    if (!meets(r, area)) continue;
    if (*last < *first) *first = page;
    *last = page;
  }
}

int CPDFBook::RequestShownPageRenders() {
  if (!IsOpen() || !pdf || !view || !view->host || pageCount <= 0 || pageTurnTool) return 0;
  const bool continuous = viewMode >= kViewModeOneColumn;
  // The other modes render what they paint in the paint itself.
  if (!deferRendering || !(backgroundRendering || continuous)) return 0;
  RECT client;
  if (!GetClientRect(view->host, &client) || IsRectEmpty(&client)) return 0;
  RenderPipeline()->failures.Sync(ZoomNumber(viewDpi), layerRevision);
  const int scrollX = view->GetScrollX(), scrollY = view->GetScrollY();
  if (scrollY != shownScrollY) {
    readAheadDirection = scrollY > shownScrollY ? 1 : -1;
    shownScrollY = scrollY;
    // The screen read ahead for the last position is shown now, or was left behind.
    readAheadRect = RECT{0, 0, 0, 0};
  }
  const int rotation = WrapDegrees(viewRotation);
  // The images of the pages meeting area (document pixels), asked for where area shows them.
  auto requestIn = [&](const RECT& area) {
    RECT seenArea = area;
    OffsetRect(&seenArea, -scrollX, -scrollY);
    auto shown = [&](const RECT& r) { return meets(r, seenArea); };
    int first = 1, last = 0, standing = 0;
    GetPageRangeMeeting(area, &first, &last);
    for (int page = first; page <= last; ++page) {
      RECT r = GetPageLayoutRect(page);
      OffsetRect(&r, -scrollX, -scrollY);
      if (!shown(r)) continue;
      standing +=
          renderable ? RequestMissingPageImage(page) : RequestMissingTiles(page, r, rotation, shown, nullptr);
    }
    return standing;
  };
  RECT area = client;
  OffsetRect(&area, scrollX, scrollY);
  const int standing = requestIn(area);
  if (standing == 0 && continuous) {
    RECT ahead = area;
    OffsetRect(&ahead, 0, readAheadDirection * (client.bottom - client.top));
    const RECT document = {0, 0, docWidth, docHeight};
    IntersectRect(&ahead, &ahead, &document);
    if (!IsRectEmpty(&ahead) && !EqualRect(&ahead, &readAheadRect)) {
      // Noted before the requests, whose workers then count its pages as visible.
      readAheadRect = ahead;
      requestIn(ahead);
    }
  }
  return standing;
}
