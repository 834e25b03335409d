/*
 * Runs a tool bar window that owns a list of button objects, leaves measuring, wrapping and
 * placing them to a separate layout class, and paints them at the rectangles that class assigns. A
 * layout call takes a snapshot of the bar's geometry, opens a measuring DC and wraps the buttons
 * in an adapter, through which the rules write wraps, visibility and rectangles back. Window size
 * and position changes start a recalculation, and painting reads its results, so a change to the
 * button list needs a recalculation before the next paint. Command updates run from the owner or
 * frame through the buttons to their style bits and on to the profile's command item. The menu,
 * captured and hover buttons are kept as indices, which insertion shifts and removal resets.
 */
#include "toolkit/bars/CSolToolControlBar.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/mfc/base/CCriticalSection.h"
#include "platform/mfc/base/CSingleLock.h"
#include "platform/mfc/window/CDockContext.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/bars/rules/NcAreaRules.h"
#include "toolkit/bars/rules/ToolBarButtonRules.h"
#include "toolkit/bars/rules/ToolBarLayout.h"
#include "toolkit/controls/common/RectConversions.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

IMPLEMENT_DYNCREATE(CSolToolControlBar, CSolControlBar)

BEGIN_MESSAGE_MAP(CSolToolControlBar, CSolControlBar)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_MOUSEMOVE()
ON_WM_CANCELMODE()
ON_WM_CAPTURECHANGED()
ON_WM_SETTINGCHANGE()
ON_WM_ERASEBKGND()
ON_REGISTERED_MESSAGE(CSolToolControlBar::g_nMsgTrackButtonMenu, OnTrackButtonMenu)
END_MESSAGE_MAP()

BOOL CSolToolControlBar::g_bButtonMenuOpen = FALSE;
BOOL CSolToolControlBar::g_bButtonMenuKeyboardOpen = FALSE;
BOOL CSolToolControlBar::g_bInHelpModeLoop = FALSE;
// The system hands out this number at run time, the same one for the same string, so the message
// map has to take it through ON_REGISTERED_MESSAGE instead of as a constant.
UINT CSolToolControlBar::g_nMsgTrackButtonMenu =
    ::RegisterWindowMessageW(L"CSolToolControlBar::g_nMsgTrackButtonMenu");
UINT CSolToolControlBar::g_nMsgContinueTrackMenu =
    ::RegisterWindowMessageW(L"CSolToolControlBar::g_nMsgContinueTrackMenu");
CSize CSolToolControlBar::g_sizeButtonDefault(23, 22);
bool CSolToolControlBar::g_bUseLargeButtonIcons = false;
bool CSolToolControlBar::g_bShowButtonTips = true;
bool CSolToolControlBar::g_bShowAccelInButtonTips = false;

namespace {

using kv::toolkit::IntRect;
using kv::toolkit::IntSize;

// What the menus ask of the bars.
class CToolBarMenuLink : public CSolMenuBarLink {
public:
  // The flag is a static of the bar class: one state for all tool bars in the process, read and
  // written by menus and bars alike.
  BOOL IsBarTrackingMenus() const override { return CSolToolControlBar::g_bButtonMenuOpen; }
  void SetBarTrackingMenus(BOOL bOn) override { CSolToolControlBar::g_bButtonMenuOpen = bOn; }
  void CancelAllMenuTracking() override { CSolToolControlBar::CancelAllMenuTracking(); }
  // The point lies on the button of a tool bar whose menu is open.
  BOOL IsPointOnOpenButton(POINT pt) const override {
    // The walk uses a copy of the list, and IsBarListed comes before p is dereferenced, so a bar
    // that has left the list since the copy was taken is skipped.
    for (CSolControlBar* p : CSolControlBar::BarListSnapshot()) {
      if (!CSolControlBar::IsBarListed(p) || !p->m_hWnd || !p->IsKindOf(RUNTIME_CLASS(CSolToolControlBar)))
        continue;
      auto* pBar = static_cast<CSolToolControlBar*>(p);
      // With no menu open the index is -1, GetButton answers null and the bar is passed over.
      CSolBarButton* pButton = pBar->GetButton(pBar->GetMenuButtonIndex());
      if (!pButton) continue;
      // Button rectangles are in the bar's client coordinates while pt is on the screen, hence the
      // conversion before the test. PtInRect leaves out the right and bottom edges.
      CRect rc = pButton->GetRect();
      pBar->ClientToScreen(&rc);
      if (rc.PtInRect(pt)) return TRUE;
    }
    return FALSE;
  }
};

// The first bar makes the bars known: controls recognise a tool bar by its class, and the
// menus reach the bars through the link (unless another is installed already).
void RegisterToolBars() {
  // The local static is built on the first call and lasts until the program ends, so the pointer
  // stored below stays valid after every bar has gone. Later calls change nothing further.
  static CToolBarMenuLink link;
  CSolToolkitClasses::Get().pToolControlBar = RUNTIME_CLASS(CSolToolControlBar);
  if (!CSolMenuBarLink::Installed()) CSolMenuBarLink::Installed() = &link;
}

// The bar's buttons as the layout rules see them; measuring selects the bar's font into a
// client DC of the bar.
class CBarButtonItems : public kv::toolkit::ToolBarItems {
public:
  // pDC can be null: CMeasureDC::Get gives null when no DC could be had, and GetMinSize passes
  // none at all.
  CBarButtonItems(CSolToolControlBar& bar, CDC* pDC) : m_bar(bar), m_pDC(pDC) {}
  int Count() const override { return m_bar.GetButtonsCount(); }
  // Here and in the accessors below the button is dereferenced unchecked, and GetButton gives null
  // outside 0 to Count() - 1, so an index has to be within that range.
  uint32_t Style(int i) const override { return m_bar.GetButton(i)->GetStyle(); }
  bool IsExpand(int i) const override { return m_bar.IsContentExpandButton(i); }
  // Measure has the button work out its layout again from the default size and the DC, whereas
  // Size below reads back what the button already holds.
  IntSize Measure(int i, bool horizontal) override {
    const CSize s = m_bar.GetButton(i)->CalculateLayout(m_pDC, m_bar.GetButtonDefaultSize(), horizontal);
    return {s.cx, s.cy};
  }
  IntSize Size(int i) const override {
    const CSize s = m_bar.GetButton(i)->GetSize();
    return {s.cx, s.cy};
  }
  bool IsWrap(int i, int kind) const override { return m_bar.GetButton(i)->IsWrap(kind); }
  void SetWrap(int i, int kind, bool on) override { m_bar.GetButton(i)->SetWrap(kind, on); }
  bool IsVisible(int i) const override { return m_bar.GetButton(i)->IsVisible(); }
  void SetVisible(int i, bool on) override { m_bar.GetButton(i)->SetVisible(on); }
  void SetVerticalLayout(int i, bool on) override { m_bar.GetButton(i)->SetVerticalLayout(on); }
  IntRect Rect(int i) const override { return kv::toolkit::ToIntRect(m_bar.GetButton(i)->GetRect()); }
  void SetRect(int i, const IntRect& rect) override {
    m_bar.GetButton(i)->SetRect(kv::toolkit::ToCRect(rect));
  }
  void SetStyle(int i, uint32_t style) override { m_bar.GetButton(i)->SetStyle(style); }

private:
  CSolToolControlBar& m_bar;
  CDC* m_pDC;
};

// A client DC of the bar with the font of the layout selected, for one measuring pass.
class CMeasureDC {
public:
  CMeasureDC(const CSolToolControlBar& bar, bool vertical) : m_hWnd(bar.m_hWnd) {
    // For a bar without a window the handle is null and GetDC returns the screen's DC, so buttons
    // can be measured before the window is created.
    m_hDC = ::GetDC(m_hWnd);
    if (m_hDC) {
      m_dc.Attach(m_hDC);
      // m_hOld stays null when there is no font to select, and the destructor then has nothing to
      // restore.
      if (HFONT hFont = bar.GetBarFont(vertical)) m_hOld = ::SelectObject(m_hDC, hFont);
    }
  }
  ~CMeasureDC() {
    if (!m_hDC) return;
    // The old font goes back before the DC is released, because the selected one belongs to the
    // paint manager and must not stay in use.
    if (m_hOld) ::SelectObject(m_hDC, m_hOld);
    // Without the detach, the CDC destructor would delete a handle that came from GetDC and has to
    // be released instead.
    m_dc.Detach();
    ::ReleaseDC(m_hWnd, m_hDC);
  }
  CDC* Get() { return m_hDC ? &m_dc : nullptr; }

private:
  HWND m_hWnd;
  HDC m_hDC = nullptr;
  HGDIOBJ m_hOld = nullptr;
  CDC m_dc;
};

// The monitor work area's width of a window.
int WorkAreaWidthOf(HWND hWnd) {
  HMONITOR hMon = ::MonitorFromWindow(hWnd, MONITOR_DEFAULTTONEAREST);
  MONITORINFO mi = {};
  mi.cbSize = sizeof mi;
  // If the monitor can't be queried, the primary screen's full width stands in.
  if (!hMon || !::GetMonitorInfoW(hMon, &mi)) return ::GetSystemMetrics(SM_CXSCREEN);
  // The difference matters on a second monitor: a work area from 1920 to 3840 gives 1920, not
  // 3840.
  return mi.rcWork.right - mi.rcWork.left;
}

}  // namespace

