/*
 * Gives a docking bar its window, its place in the process-wide bar list, its message handling,
 * dock-state queries and client painting. Creation runs in a fixed order: Create stores the bar
 * style, PreCreateWindow names the window class, PreSubclassWindow decides whether the bar is
 * standalone, and WM_CREATE turns on docking in the frame. Keyboard messages go through the frames
 * around the bar before its own input, and idle updates refresh the caption state. The flag
 * kDestroying in m_nBarFlags links teardown and idle updates, so that neither runs an update at
 * the wrong moment. The list is shared by all threads and is read or changed under BarListLock.
 */
#include "toolkit/bars/CSolControlBar.h"

#include <algorithm>

#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/base/CSingleLock.h"
#include "platform/mfc/window/CDockBar.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMiniDockFrameWnd.h"
#include "platform/mfc/window/CMiniFrameWnd.h"
#include "toolkit/bars/CSolBarNcAreaButton.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/controls/dialog/SolControlBarRouting.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"

IMPLEMENT_DYNCREATE(CSolControlBar, CControlBar)

BEGIN_MESSAGE_MAP(CSolControlBar, CControlBar)
ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUIMsg)
ON_WM_SIZE()
ON_WM_SHOWWINDOW()
ON_WM_SETFOCUS()
ON_WM_PAINT()
ON_WM_SYSCOLORCHANGE()
ON_WM_SETTINGCHANGE()
ON_WM_NCCALCSIZE()
ON_WM_NCHITTEST()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_CANCELMODE()
ON_WM_CAPTURECHANGED()
ON_WM_NCLBUTTONDOWN()
ON_WM_NCLBUTTONUP()
ON_WM_NCLBUTTONDBLCLK()
ON_WM_NCPAINT()
ON_WM_SETCURSOR()
ON_WM_CONTEXTMENU()
ON_WM_RBUTTONUP()
ON_WM_NCRBUTTONUP()
END_MESSAGE_MAP()

const UINT CSolControlBar::g_nMsgQueryRepositionCalcEffect =
    ::RegisterWindowMessageW(L"CSolControlBar::g_nMsgQueryRepositionCalcEffect");
const UINT CSolControlBar::g_nMsgQueryIcon = ::RegisterWindowMessageW(L"CSolControlBar::g_nMsgQueryIcon");
const UINT CSolControlBar::g_nMsgPutToPopupMenu =
    ::RegisterWindowMessageW(L"CSolControlBar::g_nMsgPutToPopupMenu");
const UINT CSolControlBar::g_nMsgConstructPopupMenu =
    ::RegisterWindowMessageW(L"CSolControlBar::g_nMsgConstructPopupMenu");
const UINT CSolControlBar::g_nMsgCreateTabbedBar =
    ::RegisterWindowMessageW(L"CSolControlBar::g_nMsgCreateTabbedBar");
const UINT CSolControlBar::g_nMsgDrawTackedArea =
    ::RegisterWindowMessageW(L"CSolControlBar::g_nMsgDrawTackedArea");

namespace {

// GetDockBarID returns these ids. kDockFloat is also its answer when no dock bar holds the bar, so
// it does not prove that the bar floats.
constexpr UINT kDockTop = AFX_IDW_DOCKBAR_TOP, kDockBottom = AFX_IDW_DOCKBAR_BOTTOM,
               kDockLeft = AFX_IDW_DOCKBAR_LEFT, kDockRight = AFX_IDW_DOCKBAR_RIGHT,
               kDockFloat = AFX_IDW_DOCKBAR_FLOAT;
constexpr UINT kRedrawTimer = 4101;

// The static is built at first use, so a bar constructed during static initialization still finds
// a list. There is no locking here: callers hold BarListLock.
std::vector<CSolControlBar*>& BarList() {
  static std::vector<CSolControlBar*> list;
  return list;
}

bool g_bBarClassRegistered = false;

// The permanent handle map gives null for a window without a lasting CWnd object and creates no
// temporary wrapper. The class test comes before the static_cast because other children share the
// same parents.
CSolControlBar* BarOf(HWND hWnd) {
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  return pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CSolControlBar)) ? static_cast<CSolControlBar*>(pWnd) : nullptr;
}

