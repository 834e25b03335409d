// The main view's mouse, keyboard and timers: clicks and moves offered to the tool and the
// layers before the book, panning with the hand, the page keys left to the commands, the
// context menu of the active tool, the slide show and the settle timer.
#include <windows.h>

#include <algorithm>

#include "shell/AppGlobals.h"
#include "app/QuorrelView.h"
#include "shell/WindowHelpers.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/layout/PageTurnLoop.h"
#include "layers/CLayerStack.h"
#include "layers/CToolBase.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CRectTracker.h"
#include "reader/CFullScreenFrame.h"

namespace {

// Pans the view by the mouse's movement while the tracker's corner follows it. An axis without
// its scroll bar stays where it is.
class CHandTracker : public CRectTracker {
public:
  // The pages move under the hand from the first pixel, and nothing is drawn over them.
  explicit CHandTracker(CQuorrelView* view) : view(view) { m_sizeMin = CSize(0, 0); }
  void DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) override {}
  void OnChangedRect(const CRect& rectOld) override {
    const int dx = m_rect.Width() - rectOld.Width();
    const int dy = m_rect.Height() - rectOld.Height();
    if (dx == 0 && dy == 0) return;
    const CPoint scroll = view->GetDeviceScrollPosition();
    const DWORD style = view->GetStyle();
    const int x = (style & WS_HSCROLL) ? std::max(scroll.x - dx, 0L) : 0;
    const int y = (style & WS_VSCROLL) ? std::max(scroll.y - dy, 0L) : 0;
    view->ScrollTo(x, y);
    view->UpdateWindow();
  }

private:
  CQuorrelView* view;
};

bool IsPageKey(WPARAM key) { return key == VK_SPACE || key == VK_PRIOR || key == VK_NEXT; }

bool IsArrowKey(WPARAM key) { return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN; }

}  // namespace

BOOL CQuorrelView::PreTranslateMessage(MSG* pMsg) {
  if (fullScreenFrame && fullScreenFrame->m_hWnd && fullScreenFrame->PreTranslateMessage(pMsg)) return TRUE;
  if (stack.PreTranslateMessage(pMsg)) return TRUE;
  if (pMsg->message == WM_KEYDOWN && (IsPageKey(pMsg->wParam) || IsArrowKey(pMsg->wParam))) {
    // The page keys do nothing in the view itself; the tool bars' page commands turn pages.
    return TRUE;
  }
  if (pMsg->message == WM_KEYUP && IsPageKey(pMsg->wParam)) {
    OnKeyUp(static_cast<UINT>(pMsg->wParam), LOWORD(pMsg->lParam), HIWORD(pMsg->lParam));
    return TRUE;
  }
  if (accelerators && pMsg->hwnd == m_hWnd) {
    CFrameWnd* frame = GetParentFrame();
    if (::TranslateAcceleratorW(frame ? frame->m_hWnd : m_hWnd, accelerators, pMsg)) return TRUE;
  }
  return CScrollView::PreTranslateMessage(pMsg);
}

void CQuorrelView::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags) {
  if (stack.OnKeyUpLayers(nChar, nRepCnt, nFlags)) return;
  if (!stack.tool || stack.tool->OnKeyUp(nChar)) CScrollView::OnKeyUp(nChar, nRepCnt, nFlags);
}

BOOL CQuorrelView::OnMouseWheel(UINT, short, CPoint) {
  // The wheel does not scroll the book's pages.
  return TRUE;
}

void CQuorrelView::OnLButtonDown(UINT nFlags, CPoint point) {
  if (CFrameWnd* frame = GetParentFrame()) frame->SetFocus();
  if (!IsBookOpen()) return;
  const CPoint scroll = GetDeviceScrollPosition();
  if (book->IsOutsideArticleBead(POINT{point.x + scroll.x, point.y + scroll.y})) return;
  const RECT one = {point.x, point.y, point.x + 1, point.y + 1};
  book->SyncCurrentPageToView(one);
  if (stack.OnLButtonDown(nFlags, point)) return;
  // A press on a turn handle turns the page with the pointer.
  if (book->SelectPageAtPoint(point.x + scroll.x, point.y + scroll.y)) return;
  const DWORD style = GetStyle();
  if (style & (WS_HSCROLL | WS_VSCROLL)) {
    if (TrackHandPan(point)) return;
  }
  RunViewCommand(57632);
  CScrollView::OnLButtonDown(nFlags, point);
}

bool CQuorrelView::TrackHandPan(CPoint start) {
  HCURSOR previous = ::SetCursor(handCursor);
  CHandTracker tracker(this);
  const bool moved = tracker.TrackRubberBand(this, start, TRUE) != FALSE;
  ::SetCursor(previous);
  return moved;
}