// Does the constructor's registration without needing a bar, so menus can find the link before the
// first tool bar exists.
void CSolToolControlBar::InstallMenuLink() { RegisterToolBars(); }

// ---- the button command update ------------------------------------------------------------

void CSolToolControlBar::CSolToolControlBarCmdUI::Enable(BOOL bOn) {
  // Set ahead of the early returns: the framework's DoUpdate reads this flag to learn whether a
  // handler has decided the state, and otherwise enables or disables the command by whether it has
  // a handler.
  m_bEnableChanged = TRUE;
  auto* pBar = static_cast<CSolToolControlBar*>(m_pOther);
  // The expand button belongs to the bar and not to a command, so command updates leave its style
  // alone.
  if (!pBar || pBar->IsContentExpandButton(int(m_nIndex))) return;
  const DWORD style = pBar->GetButtonStyle(int(m_nIndex));
  pBar->SetButtonStyle(int(m_nIndex), bOn ? (style & ~DWORD(TBBS_DISABLED)) : (style | TBBS_DISABLED));
  // The profile is found through the window. Without one the button's style has still changed, but
  // no command item is updated.
  LPCWSTR profile = pBar->m_hWnd ? g_CmdManager->GetProfileNameForWindow(pBar->m_hWnd) : nullptr;
  const UINT id = pBar->GetButtonID(int(m_nIndex));
  if (profile && CSolCmdManager::IsValidCommandId(id))
    if (CSolCmdItem* pCmd = g_CmdManager->GetCommand(profile, id)) pCmd->SetEnabled(bOn);
}

void CSolToolControlBar::CSolToolControlBarCmdUI::SetCheck(int nCheck) { SetCheckState(nCheck, true); }

void CSolToolControlBar::CSolToolControlBarCmdUI::SetRadio(BOOL bOn) {
  // The false keeps SetCheckState away from the command item's checked state, since a radio
  // command records its state through SetRadio on the item below.
  SetCheckState(bOn ? 1 : 0, false);
  auto* pBar = static_cast<CSolToolControlBar*>(m_pOther);
  if (!pBar || pBar->IsContentExpandButton(int(m_nIndex))) return;
  LPCWSTR profile = pBar->m_hWnd ? g_CmdManager->GetProfileNameForWindow(pBar->m_hWnd) : nullptr;
  const UINT id = pBar->GetButtonID(int(m_nIndex));
  if (profile && CSolCmdManager::IsValidCommandId(id))
    if (CSolCmdItem* pCmd = g_CmdManager->GetCommand(profile, id)) pCmd->SetRadio(bOn);
}

