/*
 * Gives floating bars their window: a mini frame that computes, paints, hit-tests and resizes its
 * own border and caption. WindowProc is the hub and passes non-client, size, position, timer and
 * mouse messages to the methods, which ask GetControlBar for the toolkit bar inside; with a plain
 * class library bar, much is left to the library. Sizing by the border runs as a modal loop in
 * BeginResize, which feeds ResizeTo until EndResize clears m_nResizeHit. The floating place and
 * size are written back into the bar.
 */
#include "toolkit/bars/CSolMiniDockFrameWnd.h"

#include <algorithm>
#include <vector>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CDockContext.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "toolkit/bars/CSolBarNcAreaButton.h"
#include "toolkit/bars/CSolControlBar.h"
#include "toolkit/bars/CSolDynControlBar.h"
#include "toolkit/bars/CSolDynTabControlBar.h"
#include "toolkit/bars/CSolToolControlBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/bars/rules/MiniFrameRules.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

IMPLEMENT_DYNCREATE(CSolMiniDockFrameWnd, CMiniDockFrameWnd)

namespace {

namespace rules = kv::toolkit;

constexpr DWORD kRemovedStyles = WS_CAPTION | WS_THICKFRAME | 0x0200;  // and the four-thick frame
constexpr DWORD kRemovedExStyles =
    WS_EX_STATICEDGE | WS_EX_WINDOWEDGE | WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME;
constexpr DWORD kRtlExStyles = WS_EX_LAYOUTRTL | WS_EX_RTLREADING;
constexpr UINT kStyleChangeFlags = 0x73F;
constexpr DWORD kMoveFrame = 0x0800;   // MFS_MOVEFRAME
constexpr DWORD kSnapToBars = 0x2000;  // FWS_SNAPTOBARS
constexpr UINT_PTR kTimerButtons = 1, kTimerCloseHover = 2;

rules::IntRect ToInt(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

CRect WorkAreaOf(CWnd* pWnd) {
  CSolPaintManager::MonitorParams params;
  CSolPaintManager::GetMonitorParamsForWnd(params, pWnd);
  return params.m_rcWorkArea;
}

int CxFrame() { return ::GetSystemMetrics(SM_CXFRAME); }
int CyFrame() { return ::GetSystemMetrics(SM_CYFRAME); }
int CaptionHeight() { return ::GetSystemMetrics(SM_CYSMCAPTION); }

// Whether any toolkit bar is being dragged right now.
bool AnyBarDragged() {
  if (CSolControlBar::GetDraggedBar()) return true;
  // The list is a copy, so each entry is checked with IsBarListed before its flags are read: a bar
  // that has left the list may be a dangling pointer.
  for (CSolControlBar* pBar : CSolControlBar::BarListSnapshot())
    if (CSolControlBar::IsBarListed(pBar) && (pBar->m_nTrackFlags & CSolControlBar::kDragging)) return true;
  return false;
}

// The visible bars inside a container, nested containers walked (to a bounded depth).
void CollectVisibleBars(CSolDynControlBar* pContainer, std::vector<CSolControlBar*>& bars, int depth) {
  if (!pContainer->m_pInnerDockBar || !pContainer->m_pInnerDockBar->m_hWnd || depth > 32) return;
  std::vector<CControlBar*> inner;
  pContainer->m_pInnerDockBar->CollectBars(inner);
  for (CControlBar* p : inner) {
    if (!p->IsVisible() || !p->IsKindOf(RUNTIME_CLASS(CSolControlBar))) continue;
    auto* pSol = static_cast<CSolControlBar*>(p);
    // A tab container counts as one bar and is not walked, while a plain container is replaced by
    // what it holds. Bars in fixed mode are left out.
    if (pSol->IsKindOf(RUNTIME_CLASS(CSolDynControlBar)) &&
        !pSol->IsKindOf(RUNTIME_CLASS(CSolDynTabControlBar)))
      CollectVisibleBars(static_cast<CSolDynControlBar*>(pSol), bars, depth + 1);
    else if (!pSol->IsFixedMode())
      bars.push_back(pSol);
  }
}

bool IsAlwaysHorizontalToolBar(CSolControlBar* pBar) {
  auto* pTool = dynamic_cast<CSolToolControlBar*>(pBar);
  return pTool && (pTool->m_nToolBarFlags & CSolToolControlBar::kAlwaysHorizontal);
}

}  // namespace

CSolMiniDockFrameWnd::CSolMiniDockFrameWnd()
    : m_bCloseButtonHover(false),
      m_nResizeHit(0),
      m_ptLastResize(-1, -1),
      m_bInResizeStep(false),
      m_bInTopCorrection(false) {
  RegisterAsToolkitClass();
}

CSolMiniDockFrameWnd::~CSolMiniDockFrameWnd() = default;

void CSolMiniDockFrameWnd::RegisterAsToolkitClass() {
  CSolToolkitClasses::Get().pMiniDockFrameWnd = RUNTIME_CLASS(CSolMiniDockFrameWnd);
}

BOOL CSolMiniDockFrameWnd::PreCreateWindow(CREATESTRUCTW& cs) {
  if (!CMiniDockFrameWnd::PreCreateWindow(cs)) return FALSE;
  cs.dwExStyle &= ~kRtlExStyles;
  return TRUE;
}

BOOL CSolMiniDockFrameWnd::Create(CWnd* pParent, DWORD dwBarStyle) {
  // On failure the class library's creation has deleted this object.
  if (!CMiniDockFrameWnd::Create(pParent, dwBarStyle)) return FALSE;
  // The styles are changed on the finished windows, the dock bar as well as the frame, since
  // creation has already set its own. SetWindowPos follows each removal because Windows takes a
  // changed frame style into account only when told that the frame changed.
  const HWND hDock = m_wndDockBar.m_hWnd;
  ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetStyle() | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  ::SetWindowLongPtrW(hDock, GWL_STYLE,
                      ::GetWindowLongPtrW(hDock, GWL_STYLE) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
  const LONG_PTR dockEx = ::GetWindowLongPtrW(hDock, GWL_EXSTYLE);
  if (dockEx & kRtlExStyles) {
    ::SetWindowLongPtrW(hDock, GWL_EXSTYLE, dockEx & ~LONG_PTR(kRtlExStyles));
    ::SetWindowPos(hDock, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  if (GetStyle() & kRemovedStyles) {
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetStyle() & ~kRemovedStyles);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, kStyleChangeFlags);
  }
  if (GetExStyle() & (kRemovedExStyles | kRtlExStyles)) {
    ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, GetExStyle() & ~(kRemovedExStyles | kRtlExStyles));
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, kStyleChangeFlags);
  }
  // The short timer puts the first placing of the caption buttons after the current work, when
  // messages are pumped again and a bar may be in the frame.
  SetTimer(kTimerButtons, 1, nullptr);
  EnableToolTips(TRUE);
  if (m_wndToolTip.Create(this)) m_wndToolTip.Activate(TRUE);
  return TRUE;
}