// What the resizable dialogs ask of the bars around and inside them.
class CBarRouting : public CSolControlBarRouting {
public:
  BOOL IsControlBarWindow(CWnd* pWnd) override {
    return pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CSolControlBar));
  }
  BOOL ChildBarsPreTranslateMessage(CWnd* pWnd, MSG* pMsg) override {
    return CSolControlBar::ChildBarsPreTranslateMessage(pWnd, pMsg);
  }
  void ChildBarsIdleUpdate(CWnd* pWnd, BOOL bDisableIfNoHndler) override {
    CSolControlBar::ChildBarsIdleUpdate(pWnd, bDisableIfNoHndler);
  }
};

// The bar's caption for Create: the title, else the id's command text without its "&"s, else
// its string; cut at the first line feed.
CString CaptionFor(LPCWSTR lpszTitle, CWnd* pParent, UINT nID) {
  CString text;
  if (lpszTitle) {
    text = lpszTitle;
  } else if (nID != 0 && nID != UINT(-1)) {
    CSolCmdItem* pCmd = nullptr;
    // The command lookup needs a parent with a window, since the profile is found by window. If
    // any step fails, pCmd stays null and the string resource is tried.
    if (g_CmdManager.Get() && pParent && pParent->GetSafeHwnd())
      if (LPCWSTR profile = g_CmdManager->GetProfileNameForWindow(pParent->m_hWnd))
        pCmd = g_CmdManager->GetCommand(profile, nID);
    if (pCmd) {
      text = pCmd->m_strMenuText;
      text.Remove(L'&');
    } else if (g_ResourceManager.Get()) {
      g_ResourceManager->LoadString(text, nID);
    }
  }
  // The cut applies to a given title too: "Tools\nShow the tools" becomes "Tools", and a text that
  // starts with a line feed becomes empty.
  const int nFeed = text.Find(L'\n');
  if (nFeed >= 0) text = text.Left(nFeed);
  return text;
}

}  // namespace

CCriticalSection& CSolControlBar::BarListLock() {
  static CCriticalSection lock;
  return lock;
}

std::vector<CSolControlBar*> CSolControlBar::BarListSnapshot() {
  CSingleLock lock(&BarListLock(), TRUE);
  // The copy is made before the local lock is released, so the caller owns a consistent vector.
  // The pointers in it can still go stale afterwards.
  return BarList();
}

std::vector<CSolControlBar*>& CSolControlBar::BarListForUpdate() { return BarList(); }

// Only the address is compared and pBar is never dereferenced, so a pointer to a bar that is
// already gone may be passed. Null gives false.
bool CSolControlBar::IsBarListed(const CSolControlBar* pBar) {
  CSingleLock lock(&BarListLock(), TRUE);
  const auto& list = BarList();
  return pBar && std::find(list.begin(), list.end(), pBar) != list.end();
}

bool CSolControlBar::RegisterBarClass() {
  // The flag is set only on success, so a failed registration is tried again by the next caller.
  if (g_bBarClassRegistered) return true;
  WNDCLASSW wc = {};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
  // The class starts with the default procedure because the class library subclasses each window
  // while it is being created and routes its messages to the object from then on.
  wc.lpfnWndProc = ::DefWindowProcW;
  wc.hInstance = AfxGetInstanceHandle();
  wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kClassName;
  g_bBarClassRegistered = AfxRegisterClass(&wc) != FALSE;
  return g_bBarClassRegistered;
}

// Members are initialized in the order the class declares them, and m_nNcExtentX reads
// m_nSplitterHeight while m_nNcExtentY reads m_nNcExtentX, so their declarations must keep that
// order. With a small caption of 22 and a frame of 8 pixels, the caption height is 23, the
// splitter min(8, 4) = 4 and both extents 22 + 4 + 1 = 27.
CSolControlBar::CSolControlBar()
    : m_nBarFlags(kCaptionAlwaysAtTop | kHandleSizeParent | kListInPanelsMenu),
      m_nCaptionHeight(::GetSystemMetrics(SM_CYSMCAPTION) + 1),
      m_nCaptionWidth(::GetSystemMetrics(SM_CYSMCAPTION) + 1),
      m_nSplitterHeight(std::min(::GetSystemMetrics(SM_CYFRAME), 4)),
      m_nSplitterWidth(std::min(::GetSystemMetrics(SM_CXFRAME), 4)),
      m_nNcExtentX(::GetSystemMetrics(SM_CYSMCAPTION) + m_nSplitterHeight + 1),
      m_nNcExtentY(m_nNcExtentX),
      m_nTrackerPos(0),
      m_nTrackerDelta(0),
      m_nHorzLength(200),
      m_nHorzThickness(150),
      m_nVertThickness(150),
      m_nVertLength(200),
      m_nFloatWidth(200),
      m_nFloatHeight(200),
      m_rcCaption(0, 0, 0, 0),
      m_rcRowSplitter(0, 0, 0, 0),
      m_rcNextSplitter(0, 0, 0, 0),
      m_rcPrevSplitter(0, 0, 0, 0),
      m_nTrackFlags(kFitChildWindow),
      m_nPendingLength(0),
      m_ptFloatPos(0, 0),
      m_ptGrabFloat(0, 0),
      m_ptGrabHorz(0, 0),
      m_ptGrabVert(0, 0),
      m_nStateFlags2(0),
      m_ptLastTrack(-1, -1) {
  // The first bar makes the bars known to the dialogs (unless another routing is installed).
  static CBarRouting routing;
  if (!CSolControlBarRouting::Installed()) CSolControlBarRouting::Installed() = &routing;
  InstallBarFrameServices();
  RegisterBarClass();
  // The bar is listed before derived constructors run and before it has a window, so code that
  // walks the list must expect a null m_hWnd.
  CSingleLock lock(&BarListLock(), TRUE);
  BarList().push_back(this);
}

