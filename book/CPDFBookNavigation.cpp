// Moving the book's current page: directly, by the previous and next commands, by turning to
// a page, by following the host's scroll position, by a point, a destination or a page label.
#include <algorithm>

#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/layout/BookNavigation.h"
#include "book/BookLayoutView.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/links/LinkDest.h"
#include "services/settings/ViewerPreferences.h"

// The page-moving methods here that change the page directly end in this one. GoToPageMove settles
// the page and the first page of its spread together, and layout is redone only when that spread
// changes, notify is set and viewMode is at most 2. Without notify the host still gets
// NotifyPageChanged, but not NotifyGoToPage.
int CPDFBook::GoToPage(int page, bool notify) {
  if (!IsOpen()) return 0;
  PageMove move = GoToPageMove(viewMode, startAtLeft == 1, pageCount, page);
  currentPage = move.current;
  if (move.spreadFirst != spreadFirstPage) {
    spreadFirstPage = move.spreadFirst;
    if (notify && viewMode <= 2) LayoutPages(view);
    // This only clears renderable; nothing here sets it again when a later spread can be rendered.
    if (!CanRenderAtZoom(CurrentZoom())) renderable = 0;
  }
  if (view && view->host) {
    if (notify) view->NotifyGoToPage(currentPage);
    view->NotifyPageChanged(currentPage);
  }
  return currentPage;
}

int CPDFBook::ShowCurrentPageAlone() {
  // Not SetViewMode: the spread stays as it was, so that the move to the page leaves it.
  viewMode = kViewModeSingle;
  return GoToPage(currentPage, false);
}

int CPDFBook::TurnToPage(int page) {
  BookLayoutView v(this);
  // The route call takes the page by address and may adjust it, so the default case goes to the
  // adjusted number.
  switch (TurnToPageRoute(v.layout, &page)) {
    case TurnRoute::previous:
      return GoPrevPage();
    case TurnRoute::next:
      return GoNextPage();
    default:
      return GoToPage(page, true);
  }
}

// The leading :: picks the free function; without it the member of the same name would hide it.
bool CPDFBook::CanGoPrevPage() { return IsOpen() && ::CanGoPrevPage(BookLayoutView(this).layout); }
bool CPDFBook::CanGoNextPage() { return IsOpen() && ::CanGoNextPage(BookLayoutView(this).layout); }
bool CPDFBook::CanGoFirstPage() { return IsOpen() && ::CanGoFirstPage(BookLayoutView(this).layout); }
bool CPDFBook::CanGoLastPage() { return IsOpen() && ::CanGoLastPage(BookLayoutView(this).layout); }

int CPDFBook::GoPrevPage() {
  if (!IsOpen()) return 0;
  BookLayoutView v(this);
  int target = PrevPageTarget(v.layout, mode == kBookModeText);
  // A target of 0 or less means there is nowhere to go, and the caller gets the unchanged page.
  if (target <= 0) return currentPage;
  // The animated path drops target: RunPageTurnAnimation works out the page itself from the
  // current page or spread.
  if (TurnIsAnimated(v.layout, target, renderable, pageTurnMode)) return TurnPageByCommand(false);
  return GoToPage(target, true);
}

int CPDFBook::GoNextPage() {
  if (!IsOpen()) return 0;
  BookLayoutView v(this);
  int target = NextPageTarget(v.layout);
  if (target <= 0) return currentPage;
  if (TurnIsAnimated(v.layout, target, renderable, pageTurnMode)) return TurnPageByCommand(true);
  return GoToPage(target, true);
}

// With viewMode 2 the first spread may begin with the empty slot 0, so the move asks for 0 rather
// than 1.
int CPDFBook::GoFirstPage() { return GoToPage(viewMode == 2 ? 0 : 1, true); }

int CPDFBook::GoLastPage() {
  if (!CanGoLastPage()) return currentPage;
  return GoToPage(LastPageTarget(BookLayoutView(this).layout), true);
}

int CPDFBook::SyncCurrentPageToView(const RECT& client) {
  if (!IsOpen()) return 0;
  BookLayoutView v(this);
  int page =
      SyncPageToView(v.layout, {client.left, client.top, client.right, client.bottom}, &currentPagePinned);
  // The host has already scrolled, so notify is false and no NotifyGoToPage is sent back to it.
  if (page != currentPage) GoToPage(page, false);
  return page;
}

// Takes document coordinates and returns 1 only when a page-turn drag has begun; merely selecting
// a page returns 0.
int CPDFBook::SelectPageAtPoint(int x, int y) {
  if (!IsOpen()) return 0;
  BookLayoutView v(this);
  if (viewMode <= 2) {
    if (pageTurnTool) return 0;
    if (viewMode == 2) {
      for (int i = 0; i < 2 && (size_t)i < layoutResult.pageRects.size(); ++i) {
        // The test for 1 skips the empty slot: with spreadFirstPage 0, slot 0 is ignored and slot
        // 1 selects page 1.
        if (layoutResult.pageRects[i].Contains(x, y) && spreadFirstPage + i >= 1) {
          GoToPage(spreadFirstPage + i, false);
          break;
        }
      }
    }
    return StartPageTurnDrag(x, y) ? 1 : 0;
  }
  float px, py;
  int page = v.layout.ViewToPagePoint(x - v.input.scrollX, y - v.input.scrollY, nullptr, &px, &py);
  // A point outside the found page's own rectangle leaves the current page alone.
  if (v.layout.GetPageLayoutRect(page).Contains(x, y)) GoToPage(page, false);
  return 0;
}

// Returns 0 for a null destination, or for a page reference when there is no document or catalog
// to look it up in.
int CPDFBook::GetDestPageNumber(LinkDest* dest) {
  if (!dest) return 0;
  if (dest->isPageRef()) {
    PdfDocument* doc = GetPDFDoc();
    if (!doc || !doc->getCatalog()) return 0;
    PdfRef ref = dest->getPageRef();
    return doc->getCatalog()->findPage(ref.num, ref.gen);
  }
  return dest->getPageNum();
}

namespace {

PageLabelMap* labelMapOf(CPDFBook* book) {
  PdfDocument* doc = book->GetPDFDoc();
  if (!doc || !doc->getCatalog()) return nullptr;
  const void* ranges = doc->getCatalog()->getPageLabels();
  BookInternals in(book);
  // The map is kept until the catalog's label ranges pointer changes; pageLabelDoc holds that
  // pointer, not the document. The book owns the map, so callers must not delete it.
  if (!in.pageLabelMap || in.pageLabelDoc != ranges) {
    in.pageLabelMap.reset(new PageLabelMap(doc->getCatalog()->getPageLabels(), book->pageCount));
    in.pageLabelDoc = ranges;
  }
  return in.pageLabelMap.get();
}

}  // namespace

// Like the two label lookups below, gives -1 when no document or catalog is there.
int CPDFBook::BuildPageLabelMap() {
  PageLabelMap* map = labelMapOf(this);
  return map ? map->Build() : -1;
}

int CPDFBook::GetPageLabel(int page, wchar_t* buffer, int length) {
  PageLabelMap* map = labelMapOf(this);
  return map ? map->GetPageLabel(page, buffer, length) : -1;
}

int CPDFBook::FindPageByLabel(const wchar_t* label) {
  PageLabelMap* map = labelMapOf(this);
  return map ? map->FindPageByLabel(label) : -1;
}