BOOL CSolMiniDockFrameWnd::PreTranslateMessage(MSG* pMsg) {
  if (m_wndToolTip.m_hWnd) m_wndToolTip.RelayEvent(pMsg);
  return CMiniDockFrameWnd::PreTranslateMessage(pMsg);
}

// Returns -1 in all cases: the tip is shown by the frame's own m_wndToolTip, which gets the bar's
// text and rectangle as a tool here, so the class library must not show a second one.
INT_PTR CSolMiniDockFrameWnd::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  CControlBar* pBar = GetFirstBar();
  if (!m_wndToolTip.m_hWnd || !pBar || !(pBar->GetBarStyle() & CBRS_TOOLTIPS)) return -1;
  TOOLINFOW info = {};
  info.cbSize = sizeof(info);
  if (pBar->OnToolHitTest(point, &info) >= 0 && info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW) {
    const_cast<CToolTipCtrl&>(m_wndToolTip)
        .AddTool(const_cast<CSolMiniDockFrameWnd*>(this), info.lpszText, &info.rect, 1);
  }
  // The bar's OnToolHitTest hands over allocated text, which is freed here after AddTool has used
  // it. LPSTR_TEXTCALLBACKW is a marker, not a buffer, and must not be freed.
  if (info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKW) ::free(info.lpszText);
  (void)pTI;
  return -1;
}

// Inverse of the WM_NCCALCSIZE case in WindowProc, and the two must stay in step. With a frame of
// 4 and a caption of 15, a 200 by 100 client becomes 208 wide and 4 + 15 + 100 + 4 = 123 high.
void CSolMiniDockFrameWnd::CalcWindowRect(LPRECT lpClientRect, UINT) {
  ::InflateRect(lpClientRect, CxFrame(), CyFrame());
  lpClientRect->top -= CaptionHeight();
}