CSolControlBar::~CSolControlBar() {
  {
    // The inner scope frees the lock before the buttons are deleted, so the list is held only for
    // the removal.
    CSingleLock lock(&BarListLock(), TRUE);
    auto& list = BarList();
    auto it = std::find(list.begin(), list.end(), this);
    if (it != list.end()) list.erase(it);
  }
  // WM_NCDESTROY normally frees the buttons earlier. This call covers a bar whose window was never
  // created.
  NcButtonsDelete();
}

BOOL CSolControlBar::Create(LPCWSTR lpszTitle, CWnd* pParent, UINT nID, DWORD dwStyle) {
  if (!RegisterBarClass()) return FALSE;
  // This must be set before the window is created, because PreSubclassWindow reads it during
  // creation. The mask keeps the low word and the gripper bit 0x400000; the mask 0xFFBF0000 below
  // is its exact complement. As a window style that bit is WS_DLGFRAME, so letting it through
  // would give the window a dialog border.
  m_dwStyle = dwStyle & 0x40FFFF;
  const CString caption = CaptionFor(lpszTitle, pParent, nID);
  LPCWSTR cls =
      AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursorW(nullptr, IDC_ARROW), ::GetSysColorBrush(COLOR_BTNFACE));
  if (!CWnd::Create(cls, caption.GetString(), (dwStyle & 0xFFBF0000) | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                    pParent, nID))
    return FALSE;
  if (GetExStyle() & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING))
    ModifyStyleEx(WS_EX_LAYOUTRTL | WS_EX_RTLREADING, 0, SWP_FRAMECHANGED);
  return TRUE;
}

BOOL CSolControlBar::PreCreateWindow(CREATESTRUCTW& cs) {
  // Registration is repeated here for bars whose window is created without going through Create.
  // Once it has succeeded, the call costs only a flag test.
  if (!RegisterBarClass()) return FALSE;
  if (!CControlBar::PreCreateWindow(cs)) return FALSE;
  // This replaces whatever class the caller named, including the one Create registers, so the
  // window gets the toolkit's class.
  cs.lpszClass = kClassName;
  return TRUE;
}

void CSolControlBar::PreSubclassWindow() {
  CControlBar::PreSubclassWindow();
  // A bar object can be given a new window after its old one was destroyed. Without this reset,
  // IdleUpdateCmdUI would keep returning early for the new window.
  m_nBarFlags &= ~kDestroying;
  if (!(m_nBarFlags & kStandaloneBar)) {
    CWnd* pParent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
    // Dock bars are control bars themselves, so a docked or floating bar does not match. What
    // remains is a parent such as a dialog or view, where no frame lays the bar out. The window's
    // own style bits are then added to those set by Create.
    if (pParent && !pParent->IsKindOf(RUNTIME_CLASS(CControlBar)) &&
        !pParent->IsKindOf(RUNTIME_CLASS(CFrameWnd))) {
      m_nBarFlags |= kStandaloneBar;
      m_dwStyle |= GetStyle() & 0x40FFFF;
    }
  }
  // Fixed bars (tool bars) leave the tips to the controls they hold.
  if ((m_dwStyle & CBRS_TOOLTIPS) && !IsFixedMode()) EnableToolTips(TRUE);
  // A window can inherit mirroring from its parent. Under WS_EX_LAYOUTRTL client x coordinates run
  // from the right edge, so the style is removed to keep them running from the left.
  if (GetExStyle() & (WS_EX_LAYOUTRTL | WS_EX_RTLREADING))
    ModifyStyleEx(WS_EX_LAYOUTRTL | WS_EX_RTLREADING, 0, SWP_FRAMECHANGED);
}