void CSolToolControlBar::CSolToolControlBarCmdUI::SetCheckState(int nCheck, bool bUpdateCmdItem) {
  auto* pBar = static_cast<CSolToolControlBar*>(m_pOther);
  if (!pBar || pBar->IsContentExpandButton(int(m_nIndex)) || !pBar->GetButton(int(m_nIndex))) return;
  // nCheck follows the framework's convention: 0 is off, 1 is on and 2 is indeterminate.
  const DWORD style = kv::toolkit::StyleWithCheck(pBar->GetButtonStyle(int(m_nIndex)), nCheck);
  pBar->SetButtonStyle(int(m_nIndex), style);
  // From here on the state is copied to the command item, which takes a plain yes or no: a checked
  // and an indeterminate button both count as checked there.
  if (!bUpdateCmdItem) return;
  LPCWSTR profile = pBar->m_hWnd ? g_CmdManager->GetProfileNameForWindow(pBar->m_hWnd) : nullptr;
  const UINT id = pBar->GetButtonID(int(m_nIndex));
  if (profile && CSolCmdManager::IsValidCommandId(id))
    if (CSolCmdItem* pCmd = g_CmdManager->GetCommand(profile, id))
      pCmd->SetChecked((style & (TBBS_CHECKED | TBBS_INDETERMINATE)) != 0);
}

// ---- the bar ------------------------------------------------------------------------------

CSolToolControlBar::CSolToolControlBar()
    : m_pTrailingButton(nullptr),
      m_nToolBarFlags(kShowHidePanelsItem),
      m_nMenuButtonIndex(-1),
      m_nCapturedButtonIndex(-1),
      m_nHoverButtonIndex(-1),
      m_nMRUWidth(32767) {
  RegisterToolBars();
  // A default that holds until Create replaces it with the caller's CBRS bits.
  m_dwStyle = CBRS_TOP;
  m_cxLeftBorder = 1;
  m_cxRightBorder = 1;
  m_cyTopBorder = 0;
  m_cyBottomBorder = 0;
  m_nCaptionHeight = 10;
  m_nCaptionWidth = 8;
  // One bit is cleared and one set, and the base class's other flags are kept. The cast is needed
  // because the arithmetic is done in int.
  m_nBarFlags = BYTE((m_nBarFlags & ~kCaptionAlwaysAtTop) | kFixedMode);
  m_nTrackFlags &= BYTE(~kFitChildWindow);
}