// Sizes the frame to what the dock bar asks for, keeping its position, then lays the dock bar over
// the client area. The flag stops messages sent from here from starting a second layout. It is
// cleared at the very end, so an early return added in between would block later layouts.
void CSolMiniDockFrameWnd::RecalcLayout(BOOL) {
  if (!m_hWnd || !m_wndDockBar.m_hWnd || m_bInRecalcLayout) return;
  m_bInRecalcLayout = TRUE;
  m_nIdleFlags &= ~(idleLayout | idleNotify);
  m_wndDockBar.m_bLayoutQuery = FALSE;
  m_wndDockBar.m_rectLayout.SetRectEmpty();
  CSize size = m_wndDockBar.CalcFixedLayout(FALSE, TRUE);
  size.cx = std::max<LONG>(size.cx, 1);
  size.cy = std::max<LONG>(size.cy, 1);
  CRect rc(0, 0, size.cx, size.cy);
  CalcWindowRect(&rc);
  SetWindowPos(nullptr, 0, 0, rc.Width(), rc.Height(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  m_wndDockBar.MoveWindow(0, 0, size.cx, size.cy, TRUE);
  m_bInRecalcLayout = FALSE;
}

// Relies on the window order: the frame's first child is the dock bar, and the dock bar's first
// child is the bar. Another kind of window there, or one without a permanent object, gives null.
CControlBar* CSolMiniDockFrameWnd::GetFirstBar() const {
  if (!m_hWnd) return nullptr;
  const HWND hDock = ::GetWindow(m_hWnd, GW_CHILD);
  const HWND hBar = hDock ? ::GetWindow(hDock, GW_CHILD) : nullptr;
  CWnd* pWnd = hBar ? CWnd::FromHandlePermanent(hBar) : nullptr;
  return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CControlBar)) ? static_cast<CControlBar*>(pWnd) : nullptr;
}

// Null can also mean that a plain class library bar is inside; callers use this to choose between
// the toolkit's handling and the library's.
CSolControlBar* CSolMiniDockFrameWnd::GetControlBar() const {
  CControlBar* pBar = GetFirstBar();
  return pBar && pBar->IsKindOf(RUNTIME_CLASS(CSolControlBar)) ? static_cast<CSolControlBar*>(pBar) : nullptr;
}

LRESULT CSolMiniDockFrameWnd::OnNcHitTestAt(CPoint pt) {
  if (AnyBarDragged()) return HTNOWHERE;
  if (GetStyle() & kMoveFrame) ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetStyle() & ~kMoveFrame);
  CRect w;
  GetWindowRect(&w);
  int code = rules::MiniFrameHitTest(ToInt(w), CxFrame(), CyFrame(), CaptionHeight(), {pt.x, pt.y});
  if (code == HTNOWHERE) return HTNOWHERE;
  if (CSolControlBar* pBar = GetControlBar()) {
    // The hit test also keeps the hover state of the bar's caption buttons, as it runs while the
    // cursor moves. The earlier state is remembered so that WM_NCPAINT is sent when the hover
    // begins or ends, not on every move.
    const BYTE before = pBar->m_nStateFlags2 & CSolControlBar::kNcButtonHover;
    CSolBarNcAreaButton* pButton = nullptr;
    const UINT buttonCode = pBar->HitTestNcButton(pt, &pButton);
    if (pButton) {
      pBar->m_nStateFlags2 |= CSolControlBar::kNcButtonHover;
      if (!before) SendMessage(WM_NCPAINT);
      return buttonCode;
    }
    pBar->m_nStateFlags2 &= ~CSolControlBar::kNcButtonHover;
    if (pBar->IsFixedMode()) code = rules::FixedModeHitCode(code, IsAlwaysHorizontalToolBar(pBar));
    if (before) SendMessage(WM_NCPAINT);
  }
  return code;
}

void CSolMiniDockFrameWnd::OnSizeFrame(UINT, int, int) {
  CRect rw;
  GetWindowRect(&rw);
  // The rectangles are relative to the window's top left corner, not to the client area, so screen
  // points must have rw.left and rw.top subtracted before they are compared with them.
  const rules::MiniFrameCaption caption = rules::MiniFrameCaptionRects(
      rw.Width(), CxFrame(), CyFrame(), ::GetSystemMetrics(SM_CXSMSIZE), ::GetSystemMetrics(SM_CYSMSIZE));
  m_rcCaption.SetRect(caption.caption.left, caption.caption.top, caption.caption.right,
                      caption.caption.bottom);
  m_rcCloseButton.SetRect(caption.closeButton.left, caption.closeButton.top, caption.closeButton.right,
                          caption.closeButton.bottom);
  if (CSolControlBar* pBar = GetControlBar()) {
    pBar->NcButtonsInit();
    pBar->NcButtonsReposition();
  }
  CSolPaintManager::PassPaintMessages();
}