BOOL CSolControlBar::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  // In help mode the message is left untranslated, so that neither a frame's accelerators nor the
  // bar's own input use it up.
  if (IsFrameInHelpMode(this)) return FALSE;
  if (!(m_nBarFlags & kStandaloneBar)) {
    // The frames around the bar see its messages (accelerators) before the bar's own input.
    CWnd* pOwner = GetOwner();
    CFrameWnd* pFrame = pOwner && pOwner->IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? static_cast<CFrameWnd*>(pOwner)
                                                                             : GetParentFrame();
    // Walks outward from the nearest frame. It stops at a frame whose handle no longer maps back
    // to it or that is its own parent, and the limit of 64 ends the walk if the chain is circular.
    for (int guard = 0; pFrame && guard < 64; guard++) {
      const HWND hFrame = pFrame->m_hWnd;
      if (!hFrame || CWnd::FromHandlePermanent(hFrame) != pFrame) break;
      if (pFrame->PreTranslateMessage(pMsg)) return TRUE;
      // The handle was saved before the call because the frame may be destroyed while it handles
      // the message. Only the handle is tested here, since pFrame may already dangle.
      if (!::IsWindow(hFrame)) break;
      CFrameWnd* pNext = pFrame->GetParentFrame();
      if (pNext == pFrame) break;
      pFrame = pNext;
    }
  }
  return PreTranslateInput(pMsg);
}

LRESULT CSolControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
      // A result of -1 means that creation failed and the window is about to go away, so docking
      // is not touched.
      if (result != -1 && !(m_nBarFlags & kStandaloneBar) && !IsFixedMode()) {
        // The first frame up the parent chain docks the toolkit's way.
        CWnd* pWnd = GetParent();
        // In a floating frame the search goes on from that frame's parent frame, so docking is
        // enabled in the frame behind it and not in the floating one.
        if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd))) pWnd = pWnd->GetParentFrame();
        for (int guard = 0; pWnd && guard < 64 && !pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)); guard++)
          pWnd = pWnd->GetParent();
        if (pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
          FrameEnableDocking(static_cast<CFrameWnd*>(pWnd), CBRS_ALIGN_ANY, true);
      }
      return result;
    }
    case WM_DESTROY:
      m_nBarFlags |= kDestroying;
      break;
    // The buttons go before the base class sees the message, because its handling of WM_NCDESTROY
    // is the last step for the window and may delete the object. No member may be used after that.
    case WM_NCDESTROY:
      m_nBarFlags |= kDestroying;
      NcButtonsDelete();
      break;
    case WM_CLOSE:
      // A bar never closes itself: hiding it is its frame's business.
      m_nBarFlags |= kDestroying;
      return 0;
    // The base handler runs OnSetFocus first, which may pass the focus to a child; only then is a
    // minimized bar expanded.
    case WM_SETFOCUS: {
      const LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
      if (IsMinimizedOnRow()) ExpandOnRow();
      return result;
    }
    case WM_SETTEXT: {
      // The base class stores the new text first, so the caption repaint and the non-client
      // recalculation below work with it.
      const LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
      // A bar floating in the class library's floating frame gives that frame its text.
      CFrameWnd* pMini = m_hWnd ? GetParentFrame() : nullptr;
      if (pMini && pMini->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd)) && m_pDockBar &&
          m_pDockBar->m_bFloating) {
        const LPCWSTR text = reinterpret_cast<LPCWSTR>(lParam);
        m_pDockBar->SetWindowText(text ? text : L"");
        pMini->SetWindowText(text ? text : L"");
        pMini->DelayRecalcLayout(TRUE);
        pMini->SendMessage(WM_NCPAINT);
      }
      if (IsBarWithGripper()) SendMessage(WM_NCPAINT);
      if (!IsFixedMode()) RecalcNcArea();
      return result;
    }
    case WM_DISPLAYCHANGE: {
      const LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
      g_PaintManager.OnDisplayChange(this, int(wParam), CSize(LOWORD(lParam), HIWORD(lParam)));
      return result;
    }
    case WM_THEMECHANGED: {
      const LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
      g_PaintManager.OnThemeChanged(this, wParam, lParam);
      return result;
    }
    case WM_ERASEBKGND:
      // Returning 1 reports the background as erased, which avoids flicker because DoPaint fills
      // it later. With kEraseParentBackground set, the children are clipped out and the base class
      // erases the rest.
      if (!(m_nBarFlags & kEraseParentBackground)) return 1;
      CSolPaintManager::ExcludeChildAreas(reinterpret_cast<HDC>(wParam), m_hWnd);
      break;
    case WM_WINDOWPOSCHANGING:
      // The added flag makes Windows send WM_NCCALCSIZE even when the size stays the same, so the
      // caption and splitter areas are recomputed at each move.
      if (IsDocked() || IsStandalone()) reinterpret_cast<WINDOWPOS*>(lParam)->flags |= SWP_FRAMECHANGED;
      break;
    case WM_WINDOWPOSCHANGED: {
      const LRESULT result = CControlBar::WindowProc(message, wParam, lParam);
      if ((IsDocked() || IsStandalone()) && m_hWnd) {
        if (!IsFixedMode()) ShowHideRebalance();
        // With SWP_FRAMECHANGED set, the non-client area has just been recalculated and only the
        // buttons need placing. Otherwise RecalcNcArea calls SetWindowPos with that flag, which
        // comes back here and takes the first branch, so the nesting ends after one round.
        if (reinterpret_cast<WINDOWPOS*>(lParam)->flags & SWP_FRAMECHANGED)
          NcButtonsReposition();
        else
          RecalcNcArea();
      }
      return result;
    }
    case WM_TIMER:
      if (wParam == kRedrawTimer) {
        // 0x785 combines RDW_INVALIDATE, RDW_ERASE, RDW_ALLCHILDREN, RDW_UPDATENOW, RDW_ERASENOW
        // and RDW_FRAME: the frame, the client area and all children are redrawn before the call
        // returns.
        RedrawWindow(nullptr, nullptr, 0x785);
        return 0;
      }
      break;
    default:
      break;
  }
  return CControlBar::WindowProc(message, wParam, lParam);
}