CSolToolControlBar::~CSolToolControlBar() {
  // The buttons go first, so messages sent while the window is destroyed below find an empty list,
  // and RecalcButtonPositions returns at once.
  RemoveAllButtons();
  // Out of the list before the control bar part goes: the menu cancelling walks the list.
  RemoveFromBarList(this);
  // Destroying the window here, and not in a base destructor, lets this class's handlers still
  // receive its last messages.
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CSolToolControlBar::Create(LPCWSTR lpszName, CWnd* pParent, UINT nID, DWORD dwStyle) {
  if (!pParent || !pParent->GetSafeHwnd()) return FALSE;
  m_dwStyle = dwStyle & CBRS_ALL;
  // CBRS bits travel in the same DWORD as the window styles. The bar keeps them in m_dwStyle, and
  // they are stripped here so that the system doesn't read them as window styles.
  const DWORD dwWindowStyle = (dwStyle & ~CBRS_ALL) | WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  // The window starts with no size; the layout gives it one later.
  CRect rc(0, 0, 0, 0);
  if (!CreateEx(0, nullptr, lpszName, dwWindowStyle, rc, pParent, nID)) return FALSE;
  // Docking changes the parent; the commands stay the creating window's.
  SetOwner(pParent);
  return TRUE;
}

// ---- buttons ------------------------------------------------------------------------------

CSolBarButton* CSolToolControlBar::GetButton(int nIndex) const {
  // Callers rely on null for a bad index, including the -1 that stands for no menu, captured or
  // hover button.
  if (nIndex < 0 || nIndex >= GetButtonsCount()) return nullptr;
  return m_buttons[nIndex];
}

int CSolToolControlBar::GetButtonIndex(const CSolBarButton* pButton) const {
  if (!pButton) return -1;
  for (int i = 0; i < GetButtonsCount(); ++i)
    if (m_buttons[i] == pButton) return i;
  return -1;
}

bool CSolToolControlBar::IsContentExpandButton(int nIndex) const {
  CSolBarButton* pButton = GetButton(nIndex);
  return pButton && pButton->IsKindOf(RUNTIME_CLASS(CSolBarContentExpandButton));
}

UINT CSolToolControlBar::GetButtonID(int nIndex) const {
  CSolBarButton* pButton = GetButton(nIndex);
  return pButton ? pButton->GetCmdID(false) : 0;
}

DWORD CSolToolControlBar::GetButtonStyle(int nIndex) const {
  CSolBarButton* pButton = GetButton(nIndex);
  return pButton ? pButton->GetStyle() : 0;
}

void CSolToolControlBar::SetButtonStyle(int nIndex, DWORD dwStyle) {
  CSolBarButton* pButton = GetButton(nIndex);
  // An unchanged style returns before any repaint. Command updates set the same state over and
  // over, and each would otherwise redraw the button.
  if (!pButton || pButton->GetStyle() == dwStyle) return;
  pButton->SetStyle(dwStyle);
  InvalidateButton(nIndex);
  if (m_hWnd) UpdateWindow();
}

bool CSolToolControlBar::SetButtonMenu(int nIndex, HMENU hMenu, bool bPopupMenu, bool bMenuOwned,
                                       bool bRecalcLayout) {
  CSolBarButton* pButton = GetButton(nIndex);
  // On false the button has not been given hMenu, so the handle is still the caller's whatever
  // bMenuOwned says.
  if (!pButton) return false;
  pButton->SetMenu(hMenu, bPopupMenu, bMenuOwned);
  if (bRecalcLayout) OnSettingChangeRecalc();
  return true;
}

bool CSolToolControlBar::SetButtonAppendMdiWindowsMenu(int nIndex, bool bOn) {
  CSolBarButton* pButton = GetButton(nIndex);
  if (!pButton) return false;
  pButton->SetAppendMdiWindowsMenu(bOn);
  return true;
}

CSolBarButton* CSolToolControlBar::OnCreateBarCommandBtn(UINT nCmdID, DWORD dwStyle) {
  // The button has to come from new, because RemoveButton and RemoveAllButtons free it with
  // delete.
  return new CSolBarButton(this, nCmdID, dwStyle);
}

CSolBarContentExpandButton* CSolToolControlBar::CreateTrailingButton() {
  // Such a bar has no expand button and m_pTrailingButton stays null, which is why its users test
  // it first.
  if (m_nToolBarFlags & kAlwaysHorizontal) return nullptr;
  return new CSolBarContentExpandButton(this);
}

bool CSolToolControlBar::InsertButton(int nPos, UINT nCmdID, bool bRecalcLayout) {
  const int count = GetButtonsCount();
  if (nPos > count) return false;
  // A negative position means the end. Indices of -1 survive the shift further down because nPos
  // is at least 0 from here on.
  if (nPos < 0) nPos = count;
  // An append goes in front of the expand button to keep that one last. With five buttons and the
  // expand button at 4, position -1 becomes 5 and then 4: the new button takes 4, the expand
  // button moves to 5, and a menu index of 4 moves with it.
  if (nPos == count && count > 0 && IsContentExpandButton(count - 1)) nPos = count - 1;
  try {
    CSolBarButton* pButton = OnCreateBarCommandBtn(nCmdID, 0);
    if (!pButton) return false;
    m_buttons.InsertAt(nPos, pButton);
  } catch (...) {
    return false;
  }
  // The indices follow the buttons they name.
  for (int* p : {&m_nMenuButtonIndex, &m_nCapturedButtonIndex, &m_nHoverButtonIndex})
    if (*p >= nPos) ++*p;
  if (bRecalcLayout) OnSettingChangeRecalc();
  return true;
}

bool CSolToolControlBar::RemoveButton(int nPos, bool bRecalcLayout) {
  CSolBarButton* pButton = GetButton(nPos);
  // The expand button can't be removed this way; it goes with RemoveAllButtons.
  if (!pButton || IsContentExpandButton(nPos)) return false;
  // The hidden list holds plain pointers to the bar's buttons, so the entry must go before the
  // button is deleted.
  if (m_pTrailingButton) {
    auto& hidden = m_pTrailingButton->m_arrHiddenButtons;
    // Running backwards keeps the remaining indices right after a RemoveAt.
    for (INT_PTR i = hidden.GetSize() - 1; i >= 0; --i)
      if (hidden[i] == pButton) hidden.RemoveAt(i);
  }
  m_buttons.RemoveAt(nPos);
  delete pButton;
  // The indices are reset, not shifted: one may have named the deleted button, and those behind it
  // have moved down.
  m_nMenuButtonIndex = m_nCapturedButtonIndex = m_nHoverButtonIndex = -1;
  if (bRecalcLayout) OnSettingChangeRecalc();
  return true;
}

void CSolToolControlBar::RemoveAllButtons() {
  // The pointers are dropped before the buttons they name are deleted.
  if (m_pTrailingButton) m_pTrailingButton->m_arrHiddenButtons.RemoveAll();
  for (int i = 0; i < GetButtonsCount(); ++i) delete m_buttons[i];
  m_buttons.RemoveAll();
  // The expand button is an entry of m_buttons, so the loop above has already deleted it and the
  // pointer is merely cleared.
  m_pTrailingButton = nullptr;
  m_nMenuButtonIndex = m_nCapturedButtonIndex = m_nHoverButtonIndex = -1;
}

// Replaces the whole list but lays nothing out, so the caller has to recalculate afterwards.
bool CSolToolControlBar::SetButtons(const UINT* pIDs, int nCount) {
  RemoveAllButtons();
  // An empty list counts as success and leaves the bar without any button, the expand button
  // included.
  if (!pIDs || nCount <= 0) return true;
  try {
    for (int i = 0; i < nCount; ++i) {
      CSolBarButton* pButton = OnCreateBarCommandBtn(pIDs[i], 0);
      if (!pButton) continue;
      // In reversed order each button goes to the front, so the IDs 10, 20, 30 end up as 30, 20,
      // 10. The expand button is added after the loop and is last either way.
      if (IsButtonOrderReversed())
        m_buttons.InsertAt(0, pButton);
      else
        m_buttons.Add(pButton);
    }
    m_pTrailingButton = CreateTrailingButton();
    if (m_pTrailingButton) m_buttons.Add(m_pTrailingButton);
  } catch (...) {
    return false;
  }
  return true;
}

// Needs a window that belongs to a command profile. Without either, the function fails and the
// present buttons stay; a failed resource load further down empties the bar instead.
bool CSolToolControlBar::LoadToolBarResource(UINT nResourceID, COLORREF clrTransparent) {
  if (!m_hWnd || !g_CmdManager.Get()) return false;
  LPCWSTR profile = g_CmdManager->GetProfileNameForWindow(m_hWnd);
  if (!profile) return false;
  UINT* pIDs = nullptr;
  INT nCount = 0;
  if (!g_CmdManager->UpdateFromToolBarResource(profile, MAKEINTRESOURCEW(nResourceID), &pIDs, &nCount, FALSE,
                                               TRUE, clrTransparent)) {
    delete[] pIDs;
    RemoveAllButtons();
    return false;
  }
  // SetButtons reads the IDs during the call, so the array can be freed right after it. The array
  // is this function's to free on both paths.
  const bool ok = SetButtons(pIDs, nCount);
  delete[] pIDs;
  return ok;
}

void CSolToolControlBar::GetButtonRect(int nIndex, RECT* pRect) const {
  if (!pRect) return;
  CSolBarButton* pButton = GetButton(nIndex);
  *pRect = pButton ? RECT(pButton->GetRect()) : RECT{0, 0, 0, 0};
}

void CSolToolControlBar::InvalidateButton(int nIndex) {
  CSolBarButton* pButton = GetButton(nIndex);
  if (!pButton || !m_hWnd) return;
  CRect rc = pButton->GetRect();
  // An empty rectangle means there is nothing on screen to repaint.
  if (rc.IsRectEmpty()) return;
  // The extra pixel covers what is drawn at the button's edge. For a button from x = 10 to 33 the
  // area is 9 to 34, which takes column 33 of the next button; DoPaint tests that one from 34, so
  // a flat neighbour isn't drawn again.
  rc.InflateRect(1, 1);
  InvalidateRect(&rc, TRUE);
}

void CSolToolControlBar::UpdateButtonCmdUI(int nIndex) {
  CSolBarButton* pButton = GetButton(nIndex);
  if (!pButton) return;
  // The search goes from the owner to the parent and then to the frame. The owner comes first
  // because docking changes the parent but not the window whose commands these are.
  CWnd* pTarget = GetOwner();
  if (!pTarget) pTarget = GetParent();
  if (!pTarget) {
    if (IsStandalone()) return;
    pTarget = GetParentFrame();
    if (!pTarget) return;
  }
  // Commands without a handler are disabled by default; a frame can turn that off through
  // m_bAutoMenuEnable.
  bool bDisable = true;
  if (pTarget->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
    bDisable = static_cast<CFrameWnd*>(pTarget)->m_bAutoMenuEnable;
  pButton->OnUpdateCmdUI(pTarget, bDisable, nIndex);
}

int CSolToolControlBar::FindButtonByMnemonic(WCHAR ch) const {
  for (int i = 0; i < GetButtonsCount(); ++i) {
    CSolBarButton* p = m_buttons[i];
    if (p->IsSeparator() || !p->IsVisible() || (p->GetStyle() & TBBS_HIDDEN) || IsContentExpandButton(i))
      continue;
    const CString text = p->GetText();
    wchar_t m = kv::toolkit::ButtonMnemonic(std::wstring(text.GetString(), size_t(text.GetLength())));
    if (!m) continue;
    // CharUpperW takes a single character when the high part of its argument is zero, and returns
    // it in the low word. ch isn't converted, so the caller must pass upper case. The first match
    // wins.
    m = wchar_t(LOWORD(reinterpret_cast<UINT_PTR>(::CharUpperW(reinterpret_cast<LPWSTR>(UINT_PTR(m))))));
    if (m == ch) return i;
  }
  return -1;
}

int CSolToolControlBar::GetNextVisibleButton(int nFrom, bool bForward, bool bSkipDisabled) const {
  const int count = GetButtonsCount();
  if (count == 0) return -1;
  // A lone button is returned as it is, without the checks for visibility or a disabled state.
  if (count == 1) return 0;
  int i = nFrom;
  for (int step = 0; step < count; ++step) {
    // The walk wraps round: with five buttons, forward from 4 gives 0 and backward from 0 gives 4.
    // From -1, forward starts at 0.
    i = bForward ? (i + 1) % count : (i - 1 + count) % count;
    if (i == nFrom) return nFrom;
    CSolBarButton* p = m_buttons[i];
    if (!p->IsVisible() || (p->GetStyle() & TBBS_HIDDEN) || p->IsSeparator()) continue;
    if (bSkipDisabled && p->IsDisabled()) continue;
    return i;
  }
  // Reached when nFrom is an index the walk can't meet, such as -1, and no button qualified; the
  // step limit is what ends the loop then.
  return nFrom;
}

// Gives 0 for horizontal, 1 for vertical and 2 for floating, standalone or windowless. DoPaint
// passes the number to IsWrap, since a button keeps a separate wrap flag for each kind.
int CSolToolControlBar::GetLayoutKind() const {
  if (IsStandalone() || !m_hWnd || !::IsWindow(m_hWnd) || IsFloating()) return 2;
  return IsDockedVertically() ? 1 : 0;
}

HFONT CSolToolControlBar::GetBarFont(bool bVertical) const {
  // The font is the paint manager's, so callers select it but must not delete it.
  return HFONT(
      g_PaintManager
          ->GetFont(bVertical ? CSolPaintManager::FONT_NORMAL_VERT_270 : CSolPaintManager::FONT_NORMAL)
          .GetSafeHandle());
}

// ---- layout -------------------------------------------------------------------------------

namespace {

kv::toolkit::ToolBarLayoutBar LayoutBarOf(CSolToolControlBar& bar) {
  kv::toolkit::ToolBarLayoutBar b;
  b.style = bar.GetBarStyle();
  b.hasWindow = bar.m_hWnd && ::IsWindow(bar.m_hWnd);
  b.floating = bar.IsFloating() != FALSE;
  b.dockedHorizontally = bar.IsDockedHorizontally() != FALSE;
  b.dockedVertically = bar.IsDockedVertically() != FALSE;
  b.standalone = bar.IsStandalone();
  b.hasDockSite = bar.m_pDockSite != nullptr;
  const CSize def = bar.GetButtonDefaultSize();
  b.defaultSize = {def.cx, def.cy};
  b.rowGap = g_PaintManager->GetToolBarRowSpacing(&bar);
  b.borderLeft = bar.m_cxLeftBorder;
  b.borderRight = bar.m_cxRightBorder;
  b.borderTop = bar.m_cyTopBorder;
  b.borderBottom = bar.m_cyBottomBorder;
  // Starting from an all-zero rectangle, the calculation moves the edges inwards, so left and top
  // come out positive and right and bottom negative. Side borders of 1 alone would give 1, 0, -1,
  // 0; negating the last two turns all four into widths.
  CRect inside(0, 0, 0, 0);
  bar.CalcLayoutInsideRect(&inside, true);
  b.insetLeft = inside.left;
  b.insetTop = inside.top;
  b.insetRight = -inside.right;
  b.insetBottom = -inside.bottom;
  // The class name in these three calls is essential. An unqualified call would reach this class's
  // CalcFixedLayout, which calls CalcLayout, which builds this snapshot again without end.
  const CSize stretchHorz = bar.CControlBar::CalcFixedLayout(TRUE, TRUE);
  const CSize stretchVert = bar.CControlBar::CalcFixedLayout(TRUE, FALSE);
  const CSize fixed = bar.CControlBar::CalcFixedLayout(FALSE, TRUE);
  b.baseStretchHorz = {stretchHorz.cx, stretchHorz.cy};
  b.baseStretchVert = {stretchVert.cx, stretchVert.cy};
  b.baseFixed = {fixed.cx, fixed.cy};
  b.gripperWhenFloating = b.floating && bar.IsBarWithGripper();
  b.caption = kv::toolkit::ToIntRect(bar.m_rcCaption);
  b.workAreaWidth = b.hasWindow ? WorkAreaWidthOf(bar.m_hWnd) : ::GetSystemMetrics(SM_CXSCREEN);
  return b;
}

kv::toolkit::ToolBarRemembered RememberedOf(const CSolToolControlBar& bar) {
  kv::toolkit::ToolBarRemembered r;
  r.mruWidth = bar.m_nMRUWidth;
  r.horzLength = bar.m_nHorzLength;
  r.horzThickness = bar.m_nHorzThickness;
  r.ncExtentX = bar.m_nNcExtentX;
  r.vertThickness = bar.m_nVertThickness;
  r.vertLength = bar.m_nVertLength;
  r.ncExtentY = bar.m_nNcExtentY;
  r.floatWidth = bar.m_nFloatWidth;
  r.floatHeight = bar.m_nFloatHeight;
  return r;
}

// Mirror of RememberedOf: a field added to one must be added to the other, or its value is lost
// between layouts.
void StoreRemembered(CSolToolControlBar& bar, const kv::toolkit::ToolBarRemembered& r) {
  bar.m_nMRUWidth = r.mruWidth;
  bar.m_nHorzLength = r.horzLength;
  bar.m_nHorzThickness = r.horzThickness;
  bar.m_nNcExtentX = r.ncExtentX;
  bar.m_nVertThickness = r.vertThickness;
  bar.m_nVertLength = r.vertLength;
  bar.m_nNcExtentY = r.ncExtentY;
  bar.m_nFloatWidth = r.floatWidth;
  bar.m_nFloatHeight = r.floatHeight;
}

}  // namespace

void CSolToolControlBar::CalcLayoutInsideRect(RECT* pRect, bool bHorz) const {
  if (!pRect) return;
  CRect rc(*pRect);
  CalcInsideRect(rc, bHorz ? TRUE : FALSE);
  // A docked bar's gripper and thin frame lie in its non-client area: the size the bar asks
  // for holds them.
  if (m_pDockBar && !IsFloating()) {
    // Floating bars skip this part, as do bars without a dock bar.
    kv::toolkit::NcInput in;
    in.side = IsDockedAtBottom()  ? kv::toolkit::DockSide::kBottom
              : IsDockedAtLeft()  ? kv::toolkit::DockSide::kLeft
              : IsDockedAtRight() ? kv::toolkit::DockSide::kRight
                                  : kv::toolkit::DockSide::kTop;
    in.fixed = true;
    // A probe size: what counts is the margins around the client area. If the client came back as
    // 3, 10, 997, 997, the margins would be 3, 10, 3 and 3, whatever the bar's real size.
    in.width = in.height = 1000;
    in.captionHeight = m_nCaptionHeight;
    in.captionWidth = m_nCaptionWidth;
    bool bTop = false;
    in.hasCaption = IsBarWithGripper(&bTop, nullptr) != FALSE;
    in.captionAtTop = bTop;
    const kv::toolkit::NcLayout nc = kv::toolkit::ComputeNcLayout(in);
    rc.left += nc.client.left;
    rc.top += nc.client.top;
    rc.right -= in.width - nc.client.right;
    rc.bottom -= in.height - nc.client.bottom;
  }
  *pRect = rc;
}

CSize CSolToolControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  return CalcLayout((bStretch ? LM_STRETCH : 0) | (bHorz ? LM_HORZ : 0), -1);
}

CSize CSolToolControlBar::CalcDynamicLayout(int nLength, DWORD nMode) {
  // A docking query with no length, and with nothing to remember or commit, is a plain fixed
  // layout. For example, -1 with LM_HORZDOCK and LM_STRETCH becomes CalcFixedLayout(TRUE, TRUE)
  // and then CalcLayout with LM_STRETCH and LM_HORZ.
  if (nLength == -1 && !(nMode & (LM_MRUWIDTH | LM_COMMIT)) && (nMode & (LM_HORZDOCK | LM_VERTDOCK)))
    return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZDOCK) != 0);
  return CalcLayout(nMode, nLength);
}

