/*
 * Passes a control's tool hit test on to the tool bar beneath it and starts such tests from mouse
 * moves. SolToolBarTipOnMessage calls the target's OnToolHitTest, from which a control can call
 * SolToolBarHitTest. The caller's TOOLINFOW keeps its window and rectangle.
 */
#include "toolkit/controls/common/SolToolBarTip.h"

#include <cstdlib>

#include "platform/mfc/window/CWnd.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

BOOL SolIsToolControlBar(const CWnd* pWnd) {
  CRuntimeClass* pClass = CSolToolkitClasses::Get().pToolControlBar;
  return pWnd && pClass && pWnd->IsKindOf(pClass);
}

BOOL SolToolBarHitTest(const CWnd& control, CWnd* pBar, CPoint point, TOOLINFOW* pTI, BOOL bTipShowing,
                       const std::function<void(LPCWSTR)>& setTip) {
  if (!SolIsToolControlBar(pBar) || !pBar->GetSafeHwnd() || !control.GetSafeHwnd()) return FALSE;
  TOOLINFOW local = {};
  local.cbSize = sizeof local;
  TOOLINFOW* pInfo = pTI ? pTI : &local;
  const HWND hSavedWnd = pInfo->hwnd;
  const RECT rcSaved = pInfo->rect;
  POINT pt = point;
  ::MapWindowPoints(control.GetSafeHwnd(), pBar->GetSafeHwnd(), &pt, 1);
  ::MapWindowPoints(control.GetSafeHwnd(), pBar->GetSafeHwnd(), reinterpret_cast<POINT*>(&pInfo->rect), 2);
  pInfo->hwnd = pBar->GetSafeHwnd();
  pInfo->lpszText = nullptr;
  const INT_PTR nHit = pBar->OnToolHitTest(CPoint(pt), pInfo);
  LPWSTR text = pInfo->lpszText;
  if (nHit != -1 && text && text != LPSTR_TEXTCALLBACKW && !bTipShowing) setTip(text);
  // The callback marker is not an allocated string and must never reach free.
  if (text && text != LPSTR_TEXTCALLBACKW) std::free(text);
  pInfo->lpszText = nullptr;
  pInfo->hwnd = hSavedWnd;
  pInfo->rect = rcSaved;
  return TRUE;
}

void SolToolBarTipOnMessage(CWnd& control, const MSG& msg) {
  // The window the pointer was last seen on: the hit test runs when it comes onto another.
  static HWND s_hLast = nullptr;
  // The static is shared by every control, so returning to a window after visiting another counted
  // one runs the test again.
  if (msg.message != WM_MOUSEMOVE || msg.hwnd == s_hLast) return;
  if (msg.hwnd != control.GetSafeHwnd() && !::IsChild(control.GetSafeHwnd(), msg.hwnd)) return;
  s_hLast = msg.hwnd;
  CWnd* pTarget = CWnd::FromHandlePermanent(msg.hwnd);
  if (!pTarget) return;
  // The casts keep the sign: 0xFFFF becomes -1, a point just outside the client area.
  POINT pt = {short(LOWORD(msg.lParam)), short(HIWORD(msg.lParam))};
  TOOLINFOW ti = {};
  ti.cbSize = sizeof ti;
  pTarget->OnToolHitTest(CPoint(pt), &ti);
}
