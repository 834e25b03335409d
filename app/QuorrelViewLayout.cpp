// The main view's layout operations: keeping the reading position across relayouts, scrolling
// to places, zooming, bringing a rectangle into view, link destinations and the view history.
#include <algorithm>
#include <cmath>

#include "app/QuorrelView.h"
#include "app/ViewLayoutRules.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/layout/PageCoordinates.h"
#include "engine/document/links/LinkDest.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "text/CViewHistoryManager.h"

namespace {

// Most methods here follow one path: find the page point to show, change the book's page, zoom or
// layout, refresh the scroll sizes, turn the point back into document pixels and scroll there.
// Each such change sits between BeginLayoutChange and EndLayoutChange, and OnDraw paints nothing
// while a layout change is open. The methods share fitMode, which says whether a later relayout
// fits the page again or keeps a plain zoom. RecordHistory stores the same kind of page point with
// the view's settings, and RestoreView replays them.
const int kMinZoom = 10;
const int kMaxZoom = 6400;
const UINT kPageShownCommand = 1099;

}  // namespace

int CQuorrelView::GetZoomPercent() { return IsBookOpen() ? book->CurrentZoom() : 0; }

// Turns an absolute position into a distance for OnScrollBy, which clamps it and ignores an axis
// without a scroll bar. From y 300 with a limit of 800, a call for y 1000 passes 700 and ends at
// 800.
void CQuorrelView::ScrollTo(int x, int y) {
  const CPoint current = GetDeviceScrollPosition();
  OnScrollBy(CSize(x - current.x, y - current.y), TRUE);
}

void CQuorrelView::ScrollToPageTop(int page) {
  const RECT r = book ? book->GetPageLayoutRect(page) : RECT{0, 0, 0, 0};
  ScrollTo(r.left, r.top);
}

// A negative mode returns to the exact point that was at the window's corner. Zero or more goes to
// the top of that point's page; the value itself is not used as a page number.
void CQuorrelView::RelayoutKeepPage(int mode) {
  if (!IsBookOpen()) {
    Invalidate(TRUE);
    return;
  }
  // Read before anything changes, because the scroll position is in pixels of the old layout and
  // means another place in the new one.
  const CPoint scroll = GetDeviceScrollPosition();
  PagePoint point = {book->GetCurrentPage(), 0, 0};
  if (!book->DocToPagePoint(scroll.x, scroll.y, &point)) point = {book->GetCurrentPage(), 0, 0};
  BeginLayoutChange();
  if (fitMode >= kv::app::kFitPage)
    book->SetFitZoom(point.page, fitMode);
  else
    book->LayoutPages(bookView);
  // Must come before the scroll: OnScrollBy clamps to the current limits, and the old ones could
  // cut the move short in a document that has grown.
  UpdateScrollSizes();
  if (mode < 0) {
    const POINT p = book->PageToDocPoint(point.page, point.x, point.y);
    ScrollTo(p.x, p.y);
  } else {
    ScrollToPageTop(point.page);
  }
  EndLayoutChange();
}

// The fit mode is dropped even without an open book. Otherwise the next relayout would fit the
// page again and override this zoom.
void CQuorrelView::SetZoomKeepPosition(int percent) {
  fitMode = kv::app::kFitNone;
  if (!IsBookOpen()) return;
  BeginLayoutChange();
  const CPoint scroll = GetDeviceScrollPosition();
  PagePoint point = {book->GetCurrentPage(), 0, 0};
  if (!book->DocToPagePoint(scroll.x, scroll.y, &point)) point = {book->GetCurrentPage(), 0, 0};
  book->SetZoom(percent);
  UpdateScrollSizes();
  const POINT p = book->PageToDocPoint(point.page, point.x, point.y);
  ScrollTo(p.x, p.y);
  EndLayoutChange();
}

// Puts the page point in the middle of the window: a point at document pixel (1000, 1500) in an
// 800 by 600 window scrolls to (600, 1200). Near the document's edges the clamping leaves it off
// centre. A caller that wants a fit mode kept sets it after this call, which clears it.
void CQuorrelView::ZoomAtPoint(int zoom, int page, double x, double y) {
  fitMode = kv::app::kFitNone;
  if (!IsBookOpen()) return;
  BeginLayoutChange();
  book->SetZoom(zoom);
  UpdateScrollSizes();
  const POINT p = book->PageToDocPoint(page, x, y);
  CRect client;
  GetClientRect(&client);
  ScrollTo(p.x - client.Width() / 2, p.y - client.Height() / 2);
  EndLayoutChange();
}

