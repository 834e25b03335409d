// The main view's painting and scrolling: one memory bitmap of the client size per paint, the
// book's pages under the layers, the tool and the stickers, the settle timer that asks for one
// full-quality paint after quick ones, and scrolling that tells the layers what moved.
#include <algorithm>
#include <vector>

#include "shell/AppGlobals.h"
#include "app/QuorrelView.h"
#include "shell/StartupTrace.h"
#include "app/ViewLayoutRules.h"
#include "book/CPDFBook.h"
#include "book/engine/CMyPDF.h"
#include "layers/CLayerStack.h"
#include "media/CStickerAnimationManager.h"
#include "text/CViewHistoryManager.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"

BOOL CQuorrelView::OnEraseBkgnd(CDC* pDC) {
  if (!IsBookOpen()) {
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, static_cast<COLORREF>(gBackgroundColor));
    if (StartupTraceOn()) StartupMark("view background painted");
  } else if (paintedOnce) {
    fullQualityPending = 0;
  }
  return TRUE;
}

void CQuorrelView::PrepareVisiblePages() {
  if (!stickers || !IsBookOpen()) return;
  int first = 0;
  int last = -1;
  book->GetVisiblePageRange(&first, &last);
  for (int page = std::max(first, 1); page <= last && page <= book->GetPageCount(); ++page)
    stickers->PreparePage(page);
}

std::vector<int> CQuorrelView::ArrivedPagesOfOtherSize() {
  std::vector<int> pages;
  if (!IsContinuous() || book->GetStreamState() != kBookStreamDownloading || !book->HasDocument())
    return pages;
  int first = 0;
  int last = -1;
  book->GetVisiblePageRange(&first, &last);
  for (int page = std::max(first, 1); page <= last && page <= book->GetPageCount(); ++page) {
    if (relaidPages.count(page) || !book->IsPageLoaded(page)) continue;
    int width = 0;
    int height = 0;
    book->GetPagePixelSize(page, 0, &width, &height);
    const RECT laid = book->GetPageLayoutRect(page);
    if (width != laid.right - laid.left || height != laid.bottom - laid.top) pages.push_back(page);
  }
  return pages;
}

void CQuorrelView::PaintViewerAnnotations(CDC* dc) {
  // The annotations the viewer draws itself (notes, posters, drag items), which their loading
  // took out of the page images, with the open pop-ups above them.
  BookAnnotManager* annots = book->annotManager;
  if (!annots || book->IsTurningPage()) return;
  int first = 0;
  int last = -1;
  book->GetVisiblePageRange(&first, &last);
  for (int page = std::max(first, 1); page <= last && page <= book->GetPageCount(); ++page)
    annots->DrawPage(book, page, dc->m_hDC);
}

