// The menu bar's life, its buttons built from the menu, the MDI child's buttons and the mouse.
// The hooks, the keys and the system menus are in CSolMenuControlBarHook.cpp.
#include "toolkit/bars/CSolMenuControlBar.h"

#include <algorithm>
#include <string>

#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMDIFrameWnd.h"
#include "toolkit/bars/CSolBarMdiButtons.h"
#include "toolkit/bars/CSolDockBar.h"
#include "toolkit/bars/CSolMiniDockFrameWnd.h"
#include "toolkit/bars/rules/MdiButtonRules.h"
#include "toolkit/bars/rules/MenuBarRules.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"

// Reads a menu item by item and makes one button for each, then keeps those buttons and the window
// hooks in step with the active MDI child. RebuildButtons starts from the document menu or the
// frame menu; SyncMdiButtons then adds or removes the buttons of a maximised child, and
// SyncMdiChildHook moves the hook to the child now active. Rebuilds and hook changes can be
// deferred: a pending bit in m_nOptions goes with a posted WM_TIMER, and OnTimer does the work.
// Opening a menu is deferred too, from TrackButtonMenu to OnTrackButtonMenu. OnCreate depends on
// its order: MDI mode first, then the buttons, then taking the menu off the frame, then the hooks.
IMPLEMENT_DYNCREATE(CSolMenuControlBar, CSolToolControlBar)

BEGIN_MESSAGE_MAP(CSolMenuControlBar, CSolToolControlBar)
ON_WM_CREATE()
ON_WM_DESTROY()
ON_WM_TIMER()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_REGISTERED_MESSAGE(CSolToolControlBar::g_nMsgTrackButtonMenu, OnTrackButtonMenu)
END_MESSAGE_MAP()

UINT CSolMenuControlBar::g_nMsgPrepareSystemMenu =
    ::RegisterWindowMessageW(L"CSolMenuControlBar::g_nMsgPrepareSystemMenu");
CSize CSolMenuControlBar::g_sizeButtonDefault(23, 20);
bool CSolMenuControlBar::g_bHideIdleExpandButton = false;
BOOL CSolMenuControlBar::g_bAltKeyInterrupted = FALSE;

namespace {

constexpr DWORD kCmdFlagTemporary = 0x40;  // the sub-menu commands a rebuild removes
constexpr DWORD kCmdFlagDisplayed = 0x10;
constexpr int kMaxMenuText = 1024;

CString ToCString(const std::wstring& s) { return CString(s.c_str()); }

}  // namespace

CSolMenuControlBar::MdiButtonsLayout::MdiButtonsLayout()
    : m_pWndMdiChild(nullptr),
      m_pBar(nullptr),
      m_cxButton(0),
      m_cyButton(0),
      m_cxTotal(0),
      m_cyTotal(0),
      m_nFlags(0) {
  const bool newer = (g_PaintManager.GetOsFlags2() & 0x09) != 0;
  // The system metrics are read once, here, so a layout object kept across a change of metrics
  // still holds the old button size.
  const kv::toolkit::IntSize b = kv::toolkit::MdiCaptionButtonSize(
      newer, ::GetSystemMetrics(SM_CXSMSIZE), ::GetSystemMetrics(SM_CYSMSIZE), ::GetSystemMetrics(SM_CXSIZE),
      ::GetSystemMetrics(SM_CYSIZE));
  m_cxButton = b.cx;
  m_cyButton = b.cy;
}

// Works from m_nFlags and the button size, so GetMdiButtonsLayout has to fill the object before
// this is called.
void CSolMenuControlBar::MdiButtonsLayout::LayoutRects(const RECT& rcButton, bool bHorz) {
  const kv::toolkit::MdiCaptionRects r = kv::toolkit::LayoutMdiCaptionRects(
      m_nFlags, {m_cxButton, m_cyButton}, {rcButton.left, rcButton.top, rcButton.right, rcButton.bottom},
      bHorz);
  auto to = [](const kv::toolkit::IntRect& i) { return CRect(i.left, i.top, i.right, i.bottom); };
  m_rcClose = to(r.close);
  m_rcMaximize = to(r.maximize);
  m_rcRestore = to(r.restore);
  m_rcMinimize = to(r.minimize);
  m_rcHelp = to(r.help);
}

CSolMenuControlBar::CSolMenuControlBar()
    : CSolHookSink(true),
      m_nMdiCmdId(0),
      m_hWndHooked(nullptr),
      m_nKeyFlags(0),
      m_nHighlightIndex(-1),
      m_nPrevHighlightIndex(-1),
      m_nOptions(kMultiRowLayout | kKeyboardSelectsFirst | kReplaceFrameSystemMenu |
                 kReplaceChildSystemMenu) {
  // Registers the class in the shared toolkit table when a bar is built; each further bar stores
  // the same value again.
  CSolToolkitClasses::Get().pMenuControlBar = RUNTIME_CLASS(CSolMenuControlBar);
}