// Returns 1 when the page or the scroll position was changed, and also for a bad page or null
// rectangle; 0 when no book is open or nothing had to move.
int CQuorrelView::ScrollPageRectIntoView(int page, const double* rect) {
  if (page <= 0 || !rect) {
    Invalidate(TRUE);
    return 1;
  }
  if (!IsBookOpen()) {
    Invalidate(TRUE);
    return 0;
  }
  int result = 0;
  // Outside continuous mode another page has to be made current and laid out before its rectangle
  // can be placed.
  if (!IsContinuous() && page != book->GetCurrentPage()) {
    BeginLayoutChange();
    book->GoToPage(page, false);
    if (fitMode >= kv::app::kFitPage)
      book->SetFitZoom(page, fitMode);
    else
      book->LayoutPages(bookView);
    UpdateScrollSizes();
    if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_COMMAND, kPageShownCommand, 0);
    EndLayoutChange();
    result = 1;
  }
  const CPoint scroll = GetDeviceScrollPosition();
  // The rectangle comes relative to the window; adding the scroll position makes it a document
  // rectangle, comparable with the laid-out size.
  RECT shown = book->PageToViewRect(page, rect);
  ::OffsetRect(&shown, scroll.x, scroll.y);
  CRect client;
  GetClientRect(&client);
  const std::optional<int> x =
      kv::app::scrollAxisToShow(shown.left, shown.right, scroll.x, client.Width(), book->GetLaidOutSize().cx);
  const std::optional<int> y = kv::app::scrollAxisToShow(shown.top, shown.bottom, scroll.y, client.Height(),
                                                         book->GetLaidOutSize().cy);
  if (!x && !y) return result;
  BeginLayoutChange();
  // The bars are set directly, not through OnScrollBy, so the book has to be synced and the window
  // repainted below.
  if (x && *x >= 0) SetScrollPos(SB_HORZ, *x, FALSE);
  if (y && *y >= 0) SetScrollPos(SB_VERT, *y, FALSE);
  SyncScrollToBook();
  EndLayoutChange();
  Invalidate(FALSE);
  return 1;
}

// Returns 1 once the destination is shown and 0 if it is refused; OnViewReaction passes this
// answer back to the sender.
int CQuorrelView::GoToDest(LinkDest* dest) {
  if (!dest || !dest->isOk() || !IsBookOpen()) return 0;
  const int page = book->GetDestPageNumber(dest);
  if (page < 1 || page > book->GetPageCount()) return 0;

  BeginLayoutChange();
  bool pageChanged = false;
  // This point supplies the coordinates a destination leaves out. On the current page it starts
  // from the present scroll position, otherwise from the page's top left corner.
  PagePoint point = {page, 0, 0};
  bool toPageTop = false;
  if (page == book->GetCurrentPage()) {
    const CPoint scroll = GetDeviceScrollPosition();
    if (!book->DocToPagePoint(scroll.x, scroll.y, &point) || point.page != page) toPageTop = true;
  } else {
    book->GoToPage(page, true);
    pageChanged = true;
    toPageTop = true;
  }
  if (toPageTop) {
    const RECT r = book->GetPageLayoutRect(page);
    if (!book->DocToPagePoint(r.left, r.top, &point) || point.page != page) point = {page, 0, 0};
    // The corner was only a starting value. From here the flag means a real scroll to the page
    // top, which only fitWhole asks for.
    toPageTop = false;
  }

  auto fitWhole = [&] {
    book->SetFitZoom(page, kv::app::kFitPage);
    fitMode = kv::app::kFitPage;
    toPageTop = true;
  };
  switch (dest->getKind()) {
    case destXYZ: {
      fitMode = kv::app::kFitNone;
      if (dest->getChangeLeft()) point.x = static_cast<float>(dest->getLeft());
      if (dest->getChangeTop()) point.y = static_cast<float>(dest->getTop());
      // Without a value the current zoom stays.
      const std::optional<int> zoom =
          dest->getChangeZoom() ? kv::app::destinationZoomPercent(dest->getZoom(), kMinZoom, kMaxZoom)
                                : std::nullopt;
      if (zoom) book->SetZoom(*zoom);
      break;
    }
    case destFitH:
    case destFitBH:
      book->SetFitZoom(page, kv::app::kFitWidth);
      fitMode = kv::app::kFitWidth;
      point.y = static_cast<float>(dest->getTop());
      break;
    case destFitV:
    case destFitBV:
      book->SetFitZoom(page, kv::app::kFitHeight);
      fitMode = kv::app::kFitHeight;
      point.x = static_cast<float>(dest->getLeft());
      break;
    case destFitR: {
      const PageRect area = {page, dest->getLeft(), dest->getBottom(), dest->getRight(), dest->getTop()};
      const RECT shown = book->PageRectToDoc(area);
      const RECT laid = book->GetPageLayoutRect(page);
      const std::optional<int> zoom =
          kv::app::fitRectZoom(book->CurrentZoom(), double(laid.right) - laid.left,
                               double(laid.bottom) - laid.top, std::fabs(double(shown.right) - shown.left),
                               std::fabs(double(shown.bottom) - shown.top), kMinZoom, kMaxZoom);
      if (!zoom) {
        fitWhole();  // an empty rectangle is shown as the whole page
        break;
      }
      book->SetZoom(*zoom);
      // Page y grows upwards, so the smallest x and largest y give the upper left corner even if
      // the sides are swapped: left 300, right 100, top 200, bottom 500 gives (100, 500).
      point.x = static_cast<float>(std::min(dest->getLeft(), dest->getRight()));
      point.y = static_cast<float>(std::max(dest->getTop(), dest->getBottom()));
      break;
    }
    default:
      fitWhole();
      break;
  }
  UpdateScrollSizes();
  if (toPageTop) {
    ScrollToPageTop(page);
  } else {
    const POINT p = book->PageToDocPoint(point.page, point.x, point.y);
    ScrollTo(p.x, p.y);
  }
  EndLayoutChange();
  // Told only after the layout change has closed, so listeners meet the finished position.
  if (pageChanged && bookView) {
    bookView->NotifyGoToPage(page);
    bookView->NotifyPageChanged(page);
  }
  return 1;
}