LRESULT CSolControlBar::OnHelpHitTest(WPARAM, LPARAM lParam) {
  // A drag or other mouse capture is cancelled first, so that it does not go on while help is
  // being looked up.
  if (::GetCapture() == m_hWnd) SendMessage(WM_CANCELMODE);
  const int v = HelpHitTest(CPoint(lParam));
  // HelpHitTest steers the answer: -3 gives 0, -2 gives -1, -1 asks the child under the point, and
  // another value is a hit of its own, so 5 gives 0x10005.
  switch (v) {
    case -3:
      return 0;
    case -2:
      return -1;
    case -1: {
      // The control under the point gives its help context, as in any control bar.
      const HWND hChild = ::ChildWindowFromPoint(m_hWnd, CPoint(lParam));
      // ChildWindowFromPoint returns the bar itself where no child lies. That case, and children
      // with an id of 0 or -1, answer 0. A control with id 1001 (0x3E9) gives 0x103E9.
      const int nID = hChild && hChild != m_hWnd ? ::GetDlgCtrlID(hChild) : 0;
      return nID > 0 ? LRESULT(nID) + 0x10000 : 0;
    }
    default:
      return LRESULT(v) + 0x10000;
  }
}

LRESULT CSolControlBar::OnIdleUpdateCmdUIMsg(WPARAM wParam, LPARAM) {
  IdleUpdateCmdUI(BOOL(wParam));
  return 0;
}

void CSolControlBar::OnSetFocus(CWnd* pOldWnd) {
  CControlBar::OnSetFocus(pOldWnd);
  // A fixed-mode bar keeps the focus itself. Others hand it to their first child, the window they
  // host, if there is one.
  if (IsFixedMode()) return;
  if (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD)) ::SetFocus(hChild);
}

void CSolControlBar::OnSysColorChange() {
  CControlBar::OnSysColorChange();
  g_PaintManager.OnSysColorChange(this);
  g_CmdManager.OnSysColorChange(this);
  OnSettingChangeRecalc();
}

void CSolControlBar::OnSettingChange(UINT uFlags, LPCWSTR lpszSection) {
  CControlBar::OnSettingChange(uFlags, lpszSection);
  g_PaintManager.OnSettingChange(this, uFlags, reinterpret_cast<LPARAM>(lpszSection));
  g_CmdManager.OnSettingChange(this, uFlags, reinterpret_cast<LPARAM>(lpszSection));
  OnSettingChangeRecalc();
}