CSize CSolToolControlBar::CalcLayout(DWORD dwMode, int nLength) {
  const kv::toolkit::ToolBarLayoutBar b = LayoutBarOf(*this);
  // items keeps the pointer from dc.Get(), so dc has to be declared first and outlive it.
  CMeasureDC dc(*this, !IsOrientHorz());
  CBarButtonItems items(*this, dc.Get());
  // The remembered sizes go in and come back changed through r. This is the one layout call that
  // stores them; CalcSize, SizeToolBar and WrapToolBar leave them as they were.
  kv::toolkit::ToolBarRemembered r = RememberedOf(*this);
  const IntSize s = kv::toolkit::ToolBarLayout(items, b).CalcLayout(dwMode, nLength, r);
  StoreRemembered(*this, r);
  return CSize(s.cx, s.cy);
}

CSize CSolToolControlBar::CalcSize(bool bVertical) {
  const kv::toolkit::ToolBarLayoutBar b = LayoutBarOf(*this);
  // The font follows the orientation asked about, not the one the bar has now, so a docking
  // position can be measured before the bar moves there.
  CMeasureDC dc(*this, bVertical);
  CBarButtonItems items(*this, dc.Get());
  const IntSize s = kv::toolkit::ToolBarLayout(items, b).CalcSize(bVertical);
  return CSize(s.cx, s.cy);
}