void CSolMiniDockFrameWnd::OnWindowPosChangedFrame(const WINDOWPOS* pPos) {
  if (!pPos || (pPos->flags & SWP_NOMOVE)) return;
  CSolControlBar* pBar = GetControlBar();
  // Moves that come from sizing, or from the correction below, must not be corrected again or
  // stored as a new floating place.
  if (m_nResizeHit || m_bInTopCorrection || !pBar || !pBar->IsFloating()) return;
  CRect rw;
  GetWindowRect(&rw);
  // The bar floats here again when it is floated from its dock.
  pBar->m_ptFloatPos = rw.TopLeft();
  const CRect work = WorkAreaOf(this);
  int left = rw.left, top = rw.top;
  if (!::MonitorFromRect(&rw, MONITOR_DEFAULTTONULL)) {
    // On no monitor (one that was removed, a place remembered from another screen): back onto
    // the nearest work area, whole.
    const rules::IntRect fitted = rules::FitOntoWorkArea(ToInt(rw), ToInt(work));
    left = fitted.left;
    top = fitted.top;
  }
  const bool moveTop = rules::CorrectFrameTop(top, CaptionHeight(), ToInt(work), top);
  if (!moveTop && left == rw.left && top == rw.top) return;
  // The SetWindowPos below comes back into this method. The flag makes that inner call return
  // early, so the corrected place is stored here afterwards. If the frame is destroyed meanwhile,
  // no member is touched.
  m_bInTopCorrection = true;
  const HWND hWnd = m_hWnd;
  SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (!::IsWindow(hWnd)) return;
  pBar->m_ptFloatPos = CPoint(left, top);
  pBar->NcButtonsReposition();
  PostMessage(WM_NCPAINT);
  CSolPaintManager::PassPaintMessages();
  m_bInTopCorrection = false;
}

// Returns true when the press is used up and false when the class library should have it. The
// caption starts a drag, a sizing border starts the modal loop, and the size box and the minimise
// and maximise buttons are swallowed.
bool CSolMiniDockFrameWnd::OnNcLButtonDownFrame(UINT nHit, CPoint pt) {
  CRect rw;
  GetWindowRect(&rw);
  if (m_rcCloseButton.PtInRect(CPoint(pt.x - rw.left, pt.y - rw.top)) && !GetControlBar()) return true;
  CSolControlBar* pBar = GetControlBar();
  CControlBar* pFirst = GetFirstBar();
  const HWND hRoot = ::GetAncestor(m_hWnd, GA_ROOTOWNER);
  if (nHit == HTCAPTION) {
    if (hRoot && hRoot != m_hWnd) ::SetActiveWindow(hRoot);
    if (pBar) BringWindowToTop();
    if (m_wndDockBar.GetBarStyle() & CBRS_FLOAT_MULTI) return false;
    if (pBar && !pBar->IsFixedMode()) {
      // The toolkit's drag, the frame following the cursor from where it was grabbed.
      const int d = std::max(0, std::min(pBar->m_rcCaption.Width(), pBar->m_rcCaption.Height()));
      pBar->DraggingStart(pt, CPoint(pt.x - rw.left - d, pt.y - rw.top - d / 2), 1, 1);
      return true;
    }
    // Fixed-mode bars: the class library's dock context moves or docks them.
    if (pFirst && pFirst->m_pDockContext) pFirst->m_pDockContext->StartDrag(pt);
    return true;
  }
  if (nHit == HTSIZE || nHit == HTMINBUTTON || nHit == HTMAXBUTTON) return true;
  if (!rules::hit::IsSizing(int(nHit))) return false;
  if (hRoot && hRoot != m_hWnd) ::SetActiveWindow(hRoot);
  if (pFirst && !pBar) return false;
  // Comes back only after the sizing has ended, and the frame may be gone by then, so nothing here
  // uses a member afterwards.
  BeginResize(int(nHit), pt);
  return true;
}