CSolMenuControlBar::~CSolMenuControlBar() {
  // Every window the sink watches lets go of it before the object goes (a bar destroyed
  // without its window's WM_DESTROY, or a frame that outlived the bar).
  UnhookAllWindows();
  RemoveAllButtons();
  // The bar owns this menu: it was loaded by LoadMenuResource or taken off the frame in OnCreate,
  // and a menu that no window holds is not destroyed along with a window.
  if (m_frameMenu.GetSafeHmenu()) m_frameMenu.DestroyMenu();
  if (m_documentMenu.GetSafeHmenu())
    m_documentMenu.Detach();  // the frame's document menus are the application's
}

// Looks for the frame in order of closeness: the dock site, then an owner that is itself a frame,
// then the parent frame. A standalone bar gets null, which callers have to test. The const_cast is
// there because the getters it calls are not const.
CFrameWnd* CSolMenuControlBar::GetBarFrame() const {
  if (IsStandalone()) return nullptr;
  CSolMenuControlBar* self = const_cast<CSolMenuControlBar*>(this);
  if (CFrameWnd* pSite = self->GetDockSiteFrame()) return pSite;
  CWnd* pOwner = self->GetOwner();
  if (pOwner && pOwner->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(pOwner);
  return self->GetParentFrame();
}

CWnd* CSolMenuControlBar::GetHookTargetWnd() const {
  CSolMenuControlBar* self = const_cast<CSolMenuControlBar*>(this);
  // A standalone bar prefers its owner and falls back on its parent; the result may be null.
  if (IsStandalone()) {
    if (CWnd* pOwner = self->GetOwner()) return pOwner;
    return self->GetParent();
  }
  return GetBarFrame();
}

void CSolMenuControlBar::PreSubclassWindow() {
  CSolToolControlBar::PreSubclassWindow();
  // A control attached to an existing window gets no WM_CREATE, so OnCreate would not run for it
  // and the parent is hooked here. When both run, the test of m_hWndHooked keeps OnCreate from
  // hooking a second time.
  if (IsStandalone() && !m_hWndHooked) {
    m_hWndHooked = ::GetParent(m_hWnd);
    if (m_hWndHooked && !IsHooked(m_hWndHooked)) ChangeWindowHook(m_hWndHooked, false);
  }
}

BOOL CSolMenuControlBar::PreTranslateMessage(MSG* pMsg) {
  if (IsStandalone() && FilterHookedMessage(pMsg)) return TRUE;
  return CSolToolControlBar::PreTranslateMessage(pMsg);
}

void CSolMenuControlBar::OnSettingChangeRecalc() {
  CSolToolControlBar::OnSettingChangeRecalc();
  // Only a floating bar goes on from here to lay out the whole frame, and only if that frame is
  // visible and its top-level window is not minimised.
  if (!m_hWnd || !::IsWindow(m_hWnd) || IsStandalone() || !IsFloating()) return;
  CFrameWnd* pFrame = GetBarFrame();
  if (!pFrame || !pFrame->IsWindowVisible()) return;
  CWnd* pTop = pFrame->GetTopLevelParent();
  if (pTop && pTop->IsIconic()) return;
  if (pFrame->m_bInRecalcLayout) return;  // inside its own layout
  pFrame->RecalcLayout(TRUE);
}

void CSolMenuControlBar::OnDraggingStarted() {
  // Keyboard mode and any open button menu are ended before the base class starts the drag.
  m_nKeyFlags &= ~kKeyboardMode;
  UpdateKeyboardHighlight(true);
  if (g_bButtonMenuOpen) CancelAllMenuTracking();
  CSolToolControlBar::OnDraggingStarted();
}

void CSolMenuControlBar::OnDraggingStopped(bool bCancel) {
  CSolToolControlBar::OnDraggingStopped(bCancel);
  // Both sync methods do nothing for the bar being dragged, so a child maximised, restored or
  // switched during the drag is caught up with here.
  if (IsMdiMode() && m_hWnd && ::IsWindow(m_hWnd)) {
    SyncMdiButtons(true);
    RecalcButtonPositions();
  }
}

BOOL CSolMenuControlBar::OnMouseMoveTracking(UINT nFlags, CPoint point) {
  // In keyboard mode, moving onto another button asks for that button's menu. Every other move is
  // swallowed, so the base class does no hover tracking then.
  if (IsKeyboardMode()) {
    const int index = HitTest(point);
    if (index >= 0 && index < GetButtonsCount() && index != m_nHighlightIndex)
      TrackButtonMenu(index, false, false, false);
    return TRUE;
  }
  return CSolToolControlBar::OnMouseMoveTracking(nFlags, point);
}

CSolBarContentExpandButton* CSolMenuControlBar::CreateTrailingButton() {
  // A bar that may wrap into several rows gets no expand button. RebuildButtons accepts the null
  // and leaves m_pTrailingButton alone, and FindGroupButton relies on the same option.
  if (m_nOptions & kMultiRowLayout) return nullptr;
  return CSolToolControlBar::CreateTrailingButton();
}

bool CSolMenuControlBar::TrackButtonMenu(int nIndex, bool, bool, bool bExtra) {
  // The menu of this very button is already open, so a second request counts as done.
  if (g_bButtonMenuOpen && nIndex == m_nMenuButtonIndex) return true;
  if (!EnsureVisible()) return false;
  m_nKeyFlags &= ~kKeyboardMode;
  UpdateKeyboardHighlight(true);
  // The menu is handled only when the posted message arrives, so true means that the request was
  // accepted, not that a menu is open. The index travels in wParam and bExtra in lParam as 1 or 0.
  PostMessage(g_nMsgTrackButtonMenu, WPARAM(nIndex), LPARAM(bExtra ? 1 : 0));
  return true;
}

bool CSolMenuControlBar::IsMdiButtonsAlignedRight() const {
  return g_ResourceManager->OnQueryLangLayout() != FALSE;
}

bool CSolMenuControlBar::IsButtonOrderReversed() const {
  return g_ResourceManager->OnQueryLangLayout() != FALSE;
}

// Where the bar stands comes before the option: a floating docking bar is never multi-row and one
// stretched in its row always is, whatever kMultiRowLayout says. The option decides the remaining
// cases.
bool CSolMenuControlBar::IsMultiRowLayout() const {
  if (IsStandalone()) return false;
  if (m_pDockBar) {
    if (IsFloating()) return false;
    if (IsStretchedInRow()) return true;
  }
  return (m_nOptions & kMultiRowLayout) != 0;
}

int CSolMenuControlBar::FindDocButton() const {
  // The right-hand group button derives from the document button class, so the first test alone
  // would also accept a group button standing at index 0.
  if (GetButtonsCount() > 0 && m_buttons[0]->IsKindOf(RUNTIME_CLASS(CSolBarMdiDocButton)) &&
      !m_buttons[0]->IsKindOf(RUNTIME_CLASS(CSolBarMdiRightButton)))
    return 0;
  return -1;
}

int CSolMenuControlBar::FindGroupButton() const {
  const int count = GetButtonsCount();
  if (count == 0) return -1;
  if (m_buttons[count - 1]->IsKindOf(RUNTIME_CLASS(CSolBarMdiRightButton))) return count - 1;
  if (count > 1) {
    // Without kMultiRowLayout an expand button may stand last, so the group can be one place
    // before it: with 5 buttons, index 4 is tried and then index 3. With the option set there is
    // no expand button to step over.
    const int i = (m_nOptions & kMultiRowLayout) ? count - 1 : count - 2;
    if (m_buttons[i]->IsKindOf(RUNTIME_CLASS(CSolBarMdiRightButton))) return i;
  }
  return -1;
}

void CSolMenuControlBar::RecalcButtonPositions() {
  // The base class places all the buttons in sequence first; what follows only moves the caption
  // group, and an expand button right behind it, within the client area.
  CSolToolControlBar::RecalcButtonPositions();
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  CSolBarContentExpandButton* pExpand = GetTrailingButton();
  if (g_bHideIdleExpandButton && pExpand && pExpand->m_arrHiddenButtons.GetSize() == 0)
    pExpand->SetVisible(false);
  const int count = GetButtonsCount();
  // A caption group that is the bar's only button stays where the base class put it, as does one
  // in a floating bar whose dock bar is not a CSolDockBar.
  if (count < 2 || (IsFloating() && m_pDockBar && !m_pDockBar->IsKindOf(RUNTIME_CLASS(CSolDockBar)))) return;
  const int group = FindGroupButton();
  if (group < 0 || !m_buttons[group]->IsVisible()) return;
  CDockBar* pParentDock = m_pDockBar;
  // The docking side gives the direction only while the dock bar really is the window's parent;
  // otherwise the bar's own alignment style decides.
  const bool horizontal = pParentDock && ::GetParent(m_hWnd) == pParentDock->m_hWnd
                              ? IsDockedHorizontally() != FALSE
                              : (m_dwStyle & (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)) != 0;
  CRect client;
  GetClientRect(&client);
  CSolBarButton* pGroup = m_buttons[group];
  const bool expandFollows =
      pExpand && group + 1 < count && m_buttons[group + 1] == pExpand && pExpand->IsVisible();
  const CRect g = pGroup->GetRect();
  kv::toolkit::IntRect e{};
  if (expandFollows) {
    const CRect er = pExpand->GetRect();
    e = {er.left, er.top, er.right, er.bottom};
  }
  const kv::toolkit::MdiGroupPlacement p =
      kv::toolkit::PlaceMdiCaptionGroup({g.left, g.top, g.right, g.bottom}, expandFollows ? &e : nullptr,
                                        {client.left, client.top, client.right, client.bottom}, horizontal);
  pGroup->SetRect(CRect(p.group.left, p.group.top, p.group.right, p.group.bottom));
  if (expandFollows) {
    pExpand->SetRect(CRect(p.expand.left, p.expand.top, p.expand.right, p.expand.bottom));
    if (g_bHideIdleExpandButton) pExpand->SetVisible(false);
  }
}

CSize CSolMenuControlBar::CalcLayout(DWORD dwMode, int nLength) {
  CSize s = CSolToolControlBar::CalcLayout(dwMode, nLength);
  // Floating bars, standalone bars and most-recently-used width queries keep the base size; only a
  // docked bar is stretched.
  if (IsStandalone() || !m_pDockBar || !m_pDockBar->m_hWnd || IsFloating() || (dwMode & LM_MRUWIDTH))
    return s;
  CFrameWnd* pSite = GetDockSiteFrame();
  if (!pSite || !pSite->m_hWnd) return s;
  CRect client;
  pSite->GetClientRect(&client);
  // The size is only ever raised. With a frame client area of 800 by 600, a horizontal bar of 320
  // becomes 800 wide, and a vertical bar of 120 becomes 300 high, half the client height.
  if (dwMode & (LM_HORZ | LM_HORZDOCK))
    s.cx = std::max(s.cx, LONG(client.Width()));
  else
    s.cy = std::max(s.cy, LONG(client.Height() / 2));
  return s;
}

CMenu* CSolMenuControlBar::GetMenuBarMenu() {
  // The document's menu takes precedence over the frame's as long as it is attached. The result is
  // null when neither exists, and a rebuild then makes no menu buttons.
  if (m_documentMenu.GetSafeHmenu()) return &m_documentMenu;
  if (m_frameMenu.GetSafeHmenu()) return &m_frameMenu;
  return nullptr;
}

HWND CSolMenuControlBar::FindMdiClient() const {
  if (IsStandalone()) return nullptr;
  CFrameWnd* pFrame = GetBarFrame();
  if (!pFrame || !pFrame->m_hWnd) return nullptr;
  if (pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) {
    const HWND h = static_cast<CMDIFrameWnd*>(pFrame)->m_hWndMDIClient;
    if (h && ::IsWindow(h)) return h;
  }
  // A frame that is not a CMDIFrameWnd, or has no valid client handle yet, is searched by window
  // class. The name is lowered and matched as a part, so MDIClient is found and so is a longer
  // class name containing it.
  for (HWND h = ::GetWindow(pFrame->m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
    wchar_t name[513] = {};
    ::GetClassNameW(h, name, 512);
    std::wstring s(name);
    for (wchar_t& c : s) c = wchar_t(::towlower(c));
    if (s.find(L"mdiclient") != std::wstring::npos) return h;
  }
  return nullptr;
}

HWND CSolMenuControlBar::GetActiveMdiChild(BOOL* pbMaximized) {
  // Cleared first, so every null return leaves the caller with FALSE.
  if (pbMaximized) *pbMaximized = FALSE;
  if (!IsMdiMode()) return nullptr;
  // The hooked client is used while its window lives; before hooking, or after it is gone, the
  // frame is searched again.
  const HWND hClient = m_hWndMdiClient && ::IsWindow(m_hWndMdiClient) ? m_hWndMdiClient : FindMdiClient();
  if (!hClient) return nullptr;
  BOOL maximized = FALSE;
  const HWND hChild = HWND(::SendMessageW(hClient, WM_MDIGETACTIVE, 0, LPARAM(&maximized)));
  // A hidden child counts as no child, so its caption buttons are not shown.
  if (!hChild || !::IsWindow(hChild) || !::IsWindowVisible(hChild)) return nullptr;
  if (pbMaximized) *pbMaximized = maximized;
  return hChild;
}

bool CSolMenuControlBar::SyncMdiChildHook() {
  // Returns true although nothing was checked: a standalone bar keeps its hook on the parent, and
  // a dragged or hidden bar is left for a later call.
  if (IsStandalone() || GetDraggedBar() == this || !m_hWnd || !::IsWindowVisible(m_hWnd)) return true;
  const HWND hChild = GetActiveMdiChild(nullptr);
  if (hChild == m_hWndHooked) return true;
  // The old child is released before the new one is hooked, and only if its window still exists.
  // With no active child, m_hWndHooked ends up null and no hook is set.
  if (m_hWndHooked && ::IsWindow(m_hWndHooked)) ChangeWindowHook(m_hWndHooked, true);
  m_hWndHooked = hChild;
  if (hChild) ChangeWindowHook(hChild, false);
  // The class library switches no menu when another child becomes active: the buttons of a
  // maximised child follow the activation here.
  SyncMdiButtons(false);
  OnSettingChangeRecalc();
  return true;
}

// Takes ownership of the button: if the array cannot grow, the button is deleted and false is
// returned.
bool CSolMenuControlBar::InsertMdiButton(int nPos, CSolBarButton* pButton) {
  try {
    m_buttons.InsertAt(nPos, pButton);
  } catch (...) {
    delete pButton;
    return false;
  }
  // Stored indexes at or behind the insertion point move with their buttons. For an insertion at
  // 0, an open menu at index 2 becomes 3, while -1, meaning none, stays below nPos and is left
  // alone.
  for (int* p : {&m_nMenuButtonIndex, &m_nCapturedButtonIndex, &m_nHoverButtonIndex, &m_nHighlightIndex,
                 &m_nPrevHighlightIndex})
    if (*p >= nPos) ++*p;
  return true;
}

// With bRecalc false, the result tells the caller whether buttons were added or removed and a
// layout is due. With bRecalc true, the layout is done here and the result is false. A bar without
// MDI buttons returns true at once.
bool CSolMenuControlBar::SyncMdiButtons(bool bRecalc) {
  if (!HasMdiButtons()) {
    if (bRecalc) OnSettingChangeRecalc();
    return true;
  }
  if (GetDraggedBar() == this) return false;
  BOOL maximized = FALSE;
  const HWND hChild = GetActiveMdiChild(&maximized);
  if (GetButtonsCount() == 0 && !hChild) return false;
  int doc = FindDocButton();
  int group = FindGroupButton();
  bool changed = false;
  if (hChild && maximized) {
    LPCWSTR profile = g_CmdManager->GetProfileNameForWindow(m_hWnd);
    // Both MDI buttons share one command, allocated when a maximised child is first seen and kept
    // until OnDestroy, so later calls reuse it.
    if (!m_nMdiCmdId) {
      CSolCmdItem* pCmd = profile ? g_CmdManager->AllocCommand(profile, 0) : nullptr;
      if (!pCmd) return false;
      pCmd->m_dwFlags |= kCmdFlagDisplayed;
      m_nMdiCmdId = pCmd->m_nCmdID;
    }
    if (group < 0) {
      int pos = GetButtonsCount();
      // The group goes in front of the expand button: with 5 buttons and the expand button at
      // index 4, it is inserted at 4 and the expand button moves to 5.
      if (pos > 0 && IsContentExpandButton(pos - 1)) --pos;
      if (InsertMdiButton(pos, new CSolBarMdiRightButton(this, m_nMdiCmdId, 0))) changed = true;
      group = FindGroupButton();
    }
    // The document button needs the child's system menu as its drop-down, so a child without one
    // gets only the caption group.
    if (doc < 0 && ::GetSystemMenu(hChild, FALSE)) {
      auto* pDoc = new CSolBarMdiDocButton(this, m_nMdiCmdId, 0);
      pDoc->SetMenu(::GetSystemMenu(hChild, FALSE), false, false);
      if (InsertMdiButton(0, pDoc)) changed = true;
      doc = FindDocButton();
      // The insertion at index 0 moved every other button up by one, so the group's index found
      // earlier is out of date.
      group = FindGroupButton();
    }
    // Done on every call, not just after an insertion, because another maximised child may have
    // become active while the buttons stayed.
    if (group >= 0) static_cast<CSolBarMdiDocButton*>(m_buttons[group])->SetMdiChildHwnd(hChild);
    if (doc >= 0) static_cast<CSolBarMdiDocButton*>(m_buttons[doc])->SetMdiChildHwnd(hChild);
  } else {
    if (group >= 0) {
      // The group stands behind the document button, so removing it first leaves index 0 as it
      // was.
      RemoveButton(group, false);
      changed = true;
    }
    doc = FindDocButton();
    if (doc >= 0) {
      RemoveButton(doc, false);
      changed = true;
    }
  }
  if (bRecalc) {
    OnSettingChangeRecalc();
    return false;
  }
  return changed;
}

BOOL CSolMenuControlBar::RebuildButtons(bool bRecalcLayout) {
  ++m_nRebuilds;
  RemoveAllButtons();
  // The old indexes refer to buttons that have just been removed.
  m_nHighlightIndex = m_nPrevHighlightIndex = -1;
  m_nKeyFlags &= ~kKeyboardMode;
  LPCWSTR profile = m_hWnd ? g_CmdManager->GetProfileNameForWindow(m_hWnd) : nullptr;
  // Each sub-menu is given a new command below, so those of the previous build are removed first
  // or they would pile up with every rebuild.
  if (profile) g_CmdManager->RemoveCommandsByFlags(profile, kCmdFlagTemporary, FALSE);
  BOOL result = TRUE;
  if (CMenu* pMenu = GetMenuBarMenu(); pMenu && profile) {
    const HMENU hMenu = pMenu->GetSafeHmenu();
    const int count = ::IsMenu(hMenu) ? ::GetMenuItemCount(hMenu) : -1;
    if (count < 0) result = FALSE;  // a menu destroyed behind the bar's back
    const bool reversed = IsButtonOrderReversed();
    for (int i = 0; result && i < count; ++i) {
      wchar_t text[kMaxMenuText + 1] = {};
      MENUITEMINFOW mii = {};
      mii.cbSize = sizeof mii;
      mii.fMask =
          MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_CHECKMARKS | MIIM_FTYPE | MIIM_DATA | MIIM_STRING;
      mii.dwTypeData = text;
      mii.cch = kMaxMenuText;
      // The handle is tested again on each pass. On failure the loop ends with the buttons made so
      // far, the rest of the method still runs, and the caller gets FALSE.
      if (!::IsMenu(hMenu) || !::GetMenuItemInfoW(hMenu, UINT(i), TRUE, &mii)) {
        result = FALSE;
        break;
      }
      // In reversed order each button is inserted at the front, so File, Edit, View ends up as
      // View, Edit, File.
      const int index = reversed ? 0 : GetButtonsCount();
      // An item with neither an identifier nor a sub-menu has nothing to run or open and is
      // treated like a separator, as a button with command 0.
      if ((mii.fType & MFT_SEPARATOR) || (mii.wID == 0 && !mii.hSubMenu)) {
        if (!InsertButton(index, 0, false)) result = FALSE;
        continue;
      }
      CSolCmdItem* pCmd = nullptr;
      bool windowList = false;
      if (mii.hSubMenu) {
        // A sub-menu item has no command identifier to go by, so its button uses the one in the
        // newly allocated item. The temporary flag lets the next rebuild find it.
        pCmd = g_CmdManager->AllocCommand(profile, 0);
        if (!pCmd) {
          result = FALSE;
          break;
        }
        pCmd->m_dwFlags |= kCmdFlagTemporary | kCmdFlagDisplayed;
        if (IsMdiMode() && !m_strWindowListPopupText.IsEmpty()) {
          // SetWindowListPopupText normalises its text in the same way, so the two can be compared
          // directly.
          const std::wstring name = kv::toolkit::NormalizeMenuText(text);
          windowList = name == std::wstring(m_strWindowListPopupText.GetString());
        }
      } else {
        pCmd = g_CmdManager->GetCommand(profile, mii.wID);
        // A menu attached from outside: its command gets an item before its button is made.
        if (!pCmd) pCmd = g_CmdManager->AllocCommand(profile, mii.wID);
        if (!pCmd) {
          result = FALSE;
          break;
        }
      }
      // Only empty texts are filled in, so texts a command already has are kept.
      if (pCmd->m_strMenuText.IsEmpty()) pCmd->m_strMenuText = text;
      if (pCmd->m_strTipText.IsEmpty()) pCmd->m_strTipText = text;
      if (pCmd->m_strToolbarText.IsEmpty()) pCmd->m_strToolbarText = text;
      if (!InsertButton(index, pCmd->m_nCmdID, false)) {
        result = FALSE;
        break;
      }
      if (mii.hSubMenu) SetButtonMenu(index, mii.hSubMenu, false, false, false);
      if (windowList) SetButtonAppendMdiWindowsMenu(index, true);
    }
  }
  // Added after the menu's buttons and before the MDI sync, which looks for it at the end in order
  // to put the caption group in front of it.
  if (CSolBarContentExpandButton* pExpand = CreateTrailingButton()) {
    m_buttons.Add(pExpand);
    m_pTrailingButton = pExpand;
  }
  bool changed = false;
  if (IsMdiMode()) {
    // While an OLE object is active in place, the caption buttons are not synchronised directly;
    // they change only if SyncMdiChildHook finds that another child is active.
    if (IsOleInPlaceActive()) {
      SyncMdiChildHook();
    } else {
      changed = SyncMdiButtons(false);
      SyncMdiChildHook();
    }
  }
  // A change to the MDI buttons forces a layout even when the caller asked for none.
  if ((bRecalcLayout || changed) && m_hWnd && ::IsWindow(m_hWnd)) {
    Invalidate(TRUE);
    OnSettingChangeRecalc();
    UpdateWindow();
    if (m_pDockBar) {
      CWnd* pParentFrame = GetParentFrame();
      if (pParentFrame && pParentFrame->IsKindOf(RUNTIME_CLASS(CSolMiniDockFrameWnd)))
        pParentFrame->SetWindowPos(nullptr, 0, 0, 0, 0, 0x237);
    }
  }
  return result;
}

BOOL CSolMenuControlBar::LoadMenuResource(UINT nResourceID) {
  // The present menus are dropped before anything is loaded, so after a FALSE result the old ones
  // are gone, while the buttons stay until the next rebuild.
  if (m_frameMenu.GetSafeHmenu()) m_frameMenu.DestroyMenu();
  if (m_documentMenu.GetSafeHmenu()) m_documentMenu.Detach();
  if (!IsStandalone() && (!m_hWnd || !::IsWindow(m_hWnd))) return FALSE;
  if (!g_ResourceManager->LoadMenu(&m_frameMenu, nResourceID)) return FALSE;
  LPCWSTR profile = m_hWnd ? g_CmdManager->GetProfileNameForWindow(m_hWnd) : nullptr;
  if (!profile || !g_CmdManager->UpdateFromMenu(profile, m_frameMenu.GetSafeHmenu(), FALSE, TRUE, TRUE))
    return FALSE;
  return RebuildButtons(true);
}

void CSolMenuControlBar::SetWindowListPopupText(LPCWSTR lpszText) {
  // Null is taken as an empty text, and with an empty text RebuildButtons marks no item as the
  // window list.
  m_strWindowListPopupText = ToCString(kv::toolkit::NormalizeMenuText(lpszText ? lpszText : L""));
}

bool CSolMenuControlBar::HookMdiClient(HWND hWndClient) {
  if (!hWndClient || !ChangeWindowHook(hWndClient, false)) return false;
  // Stored before the sync, because GetActiveMdiChild asks this window for the active child.
  m_hWndMdiClient = hWndClient;
  ::SetWindowPos(hWndClient, nullptr, 0, 0, 0, 0, 0x337);
  SyncMdiChildHook();
  return true;
}

void CSolMenuControlBar::PostSyncMdiChildHook() {
  // A pending rebuild already covers this request, since RebuildButtons syncs the child hook
  // itself in MDI mode.
  if ((m_nOptions & (kSyncPending | kRebuildPending)) || !m_hWnd || !::IsWindow(m_hWnd)) return;
  m_nOptions |= kSyncPending;
  // WM_TIMER is posted directly, with no timer started, so the work runs when the queue reaches it
  // and after the current message has returned.
  PostMessage(WM_TIMER, kTimerSyncHook);
}

void CSolMenuControlBar::PostRebuildButtons() {
  if ((m_nOptions & kRebuildPending) || !m_hWnd || !::IsWindow(m_hWnd)) return;
  m_nOptions |= kRebuildPending;
  // The rebuild takes over a waiting sync. Its message may still be in the queue, but OnTimer
  // finds the bit cleared and does nothing.
  m_nOptions &= ~kSyncPending;
  PostMessage(WM_TIMER, kTimerRebuild);
}

void CSolMenuControlBar::RemoveFrameMenu() {
  if (IsStandalone() || IsOleInPlaceActive()) return;
  CFrameWnd* pFrame = GetBarFrame();
  // A frame without a menu causes no rebuild, so repeated calls cost nothing.
  if (!pFrame || !pFrame->m_hWnd || !::GetMenu(pFrame->m_hWnd)) return;
  ::SetMenu(pFrame->m_hWnd, nullptr);
  PostRebuildButtons();
}

bool CSolMenuControlBar::GetMdiButtonsLayout(MdiButtonsLayout& layout, CSolBarMdiRightButton* pGroup,
                                             bool bHorz) {
  layout.m_pBar = this;
  CWnd* pChild = pGroup ? pGroup->GetCmdTargetWnd() : nullptr;
  layout.m_pWndMdiChild = pChild;
  // Flags of 0 and a false result mean there is no child to draw buttons for; the total size is
  // not set then.
  if (!pChild || !pChild->m_hWnd) {
    layout.m_nFlags = 0;
    return false;
  }
  const HWND h = pChild->m_hWnd;
  bool closeEnabled = false;
  if (HMENU hSys = ::GetSystemMenu(h, FALSE)) {
    MENUITEMINFOW mii = {};
    mii.cbSize = sizeof mii;
    mii.fMask = MIIM_STATE;
    // The close button follows the child's system menu: a missing SC_CLOSE item, or a menu that
    // cannot be read, counts as disabled, just like a greyed one.
    if (::GetMenuItemInfoW(hSys, SC_CLOSE, FALSE, &mii))
      closeEnabled = !(mii.fState & (MFS_GRAYED | MFS_DISABLED));
  }
  const LONG style = ::GetWindowLongW(h, GWL_STYLE), exStyle = ::GetWindowLongW(h, GWL_EXSTYLE);
  layout.m_nFlags =
      BYTE(kv::toolkit::MdiCaptionFlags(closeEnabled, (style & WS_MAXIMIZEBOX) != 0,
                                        (style & WS_MINIMIZEBOX) != 0, (exStyle & WS_EX_CONTEXTHELP) != 0));
  // The group's size depends on which buttons are present, so the flags are worked out first.
  const kv::toolkit::IntSize total =
      kv::toolkit::MdiCaptionGroupSize(layout.m_nFlags, {layout.m_cxButton, layout.m_cyButton}, bHorz);
  layout.m_cxTotal = total.cx;
  layout.m_cyTotal = total.cy;
  return true;
}

// ---- messages ------------------------------------------------------------------------------

int CSolMenuControlBar::OnCreate(LPCREATESTRUCT lpcs) {
  if (CSolToolControlBar::OnCreate(lpcs) == -1) return -1;
  // A bar that finds no frame becomes standalone for good and watches its parent window instead.
  if (IsStandalone() || !GetBarFrame()) {
    m_nBarFlags |= kStandaloneBar;
    if (!m_hWndHooked) {
      m_hWndHooked = ::GetParent(m_hWnd);
      if (m_hWndHooked && !IsHooked(m_hWndHooked)) ChangeWindowHook(m_hWndHooked, false);
    }
    return 0;
  }
  CFrameWnd* pFrame = GetBarFrame();
  const HWND hFrame = pFrame->m_hWnd;
  // An MDI frame's bar knows it before its first build, so that the window-list item is marked.
  if (pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd))) m_nOptions |= kMdiMode;
  // A child window has no menu bar, and GetMenu gives no defined result for one, so only a frame
  // that is not a child is asked.
  if (!(::GetWindowLongW(hFrame, GWL_STYLE) & WS_CHILD)) {
    if (HMENU hMenu = ::GetMenu(hFrame)) {
      // The handle is attached and read before SetMenu takes it off the frame; SetMenu does not
      // destroy the menu it replaces, so the handle stays valid in m_frameMenu.
      m_frameMenu.Attach(hMenu);
      RebuildButtons(false);
      ::SetMenu(hFrame, nullptr);
    }
  }
  // Climbs from a child frame to the top-level window. Both are hooked below, but when they are
  // the same window it is hooked only once.
  HWND hTop = hFrame;
  while ((::GetWindowLongW(hTop, GWL_STYLE) & WS_CHILD) && ::GetParent(hTop)) hTop = ::GetParent(hTop);
  if (!ChangeWindowHook(hTop, false)) return 0;
  if (hTop != hFrame && !ChangeWindowHook(hFrame, false)) return 0;
  if (pFrame->IsKindOf(RUNTIME_CLASS(CMDIFrameWnd)) || IsMdiMode()) {
    m_nOptions |= kMdiMode;
    // The client window may not exist yet while the frame is still being created; a short timer
    // then looks for it again.
    if (HWND hClient = FindMdiClient())
      HookMdiClient(hClient);
    else
      SetTimer(kTimerFindClient, 10, nullptr);
  }
  CSolPopupMenuWnd::PassMessagesAndIdle(FALSE);
  return 0;
}