void CSolToolControlBar::SizeToolBar(int nLength, bool bVert) {
  const kv::toolkit::ToolBarLayoutBar b = LayoutBarOf(*this);
  CMeasureDC dc(*this, !IsOrientHorz());
  CBarButtonItems items(*this, dc.Get());
  kv::toolkit::ToolBarLayout(items, b).SizeToolBar(nLength, bVert);
}

int CSolToolControlBar::WrapToolBarVertically(int nHeight) {
  // Only the multi-row layout, which no bar uses, wraps in columns: one column per height.
  return nHeight > 0 ? 1 : 0;
}

int CSolToolControlBar::WrapToolBar(int nWidth, int nHeight) {
  const kv::toolkit::ToolBarLayoutBar b = LayoutBarOf(*this);
  CMeasureDC dc(*this, !IsOrientHorz());
  CBarButtonItems items(*this, dc.Get());
  return kv::toolkit::ToolBarLayout(items, b).WrapToolBar(nWidth, nHeight);
}

void CSolToolControlBar::RecalcButtonPositions() {
  if (!m_hWnd || !::IsWindow(m_hWnd) || GetButtonsCount() == 0) return;
  const kv::toolkit::ToolBarLayoutBar b = LayoutBarOf(*this);
  CRect client;
  GetClientRect(&client);
  CRect area = client;
  area.left += m_cxLeftBorder;
  area.right -= m_cxRightBorder;
  area.top += m_cyTopBorder;
  area.bottom -= m_cyBottomBorder;
  CMeasureDC dc(*this, !IsOrientHorz());
  CBarButtonItems items(*this, dc.Get());
  std::vector<int> hidden;
  kv::toolkit::ToolBarLayout(items, b).RecalcButtonPositions(kv::toolkit::ToIntRect(area),
                                                             {client.Width(), client.Height()}, hidden);
  // The hidden list is rebuilt on each pass, so a button that fits again drops out of it. The
  // entries are borrowed pointers; m_buttons keeps the ownership.
  if (m_pTrailingButton) {
    m_pTrailingButton->m_arrHiddenButtons.RemoveAll();
    for (int i : hidden)
      if (CSolBarButton* p = GetButton(i)) m_pTrailingButton->m_arrHiddenButtons.Add(p);
  }
}