bool CSolMiniDockFrameWnd::OnNcRButtonDownFrame(UINT nHit, CPoint pt) {
  EndResize();
  CSolControlBar* pBar = GetControlBar();
  CFrameWnd* pSite = pBar ? pBar->GetDockSiteFrame() : nullptr;
  if (nHit != HTCAPTION || !pBar || !pSite || pSite->m_bHelpMode) return false;
  auto* pPopup = new CSolPopupMenuWnd;
  if (!pPopup->CreatePopupMenu(pSite->m_hWnd)) {
    delete pPopup;
    return true;
  }
  // Filling the menu may run application code that closes this frame, so the handle is kept in a
  // local and tested afterwards.
  const HWND hWnd = m_hWnd;
  if (!CSolControlBar::BuildBarsPopupMenu(pSite, pPopup, 5, pBar, WM_NCRBUTTONDOWN, nullptr) ||
      pPopup->GetItemCount() == 0 || !::IsWindow(hWnd)) {
    delete pPopup;
    return true;
  }
  if (!pPopup->TrackPopupMenu(0x0800, pt.x, pt.y, nullptr, 0, nullptr, nullptr, FALSE)) delete pPopup;
  return true;
}

void CSolMiniDockFrameWnd::UpdateCloseButtonHover(CPoint ptScreen) {
  CRect rw;
  GetWindowRect(&rw);
  const bool hover = m_rcCloseButton.PtInRect(CPoint(ptScreen.x - rw.left, ptScreen.y - rw.top)) != FALSE;
  if (hover != m_bCloseButtonHover) {
    m_bCloseButtonHover = hover;
    SendMessage(WM_NCPAINT);
  }
  // The cursor can leave the frame without a further mouse move arriving here. While the button is
  // hot, a 20 ms timer therefore calls this again with the cursor's position, until a check finds
  // it outside and stops the timer.
  if (hover)
    SetTimer(kTimerCloseHover, 20, nullptr);
  else
    KillTimer(kTimerCloseHover);
}

void CSolMiniDockFrameWnd::OnTimerFrame(UINT_PTR nID) {
  if (nID == kTimerButtons) {
    KillTimer(kTimerButtons);
    if (CSolControlBar* pBar = GetControlBar()) {
      pBar->NcButtonsReposition();
      if (IsWindowVisible()) SendMessage(WM_NCPAINT);
    }
  } else if (nID == kTimerCloseHover) {
    POINT pt;
    if (::GetCursorPos(&pt)) UpdateCloseButtonHover(pt);
  }
}

void CSolMiniDockFrameWnd::GetFrameCaptionText(CString& text) const {
  text.Empty();
  CSolControlBar* pBar = GetControlBar();
  if (pBar && pBar->IsKindOf(RUNTIME_CLASS(CSolDynControlBar)) &&
      !pBar->IsKindOf(RUNTIME_CLASS(CSolDynTabControlBar))) {
    // A plain container shows the title of its one visible bar, none with several.
    std::vector<CSolControlBar*> shown;
    CollectVisibleBars(static_cast<CSolDynControlBar*>(pBar), shown, 0);
    if (shown.size() == 1) shown.front()->GetCaptionText(text);
  } else if (pBar) {
    pBar->GetCaptionText(text);
  } else if (m_hWnd) {
    GetWindowText(text);
  }
}

void CSolMiniDockFrameWnd::OnNcPaintFrame() {
  CRect rw, rc;
  GetWindowRect(&rw);
  GetClientRect(&rc);
  ClientToScreen(&rc);
  // Both rectangles are moved so that the window's corner is (0, 0), the origin of the window DC.
  // For a window at (300, 200) whose client area starts at (304, 219), rc begins at (4, 19). rc
  // must go first, as the next line zeroes the corner of rw.
  rc.OffsetRect(-rw.left, -rw.top);
  rw.OffsetRect(-rw.left, -rw.top);
  const HDC hdc = ::GetWindowDC(m_hWnd);
  if (!hdc) return;
  ::ExcludeClipRect(hdc, rc.left, rc.top, rc.right, rc.bottom);
  CSolControlBar* pBar = GetControlBar();
  const bool resizable = pBar && !pBar->IsFixedMode();
  {
    // The inner block ends the memory DC before ReleaseDC: its buffer has to reach the window
    // while hdc is still valid.
    CSolMemoryDC mem(CDC::FromHandle(hdc), &rw,
                     CSolMemoryDC::MDCF_BUFFER | CSolMemoryDC::MDCF_FILL_BACKGROUND);
    mem.FillSolidRect(&rw, g_PaintManager->GetColor(COLOR_3DFACE, this));
    CSolPaintManager::PaintGripperData frame(this, rw, rc, true, resizable, false);
    g_PaintManager->PaintDockingFrame(mem, frame);
    CString text;
    GetFrameCaptionText(text);
    CRect textRect = m_rcCaption;
    if (pBar)
      pBar->CalcCaptionTextRect(textRect);
    else
      textRect.right = std::max(textRect.left, m_rcCloseButton.left);
    textRect.DeflateRect(2, 0);
    const HWND hFocus = ::GetFocus();
    const bool active = hFocus && (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus));
    if (!m_rcCaption.IsRectEmpty()) {
      CSolPaintManager::PaintCaptionData caption(this, m_rcCaption, textRect, active, true, false, resizable,
                                                 text.IsEmpty() ? nullptr : text.GetString(), false);
      g_PaintManager->PaintGripper(mem, caption);
    }
    if (pBar) pBar->NcButtonsPaint(mem);
  }
  ::ReleaseDC(m_hWnd, hdc);
}