void CSolMenuControlBar::OnDestroy() {
  if (m_nMdiCmdId) {
    // The profile is looked up by window handle, so the command has to be released while the
    // window still exists.
    if (LPCWSTR profile = g_CmdManager->GetProfileNameForWindow(m_hWnd))
      g_CmdManager->RemoveCommand(profile, m_nMdiCmdId);
    m_nMdiCmdId = 0;
  }
  UnhookAllWindows();
  m_hWndHooked = m_hWndMdiClient = nullptr;
  CSolToolControlBar::OnDestroy();
}

void CSolMenuControlBar::OnTimer(UINT_PTR nIDEvent) {
  switch (nIDEvent) {
    case kTimerSyncHook:
      KillTimer(kTimerSyncHook);
      if (m_nOptions & kSyncPending) {
        // The bit is cleared before the work starts, so a request made during the sync can post a
        // new message; the rebuild below does the same.
        m_nOptions &= ~kSyncPending;
        SyncMdiChildHook();
      }
      return;
    case kTimerRebuild:
      KillTimer(kTimerRebuild);
      if (m_nOptions & kRebuildPending) {
        m_nOptions &= ~kRebuildPending;
        RebuildButtons(true);
      }
      return;
    case kTimerFindClient:
      // The search is made once more and the timer stops, whether or not a client is found.
      KillTimer(kTimerFindClient);
      if (HWND hClient = FindMdiClient()) HookMdiClient(hClient);
      return;
    default:
      CSolToolControlBar::OnTimer(nIDEvent);
  }
}