CSize CSolToolControlBar::GetMinSize() const {
  // The adapter takes a bar it can change, hence the cast in a const method.
  auto& self = const_cast<CSolToolControlBar&>(*this);
  const bool horz = IsOrientHorz();
  CBarButtonItems items(self, nullptr);
  const kv::toolkit::ToolBarLayoutBar b = LayoutBarOf(self);
  IntSize nc{};
  // The difference between window and client size is the frame's thickness: a 200 by 30 window
  // with a 194 by 26 client gives 6 by 4. Without a window it stays zero.
  if (m_hWnd) {
    CRect rw, rc;
    GetWindowRect(&rw);
    GetClientRect(&rc);
    nc = {rw.Width() - rc.Width(), rw.Height() - rc.Height()};
  }
  const IntSize s = kv::toolkit::ToolBarLayout(items, b).GetMinSize(horz, nc);
  return CSize(s.cx, s.cy);
}

void CSolToolControlBar::ReservedHookB(LPARAM lParam) {
  // lParam must be the address of a LayoutMemory or null. The contents are copied, so the caller
  // keeps its own object; null changes nothing.
  if (lParam) m_layoutMemory = *reinterpret_cast<const LayoutMemory*>(lParam);
}

void CSolToolControlBar::OnSettingChangeRecalc() {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  // The base class goes first because it can change the bar's size, and the buttons have to be
  // placed in the final client area.
  CSolControlBar::OnSettingChangeRecalc();
  // The base call can run other windows' code, so the handle is tested again before it is used.
  if (!::IsWindow(m_hWnd)) return;
  RecalcButtonPositions();
  Invalidate(TRUE);
  if (IsStandalone()) UpdateWindow();
}

void CSolToolControlBar::ToggleDocking() {
  if (!m_pDockContext) return;
  m_pDockContext->ToggleDocking();
  // The frame is looked up after the toggle, since the dock site's layout has to follow the new
  // state.
  if (CFrameWnd* pFrame = GetDockSiteFrame()) pFrame->DelayRecalcLayout(TRUE);
  // The gripper and thin frame depend on whether and where the bar is docked, so the non-client
  // area is worked out anew.
  RecalcNcArea();
}

LRESULT CSolToolControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Done before the base class handles the message, because default handling sends WM_SIZE from
  // within it. A drag is left out here.
  if (message == WM_WINDOWPOSCHANGED && !(m_nTrackFlags & kDragging)) OnSettingChangeRecalc();
  const LRESULT result = CSolControlBar::WindowProc(message, wParam, lParam);
  // The base handling may have destroyed the window, so it is tested before the buttons are
  // placed.
  if (message == WM_SIZE && m_hWnd && ::IsWindow(m_hWnd)) {
    // During a drag the buttons are just placed again in the size the window has; the base class's
    // recalculation is left out.
    if (m_nTrackFlags & kDragging)
      RecalcButtonPositions();
    else
      OnSettingChangeRecalc();
    Invalidate(TRUE);
    if (!m_pDockContext) UpdateWindow();
  }
  return result;
}

void CSolToolControlBar::OnSettingChange(UINT uFlags, LPCWSTR lpszSection) {
  CSolControlBar::OnSettingChange(uFlags, lpszSection);
  if (!m_hWnd) return;
  if (IsStandalone()) {
    OnSettingChangeRecalc();
  } else if (CFrameWnd* pFrame = GetParentFrame()) {
    // Setting the idle flags puts the work off to the frame's next idle pass, so one system change
    // that reaches several bars leads to one layout of the frame.
    pFrame->m_nIdleFlags |= CFrameWnd::idleLayout | CFrameWnd::idleNotify;
  }
}

// ---- command updates and painting ----------------------------------------------------------

void CSolToolControlBar::OnUpdateCmdUI(CFrameWnd* pTargetFrame, BOOL bDisableIfNoHndler) {
  if (!GetSafeHwnd()) return;
  CCmdTarget* pTarget = pTargetFrame;
  if (IsStandalone() || !m_pDockSite) {
    // A bar in a dialog or any other window: the commands are its owner's.
    if (IsStandalone() && pTargetFrame) return;
    CWnd* pOwner = GetOwner();
    pTarget = pOwner ? pOwner : GetParent();
  } else {
    CSolControlBar::OnUpdateCmdUI(pTargetFrame, bDisableIfNoHndler);
    // The base class has had its update by now; the buttons wait until the drag is over.
    if (m_nTrackFlags & kDragging) return;
  }
  if (!pTarget || !(GetStyle() & WS_VISIBLE)) return;
  // An update handler may destroy the bar. The handle is kept in a local so that the test in the
  // loop doesn't have to read a member of an object that may be gone.
  const HWND hWnd = m_hWnd;
  // The count is read again on each turn, since a handler may also change the button list.
  for (int i = 0; i < GetButtonsCount(); ++i) {
    m_buttons[i]->OnUpdateCmdUI(pTarget, bDisableIfNoHndler != FALSE, i);
    if (!::IsWindow(hWnd)) return;
  }
  UpdateDialogControls(pTarget, bDisableIfNoHndler);
}

