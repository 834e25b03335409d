/*
 * Shows a balloon with text and an icon next to a given rectangle, one second after it is asked
 * for. ShowTipAt measures the text, has the balloon laid out, shapes and places the hidden window
 * and starts a timer; the tick in WindowProc makes it visible. The layout stays in m_balloon, from
 * which PaintContent draws, so the text must be set before ShowTipAt for the size to fit. HideTip
 * stops a waiting tip as well as a visible one and keeps the window for the next showing.
 */
#include "toolkit/controls/popup/CSolPopupMenuTipWnd.h"

#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

using namespace kv::toolkit;

IMPLEMENT_DYNCREATE(CSolPopupMenuTipWnd, CSolPopupBaseWnd)

CSolPopupMenuTipWnd::CSolPopupMenuTipWnd() {
  // A shared icon belongs to the system, so this class must not destroy it.
  m_hIcon = HICON(::LoadImageW(nullptr, MAKEINTRESOURCEW(32516), IMAGE_ICON, 16, 16, LR_SHARED));
  // The tip never animates.
  m_nAnimationKind = 0;
  InitAnimation();
}

CSolPopupMenuTipWnd::~CSolPopupMenuTipWnd() {
  // Destroyed here, while this class's WindowProc override is still in force.
  if (m_hWnd && ::IsWindow(m_hWnd)) DestroyWindow();
}

// A null text counts as empty, and leading white space is removed.
void CSolPopupMenuTipWnd::SetTipText(LPCWSTR lpszText) {
  m_strText = lpszText ? lpszText : L"";
  m_strText.TrimLeft();
}

BOOL CSolPopupMenuTipWnd::ShowTipAt(CWnd* pPopup, const CRect& rcScreen) {
  if (!pPopup || !pPopup->m_hWnd) return FALSE;
  // The window is created on first use and then reused. It is owned by the popup it was created
  // for and is destroyed along with it, so the handle is tested each time.
  if (!m_hWnd || !::IsWindow(m_hWnd)) {
    WNDCLASSW wc = {};
    if (!::GetClassInfoW(::GetModuleHandleW(nullptr), kClassName, &wc)) {
      wc.style = CS_SAVEBITS;
      wc.lpfnWndProc = ::DefWindowProcW;
      wc.hInstance = ::GetModuleHandleW(nullptr);
      wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
      wc.hbrBackground = HBRUSH(COLOR_BTNFACE + 1);
      wc.lpszClassName = kClassName;
      ::RegisterClassW(&wc);
    }
    // Created hidden and without size; the layout below supplies both place and size.
    if (!CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, L"", WS_POPUP, 0, 0, 0, 0, pPopup->m_hWnd,
                  nullptr))
      return FALSE;
  }
  CRect rc = rcScreen;
  rc.NormalizeRect();
  m_rcExclude = rc;
  m_ptTrack = CPoint(rc.left + 6, rc.top + 6);
  // The text's size in the menu font.
  HDC hdc = ::GetDC(nullptr);
  HGDIOBJ old = nullptr;
  if (CSolPaintManager* pm = g_PaintManager.Get())
    old = ::SelectObject(hdc, pm->GetFont(CSolPaintManager::FONT_NORMAL).GetSafeHandle());
  RECT text = {0, 0, 0, 0};
  ::DrawTextW(hdc, m_strText, -1, &text, DT_CALCRECT);
  if (old) ::SelectObject(hdc, old);
  ::ReleaseDC(nullptr, hdc);
  // The limit: the work area (or the whole monitor) of the popup's owner.
  HWND hOwner = ::GetWindow(pPopup->m_hWnd, GW_OWNER);
  // A popup without an owner is used itself, and the nearest monitor is taken if the window lies
  // on none.
  HMONITOR hMon = ::MonitorFromWindow(hOwner ? hOwner : pPopup->m_hWnd, MONITOR_DEFAULTTONEAREST);
  MONITORINFO mi = {sizeof(mi)};
  ::GetMonitorInfoW(hMon, &mi);
  const RECT limit = CSolPopupMenuWnd::g_bWorkAreaLimits ? mi.rcWork : mi.rcMonitor;
  // A missing icon counts as 0 by 0, so the layout gets no size for it.
  m_balloon = LayoutTipBalloon(text.right - text.left, text.bottom - text.top, m_hIcon ? m_cxIcon : 0,
                               m_hIcon ? m_cyIcon : 0, {rc.left, rc.top, rc.right, rc.bottom},
                               {limit.left, limit.top, limit.right, limit.bottom});
  m_nFlags = BYTE((m_balloon.pointerLeft ? kPointerLeft : 0) | (m_balloon.below ? kBelow : 0));
  // The region leaves out its right and bottom edges, hence the added 1: a box ending at 100 is
  // passed as 101.
  HRGN hBox = ::CreateRoundRectRgn(m_balloon.box.left, m_balloon.box.top, m_balloon.box.right + 1,
                                   m_balloon.box.bottom + 1, 12, 10);
  POINT tri[3];
  for (int i = 0; i < 3; ++i) tri[i] = {m_balloon.pointer[i].x, m_balloon.pointer[i].y};
  HRGN hTri = ::CreatePolygonRgn(tri, 3, WINDING);
  // The union is stored in hBox, so the triangle can be deleted right after.
  if (hBox && hTri) ::CombineRgn(hBox, hBox, hTri, RGN_OR);
  if (hTri) ::DeleteObject(hTri);
  // The window is hidden while its shape and place change. A call during a showing also restarts
  // the timer, so the tip waits a full second again.
  const IntRect& w = m_balloon.window;
  ::ShowWindow(m_hWnd, SW_HIDE);
  // From here the system owns the region, which is why hBox is not deleted.
  if (hBox) ::SetWindowRgn(m_hWnd, hBox, FALSE);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, w.left, w.top, w.width(), w.height(), SWP_NOACTIVATE);
  ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  ::SetTimer(m_hWnd, kTimerTip, 1000, nullptr);
  return TRUE;
}