void CSolMenuControlBar::OnLButtonDown(UINT nFlags, CPoint point) {
  // A press on the button whose menu is open is swallowed, so the base class does not handle it as
  // a new click. The test for a non-negative index keeps a press outside the buttons from matching
  // when no menu button is set.
  if (!IsKeyboardMode() && g_bButtonMenuOpen && HitTest(point) == m_nMenuButtonIndex &&
      m_nMenuButtonIndex >= 0)
    return;
  CSolToolControlBar::OnLButtonDown(nFlags, point);
}

void CSolMenuControlBar::OnLButtonUp(UINT nFlags, CPoint point) {
  // Remembered before the flag is cleared, because the repaint at the end depends on it. The
  // window is tested again there, since handling the click may have destroyed it.
  const bool wasKeyboard = IsKeyboardMode();
  m_nKeyFlags &= ~kKeyboardMode;
  UpdateKeyboardHighlight(false);
  CSolToolControlBar::OnLButtonUp(nFlags, point);
  if (wasKeyboard && m_hWnd && ::IsWindow(m_hWnd)) Invalidate();
}

LRESULT CSolMenuControlBar::OnTrackButtonMenu(WPARAM wParam, LPARAM lParam) {
  CWnd* pCheck = GetHookTargetWnd();
  // Nothing opens while the watched window is disabled, for example by a modal dialog. The state
  // is tested here because it may have changed since the message was posted.
  if ((pCheck && pCheck->m_hWnd && !::IsWindowEnabled(pCheck->m_hWnd)) || GetButtonsCount() == 0) return 0;
  const int index = int(wParam);
  CSolBarButton* pButton = GetButton(index);
  // An index without a button serves as a cancel: keyboard mode ends and open menus close.
  if (!pButton) {
    m_nKeyFlags &= ~kKeyboardMode;
    UpdateKeyboardHighlight(true);
    CancelAllMenuTracking();
    return 0;
  }
  if (pButton->CanTrackMenu() && CSolPopupMenuWnd::IsMenuTracking()) {
    // Calls the base method by name; this class's own override would only post the message again.
    CSolToolControlBar::TrackButtonMenu(index, true, false, lParam != 0);
    return 0;
  }
  const bool wasKeyboard = IsKeyboardMode();
  CancelAllMenuTracking();
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (!wasKeyboard) {
    // On entering keyboard mode, the focused window is told to give up any capture or drag of its
    // own.
    if (HWND hFocus = ::GetFocus()) ::SendMessageW(hFocus, WM_CANCELMODE, 0, 0);
  }
  // With no popup being tracked, or a button that has no menu, the button is only highlighted and
  // the bar waits in keyboard mode.
  m_nKeyFlags |= kKeyboardMode;
  m_nHighlightIndex = index;
  UpdateKeyboardHighlight(true);
  return 0;
}
