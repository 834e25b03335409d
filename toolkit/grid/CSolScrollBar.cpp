/*
 * Docks a scroll bar along an edge of its parent during MFC's WM_SIZEPARENT layout and can paint
 * it through a buffer. Thickness comes from system metrics cached in the object, while the placing
 * itself is worked out by DockScrollBar from plain numbers gathered here. SyncWithPeerBar sets the
 * corner switches that the layout reads, so it has to run before the layout that should respect
 * them.
 */
#include "toolkit/grid/CSolScrollBar.h"

#include <utility>

#include "platform/mfc/base/CRect.h"
#include "platform/mfc/window/AfxRes.h"
#include "platform/mfc/window/CPaintDC.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "toolkit/grid/rules/ScrollRules.h"

IMPLEMENT_DYNCREATE(CSolScrollBar, CScrollBar)

BEGIN_MESSAGE_MAP(CSolScrollBar, CScrollBar)
ON_WM_ERASEBKGND()
ON_WM_PAINT()
ON_WM_SETTINGCHANGE()
ON_MESSAGE(WM_SIZEPARENT, OnSizeParentMsg)
END_MESSAGE_MAP()

CSolScrollBar::CSolScrollBar() { ReadThickness(); }

CSolScrollBar::~CSolScrollBar() = default;

// Read again on subclassing and on a settings change; the new sizes take effect at the next
// layout.
void CSolScrollBar::ReadThickness() {
  m_nHorzBarHeight = ::GetSystemMetrics(SM_CYHSCROLL);
  m_nVertBarWidth = ::GetSystemMetrics(SM_CXVSCROLL);
}

void CSolScrollBar::PreSubclassWindow() {
  CScrollBar::PreSubclassWindow();
  ReadThickness();
}

void CSolScrollBar::PostNcDestroy() {
  CScrollBar::PostNcDestroy();
  // Must stay the last statement, as the object is gone after it. The switch is for bars created
  // with new only.
  if (Switch(kAutoDelete)) delete this;
}

int CSolScrollBar::GetBarAlignment() {
  return kv::toolkit::ScrollBarAlignment(m_nBarAlignment, m_hWnd ? GetStyle() : 0);
}

void CSolScrollBar::SyncWithPeerBar(CSolScrollBar* pPeer) {
  // The peer has to follow this bar directly in the z-order; otherwise both bars keep the switches
  // they have.
  if (!pPeer || !m_hWnd || !pPeer->m_hWnd || ::GetWindow(m_hWnd, GW_HWNDNEXT) != pPeer->m_hWnd) return;
  for (CSolScrollBar* p : {this, pPeer}) {
    p->SetSwitch(kYieldStartCorner, false);
    p->SetSwitch(kYieldEndCorner, false);
  }
  const kv::toolkit::CornerYield y =
      kv::toolkit::PeerCornerYield(GetBarAlignment(), pPeer->GetBarAlignment(), Switch(kNoCornerSharing),
                                   !(GetStyle() & WS_VISIBLE) || !(pPeer->GetStyle() & WS_VISIBLE));
  // Only this bar yields a corner; the peer's switches stay cleared, so the two never both give
  // way.
  SetSwitch(kYieldStartCorner, y.start);
  SetSwitch(kYieldEndCorner, y.end);
}

LRESULT CSolScrollBar::OnSizeParentMsg(WPARAM, LPARAM lParam) {
  return OnSizeParent(reinterpret_cast<AFX_SIZEPARENTPARAMS*>(lParam));
}