// An auto-hidden bar turns a request to show into one to hide, so a delayed layout cannot bring it
// back.
void CSolControlBar::DelayShow(BOOL bShow) { CControlBar::DelayShow(IsAutoHidden() ? FALSE : bShow); }

// ---- state -------------------------------------------------------------------------------

UINT CSolControlBar::GetDockBarID() const {
  CWnd* pDock = m_pDockBar;
  // While no dock bar is recorded, the parent window is looked at instead. It counts only if it is
  // a live CDockBar.
  if (!pDock && m_hWnd) pDock = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
  if (pDock && pDock->m_hWnd && ::IsWindow(pDock->m_hWnd) && pDock->IsKindOf(RUNTIME_CLASS(CDockBar)))
    return UINT(pDock->GetDlgCtrlID());
  return kDockFloat;
}

BOOL CSolControlBar::IsDocked() const {
  // A bar without a dock site counts as docked. IsFloating is therefore false for it, even inside
  // a floating frame.
  if (!m_pDockSite) return TRUE;
  const UINT id = GetDockBarID();
  return id == kDockTop || id == kDockBottom || id == kDockLeft || id == kDockRight;
}

BOOL CSolControlBar::IsFloating() const { return !IsDocked() && GetParentFrame() != nullptr; }

BOOL CSolControlBar::IsDockedAtTop() const {
  // Without a dock site the side is read from the style: 0x2800 is CBRS_TOP, the top alignment bit
  // plus the bottom border bit, and either one is enough. The other three sides do the same with
  // their own pairs.
  return m_pDockSite ? GetDockBarID() == kDockTop : (m_dwStyle & 0x2800) != 0;
}
BOOL CSolControlBar::IsDockedAtBottom() const {
  return m_pDockSite ? GetDockBarID() == kDockBottom : (m_dwStyle & 0x8200) != 0;
}
BOOL CSolControlBar::IsDockedAtLeft() const {
  return m_pDockSite ? GetDockBarID() == kDockLeft : (m_dwStyle & 0x1400) != 0;
}
BOOL CSolControlBar::IsDockedAtRight() const {
  return m_pDockSite ? GetDockBarID() == kDockRight : (m_dwStyle & 0x4100) != 0;
}
BOOL CSolControlBar::IsDockedHorizontally() const {
  // 0xAA00 is the top pair 0x2800 joined with the bottom pair 0x8200. IsDockedVertically uses
  // 0x5500, from 0x1400 and 0x4100.
  if (!m_pDockSite) return (m_dwStyle & 0xAA00) != 0;
  return IsDockedAtTop() || IsDockedAtBottom();
}
BOOL CSolControlBar::IsDockedVertically() const {
  if (!m_pDockSite) return (m_dwStyle & 0x5500) != 0;
  return IsDockedAtLeft() || IsDockedAtRight();
}

CFrameWnd* CSolControlBar::GetDockSiteFrame() const {
  if (m_pDockSite) return m_pDockSite;
  CFrameWnd* pFrame = m_hWnd ? GetParentFrame() : nullptr;
  // A floating dock frame is only a holder, so its parent frame is returned as the site.
  if (pFrame && pFrame->IsKindOf(RUNTIME_CLASS(CMiniDockFrameWnd))) pFrame = pFrame->GetParentFrame();
  return pFrame;
}

CSolDockBar* CSolControlBar::GetSolDockBar() const {
  return m_pDockBar && m_pDockBar->IsKindOf(RUNTIME_CLASS(CSolDockBar))
             ? static_cast<CSolDockBar*>(m_pDockBar)
             : nullptr;
}

BOOL CSolControlBar::IsDockSiteInPrintPreview() const {
  if (!m_pDockSite || IsStandalone()) return FALSE;
  return IsFrameInPrintPreview(m_pDockSite);
}

void CSolControlBar::ShowBar(BOOL bShow, BOOL bDelay) {
  if (CFrameWnd* pFrame = GetDockSiteFrame()) pFrame->ShowControlBar(this, bShow, bDelay);
}