// DoPaint covers the whole client area with its background, so erasing first would just add
// flicker.
BOOL CSolToolControlBar::OnEraseBkgnd(CDC*) { return TRUE; }

void CSolToolControlBar::DoPaint(CDC* pDC) {
  if (!pDC || !m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  if (client.IsRectEmpty()) return;
  // Child windows draw themselves; leaving their areas out keeps the bar from painting over them.
  CSolPaintManager::ExcludeChildAreas(pDC->GetSafeHdc(), m_hWnd);
  CSolMemoryDC mem(pDC, &client, CSolMemoryDC::MDCF_BUFFER | CSolMemoryDC::MDCF_FILL_BACKGROUND);
  // Unbuffered, the memory DC draws straight into the target's handles.
  CDC& dc = mem;
  PaintClientBackground(dc, client);
  const bool horizontal = IsOrientHorz();
  dc.SetTextColor(g_PaintManager->GetColor(1010, this));
  dc.SetBkMode(TRANSPARENT);
  // The old font is put back at the end because, without a buffer, this is the caller's own DC.
  const HGDIOBJ hOldFont = ::SelectObject(dc.GetSafeHdc(), GetBarFont(!horizontal));
  const int kind = GetLayoutKind();
  const int rowGap = g_PaintManager->GetToolBarRowSpacing(this);
  for (int i = 0; i < GetButtonsCount(); ++i) {
    CSolBarButton* p = m_buttons[i];
    if (!p->IsVisible() || (p->GetStyle() & TBBS_HIDDEN)) continue;
    // A separator directly before a hidden button has nothing to divide and is left out.
    if (p->IsSeparator() && i + 1 < GetButtonsCount() && (m_buttons[i + 1]->GetStyle() & TBBS_HIDDEN))
      continue;
    const CRect rc = p->GetRect();
    if (!p->IsSeparator()) {
      // Visibility is the paint DC's (the buffer has no clip). A button drawn flat has nothing
      // at its edge: the pixel a neighbour's repaint takes of it needs no repaint of its own.
      CRect test = rc;
      if (!p->IsPressed() && !p->IsHover() && !p->IsPressedHighlight()) test.DeflateRect(1, 1);
      if (!pDC->RectVisible(&test)) continue;
      ++m_nButtonPaints;
      p->Paint(&dc, horizontal);
      continue;
    }
    CRect line;
    if (!p->IsWrap(kind)) {
      // A line across the bar inside the separator.
      line = rc;
      // The line stops 2 pixels short of both edges: a separator of 40, 0, 48, 22 on a horizontal
      // bar gives 40, 2, 48, 20.
      if (horizontal)
        line.DeflateRect(0, 2);
      else
        line.DeflateRect(2, 0);
      if (!pDC->RectVisible(&line)) continue;
      g_PaintManager->PaintDivider(dc, line, horizontal, true, this, 0);
    } else {
      // With no gap between the rows there is no room for a line.
      if (rowGap == 0) continue;
      // A wrapping separator: a line along the bar in the gap between its rows.
      const int top = horizontal ? rc.bottom : rc.top;
      // With a client width of 200, a separator ending at y = 22 and a gap of 4, the line is 2,
      // 22, 198, 26. It spans the bar and not just the separator's own width.
      line = CRect(client.left + 2, top, client.right - 2, top + rowGap);
      if (!pDC->RectVisible(&line)) continue;
      // The false asks for a line lying flat, where the upright divider of a horizontal bar passes
      // true.
      g_PaintManager->PaintDivider(dc, line, false, true, this, 0);
    }
  }
  ::SelectObject(dc.GetSafeHdc(), hOldFont);
}

void CSolToolControlBar::PaintTrackedButtonArea(LPARAM lCookie, CDC& dc, CSolPopupBaseWnd& popup,
                                                const CRect& rcExclude, int) {
  auto* pBar = reinterpret_cast<CSolToolControlBar*>(lCookie);
  // The cookie is a bare pointer and the bar may have been destroyed while the popup was up, so
  // IsBarListed has to come before the first access through pBar.
  if (!pBar || rcExclude.IsRectEmpty() || !IsBarListed(pBar) || !pBar->m_hWnd) return;
  CSolBarButton* pButton = pBar->GetButton(pBar->m_nMenuButtonIndex);
  if (!pButton) return;
  // Style and hover are saved, changed for this one drawing and put back at the end, so the bar's
  // next paint and command update see the button as it was.
  const DWORD style = pButton->GetStyle();
  const bool hover = pButton->IsHover();
  pButton->SetHover(false);
  pButton->ModifyStyle(0, TBBS_CHECKED | TBBS_PRESSED | TBBS_CHECKBOX);
  // The button's rectangle is relative to the bar, but the DC belongs to the popup. With the bar
  // at 100, 50 and the popup at 110, 74 the origin moves by -10, -24, so a button at 10, 0 is
  // drawn at 0, -24, its true place on the screen.
  CPoint barOrigin(0, 0), popupOrigin(0, 0);
  pBar->ClientToScreen(&barOrigin);
  popup.ClientToScreen(&popupOrigin);
  POINT old;
  ::OffsetViewportOrgEx(dc.GetSafeHdc(), barOrigin.x - popupOrigin.x, barOrigin.y - popupOrigin.y, &old);
  pButton->Paint(&dc, !pBar->IsDockedVertically());
  ::SetViewportOrgEx(dc.GetSafeHdc(), old.x, old.y, nullptr);
  pButton->SetHover(hover);
  // Set on the button directly: SetButtonStyle would invalidate the bar and repaint it at once.
  pButton->SetStyle(style);
}