// Runs a modal loop, so it returns when the sizing ends, not when it begins. A fixed-mode bar that
// does not show its content while dragged is left to the dock context's own sizing instead.
void CSolMiniDockFrameWnd::BeginResize(int nHit, CPoint ptScreen) {
  CSolPopupMenuWnd::CancelMenuTracking();
  CSolControlBar* pBar = GetControlBar();
  if (pBar && pBar->IsFixedMode() && !pBar->IsShowContentWhenDragging()) {
    if (pBar->m_pDockContext) pBar->m_pDockContext->StartResize(nHit, ptScreen);
    return;
  }
  if (!rules::hit::IsSizing(nHit) || m_nResizeHit) return;
  m_nResizeHit = nHit;
  if (pBar && !pBar->IsFixedMode() && (GetStyle() & kSnapToBars))
    ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetStyle() & ~kSnapToBars);
  // On top without taking the activation back from the frame that was just activated.
  SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  CSolMouseCaptureSink::SetCapture(m_hWnd);
  GetWindowRect(&m_rcResizeStart);
  const HWND hWnd = m_hWnd;
  while (::IsWindow(hWnd) && m_nResizeHit) {
    ::WaitMessage();
    MSG msg;
    // Messages are looked at without being removed, so one that ends the sizing, such as a key or
    // a command, stays in the queue for the normal loop. The button release goes through
    // AfxPumpMessage and reaches WindowProc, which calls EndResize.
    while (::IsWindow(hWnd) && m_nResizeHit && ::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!::IsWindow(hWnd)) return;  // destroyed by a message sent while peeking
      if (msg.message == WM_ACTIVATEAPP || msg.message == WM_COMMAND ||
          (msg.message >= WM_KEYFIRST && msg.message <= 0x0109)) {
        EndResize();
        break;
      }
      if (msg.message == WM_MOUSEMOVE) {
        // Empties the queue of mouse moves and uses the cursor's present place once; a resize for
        // each queued move would lag behind the cursor.
        while (::PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
        }
        POINT pt;
        if (::GetCursorPos(&pt)) ResizeTo(pt);
        continue;
      }
      if (::GetCapture() != hWnd) {
        EndResize();
        break;
      }
      // False means that WM_QUIT was taken from the queue. It is posted again so that the outer
      // message loops end too.
      if (!AfxPumpMessage()) {
        ::PostQuitMessage(0);
        if (::IsWindow(hWnd)) EndResize();
        return;
      }
    }
  }
}

void CSolMiniDockFrameWnd::EndResize() {
  m_ptLastResize = CPoint(-1, -1);
  if (!m_nResizeHit) return;
  // Releasing the capture sends WM_CAPTURECHANGED, which calls this method again while
  // m_nResizeHit is still set. The inner call no longer finds the capture here, so it goes no
  // deeper.
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  CSolControlBar* pBar = GetControlBar();
  if (pBar && !pBar->IsFixedMode()) ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetStyle() | kSnapToBars);
  m_nResizeHit = 0;
}