void CQuorrelView::OnLButtonUp(UINT nFlags, CPoint point) {
  if (stack.OnLButtonUp(nFlags, point)) return;
  if (IsBookOpen()) {
    const CPoint scroll = GetDeviceScrollPosition();
    if (book->OnPageTurnMouseUp(bookView, point.x + scroll.x, point.y + scroll.y)) return;
  }
  CScrollView::OnLButtonUp(nFlags, point);
}

void CQuorrelView::OnMouseMove(UINT nFlags, CPoint point) {
  if (IsBookOpen()) {
    const CPoint scroll = GetDeviceScrollPosition();
    const int x = point.x + scroll.x, y = point.y + scroll.y;
    bool consumed = book->IsTurningPage() && book->OnPageTurnMouseMove(bookView, x, y);
    if (!consumed) consumed = book->IsOutsideArticleBead(POINT{x, y});
    if (!consumed) consumed = stack.OnMouseMove(nFlags, point);
    if (!consumed) {
      if (stack.tool)
        book->ClearPageCursor();
      else
        book->OnPageTurnMouseMove(bookView, x, y);
    }
  }
  CScrollView::OnMouseMove(nFlags, point);
}

void CQuorrelView::OnLButtonDblClk(UINT nFlags, CPoint point) {
  if (IsBookOpen()) {
    const CPoint scroll = GetDeviceScrollPosition();
    if (book->IsOutsideArticleBead(POINT{point.x + scroll.x, point.y + scroll.y})) return;
  }
  if (stack.OnLButtonDblClk(nFlags, point)) return;
  CScrollView::OnLButtonDblClk(nFlags, point);
}

void CQuorrelView::OnRButtonDown(UINT nFlags, CPoint point) {
  if (stack.OnRButtonDown(nFlags, point)) return;
  CPoint screen = point;
  ClientToScreen(&screen);
  ShowToolMenu(screen);
}

void CQuorrelView::OnContextMenu(CWnd* pWnd, CPoint pos) {
  // From the view itself the press has already shown the menu.
  if (!pWnd || pWnd->m_hWnd == m_hWnd) return;
  CPoint client = pos;
  ScreenToClient(&client);
  OnRButtonDown(0, client);
}

void CQuorrelView::ShowToolMenu(CPoint screenPoint) {
  // The zoom tools' menu; the hand has none (the text tool's comes with that tool).
  const UINT menuId = stack.toolId == kToolZoomIn || stack.toolId == kToolZoomOut ? 143 : 0;
  if (!menuId) return;
  // The frame receives the chosen command, so it takes the normal command route.
  CFrameWnd* frame = GetParentFrame();
  TrackMenuPopup(menuId, frame ? static_cast<CWnd*>(frame) : this, screenPoint.x, screenPoint.y);
}

BOOL CQuorrelView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
  if (nHitTest != HTCLIENT) return CScrollView::OnSetCursor(pWnd, nHitTest, message);
  if (pWnd != this) return FALSE;
  HCURSOR shape = stack.tool ? stack.tool->GetCursor() : nullptr;
  // Without a tool the book's hover cursor (turn handles, links, annotations) comes first.
  if (!stack.tool && book && book->GetPageCursor()) {
    const int id = book->GetPageCursor();
    if (id == pageCursorAnnotation) {
      // The program's own cursor: from the interface module, else from the program itself.
      shape = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id));
      if (!shape) shape = ::LoadCursorW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    } else if (id < 32512) {
      // A layer's own cursor (the annotation handles'), with a system one of its kind for want
      // of the resource.
      shape = CToolBase::LoadToolCursor(static_cast<UINT>(id));
    } else {
      shape = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(id));
    }
  }
  if (!shape) shape = stack.cursor ? stack.cursor : ::LoadCursorW(nullptr, IDC_ARROW);
  if (shape) ::SetCursor(shape);
  return FALSE;
}

void CQuorrelView::OnTimer(UINT_PTR nIDEvent) {
  if (stack.OnTimer(nIDEvent)) return;
  if (nIDEvent == kSlideShowTimerId) {
    KillTimer(kSlideShowTimerId);
    slideShowTimer = 0;
    if (!book) return;
    bool again = false;
    if (book->CanGoNextPage()) {
      book->GoNextPage();
      again = true;
    } else if (gSlideShowRepeat) {
      book->GoFirstPage();
      again = true;
    }
    // At the last page without repetition the show ends.
    if (again)
      slideShowTimer =
          SetTimer(kSlideShowTimerId, static_cast<UINT>(std::max(gSlideShowInterval, 1)), nullptr);
    return;
  }
  if (nIDEvent == kSettleTimerId) {
    KillTimer(kSettleTimerId);
    settleTimer = 0;
    if (paintedOnce) {
      fullQualityPending = 1;
      Invalidate(FALSE);
    }
    return;
  }
  CScrollView::OnTimer(nIDEvent);
}