void CSolControlBar::ToggleOrActivate(bool bNoHide) {
  CFrameWnd* pFrame = GetDockSiteFrame();
  if (!pFrame || !m_hWnd) return;
  // Fixed-dock bars just flip their visibility, whatever bNoHide says. A resizable bar is hidden
  // only when it shows and hiding is allowed; in the other cases it is shown if needed, raised and
  // given the focus.
  if (IsFixedDockStyle() || (!bNoHide && IsVisible())) {
    pFrame->ShowControlBar(this, !IsVisible(), FALSE);
    return;
  }
  if (!IsVisible()) {
    pFrame->ShowControlBar(this, TRUE, FALSE);
    if (IsFloating()) {
      ShowHideRebalance();
      if (CFrameWnd* pMini = GetParentFrame()) pMini->RecalcLayout();
    }
  }
  CFrameWnd* pParentFrame = GetParentFrame();
  if (pParentFrame && pParentFrame->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd))) pParentFrame->BringWindowToTop();
  SetFocus();
}

BOOL CSolControlBar::EnsureVisible() {
  if (IsStandalone()) return (GetStyle() & WS_VISIBLE) != 0;
  if (IsVisible() && !(m_nStateFlags & delayShow)) return TRUE;
  if (m_nStateFlags & tempHide) return FALSE;
  CFrameWnd* pFrame = GetDockSiteFrame();
  if (!pFrame) return FALSE;
  ToggleOrActivate(false);
  CSolPopupMenuWnd::PassMessagesAndIdle(TRUE);
  // The handle is tested again because messages handled in between may have destroyed the window.
  // IsWindowVisible also checks the parents, so a bar inside a hidden parent gives FALSE here.
  return m_hWnd && ::IsWindow(m_hWnd) && ::IsWindowVisible(m_hWnd);
}

void CSolControlBar::PaintClientBackground(CDC& dc, const CRect& rect) {
  g_PaintManager->PaintControlBarClientArea(dc, rect, this, 0);
}

void CSolControlBar::OnSettingChangeRecalc() {
  if (!(m_nBarFlags & kHandleSizeParent) || IsStandalone()) return;
  CWnd* pParent = m_hWnd ? CWnd::FromHandlePermanent(::GetParent(m_hWnd)) : nullptr;
  CFrameWnd* pFrame = GetParentFrame();
  (void)pParent;
  // A frame that is already laying out its bars is left alone, so a settings change cannot start a
  // second layout inside the first.
  if (!pFrame || pFrame->m_bInRecalcLayout) return;
  CWnd* pTop = GetTopLevelParent();
  if (pTop && pTop->IsIconic()) return;
  // Only a fixed-mode bar in a visible floating frame without frame features is laid out at once.
  // In the other cases the layout is delayed, so several changes in a row can share one pass.
  if (IsFloating() && IsFixedMode() && pFrame->IsWindowVisible() && !LookupFrameFeatures(pFrame, nullptr))
    pFrame->RecalcLayout();
  else
    pFrame->DelayRecalcLayout();
}

void CSolControlBar::RecalcNcArea() {
  // Position, size and order stay as they are; SWP_FRAMECHANGED alone makes Windows ask for the
  // non-client area again. Hidden bars are skipped.
  if (m_hWnd && (GetStyle() & WS_VISIBLE))
    SetWindowPos(
        nullptr, 0, 0, 0, 0,
        SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED | SWP_NOOWNERZORDER | SWP_NOACTIVATE);
}

// ---- frames ------------------------------------------------------------------------------

BOOL CSolControlBar::ChildBarsPreTranslateMessage(CWnd* pParent, MSG* pMsg) {
  if (!pParent || !pMsg || !::IsWindow(pParent->GetSafeHwnd())) return FALSE;
  // The handle is saved because a bar's handler may destroy the parent, after which pParent must
  // not be used. The loop condition tests this copy at each step.
  const HWND hParent = pParent->m_hWnd;
  for (HWND hChild = ::GetWindow(hParent, GW_CHILD); hChild && ::IsWindow(hParent);) {
    // The next sibling is taken first: a bar may go away while it handles the message.
    const HWND hNext = ::GetWindow(hChild, GW_HWNDNEXT);
    if (CSolControlBar* pBar = BarOf(hChild))
      if (pBar->PreTranslateMessage(pMsg)) return TRUE;
    hChild = hNext;
  }
  return FALSE;
}