// Needs an open book, which RecordHistory checks first. The caller takes over the new object.
// Despite their names, centerX and centerY receive the page point at the scroll position, the
// window's top left corner.
CPageViewInfo* CQuorrelView::MakeViewInfo(int clientWidth, int clientHeight, int scrollX, int scrollY) {
  auto* info = new CPageViewInfo;
  info->windowCx = clientWidth;
  info->windowCy = clientHeight;
  info->scrollX = scrollX;
  info->scrollY = scrollY;
  PagePoint point = {book->GetCurrentPage(), 0, 0};
  if (book->DocToPagePoint(scrollX, scrollY, &point)) {
    info->pointPage = point.page;
    info->centerX = static_cast<float>(point.x);
    info->centerY = static_cast<float>(point.y);
  } else {
    info->pointPage = book->GetCurrentPage();
  }
  info->zoom = GetZoomPercent();
  info->rotation = book->GetViewRotation();
  info->zoomMode = fitMode;
  info->page = book->GetCurrentPage();
  info->viewMode = book->GetViewMode();
  return info;
}

void CQuorrelView::RecordHistory(int clientWidth, int clientHeight, int scrollX, int scrollY) {
  // While a history step is being restored nothing is recorded, or the step would add itself as a
  // new entry. OnDraw clears the flag after painting.
  if (!history || history->navigating || !IsBookOpen()) return;
  const kv::app::ViewPlace now = {book->GetViewMode(),
                                  book->GetCurrentPage(),
                                  fitMode,
                                  book->GetViewRotation(),
                                  GetZoomPercent(),
                                  scrollX,
                                  scrollY};
  kv::app::ViewPlace last;
  // The comparison is with the entry the reader stands on, which need not be the newest; an empty
  // history passes null instead.
  const bool hasLast = history->current >= 0 && history->current < history->entries.GetSize();
  if (hasLast) {
    const CPageViewInfo* entry = history->entries[history->current];
    last = {entry->viewMode, entry->page,    entry->zoomMode, entry->rotation,
            entry->zoom,     entry->scrollX, entry->scrollY};
  }
  if (!kv::app::viewPlaceIsNew(hasLast ? &last : nullptr, now, clientWidth, clientHeight)) return;
  history->Push(MakeViewInfo(clientWidth, clientHeight, scrollX, scrollY));
}

void CQuorrelView::RestoreView(const CPageViewInfo* info, bool fromHistory) {
  if (!info || !IsBookOpen()) return;
  if (fromHistory) history->navigating = true;
  BeginLayoutChange();
  // Mode, page and rotation come before the zoom, since a fit is worked out for the page then
  // shown. A mode or page of zero or less, or a negative rotation, leaves the present one.
  if (info->viewMode > 0 && info->viewMode != book->GetViewMode()) book->SetViewMode(info->viewMode);
  if (info->page > 0 && info->page != book->GetCurrentPage()) book->GoToPage(info->page, false);
  if (info->rotation >= 0 && book->HasDocument() && info->rotation != book->GetViewRotation())
    book->SetRotation(info->rotation);
  int first = book->GetCurrentPage();
  int last = book->GetCurrentPage();
  book->GetSpreadPages(&first, &last);
  // A stored fit mode wins over the stored zoom. A negative zoom only lays the pages out again and
  // leaves fitMode alone; any other zoom ends fitting.
  if (info->zoomMode >= kv::app::kFitPage) {
    fitMode = info->zoomMode;
    book->SetFitZoom(first, fitMode);
  } else if (info->zoom < 0) {
    book->LayoutPages(bookView);
  } else {
    fitMode = kv::app::kFitNone;
    book->SetZoom(info->zoom);
  }
  UpdateScrollSizes();
  const POINT p =
      book->PageToDocPoint(info->pointPage > 0 ? info->pointPage : first, info->centerX, info->centerY);
  ScrollTo(p.x, p.y);
  EndLayoutChange();
  if (bookView) bookView->NotifyPageChanged(info->page);
}