LRESULT CSolScrollBar::OnSizeParent(AFX_SIZEPARENTPARAMS* pLayout) {
  // The bar's own style, not IsWindowVisible: a window laid out before its frame shows is
  // hidden through its parents, and its bars must take their places all the same.
  if (!pLayout || !Switch(kTakePartInLayout) || !(GetStyle() & WS_VISIBLE)) return 0;
  using kv::toolkit::IntRect;
  kv::toolkit::ScrollBarDockInput in;
  const RECT& r = pLayout->rect;
  in.remaining = {r.left, r.top, r.right, r.bottom};
  in.side = GetBarAlignment();
  in.horzBarHeight = m_nHorzBarHeight;
  in.vertBarWidth = m_nVertBarWidth;
  in.yield = {Switch(kYieldStartCorner), Switch(kYieldEndCorner)};
  in.arrowWidth = ::GetSystemMetrics(SM_CXHSCROLL);
  in.arrowHeight = ::GetSystemMetrics(SM_CYVSCROLL);
  // A null hDWP means the caller only wants to measure: the remaining rectangle and the totals are
  // updated, but no window is moved and companions are ignored.
  in.placing = pLayout->hDWP != nullptr;
  const HWND hParent = ::GetParent(m_hWnd);
  const HWND companions[2] = {m_hWndStartCompanion, m_hWndEndCompanion};
  const BYTE hideBits[2] = {kHideStartCompanion, kHideEndCompanion};
  bool wasVisible[2] = {false, false};
  for (int i = 0; i < 2 && in.placing; ++i) {
    kv::toolkit::ScrollBarDockCompanion& c = i == 0 ? in.start : in.end;
    if (!companions[i] || !::IsWindow(companions[i])) continue;
    c.exists = true;
    c.hide = Switch(hideBits[i]);
    wasVisible[i] = (::GetWindowLongW(companions[i], GWL_STYLE) & WS_VISIBLE) != 0;
    // A companion that is to be hidden needs no rectangle, so it is not measured.
    if (c.hide) continue;
    RECT rc;
    ::GetWindowRect(companions[i], &rc);
    ::MapWindowPoints(nullptr, hParent, reinterpret_cast<POINT*>(&rc), 2);
    if (::GetWindowLongW(companions[i], GWL_EXSTYLE) & WS_EX_LAYOUTRTL) std::swap(rc.left, rc.right);
    c.rect = {rc.left, rc.top, rc.right, rc.bottom};
  }
  const kv::toolkit::ScrollBarDockResult out = kv::toolkit::DockScrollBar(in);
  pLayout->rect = {out.remaining.left, out.remaining.top, out.remaining.right, out.remaining.bottom};
  pLayout->sizeTotal.cx += out.grown.cx;
  pLayout->sizeTotal.cy += out.grown.cy;
  if (!in.placing) return 0;
  const RECT bar = {out.bar.left, out.bar.top, out.bar.right, out.bar.bottom};
  AfxRepositionWindow(pLayout, m_hWnd, &bar);
  for (int i = 0; i < 2; ++i) {
    const kv::toolkit::ScrollBarDockPlace& p = i == 0 ? out.start : out.end;
    const HWND h = companions[i];
    if (!h || !::IsWindow(h)) continue;
    const UINT quiet = SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOOWNERZORDER;
    if (p.hide) {
      // The call is skipped only for a companion that its own switch hides and that is hidden
      // already.
      if (wasVisible[i] || !Switch(hideBits[i]))
        ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | quiet);
      continue;
    }
    // A companion hidden because the bar was too short comes back once it fits again.
    const UINT show = wasVisible[i] ? 0 : SWP_SHOWWINDOW;
    if (p.place) {
      // DeferWindowPos may return a different handle, so the result has to replace the old one for
      // the windows that follow.
      pLayout->hDWP = ::DeferWindowPos(pLayout->hDWP, h, nullptr, p.rect.left, p.rect.top, p.rect.width(),
                                       p.rect.height(), quiet | show);
    } else if (show) {
      ::SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | quiet | show);
    }
  }
  return 0;
}

BOOL CSolScrollBar::OnEraseBkgnd(CDC* pDC) {
  // OnPaint fills the background in its buffer, so erasing on screen first would only cause
  // flicker.
  if (Switch(kBufferedBarPaint)) return TRUE;
  return CScrollBar::OnEraseBkgnd(pDC);
}

void CSolScrollBar::OnPaint() {
  if (!Switch(kBufferedBarPaint)) {
    Default();
    return;
  }
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  // The control draws itself into the buffer, which reaches the screen in one block.
  CSolMemoryDC buffer(&dc, &client, CSolMemoryDC::MDCF_BUFFER | CSolMemoryDC::MDCF_FILL_BACKGROUND);
  // The buffer's device context travels in wParam, so the control draws there. The buffer is
  // destroyed before dc, while the paint context it copies to is still open.
  DefWindowProc(WM_PAINT, reinterpret_cast<WPARAM>(buffer.GetSafeHdc()), 0);
}

void CSolScrollBar::OnSettingChange(UINT uFlags, LPCWSTR lpszSection) {
  CScrollBar::OnSettingChange(uFlags, lpszSection);
  ReadThickness();
}