// Stopping the timer matters as much as hiding, since a pending tick would bring the tip back.
void CSolPopupMenuTipWnd::HideTip() {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  ::KillTimer(m_hWnd, kTimerTip);
  ::ShowWindow(m_hWnd, SW_HIDE);
  m_rcExclude.SetRectEmpty();
}

void CSolPopupMenuTipWnd::PaintContent(CDC& dc, BOOL) {
  CSolPaintManager* pm = g_PaintManager.Get();
  if (!pm || !m_hWnd) return;
  HDC hdc = dc.GetSafeHdc();
  // GetWindowRgn copies into an existing region, so an empty one is made first. A window without a
  // region is painted as its whole client rectangle.
  HRGN hRgn = ::CreateRectRgn(0, 0, 0, 0);
  if (::GetWindowRgn(m_hWnd, hRgn) == ERROR) {
    ::DeleteObject(hRgn);
    RECT rc;
    ::GetClientRect(m_hWnd, &rc);
    hRgn = ::CreateRectRgnIndirect(&rc);
  }
  HBRUSH hbrFill = ::CreateSolidBrush(pm->GetColor(24));
  ::FillRgn(hdc, hRgn, hbrFill);
  ::DeleteObject(hbrFill);
  // The 3 pixel frame is drawn first and the 1 pixel frame over its rim, which leaves a thin outer
  // line with a 2 pixel band inside it.
  HBRUSH hbrOuter = ::CreateSolidBrush(pm->GetColor(15)), hbrInner = ::CreateSolidBrush(pm->GetColor(21));
  ::FrameRgn(hdc, hRgn, hbrOuter, 3, 3);
  ::FrameRgn(hdc, hRgn, hbrInner, 1, 1);
  ::DeleteObject(hbrOuter);
  ::DeleteObject(hbrInner);
  ::DeleteObject(hRgn);
  const int top = m_balloon.text.y, left = m_balloon.text.x;
  HGDIOBJ oldFont = ::SelectObject(hdc, pm->GetFont(CSolPaintManager::FONT_NORMAL).GetSafeHandle());
  ::SetBkMode(hdc, TRANSPARENT);
  ::SetTextColor(hdc, pm->GetColor(23));
  // No word wrapping is asked for, as in the measuring, so lines break where they were measured.
  RECT rcText = {left, top, m_balloon.boxWidth, top + m_balloon.boxHeight};
  ::DrawTextW(hdc, m_strText, -1, &rcText, DT_NOCLIP);
  ::SelectObject(hdc, oldFont);
  if (m_hIcon)
    ::DrawIconEx(hdc, m_balloon.icon.x, m_balloon.icon.y, m_hIcon, m_cxIcon, m_cyIcon, 0, nullptr, DI_NORMAL);
}

LRESULT CSolPopupMenuTipWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The timer is stopped on its first tick, so it shows the tip once. SW_SHOWNA leaves the
  // activation with the menu, and UpdateWindow paints at once.
  if (message == WM_TIMER && wParam == kTimerTip) {
    ::KillTimer(m_hWnd, kTimerTip);
    ::ShowWindow(m_hWnd, SW_SHOWNA);
    ::UpdateWindow(m_hWnd);
    return 0;
  }
  // A click on the tip must not activate it and so take the activation from the menu.
  if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return CSolPopupBaseWnd::WindowProc(message, wParam, lParam);
}
