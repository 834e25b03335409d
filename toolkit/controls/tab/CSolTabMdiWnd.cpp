/*
 * Keeps a tab strip in step with the child windows of an MDI client, using the child's HWND as the
 * item's data. A hook on the client sees children created, activated and destroyed, updates a
 * known item at once and posts the sync timer for a full pass. Going the other way, a selection
 * made in the strip sends WM_MDIACTIVATE. m_bSynchronizing is set while the strip follows the
 * client, so the two directions don't set each other off. Strip and client draw their own borders
 * and leave out the side where they meet.
 */
#include "toolkit/controls/tab/CSolTabMdiWnd.h"

#include <cwchar>
#include <cwctype>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CDocument.h"
#include "platform/mfc/window/CPaintDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "platform/mfc/window/CMDIFrameWnd.h"

using namespace kv::toolkit;

namespace {

// Timers 1 and 2 belong to the base strip, so this id must stay different from them.
constexpr UINT_PTR kSyncTimer = 3;
constexpr int kBorder = 2;

// Moves the rectangle's edges in by the border on every side but the one given (-1: all).
void DeflateExcept(RECT& rc, int nSide, int nBy) {
  if (nSide != kTabLeft) rc.left += nBy;
  if (nSide != kTabTop) rc.top += nBy;
  if (nSide != kTabRight) rc.right -= nBy;
  if (nSide != kTabBottom) rc.bottom -= nBy;
}

// Extends the rectangle by the border on the one side given.
void InflateSide(RECT& rc, int nSide, int nBy) {
  switch (nSide) {
    case kTabLeft:
      rc.left -= nBy;
      break;
    case kTabTop:
      rc.top -= nBy;
      break;
    case kTabRight:
      rc.right += nBy;
      break;
    case kTabBottom:
      rc.bottom += nBy;
      break;
    default:
      break;
  }
}

// The strip's side facing the MDI client: a top strip faces it with its bottom.
int OppositeSide(int nSide) {
  switch (nSide) {
    case kTabTop:
      return kTabBottom;
    case kTabBottom:
      return kTabTop;
    case kTabLeft:
      return kTabRight;
    case kTabRight:
      return kTabLeft;
    default:
      return -1;
  }
}

// The one text the strip hands out for an item; it is copied before the next is asked.
CString& ItemTextBuffer() {
  static CString s;
  return s;
}

}  // namespace

CSolTMWI<CSolTabWnd>::CSolTMWI() : CSolHookSink(true) {}

// Unhooks first, while this object is still whole: the client's window procedure must not call
// into it afterwards.
CSolTMWI<CSolTabWnd>::~CSolTMWI() { UnhookAllWindows(); }

// Hooks the client after the base has made the strip; without a client the strip is created
// unhooked. The first sync waits 10 ms for the timer, and so runs from the message loop rather
// than inside creation.
BOOL CSolTMWI<CSolTabWnd>::Create(CWnd* pParentWnd, const RECT& rect, UINT nID, DWORD dwWindowStyle,
                                  DWORD dwTabStyle, CCreateContext* pContext) {
  if (!CSolTabWnd::Create(pParentWnd, rect, nID, dwWindowStyle, dwTabStyle, pContext)) return FALSE;
  if (HWND hClient = GetMdiClient()) {
    if (!IsHooked(hClient) && !ChangeWindowHook(hClient, false, true)) return FALSE;
  }
  SetTimer(kSyncTimer, 10);
  return TRUE;
}

CWnd* CSolTMWI<CSolTabWnd>::GetMdiFrame() { return GetParent(); }