// Makes one step of the sizing for a cursor position in screen coordinates. A fixed-mode bar is
// asked to lay itself out anew and the frame takes the size it answers; for other bars the frame's
// size leads, within limits. The chosen size is stored in the bar without the border.
void CSolMiniDockFrameWnd::ResizeTo(CPoint pt) {
  if (m_bInResizeStep || pt == m_ptLastResize || !m_nResizeHit) return;
  m_ptLastResize = pt;
  CSolControlBar* pBar = GetControlBar();
  if (!pBar) return;
  m_bInResizeStep = true;
  const HWND hWnd = m_hWnd;
  CRect r, client;
  GetWindowRect(&r);
  GetClientRect(&client);
  const int ncW = r.Width() - client.Width(), ncH = r.Height() - client.Height();
  rules::ResizeInput in;
  in.r = ToInt(r);
  in.hit = m_nResizeHit;
  in.point = {pt.x, pt.y};
  in.fixedMode = pBar->IsFixedMode() != FALSE;
  in.minWidth = std::max(ncW, pBar->GetMinWidth());
  in.minHeight = std::max(ncH, pBar->GetMinHeight());
  const rules::ResizeStep step = rules::ResizeFrameTo(in);
  const CRect work = WorkAreaOf(this);
  if (in.fixedMode) {
    const bool across = step.hit == HTLEFT || step.hit == HTRIGHT;
    const CSize answer = across
                             ? pBar->CalcDynamicLayout(std::max(0, step.r.width() - ncW), LM_HORZ | LM_COMMIT)
                             : pBar->CalcDynamicLayout(std::max(0, step.r.height() - ncH - CyFrame()),
                                                       LM_HORZ | LM_LENGTHY | LM_COMMIT);
    if (::IsWindow(hWnd) && (answer.cx != pBar->m_nFloatWidth || answer.cy != pBar->m_nFloatHeight)) {
      pBar->m_nFloatWidth = answer.cx;
      pBar->m_nFloatHeight = answer.cy;
      const int w = answer.cx + ncW, h = answer.cy + ncH;
      int left = r.left, top = r.top;
      // A mirrored edge keeps the far edge where the sizing began.
      if (step.mirrored && m_nResizeHit == HTLEFT) left = m_rcResizeStart.right - w;
      if (step.mirrored && m_nResizeHit == HTTOP) top = m_rcResizeStart.bottom - h;
      pBar->m_ptFloatPos = CPoint(left, top);
      MoveWindow(left, top, w, h, TRUE);
      if (::IsWindow(hWnd)) {
        SendMessage(WM_NCPAINT);
        RecalcLayout();
        pBar->RedrawWindow(nullptr, nullptr,
                           RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
      }
    }
  } else {
    const CSize hint = pBar->QuerySizeHint();
    const rules::IntSize size =
        rules::LimitResizableFrame({step.r.width(), step.r.height()}, {hint.cx, hint.cy}, ToInt(work));
    int left = step.r.left, top = step.r.top;
    // Limiting may have changed the width after the step was computed, so the moving edge is set
    // from the fixed one: with r.right at 500 and a limited width of 250, left becomes 250. An
    // edge that did not move keeps its place.
    if (step.r.left != r.left) left = r.right - size.cx;  // the left edge moved: the right one stays
    if (step.r.top != r.top) top = r.bottom - size.cy;
    pBar->m_nFloatWidth = std::max(0, size.cx - ncW);
    pBar->m_nFloatHeight = std::max(0, size.cy - ncH);
    MoveWindow(left, top, size.cx, size.cy, TRUE);
    if (::IsWindow(hWnd)) {
      RecalcLayout();
      SetTimer(kTimerButtons, 1, nullptr);
    }
  }
  // The messages sent above may have destroyed the frame; its members must not be written then.
  if (::IsWindow(hWnd)) m_bInResizeStep = false;
}

LRESULT CSolMiniDockFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The words are signed, since screen coordinates can be negative with several monitors. The
  // point has a meaning only for the mouse messages, and for WM_MOUSEMOVE it is in client
  // coordinates.
  const CPoint ptMsg(short(LOWORD(lParam)), short(HIWORD(lParam)));
  switch (message) {
    case WM_NCCALCSIZE: {
      // This works for either value of wParam, because the rectangle is also the first member of
      // NCCALCSIZE_PARAMS. The clamps keep a window smaller than its border from getting a
      // negative client area.
      RECT* pRect = reinterpret_cast<RECT*>(lParam);
      if (pRect) {
        pRect->left += CxFrame();
        pRect->right -= CxFrame();
        pRect->top += CyFrame() + CaptionHeight();
        pRect->bottom -= CyFrame();
        if (pRect->right < pRect->left) pRect->right = pRect->left;
        if (pRect->bottom < pRect->top) pRect->bottom = pRect->top;
      }
      return 0;
    }
    case WM_NCHITTEST:
      return OnNcHitTestAt(ptMsg);
    case WM_NCPAINT:
      OnNcPaintFrame();
      return 0;
    case WM_NCACTIVATE: {
      const LRESULT result = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      SendMessage(WM_NCPAINT);
      if (wParam)
        if (CSolControlBar* pBar = GetControlBar())
          pBar->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      return result;
    }
    case WM_SIZE: {
      // A window larger than its work area is cut to it, and that move sizes it again.
      const CRect work = WorkAreaOf(this);
      CRect rw;
      GetWindowRect(&rw);
      rules::IntSize clipped;
      if (rules::ClipSizeToWorkArea({rw.Width(), rw.Height()}, ToInt(work), clipped)) {
        MoveWindow(rw.left, rw.top, clipped.cx, clipped.cy, TRUE);
        return 0;
      }
      const LRESULT result = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      if (::IsWindow(m_hWnd)) OnSizeFrame(UINT(wParam), LOWORD(lParam), HIWORD(lParam));
      return result;
    }
    case WM_GETMINMAXINFO: {
      const LRESULT result = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      if (auto* pInfo = reinterpret_cast<MINMAXINFO*>(lParam)) {
        const CRect work = WorkAreaOf(this);
        pInfo->ptMaxTrackSize.x = std::max<LONG>(0, work.Width());
        pInfo->ptMaxTrackSize.y = std::max<LONG>(0, work.Height());
      }
      return result;
    }
    case WM_WINDOWPOSCHANGED: {
      const LRESULT result = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      if (::IsWindow(m_hWnd)) OnWindowPosChangedFrame(reinterpret_cast<const WINDOWPOS*>(lParam));
      return result;
    }
    case WM_WINDOWPOSCHANGING: {
      const LRESULT result = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      // The bits are gone before SetWindowPos is called, so if that call brings this message back,
      // the test fails and the recursion ends.
      if (GetStyle() & kRemovedStyles) {
        ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, GetStyle() & ~kRemovedStyles);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, kStyleChangeFlags);
      }
      if (GetExStyle() & kRemovedExStyles) {
        ::SetWindowLongPtrW(m_hWnd, GWL_EXSTYLE, GetExStyle() & ~kRemovedExStyles);
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, kStyleChangeFlags);
      }
      return result;
    }
    case WM_NCLBUTTONDOWN:
      if (OnNcLButtonDownFrame(UINT(wParam), ptMsg)) return 0;
      break;
    case WM_NCLBUTTONUP: {
      if (m_nResizeHit) {
        EndResize();
        return 0;
      }
      if (AnyBarDragged()) return 0;
      CSolControlBar* pBar = GetControlBar();
      if (pBar && (pBar->m_nStateFlags2 & CSolControlBar::kNcButtonHover)) {
        CRect rw;
        GetWindowRect(&rw);
        const CPoint pt(ptMsg.x - rw.left, ptMsg.y - rw.top);
        // A click may change the bar's button list, so a copy is walked; the first visible button
        // that takes the click ends the loop.
        for (CSolBarNcAreaButton* p : std::vector<CSolBarNcAreaButton*>(pBar->m_arrNcButtons))
          if (p->OnQueryVisibility() && p->OnNcClick(pt)) return 0;
        return 0;
      }
      break;
    }
    case WM_NCLBUTTONDBLCLK: {
      CRect rw;
      GetWindowRect(&rw);
      if (wParam == HTCAPTION && m_rcCloseButton.PtInRect(CPoint(ptMsg.x - rw.left, ptMsg.y - rw.top)) &&
          !GetControlBar())
        return 0;
      if (CSolControlBar* pBar = GetControlBar()) {
        pBar->ToggleDocking();
        return 0;
      }
      break;
    }
    case WM_NCRBUTTONDOWN:
      if (OnNcRButtonDownFrame(UINT(wParam), ptMsg)) return 0;
      break;
    case WM_NCMOUSEMOVE: {
      const LRESULT result = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      if (::IsWindow(m_hWnd) && !m_nResizeHit && !GetControlBar()) UpdateCloseButtonHover(ptMsg);
      return result;
    }
    case WM_MOUSEMOVE:
      if (m_nResizeHit) {
        CPoint pt = ptMsg;
        ClientToScreen(&pt);
        ResizeTo(pt);
        return 0;
      }
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
      if (m_nResizeHit) {
        EndResize();
        return 0;
      }
      break;
    case WM_CAPTURECHANGED:
      if (HWND(lParam) != m_hWnd) EndResize();
      break;
    case WM_CANCELMODE: {
      const LRESULT result = CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
      CSolPopupMenuWnd::CancelMenuTracking();
      if (::IsWindow(m_hWnd)) EndResize();
      return result;
    }
    case WM_TIMER:
      if (wParam == kTimerButtons || wParam == kTimerCloseHover) {
        OnTimerFrame(UINT_PTR(wParam));
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      return TRUE;
    // Nothing is painted in the client area, which the dock bar is laid over. It is validated
    // because Windows would otherwise keep sending WM_PAINT.
    case WM_PAINT:
      ::ValidateRect(m_hWnd, nullptr);
      return 0;
    default:
      break;
  }
  return CMiniDockFrameWnd::WindowProc(message, wParam, lParam);
}
