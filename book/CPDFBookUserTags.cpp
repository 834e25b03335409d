// The user tags of a book: each tag of the tag manager is a coloured tab at an edge of its page
// (in the page modes at the edge of the shown page, pushed out by the page stack for pages not
// shown), and a pointer over a tab answers its tag. Drawing and hit testing place the tabs with
// the same geometry (book/render/UserTagGeometry).
#include <algorithm>
#include <cmath>

#include "book/BookInternals.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/render/PaintGeometry.h"
#include "book/render/UserTagGeometry.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "text/CPageViewInfo.h"

namespace {

const int kTagAlpha = 200;

UserTagSpread tagSpread(CPDFBook& book) {
  BookInternals in(&book);
  UserTagSpread s;
  s.viewMode = in.viewMode;
  s.first = in.viewMode == kViewModeTwoPages ? in.spreadFirstPage : in.currentPage;
  s.pageCount = book.pageCount;
  s.startAtLeft = in.startAtLeft == 1;
  s.rightToLeft = in.readingOrderR2L == 1;
  s.verticalTurn = in.verticalTurn != 0;
  if (in.pageTurnTool) s.turn = book.PageTurnIsBackward(in.pageTurnTool) ? 1 : 2;
  return s;
}

bool pageMode(int viewMode) { return viewMode == kViewModeSingle || viewMode == kViewModeTwoPages; }

// The tab of every tag of pages first..last along one side, in drawing order; visit answers true
// to stop. A continuous mode numbers a page's tabs in drawing order and draws them all wide.
template <typename Visit>
void forEachTab(CPDFBook& book, const RECT& pageRect, int first, int last, int highlighted, int side,
                Visit visit) {
  BookInternals in(&book);
  CUserTagManager* tags = in.userTags;
  if (!tags || first > last) return;
  bool continuous = !pageMode(in.viewMode);
  UserTagSpread spread = tagSpread(book);
  UserTagSideGeometry g;
  g.pageRect = RenderRect{pageRect.left, pageRect.top, pageRect.right, pageRect.bottom};
  g.side = side;
  g.tabSize = UserTagTabSize(book.CurrentZoom());
  g.continuous = continuous;
  if (!continuous && in.drawVolumeEffect)
    g.depthPerPage = VolumePageThickness(book.pageCount) * book.CurrentZoom() / 100.0f;
  g.verticalTurn = in.verticalTurn != 0;
  g.singlePage = in.viewMode == kViewModeSingle;
  int count = tags->GetTagCount(), drawn = 0;
  for (int position = 0; position < count; ++position) {
    CUserTagSortData* entry = tags->GetSortedTag(position);
    CPageViewInfo* tag = entry ? entry->tag : nullptr;
    if (!tag || tag->page < first || tag->page > last) continue;
    int slot = continuous ? drawn++ : entry->index;
    int group = in.viewMode == kViewModeTwoPages && tag->page > spread.first ? 1 : 0;
    int stack = continuous ? 0 : UserTagStackPages(spread, group, tag->page);
    RenderRect tab;
    if (!UserTagTab(g, slot, stack, continuous || tag->page == highlighted, &tab)) return;
    if (visit(tag, tab)) return;
  }
}

// The continuous modes: the visible pages and the side their tags go to (mode 4: the left
// column's on the left), in client pixels.
template <typename Visit>
void forEachVisiblePage(CPDFBook& book, Visit visit) {
  BookInternals in(&book);
  int first = 1, last = 0;
  book.GetVisiblePageRange(&first, &last);
  first = std::max(1, first), last = std::min(book.pageCount, last);
  int scrollX = in.view ? in.view->GetScrollX() : 0, scrollY = in.view ? in.view->GetScrollY() : 0;
  for (int page = first; page <= last; ++page) {
    RECT r = book.GetPageLayoutRect(page);
    int side = userTagRight;
    if (in.viewMode == kViewModeTwoColumns && r.left + r.right < in.docRect.left + in.docRect.right)
      side = userTagLeft;
    OffsetRect(&r, -scrollX, -scrollY);
    if (visit(r, page, side)) return;
  }
}

}  // namespace

bool CPDFBook::ShowsUserTags() { return userTags && userTags->GetDrawTags() && userTags->GetTagCount() > 0; }