void CSolControlBar::ChildBarsIdleUpdate(CWnd* pParent, BOOL bDisableIfNoHndler) {
  if (!pParent || !::IsWindow(pParent->GetSafeHwnd())) return;
  const HWND hParent = pParent->m_hWnd;
  for (HWND hChild = ::GetWindow(hParent, GW_CHILD); hChild && ::IsWindow(hParent);) {
    const HWND hNext = ::GetWindow(hChild, GW_HWNDNEXT);
    if (CSolControlBar* pBar = BarOf(hChild)) pBar->IdleUpdateCmdUI(bDisableIfNoHndler);
    hChild = hNext;
  }
}

bool CSolControlBar::IdleUpdateCmdUI(BOOL bDisableIfNoHndler) {
  if (m_nBarFlags & kDestroying) return true;
  if (!::IsWindow(GetSafeHwnd())) return false;
  // The destroying flag doubles as a guard against re-entry: an update started from inside this
  // one returns at the first test. The handle is saved beside it for the check after the call.
  m_nBarFlags |= kDestroying;
  const HWND hWnd = m_hWnd;
  OnUpdateCmdUI(IsStandalone() ? nullptr : GetDockSiteFrame(), bDisableIfNoHndler);
  // The update may have destroyed the bar: then the object is not touched again.
  if (::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == this) m_nBarFlags &= ~kDestroying;
  return true;
}

void CSolControlBar::OnUpdateCmdUI(CFrameWnd*, BOOL) {
  // 0x07 covers kRowResizing, kInRowResizing and kDragging: the caption state stays frozen during
  // a drag, so no repaint disturbs the tracking rectangle.
  if (IsStandalone() || (m_nTrackFlags & 0x07) || !m_hWnd || !IsVisible()) return;
  // Whether the focus is inside the bar decides how its caption draws.
  const BYTE before = m_nStateFlags2 & (kActive | kNcButtonHover);
  // The caption button under the cursor, and whether the focus is inside the bar, decide how
  // its caption draws.
  CPoint pt;
  ::GetCursorPos(&pt);
  CSolBarNcAreaButton* pButton = nullptr;
  HitTestNcButton(pt, &pButton);
  if (pButton)
    m_nStateFlags2 |= kNcButtonHover;
  else
    m_nStateFlags2 &= ~kNcButtonHover;
  const HWND hFocus = ::GetFocus();
  const bool bActive = hFocus && (hFocus == m_hWnd || ::IsChild(m_hWnd, hFocus));
  if (bActive)
    m_nStateFlags2 |= kActive;
  else
    m_nStateFlags2 &= ~kActive;
  // Idle updates come often, so painting happens only on a change. If the focus enters the bar,
  // the bits go from 0 to kActive (1) and the caption is redrawn once; the next pass finds 1 on
  // both sides and paints nothing.
  if ((m_nStateFlags2 & (kActive | kNcButtonHover)) != before) {
    SendMessage(WM_NCPAINT);
    if (CWnd* pParent = GetParent()) pParent->SendMessage(WM_NCPAINT);
  }
}

void CSolControlBar::GetFrameControlBars(bool bExcludeThis, std::vector<CSolControlBar*>& bars, DWORD dwMask,
                                         int x, int y) const {
  EnumerateFrameBars(bExcludeThis ? const_cast<CSolControlBar*>(this) : nullptr, GetDockSiteFrame(), bars,
                     dwMask, x, y);
}

// ---- painting ----------------------------------------------------------------------------

void CSolControlBar::OnPaint() {
  PAINTSTRUCT ps;
  CDC* pDC = BeginPaint(&ps);
  DoPaint(pDC);
  EndPaint(&ps);
}

void CSolControlBar::DoPaint(CDC* pDC) {
  if (!pDC) return;
  CRect rc;
  GetClientRect(&rc);
  if (rc.IsRectEmpty()) return;
  // A child that fills the client area paints it all.
  if ((m_nTrackFlags & kFitChildWindow) && !IsFixedMode()) {
    if (HWND hChild = ::GetWindow(m_hWnd, GW_CHILD)) {
      CRect rcChild;
      ::GetWindowRect(hChild, &rcChild);
      // The child's rectangle is converted to client coordinates so that it can be compared with
      // rc. Only an exact match on a visible child skips the painting; a child one pixel short
      // leaves an edge that is filled below.
      ScreenToClient(&rcChild);
      if (::IsWindowVisible(hChild) && rcChild == rc) return;
    }
  }
  // The children are clipped out before the background is filled, so it does not paint over them
  // and make them flicker.
  CSolPaintManager::ExcludeChildAreas(pDC->GetSafeHdc(), m_hWnd);
  PaintClientBackground(*pDC, rc);
}