void CQuorrelView::OnDraw(CDC* pDC) {
  if (!book || layoutDepth > 0 || !book->IsOpen()) return;

  // While a continuous document streams in, a page that arrives with another size than its
  // placeholder is laid out before it is painted: once per arrival, so that a page whose size
  // still differs afterwards is painted as laid out instead of relaying out again.
  if (!ArrivedPagesOfOtherSize().empty()) {
    for (int page : ArrivedPagesOfOtherSize()) relaidPages.insert(page);
    RelayoutKeepPage(-1);
    return;
  }

  SyncScrollToBook();
  const CPoint scroll = GetDeviceScrollPosition();
  CRect client;
  GetClientRect(&client);
  // Minimised or squeezed to nothing: no bitmap, nothing drawn.
  if (client.IsRectEmpty()) return;
  book->SyncCurrentPageToView(client);
  PrepareVisiblePages();

  // Only what the paint was asked for is drawn: a render that arrived repaints its own tile,
  // and drawing the rest of the window again would cost as much as the first paint.
  CRect update;
  if (pDC->GetClipBox(&update) == ERROR || !update.IntersectRect(&update, &client)) update = client;
  const bool whole = update == client;
  {
    // Without a bitmap nothing is drawn, rather than the pages and layers on the screen in turn.
    CSolMemoryDC memory(pDC, &update, CSolMemoryDC::MDCF_BUFFER);
    if (memory.IsBuffered()) {
      int saved = 0;
      if (!IsContinuous() && (scroll.x != 0 || scroll.y != 0)) {
        saved = memory.SaveDC();
        memory.SetWindowOrg(update.left + scroll.x, update.top + scroll.y);
      }
      CRect visible = client;
      visible.OffsetRect(scroll.x, scroll.y);
      book->SetVisibleDocRect(visible);
      CRect clip;
      memory.GetClipBox(&clip);
      if (!clip.IsRectEmpty()) {
        if (!paintedOnce) StartupMark("first page paint begins");
        book->Draw(memory.m_hDC, &clip);
        if (!paintedOnce) StartupMark("book drawn");
        if (saved) {
          memory.RestoreDC(saved);
          saved = 0;
          clip.OffsetRect(-scroll.x, -scroll.y);
          memory.IntersectClipRect(&clip);
        }
        // The annotation layer paints them in its place among the layers.
        if (!stack.Find(L"ANNOTATION")) PaintViewerAnnotations(&memory);
        stack.Paint(&memory);
        if (stickers && !book->IsTurningPage()) stickers->Draw(&memory);
      } else if (saved) {
        memory.RestoreDC(saved);
      }
    }
  }

  // What the window still waits for: the paint's own requests, and for a paint of a part the
  // rest of what is shown (which also asks for the next screen once nothing shown is missing).
  const int shownPending = book->RequestShownPageRenders();
  const int pending =
      whole ? book->GetPaintRequestCount() : std::max(book->GetPaintRequestCount(), shownPending);
  if (!paintedOnce) {
    StartupMark("first page painted");
    RecordHistory(client.Width(), client.Height(), scroll.x, scroll.y);
    paintedOnce = true;
    // Pages still being rendered for the first paint come with the full-quality paint at the
    // latest, whether or not their renders repaint the window themselves.
    if (pending > 0) settleTimer = SetTimer(kSettleTimerId, 500, nullptr);
  } else if (fullQualityPending) {
    RecordHistory(client.Width(), client.Height(), scroll.x, scroll.y);
    fullQualityPending = 0;
  } else {
    if (settleTimer) {
      KillTimer(settleTimer);
      settleTimer = 0;
    }
    if (pending > 0)
      settleTimer = SetTimer(kSettleTimerId, 500, nullptr);
    else
      RecordHistory(client.Width(), client.Height(), scroll.x, scroll.y);
  }
  history->navigating = false;

  // This paint may itself have brought a page's object (its render fetches it): a page that
  // came with another size is laid out by the next paint, not left at its placeholder's.
  if (!ArrivedPagesOfOtherSize().empty()) Invalidate(FALSE);

  if (!firstPaintNotified && !settleTimer) {
    firstPaintNotified = true;
    if (book->IsOpen()) {
      book->ShowDownloadProgress();
      PostMessage(kBookNotifyMessage, kBookFirstPaint, 0);
    }
  }
}

BOOL CQuorrelView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll) {
  // The scroll view reads the thumb's whole 32-bit track position, so documents taller than
  // 65,535 pixels scroll to their end.
  const BOOL scrolled = CScrollView::OnScroll(nScrollCode, nPos, bDoScroll);
  if (scrolled && bDoScroll && IsContinuous()) UpdateWindow();
  return scrolled;
}

BOOL CQuorrelView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
  const DWORD style = GetStyle();
  // An axis without its bar does not move.
  if (!(style & WS_HSCROLL)) sizeScroll.cx = 0;
  if (!(style & WS_VSCROLL)) sizeScroll.cy = 0;
  const CPoint old = GetDeviceScrollPosition();
  const long xMax = std::max(GetScrollLimit(SB_HORZ), 0);
  const long yMax = std::max(GetScrollLimit(SB_VERT), 0);
  const long x = std::clamp<long>(long(old.x) + sizeScroll.cx, 0, xMax);
  const long y = std::clamp<long>(long(old.y) + sizeScroll.cy, 0, yMax);
  if (x == old.x && y == old.y) return FALSE;
  const int dx = int(x - old.x);
  const int dy = int(y - old.y);
  stack.OnScrollBy(dx, dy, bDoScroll);
  // A render that completes while the pixels move repaints where it shows after the move.
  if (book) book->BeginViewMove();
  if (bDoScroll) {
    if (dx) SetScrollPos(SB_HORZ, int(x), TRUE);
    if (dy) SetScrollPos(SB_VERT, int(y), TRUE);
    ScrollWindow(-dx, -dy);
  }
  SyncScrollToBook();
  if (book) book->EndViewMove();
  if (bDoScroll && IsBookOpen()) {
    // The new position's images are asked for now, so that they render while it is painted.
    CRect client;
    GetClientRect(&client);
    if (!client.IsRectEmpty()) {
      book->SyncCurrentPageToView(client);
      book->RequestShownPageRenders();
    }
  }
  if (!book || !book->RendersInBackground()) UpdateWindow();
  return TRUE;
}