void CPDFBook::DrawUserTags(Gdiplus::GpGraphics* graphics, bool front) {
  if (!IsOpen() || !graphics || !ShowsUserTags()) return;
  if (pageMode(viewMode)) {
    RECT rects[2] = {GetPageLayoutRect(viewMode == kViewModeTwoPages ? spreadFirstPage : currentPage),
                     GetPageLayoutRect(spreadFirstPage + 1)};
    for (const UserTagRun& run : UserTagRuns(tagSpread(*this), front))
      DrawPageUserTags(graphics, rects[run.group], run.first, run.last, run.highlighted, run.side);
  } else if (front && viewMode != kViewModeNone) {
    forEachVisiblePage(*this, [&](const RECT& r, int page, int side) {
      DrawPageUserTags(graphics, r, page, page, -1, side);
      return false;
    });
  }
}

void CPDFBook::DrawPageUserTags(Gdiplus::GpGraphics* graphics, const RECT& pageRect, int first, int last,
                                int highlighted, int side) {
  if (!graphics) return;
  forEachTab(*this, pageRect, first, last, highlighted, side, [&](CPageViewInfo* tag, const RenderRect& tab) {
    COLORREF c = tag->tagColor;
    GdipSolidBrush brush(Gdiplus::Color::MakeARGB(kTagAlpha, GetRValue(c), GetGValue(c), GetBValue(c)));
    gdip::GdipFillRectangleI(graphics, brush.handle, tab.left, tab.top, tab.right - tab.left,
                             tab.bottom - tab.top);
    return false;
  });
}

void CPDFBook::DrawPageUserTags(Gdiplus::Graphics* graphics, const RECT& pageRect, int first, int last,
                                int highlighted, int side) {
  if (!graphics) return;
  forEachTab(*this, pageRect, first, last, highlighted, side, [&](CPageViewInfo* tag, const RenderRect& tab) {
    COLORREF c = tag->tagColor;
    Gdiplus::SolidBrush brush(Gdiplus::Color::MakeARGB(kTagAlpha, GetRValue(c), GetGValue(c), GetBValue(c)));
    graphics->FillRectangle(&brush, tab.left, tab.top, tab.right - tab.left, tab.bottom - tab.top);
    return false;
  });
}

CPageViewInfo* CPDFBook::FindUserTagOnSide(const RECT& pageRect, int first, int last, int highlighted,
                                           int side, int x, int y) {
  // Tabs drawn later lie on top: the last one under the point answers.
  CPageViewInfo* found = nullptr;
  forEachTab(*this, pageRect, first, last, highlighted, side, [&](CPageViewInfo* tag, const RenderRect& tab) {
    if (x >= tab.left && x < tab.right && y >= tab.top && y < tab.bottom) found = tag;
    return false;
  });
  return found;
}

CPageViewInfo* CPDFBook::HitTestUserTag(int x, int y) {
  if (!IsOpen() || !ShowsUserTags()) return nullptr;
  if (pageMode(viewMode)) {
    // Page modes paint in document pixels.
    x += view ? view->GetScrollX() : 0;
    y += view ? view->GetScrollY() : 0;
    int f = UserTagTabSize(CurrentZoom());
    POINT p = {x, y};
    RECT inner = docRect, outer = docRect;
    InflateRect(&inner, -2 * f, -2 * f);
    int grow = f;
    if (drawVolumeEffect)
      grow += (int)std::ceil(pageCount * VolumePageThickness(pageCount) * CurrentZoom() / 100.0f);
    InflateRect(&outer, grow, grow);
    if (PtInRect(&inner, p) || !PtInRect(&outer, p)) return nullptr;
    RECT rects[2] = {GetPageLayoutRect(viewMode == kViewModeTwoPages ? spreadFirstPage : currentPage),
                     GetPageLayoutRect(spreadFirstPage + 1)};
    for (const UserTagRun& run : UserTagHitRuns(tagSpread(*this)))
      if (CPageViewInfo* tag =
              FindUserTagOnSide(rects[run.group], run.first, run.last, run.highlighted, run.side, x, y))
        return tag;
    return nullptr;
  }
  // Continuous modes: the tabs drawn on the visible pages (the two-column mode's included, so
  // that every tab a reader sees can be clicked).
  CPageViewInfo* found = nullptr;
  if (viewMode == kViewModeNone) return nullptr;
  forEachVisiblePage(*this, [&](const RECT& r, int page, int side) {
    found = FindUserTagOnSide(r, page, page, -1, side, x, y);
    return found != nullptr;
  });
  return found;
}