// Uses the frame's own handle for a CMDIFrameWnd; otherwise looks through the frame's direct
// children for a class name that holds "mdiclient" in any letter case, so longer names with that
// part are found too. Returns null when there is none.
HWND CSolTMWI<CSolTabWnd>::GetMdiClient() {
  CWnd* pFrame = GetMdiFrame();
  if (!pFrame) return nullptr;
  if (auto* pMdi = dynamic_cast<CMDIFrameWnd*>(pFrame)) return pMdi->m_hWndMDIClient;
  for (HWND h = ::GetWindow(pFrame->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    wchar_t name[64] = {};
    ::GetClassNameW(h, name, 64);
    for (wchar_t* p = name; *p; ++p) *p = wchar_t(std::towlower(*p));
    if (std::wcsstr(name, L"mdiclient")) return h;
  }
  return nullptr;
}

// Shows or hides the strip without laying the frame out again, because OnSizeParent calls this in
// the middle of such a layout. The client's frame is recalculated as well, since its border
// depends on whether the strip is visible.
void CSolTMWI<CSolTabWnd>::SyncVisibility() {
  const BOOL bShow = GetItemCount() > 0 && !IsFrameInPrintPreview();
  if (bShow == IsWindowVisible()) return;
  if (bShow) {
    ShowWindow(SW_SHOWNOACTIVATE);
    SetWindowPos(nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  } else {
    ShowWindow(SW_HIDE);
  }
  if (HWND hClient = GetMdiClient())
    ::SetWindowPos(hClient, nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

// For changes outside a parent layout: when the visibility really changed, the frame lays out its
// bars so the client gains or gives up the strip's band.
void CSolTMWI<CSolTabWnd>::UpdateVisibility() {
  const BOOL bWasVisible = IsWindowVisible();
  SyncVisibility();
  if (bWasVisible != IsWindowVisible())
    if (auto* pFrame = dynamic_cast<CFrameWnd*>(GetMdiFrame())) pFrame->RecalcLayout();
  UpdateTabWnd(TRUE);
}

// Walks the active child's siblings, adds an item for a window not yet known and selects the
// active one, then drops items whose window is gone. New items get no text or icon here; those are
// asked from the child.
void CSolTMWI<CSolTabWnd>::SyncWithMdi() {
  // A drag rearranges items in its own message loop, where the sync timer can fire; the pass is
  // skipped then.
  if (m_bSynchronizing || IsDragging()) return;
  m_bSynchronizing = TRUE;
  HWND hClient = GetMdiClient();
  HWND hActive = hClient ? reinterpret_cast<HWND>(::SendMessageW(hClient, WM_MDIGETACTIVE, 0, 0)) : nullptr;
  if (hActive == nullptr) {
    m_bSynchronizing = FALSE;
    return;
  }
  for (HWND h = ::GetWindow(hActive, GW_HWNDFIRST); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    const int n = FindItemByWindow(h);
    if (n < 0) {
      InsertItem(nullptr, nullptr, TRUE, 0, -1, reinterpret_cast<LPARAM>(h), FALSE);
      if (h == hActive) SetSelection(GetItemCount() - 1, TRUE, FALSE);
    } else if (h == hActive) {
      SetSelection(n, TRUE, FALSE);
    }
  }
  // From the end down, so a deletion doesn't shift the items still to be checked.
  for (int i = GetItemCount() - 1; i >= 0; --i)
    if (!::IsWindow(reinterpret_cast<HWND>(GetItemData(i)))) DeleteItems(i, 1, FALSE);
  m_bSynchronizing = FALSE;
  UpdateVisibility();
}

BOOL CSolTMWI<CSolTabWnd>::OnButtonClick(int nHitCode, BOOL bDown, int nButton, UINT nFlags) {
  if (nButton != 1) return FALSE;
  // Read before the base call, which clears the press on release.
  const BOOL bWasPressed = IsPressTracking();
  CSolTabWnd::OnButtonClick(nHitCode, bDown, nButton, nFlags);
  if (!bDown && bWasPressed && (nHitCode == kTabHitClose || nHitCode == kTabHitHelp)) {
    TAB_ITEM_INFO* pItem = GetSelectedItem();
    HWND hChild = pItem ? reinterpret_cast<HWND>(pItem->GetUserData()) : nullptr;
    if (hChild && ::IsWindow(hChild)) {
      // Posted, not sent: the strip drops its press and hover when messages are next pumped, which
      // may be in a modal loop the closing child runs.
      PostMessage(WM_CANCELMODE);
      POINT pt;
      ::GetCursorPos(&pt);
      // The child closes (or asks for help), not the frame.
      ::SendMessageW(hChild, WM_SYSCOMMAND, nHitCode == kTabHitClose ? SC_CLOSE : SC_CONTEXTHELP,
                     MAKELPARAM(pt.x, pt.y));
    }
  }
  return TRUE;
}

BOOL CSolTMWI<CSolTabWnd>::OnItemClick(int nIndex, BOOL bDown, int nButton, UINT nFlags) {
  if (nButton != 1) return FALSE;
  return CSolTabWnd::OnItemClick(nIndex, bDown, nButton, nFlags);
}

// Lets the change go ahead, then activates the child. WM_MDIACTIVATE comes back through the hook,
// which sets m_bSynchronizing and selects the same item, so this method runs again but sends no
// second message.
BOOL CSolTMWI<CSolTabWnd>::OnSelectionChange(int, int nNew, BOOL bBefore) {
  if (bBefore) return TRUE;
  HWND hClient = GetMdiClient();
  if (!m_bSynchronizing && !IsDragging() && hClient) {
    HWND hChild = reinterpret_cast<HWND>(GetItemData(nNew));
    if (nNew >= 0 && ::IsWindow(hChild))
      ::SendMessageW(hClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(hChild), 0);
  }
  if (hClient)
    ::SetWindowPos(hClient, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE |
                       SWP_NOCOPYBITS | SWP_NOOWNERZORDER);
  return TRUE;
}

// Tries the child's small and big icon, then those of its class. The items share m_iconCache, so
// the returned pointer holds the right icon until the next query.
CSolCmdIcon* CSolTMWI<CSolTabWnd>::OnQueryItemIcon(TAB_ITEM_INFO* pItem) {
  HWND hChild = reinterpret_cast<HWND>(pItem->GetUserData());
  HICON hIcon = reinterpret_cast<HICON>(::SendMessageW(hChild, WM_GETICON, ICON_SMALL, 0));
  if (!hIcon) hIcon = reinterpret_cast<HICON>(::SendMessageW(hChild, WM_GETICON, ICON_BIG, 0));
  if (!hIcon) hIcon = reinterpret_cast<HICON>(::GetClassLongPtrW(hChild, GCLP_HICONSM));
  if (!hIcon) hIcon = reinterpret_cast<HICON>(::GetClassLongPtrW(hChild, GCLP_HICON));
  if (!hIcon) return nullptr;
  // A 16 x 16 copy: the child keeps its own.
  HICON hSmall = static_cast<HICON>(::CopyImage(hIcon, IMAGE_ICON, 16, 16, 0));
  if (!hSmall) return nullptr;
  m_iconCache.AssignIcon(hSmall, FALSE);
  return m_iconCache.IsEmpty() ? nullptr : &m_iconCache;
}

// Prefers the document's title, then the frame's, with the window number added when it is above 0,
// as in "Report:2"; failing both, the window text cut to 255 characters. The pointer refers to a
// shared buffer that the next call overwrites.
LPCWSTR CSolTMWI<CSolTabWnd>::OnQueryItemText(TAB_ITEM_INFO* pItem) {
  HWND hChild = reinterpret_cast<HWND>(pItem->GetUserData());
  CString& text = ItemTextBuffer();
  text.Empty();
  if (auto* pFrame = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(hChild))) {
    if (CDocument* pDoc = pFrame->GetActiveDocument()) text = pDoc->GetTitle();
    if (text.IsEmpty()) text = pFrame->GetTitle();
    auto* pChild = dynamic_cast<CMDIChildWnd*>(pFrame);
    if (!text.IsEmpty() && pChild && pChild->m_nWindow > 0) {
      wchar_t number[16];
      std::swprintf(number, 16, L":%d", pChild->m_nWindow);
      text += number;
    }
  }
  if (text.IsEmpty() && ::IsWindow(hChild)) {
    wchar_t buf[256] = {};
    ::GetWindowTextW(hChild, buf, 256);
    text = buf;
  }
  return text;
}

void CSolTMWI<CSolTabWnd>::OnItemInserted(int, TAB_ITEM_INFO*) {
  if (!m_bSynchronizing && !IsDragging() && GetItemCount() == 1) UpdateVisibility();
}

void CSolTMWI<CSolTabWnd>::OnAllItemsRemoved(BOOL bBefore) {
  if (bBefore && !m_bSynchronizing && !IsDragging() && GetSafeHwnd()) UpdateVisibility();
}

int CSolTMWI<CSolTabWnd>::StripSideOfClient() {
  if (!GetSafeHwnd() || !IsWindowVisible()) return -1;
  int nSide = GetOrientation();
  // In a right-to-left frame a left strip stands on the right, and the other way round.
  CWnd* pFrame = GetMdiFrame();
  if (pFrame && (pFrame->GetExStyle() & WS_EX_LAYOUTRTL) && (nSide == kTabLeft || nSide == kTabRight))
    nSide = nSide == kTabLeft ? kTabRight : kTabLeft;
  return nSide;
}

// Turns the proposed window rectangle into the client area. For a 400 x 300 client at 0, 0 under a
// top strip the border gives 2, 0, 398, 298; with the strip hidden the top moves to 2 as well. The
// margins come off next, and the clamps keep a tiny window from getting a negative size.
void CSolTMWI<CSolTabWnd>::OnMdiClientNcCalcSize(HWND, NCCALCSIZE_PARAMS* pParams) {
  RECT& rc = pParams->rgrc[0];
  DeflateExcept(rc, StripSideOfClient(), kBorder);
  for (const CRect* m : {&m_rcMargins1, &m_rcMargins2}) {
    rc.left += m->left;
    rc.top += m->top;
    rc.right -= m->right;
    rc.bottom -= m->bottom;
  }
  if (rc.right < rc.left) rc.right = rc.left;
  if (rc.bottom < rc.top) rc.bottom = rc.top;
  OnMdiClientCalcFrame(rc);
}

void CSolTMWI<CSolTabWnd>::OnMdiClientNcPaint(HWND hClient) {
  CRect rcWindow, rcClient;
  ::GetWindowRect(hClient, &rcWindow);
  ::GetClientRect(hClient, &rcClient);
  ::MapWindowPoints(hClient, nullptr, reinterpret_cast<POINT*>(&rcClient), 2);
  // The client rectangle must be shifted first: the next line sets the window's left and top to 0.
  rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
  rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
  HDC hdc = ::GetWindowDC(hClient);
  if (!hdc) return;
  {
    CDC dc;
    dc.Attach(hdc);
    dc.ExcludeClipRect(&rcClient);
    CSolPaintManager* pPM = g_PaintManager.Get();
    dc.FillSolidRect(&rcWindow, pPM->GetColor(COLOR_3DFACE));
    CRect rcInner = rcWindow;
    DeflateExcept(rcInner, StripSideOfClient(), kBorder);
    if (rcInner != rcClient) PaintMdiClientMargins(dc, rcWindow, rcInner);
    CRect rcBorder = rcWindow;
    // Pushed 2 pixels past the window on the strip's side, the border's edge there falls outside
    // and isn't seen.
    InflateSide(rcBorder, StripSideOfClient(), kBorder);
    pPM->PaintMdiClientBorder(dc, rcBorder, this, 0);
    dc.Detach();
  }
  ::ReleaseDC(hClient, hdc);
}

void CSolTMWI<CSolTabWnd>::OnStripNcPaint() {
  CRect rcWindow, rcClient;
  GetWindowRect(&rcWindow);
  GetClientRect(&rcClient);
  ClientToScreen(&rcClient);
  rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
  rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
  CWindowDC dc(this);
  dc.ExcludeClipRect(&rcClient);
  CSolPaintManager* pPM = g_PaintManager.Get();
  dc.FillSolidRect(&rcWindow, pPM->GetColor(COLOR_3DFACE));
  CRect rcBorder = rcWindow;
  InflateSide(rcBorder, OppositeSide(GetOrientation()), kBorder);
  pPM->PaintMdiClientBorder(dc, rcBorder, this, 0);
}

// The frame messages are fully answered here, so the client's default edges are neither computed
// nor drawn; the other messages go on to the base sink.
bool CSolTMWI<CSolTabWnd>::DispatchHookedMessage(LRESULT& lResult, HWND hWnd, UINT nMsg, WPARAM& wParam,
                                                 LPARAM& lParam) {
  switch (nMsg) {
    case WM_NCCALCSIZE:
      if (wParam) {
        OnMdiClientNcCalcSize(hWnd, reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam));
      } else {
        RECT* pRect = reinterpret_cast<RECT*>(lParam);
        NCCALCSIZE_PARAMS params = {};
        params.rgrc[0] = *pRect;
        OnMdiClientNcCalcSize(hWnd, &params);
        *pRect = params.rgrc[0];
      }
      lResult = 0;
      return true;
    case WM_NCPAINT:
      OnMdiClientNcPaint(hWnd);
      lResult = 0;
      return true;
    case WM_WINDOWPOSCHANGING:
      reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_FRAMECHANGED;
      break;
    case WM_MDIDESTROY: {
      const int n = FindItemByWindow(reinterpret_cast<HWND>(wParam));
      if (n >= 0) {
        m_bSynchronizing = TRUE;
        DeleteItems(n, 1, TRUE);
        m_bSynchronizing = FALSE;
      }
      // Posted, so the full pass runs after the client has finished with the message.
      PostMessage(WM_TIMER, kSyncTimer, 0);
      break;
    }
    case WM_MDIACTIVATE: {
      const int n = FindItemByWindow(reinterpret_cast<HWND>(wParam));
      if (n >= 0) {
        m_bSynchronizing = TRUE;
        SetSelection(n, TRUE, TRUE);
        m_bSynchronizing = FALSE;
      }
      PostMessage(WM_TIMER, kSyncTimer, 0);
      break;
    }
    case WM_MDICREATE:
    case WM_MDIREFRESHMENU:
      PostMessage(WM_TIMER, kSyncTimer, 0);
      break;
    default:
      break;
  }
  return CSolHookSink::DispatchHookedMessage(lResult, hWnd, nMsg, wParam, lParam);
}

LRESULT CSolTMWI<CSolTabWnd>::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_WINDOWPOSCHANGING:
      reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_FRAMECHANGED;
      break;
    case WM_NCCALCSIZE: {
      if (!IsWindowVisible()) break;
      RECT* pRect =
          wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      DeflateExcept(*pRect, OppositeSide(GetOrientation()), kBorder);
      if (pRect->right < pRect->left) pRect->right = pRect->left;
      if (pRect->bottom < pRect->top) pRect->bottom = pRect->top;
      return 0;
    }
    case WM_NCPAINT:
      OnStripNcPaint();
      return 0;
    case WM_TIMER:
      if (wParam == kSyncTimer) {
        KillTimer(kSyncTimer);
        if (!m_bSynchronizing) SyncWithMdi();
        return 0;
      }
      break;
    case WM_CONTEXTMENU: {
      // The item under the point is selected (and its child activated) before any menu.
      CPoint pt(short(LOWORD(lParam)), short(HIWORD(lParam)));
      // -1 marks a menu asked for by the keyboard, which has no point of its own; the cursor's
      // position is used.
      if (lParam == -1) ::GetCursorPos(&pt);
      ScreenToClient(&pt);
      const int n = HitTest(pt);
      if (n >= 0) SetSelection(n, TRUE, TRUE);
      return 0;
    }
    default:
      break;
  }
  return CSolTabWnd::WindowProc(message, wParam, lParam);
}

IMPLEMENT_DYNCREATE(CSolTabMdiWnd, CSolTabWnd)

CSolTabMdiWnd::CSolTabMdiWnd() = default;
CSolTabMdiWnd::~CSolTabMdiWnd() = default;
