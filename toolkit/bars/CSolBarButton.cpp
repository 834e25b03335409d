/*
 * Measures, paints and tracks the buttons of a tool bar, including the one that gathers the bar's
 * hidden buttons into a popup. Layout comes first: CalculateLayout works out a size, SetRect
 * stores the place, and Paint and the hit tests read that stored rectangle. A click then either
 * opens a menu through OnTrackPopup and TrackFilledPopup or sends a command through OnDeliverCmd.
 * Each button keeps two command ids, its own and an effective one that a menu pick can replace.
 * Static flags on the bar class record an open menu across buttons, and code that calls out to
 * other windows checks the bar's handle again before going on.
 */
#include "toolkit/bars/CSolBarButton.h"

#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CButton.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CMenu.h"
#include "toolkit/bars/CSolToolControlBar.h"
#include "toolkit/bars/SolBarFrameServices.h"
#include "toolkit/bars/rules/ToolBarButtonRules.h"
#include "toolkit/controls/common/RectConversions.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"

using kv::toolkit::ToIntRect;

// The runtime classes matter beyond creation: IsAbleToTrackMenu and OnHover use IsKindOf to
// recognise the expand button from base-class code.
IMPLEMENT_DYNCREATE(CSolBarButton, CObject)
IMPLEMENT_DYNCREATE(CSolBarContentExpandButton, CSolBarButton)

namespace {

// The command id of the expand button: no valid command (valid ids lie in 1..0x7FFFFFFF).
constexpr UINT kExpandButtonCmdID = UINT(-66);

std::wstring ToStd(const CString& s) { return std::wstring(s.GetString(), size_t(s.GetLength())); }

}  // namespace

// The ids start at zero and SetCmdID then fills them in, so that the separator style always agrees
// with the id: id 0 adds TBBS_SEPARATOR to dwStyle, and any other id removes it. Notification is
// off, so no layout runs during construction.
CSolBarButton::CSolBarButton(CSolToolControlBar* pBar, UINT nCmdID, DWORD dwStyle)
    : m_pBar(pBar),
      m_nCmdID(0),
      m_nEffectiveCmdID(0),
      m_dwStyle(dwStyle),
      m_size(0, 0),
      m_rect(0, 0, 0, 0),
      m_nFlags(kVisible),
      m_pCtrl(nullptr),
      m_hMenu(nullptr) {
  SetCmdID(nCmdID, false, false);
}

// The menu handle is destroyed only if SetMenu was told that the button owns it; a borrowed menu
// stays with its owner.
CSolBarButton::~CSolBarButton() {
  if (m_hMenu && (m_nFlags & kMenuOwned)) ::DestroyMenu(m_hMenu);
  m_hMenu = nullptr;
}

bool CSolBarButton::IsBarAlive() const { return m_pBar && m_pBar->m_hWnd && ::IsWindow(m_pBar->m_hWnd); }

// Returns null when there is no bar window or no command manager. Callers test the result before
// they use g_CmdManager, so that one test covers both.
LPCWSTR CSolBarButton::GetProfileName() const {
  if (!m_pBar || !m_pBar->m_hWnd || !g_CmdManager.Get()) return nullptr;
  return g_CmdManager->GetProfileNameForWindow(m_pBar->m_hWnd);
}

// Touches the control window only when a flag really changed, so setting the same state again
// sends it no messages.
void CSolBarButton::SetFlagAndSync(WORD wFlag, bool bOn) {
  const WORD old = m_nFlags;
  m_nFlags = bOn ? WORD(m_nFlags | wFlag) : WORD(m_nFlags & ~wFlag);
  if (old != m_nFlags) SyncCtrlState();
}

// Tells whether the control takes the button's place in the current orientation. In a vertical
// layout that needs kCtrlVisibleVertically; otherwise the button is measured and painted as a
// plain one. The visible flag and TBBS_HIDDEN play no part here.
bool CSolBarButton::IsCtrlShown() const {
  return m_pCtrl && (!(m_nFlags & kVerticalLayout) || (m_nFlags & kCtrlVisibleVertically));
}

// Copies the button's state to the control's window: shown or hidden, enabled or disabled, and the
// check mark. Without a live window it does nothing, so setters may call it at any time.
void CSolBarButton::SyncCtrlState() {
  if (!m_pCtrl || !m_pCtrl->m_hWnd || !::IsWindow(m_pCtrl->m_hWnd)) return;
  const bool show = IsVisible() && !(m_dwStyle & TBBS_HIDDEN) &&
                    (!(m_nFlags & kVerticalLayout) || (m_nFlags & kCtrlVisibleVertically));
  ::ShowWindow(m_pCtrl->m_hWnd, show ? SW_SHOW : SW_HIDE);
  ::EnableWindow(m_pCtrl->m_hWnd, !IsDisabled());
  // Only CButton controls get a check state. Pressed is tested first, so a button both pressed and
  // indeterminate sends 1, not 2.
  if (m_pCtrl->IsKindOf(RUNTIME_CLASS(CButton)))
    ::SendMessageW(m_pCtrl->m_hWnd, BM_SETCHECK, IsPressed() ? 1 : IsIndeterminate() ? 2 : 0, 0);
}

bool CSolBarButton::IsLargeIcon() const { return m_pBar && !IsSeparator() && m_pBar->UsesLargeButtonIcons(); }

bool CSolBarButton::IsDisplayScreenTip() const {
  return m_pBar && !IsSeparator() && m_pBar->ShowsButtonTips();
}

bool CSolBarButton::IsDisplayShortcutKeysOnScreenTip() const {
  return m_pBar && !IsSeparator() && m_pBar->ShowsAccelInButtonTips();
}

// Sets the effective id, and the button's own id as well unless bEffectiveOnly is set. A menu pick
// uses the effective-only form: with own id 100 and pick 205, icon, tip and delivery follow 205
// while command updates still ask about 100.
void CSolBarButton::SetCmdID(UINT nCmdID, bool bEffectiveOnly, bool bNotify) {
  // Must be worked out before the next line overwrites the old effective id; afterwards the two
  // would always be equal and no layout would ever follow.
  const bool notify = bNotify && nCmdID != m_nEffectiveCmdID;
  m_nEffectiveCmdID = nCmdID;
  if (!bEffectiveOnly) {
    m_nCmdID = nCmdID;
    // Id 0 and the separator style go together. The effective-only form skips this and leaves the
    // style as it was.
    if (nCmdID == 0)
      m_dwStyle |= TBBS_SEPARATOR;
    else
      m_dwStyle &= ~DWORD(TBBS_SEPARATOR);
  }
  if (!notify || !IsBarAlive()) return;
  m_pBar->Invalidate(TRUE);
  // A new icon or text can change the button's size, so the whole frame is laid out again; a bar
  // without a parent frame recalculates itself.
  if (CFrameWnd* pFrame = m_pBar->GetParentFrame())
    pFrame->RecalcLayout(TRUE);
  else
    m_pBar->OnSettingChangeRecalc();
}

void CSolBarButton::SetCtrlVisibleVertically(bool bOn) {
  m_nFlags = bOn ? WORD(m_nFlags | kCtrlVisibleVertically) : WORD(m_nFlags & ~kCtrlVisibleVertically);
  SyncCtrlState();
}

// Replaces the control and gets rid of the old one. Passing the control already held destroys
// nothing and only updates the auto-destroy flag.
void CSolBarButton::SetCtrl(CWnd* pCtrl, bool bCtrlAutoDestroyed) {
  if (m_pCtrl && m_pCtrl != pCtrl) {
    if (m_pCtrl->m_hWnd && ::IsWindow(m_pCtrl->m_hWnd)) m_pCtrl->DestroyWindow();
    // The flag still describes the old control here, since it is rewritten only below. When it is
    // set, the object is expected to go with its window, and deleting it here would free it twice.
    if (!(m_nFlags & kCtrlAutoDestroyed)) delete m_pCtrl;
  }
  m_pCtrl = pCtrl;
  m_nFlags = bCtrlAutoDestroyed ? WORD(m_nFlags | kCtrlAutoDestroyed) : WORD(m_nFlags & ~kCtrlAutoDestroyed);
}

// Replaces the whole style and keeps dependent state in step: losing the pressed bit also drops
// the held arrow, and a separator loses both its ids.
void CSolBarButton::SetStyle(DWORD dwStyle) {
  m_dwStyle = dwStyle;
  if (!(dwStyle & TBBS_PRESSED)) m_nFlags &= WORD(~kArrowHeld);
  if (dwStyle & TBBS_SEPARATOR) m_nCmdID = m_nEffectiveCmdID = 0;
  SyncCtrlState();
}

// Removal is applied last, so a bit named in both arguments ends up cleared.
void CSolBarButton::ModifyStyle(DWORD dwAdd, DWORD dwRemove) { SetStyle((m_dwStyle | dwAdd) & ~dwRemove); }

// Only records the orientation. The control window catches up at the next sync, for example at the
// end of SetRect.
void CSolBarButton::SetVerticalLayout(bool bOn) {
  m_nFlags = bOn ? WORD(m_nFlags | kVerticalLayout) : WORD(m_nFlags & ~kVerticalLayout);
}

bool CSolBarButton::IsWrap(int nLayout) const {
  return (m_nFlags & kv::toolkit::ToolBarWrapBit(nLayout)) != 0;
}

void CSolBarButton::SetWrap(int nLayout, bool bOn) {
  const WORD bit = kv::toolkit::ToolBarWrapBit(nLayout);
  m_nFlags = bOn ? WORD(m_nFlags | bit) : WORD(m_nFlags & ~bit);
}

void CSolBarButton::SetVisible(bool bOn) {
  m_nFlags = bOn ? WORD(m_nFlags | kVisible) : WORD(m_nFlags & ~kVisible);
  SyncCtrlState();
}

void CSolBarButton::SetHover(bool bOn) {
  m_nFlags = bOn ? WORD(m_nFlags | kHover) : WORD(m_nFlags & ~kHover);
  SyncCtrlState();
}

// Uses the button's own id, unlike the icon and the tip, so the caption stays the same after a
// menu pick changes the effective command.
CString CSolBarButton::GetText() const {
  if (IsSeparator()) return CString();
  LPCWSTR profile = GetProfileName();
  const UINT id = GetCmdID(false);
  if (!profile || !CSolCmdManager::IsValidCommandId(id)) return CString();
  CSolCmdItem* pCmd = g_CmdManager->GetCommand(profile, id);
  if (!pCmd) return CString();
  return CString(kv::toolkit::ButtonTextBeforeTab(ToStd(pCmd->m_strToolbarText)).c_str());
}

// Stores the rectangle and moves a shown control into it without resizing it. The control is
// centred across the bar: in a horizontal layout a 22-pixel-high control in a 30-pixel-high button
// moves down by (30 - 22) / 2 = 4.
void CSolBarButton::SetRect(const RECT& rect) {
  m_rect = rect;
  if (IsCtrlShown() && m_pCtrl->m_hWnd && ::IsWindow(m_pCtrl->m_hWnd)) {
    CRect rc;
    m_pCtrl->GetWindowRect(&rc);
    int x = m_rect.left, y = m_rect.top;
    if (m_nFlags & kVerticalLayout)
      x += (m_rect.Width() - rc.Width()) / 2;
    else
      y += (m_rect.Height() - rc.Height()) / 2;
    // GetWindowRect gave screen coordinates, so only its width and height are used; the position
    // comes from the button's client rectangle.
    m_pCtrl->MoveWindow(x, y, rc.Width(), rc.Height(), FALSE);
  }
  SyncCtrlState();
}

CRect CSolBarButton::GetDropDownRect() const {
  const bool horizontal = IsNoRotateVerticalLayout() || !m_pBar || !m_pBar->IsDockedVertically();
  bool rtl = false;
  if (m_pBar && m_pBar->m_hWnd) {
    HWND h = m_pBar->m_hWnd;
    // For a bar outside a dock bar the reading direction is taken from its parent window rather
    // than from the bar.
    if (!m_pBar->m_pDockBar && m_pBar->GetParent()) h = m_pBar->GetParent()->m_hWnd;
    rtl = (::GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
  }
  return kv::toolkit::ToCRect(kv::toolkit::ButtonDropDownRect(ToIntRect(m_rect), horizontal, rtl));
}

// Passing null only drops the current menu, destroying it if owned, and leaves the flags alone. A
// real menu also enables the button, because ModifyStyle clears TBBS_DISABLED.
void CSolBarButton::SetMenu(HMENU hMenu, bool bPopupMenu, bool bMenuOwned) {
  // The ownership flag still belongs to the old menu at this point and must be read before it is
  // rewritten below.
  if (m_hMenu && m_hMenu != hMenu && (m_nFlags & kMenuOwned)) ::DestroyMenu(m_hMenu);
  m_hMenu = hMenu;
  if (!hMenu) return;
  if (LPCWSTR profile = GetProfileName()) g_CmdManager->UpdateFromMenu(profile, hMenu);
  m_nFlags = bPopupMenu ? WORD(m_nFlags | kPopupMenu) : WORD(m_nFlags & ~kPopupMenu);
  ModifyStyle(0, TBBS_DISABLED);
  m_nFlags = bMenuOwned ? WORD(m_nFlags | kMenuOwned) : WORD(m_nFlags & ~kMenuOwned);
}

void CSolBarButton::SetAppendMdiWindowsMenu(bool bOn) {
  m_nFlags = bOn ? WORD(m_nFlags | kAppendMdiWindows) : WORD(m_nFlags & ~kAppendMdiWindows);
}

// The expand button holds no menu handle because it builds its popup when opened, so its class is
// tested instead.
bool CSolBarButton::IsAbleToTrackMenu(bool) const {
  return m_hMenu != nullptr || IsKindOf(RUNTIME_CLASS(CSolBarContentExpandButton));
}

// Collects what the button consists of (control, icon, text, arrow) and leaves the arithmetic to
// MeasureBarButton. The result is kept in m_size as well as returned.
CSize CSolBarButton::CalculateLayout(CDC* pDC, CSize sizeDefault, bool bHorz) {
  kv::toolkit::BarButtonParts parts;
  parts.horizontal = bHorz || IsNoRotateVerticalLayout();
  if (IsCtrlShown() && m_pCtrl->m_hWnd && ::IsWindow(m_pCtrl->m_hWnd)) {
    CRect rc;
    m_pCtrl->GetWindowRect(&rc);
    parts.ctrlShown = true;
    parts.ctrlSize = {rc.Width(), rc.Height()};
  }
  parts.separator = IsSeparator();
  LPCWSTR profile = GetProfileName();
  const UINT id = GetCmdID(true);
  parts.commandKnown =
      profile && CSolCmdManager::IsValidCommandId(id) && g_CmdManager->GetCommand(profile, id);
  // Icon and text count only for a known command with no control in its place, in line with Paint,
  // which draws nothing while a control is shown.
  if (parts.commandKnown && !parts.separator && !parts.ctrlShown) {
    if (CSolCmdIcon* pIcon = GetCmdIcon(); pIcon && !pIcon->IsEmpty()) {
      const CSize s = pIcon->GetSize();
      parts.icon = {s.cx, s.cy};
    }
    parts.largeIcon = IsLargeIcon();
    const CString text = GetText();
    // Without a device context the text cannot be measured, and the button is sized as if it had
    // none.
    if (!text.IsEmpty() && pDC) {
      const std::wstring measured = kv::toolkit::ButtonTextForMeasure(ToStd(text));
      CRect rc(0, 0, 0, 0);
      // The mnemonics are already resolved: "&&" stands as one "&" and must measure so.
      ::DrawTextW(pDC->GetSafeHdc(), measured.c_str(), int(measured.size()), &rc,
                  DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
      parts.hasText = true;
      parts.text = {rc.Width(), rc.Height()};
    }
  }
  // Paint uses the same condition, so room is reserved for the arrow exactly when the paint data
  // asks for one; buttons on a menu bar get none.
  parts.dropDown = IsAbleToTrackMenu(false) && !(m_pBar && m_pBar->IsMenuBar());
  const kv::toolkit::IntSize size = kv::toolkit::MeasureBarButton(parts, {sizeDefault.cx, sizeDefault.cy});
  m_size = CSize(size.cx, size.cy);
  return m_size;
}

// Adds this button to a popup, as the expand button does for hidden buttons. The control is asked
// first, and a nonzero answer means it has dealt with the request; otherwise a button with a menu
// becomes a submenu and any other a plain command item.
bool CSolBarButton::InsertToPopupMenu(CSolPopupMenuWnd* pPopup) {
  if (!pPopup) return false;
  if (m_pCtrl && m_pCtrl->m_hWnd &&
      ::SendMessageW(m_pCtrl->m_hWnd, CSolControlBar::g_nMsgPutToPopupMenu, WPARAM(pPopup), 0))
    return true;
  const UINT id = GetCmdID(true);
  if (!m_hMenu) return pPopup->ItemInsert(id, -1) != FALSE;
  CString text;
  LPCWSTR profile = GetProfileName();
  CSolCmdItem* pCmd =
      profile && CSolCmdManager::IsValidCommandId(id) ? g_CmdManager->GetCommand(profile, id) : nullptr;
  if (pCmd) text = pCmd->m_strMenuText.IsEmpty() ? pCmd->m_strToolbarText : pCmd->m_strMenuText;
  CSolCmdIcon* pIcon = GetCmdIcon();
  HICON hIcon = pIcon && !pIcon->IsEmpty() ? pIcon->GetIcon() : nullptr;
  if (!pPopup->ItemInsert(UINT(-1), -1, text, hIcon)) return false;
  // The item was just appended, so it is the last one: with 4 items in the popup its index is 3.
  CSolPopupMenuWnd* pSub = pPopup->ItemGetPopup(pPopup->GetItemCount() - 1);
  CWnd* pTarget = GetCmdTargetWnd();
  if (pSub) {
    CMenu menu;
    menu.Attach(m_hMenu);
    pSub->UpdateFromMenu(pTarget ? pTarget->m_hWnd : nullptr, &menu, IsPopupMenu() ? TRUE : FALSE);
    // CMenu destroys an attached handle in its destructor, so without Detach the button's menu
    // would be gone when this block ends.
    menu.Detach();
  }
  return true;
}

CSolCmdIcon* CSolBarButton::GetCmdIcon() const {
  LPCWSTR profile = GetProfileName();
  const UINT id = GetCmdID(true);
  if (!profile || !CSolCmdManager::IsValidCommandId(id)) return nullptr;
  return g_CmdManager->GetCommandIcon(profile, id);
}

// The owner comes before the parent, so a bar whose owner was set elsewhere sends its commands and
// notifications there.
CWnd* CSolBarButton::GetCmdTargetWnd() const {
  if (!m_pBar) return nullptr;
  if (CWnd* pOwner = m_pBar->GetOwner()) return pOwner;
  return m_pBar->GetParent();
}

void CSolBarButton::Paint(CDC* pDC, bool bHorz) {
  if (!pDC || IsCtrlShown()) return;
  const bool horizontal = bHorz || IsNoRotateVerticalLayout();
  if (m_rect.IsRectEmpty() || !IsVisible() || (m_dwStyle & TBBS_HIDDEN) || !pDC->RectVisible(&m_rect)) return;
  const bool pushed = IsPressed(), enabled = !IsDisabled();
  // While any menu is tracked no button shows hover, not even through the pressed highlight that
  // would otherwise stand in for it.
  const bool menusTracked = CSolToolControlBar::g_bButtonMenuOpen || CSolPopupMenuWnd::IsMenuTracking();
  bool hover = IsHover();
  if (menusTracked)
    hover = false;
  else if (!hover)
    hover = IsPressedHighlight();
  const bool dropDown = IsAbleToTrackMenu(false) && !(m_pBar && m_pBar->IsMenuBar());
  const bool transparent = !(enabled && (hover || pushed));
  CSolCmdIcon* pIcon = GetCmdIcon();
  // Declared at this level because pIcon may point to it until PaintPushButton returns; in the
  // inner block it would be destroyed too early. Scaling doubles both sides, so 16 by 16 becomes
  // 32 by 32, and the original icon is used if scaling fails.
  CSolCmdIcon large;
  if (pIcon && !pIcon->IsEmpty() && IsLargeIcon()) {
    const CSize s = pIcon->GetSize();
    if (large.AssignScaled(*pIcon, s.cx * 2, s.cy * 2)) pIcon = &large;
  }
  const CString text = GetText();
  HFONT hFont = m_pBar ? m_pBar->GetBarFont(!horizontal) : nullptr;
  CSolPaintManager::PaintPushButtonData data(this, horizontal, m_rect, text, pIcon, true, hover, pushed,
                                             IsIndeterminate(), enabled, true, false, false, 5, hFont,
                                             dropDown, 0, transparent);
  if (IsSeparatedDropDown()) {
    data.m_nFlags2 |= 0x08;
    if ((m_nFlags & kArrowHeld) || (CSolToolControlBar::g_bButtonMenuOpen && pushed)) data.m_nFlags2 |= 0x10;
  }
  g_PaintManager->PaintPushButton(*pDC, data);
}

// Shows a filled popup beside the button and takes charge of it, deleting it if tracking cannot
// start. With auto-change the pick comes back here and becomes the effective command; without it
// no result is requested. Every path returns UINT(-1).
UINT CSolBarButton::TrackFilledPopup(CSolPopupMenuWnd* pPopup, CPoint pt, bool bSelectAny, bool bExtra) {
  // The button's rectangle, turned into screen coordinates, is the area the popup should keep
  // clear of.
  CRect rcExclude = m_rect;
  m_pBar->ClientToScreen(&rcExclude);
  m_pBar->ClientToScreen(&pt);
  const bool autoChange = IsAutoChangeID() && !IsFrameInHelpMode(m_pBar);
  const DWORD flags =
      kv::toolkit::ButtonTrackFlags(int(GetTrackPopupAlignment()), bSelectAny,
                                    CSolToolControlBar::g_bButtonMenuKeyboardOpen, bExtra, autoChange);
  // The bar and its handle are copied because tracking runs other code that may destroy the
  // window; the handle can still be tested afterwards without reading members of this button.
  CSolToolControlBar* pBar = m_pBar;
  const HWND hBar = pBar->m_hWnd;
  pBar->SetTrackedButton(pBar->GetButtonIndex(this));
  if (!autoChange) {
    if (!pPopup->TrackPopupMenu(flags, pt.x, pt.y, &rcExclude, LPARAM(pBar),
                                &CSolToolControlBar::PaintTrackedButtonArea, nullptr, TRUE)) {
      delete pPopup;
      CSolToolControlBar::CancelAllMenuTracking();
      return UINT(-1);
    }
    CSolToolControlBar::g_bButtonMenuOpen = TRUE;
    if (::IsWindow(hBar)) pBar->SetTrackedButton(pBar->GetButtonIndex(this));
    return UINT(-1);
  }
  CSolToolControlBar::g_bButtonMenuOpen = TRUE;
  int chosen = 0;
  if (!pPopup->TrackPopupMenu(flags, pt.x, pt.y, &rcExclude, LPARAM(pBar),
                              &CSolToolControlBar::PaintTrackedButtonArea, &chosen, TRUE)) {
    delete pPopup;
    if (::IsWindow(hBar)) CSolToolControlBar::CancelAllMenuTracking();
    return UINT(-1);
  }
  // A zero or negative result means nothing was picked, so the command stays as it was.
  if (!::IsWindow(hBar) || chosen <= 0) return UINT(-1);
  // The picked command becomes the button's: its icon, tip and delivery, not its updates.
  SetCmdID(UINT(chosen), true, true);
  OnDeliverCmd();
  // Delivering the command may itself close the bar, hence another check; a negative index means
  // the button has left the bar in the meantime.
  if (::IsWindow(hBar)) {
    const int index = pBar->GetButtonIndex(this);
    if (index >= 0) pBar->UpdateButtonCmdUI(index);
  }
  return UINT(-1);
}

// Opens the button's menu. A button with a control window passes the request on to that control
// and never shows its own menu from here.
UINT CSolBarButton::OnTrackPopup(CPoint pt, bool bSelectAny, bool bExtra) {
  if (!IsBarAlive()) return UINT(-1);
  if (IsDisabled() && !CanTrackMenu()) return UINT(-1);
  if (m_pCtrl && m_pCtrl->m_hWnd) {
    ::SendMessageW(m_pCtrl->m_hWnd, CSolToolControlBar::g_nMsgContinueTrackMenu, WPARAM(this),
                   bSelectAny ? 1 : 0);
    return UINT(-1);
  }
  if (!CanTrackMenu()) return UINT(-1);
  const int index = m_pBar->GetButtonIndex(this);
  // The menu of this very button is already open, so a repeated hover or click must not close and
  // rebuild it.
  if (CSolToolControlBar::g_bButtonMenuOpen && index >= 0 && index == m_pBar->GetMenuButtonIndex())
    return UINT(-1);
  // The flag is kept across the cancel, so that moving from one open menu to the next still counts
  // as menu tracking.
  const BOOL wasOpen = CSolToolControlBar::g_bButtonMenuOpen;
  CSolToolControlBar::CancelAllMenuTracking();
  CSolToolControlBar::g_bButtonMenuOpen = wasOpen;
  if (m_pBar->IsFloating()) {
    if (CWnd* pTop = m_pBar->GetTopLevelParent()) ::SetActiveWindow(pTop->m_hWnd);
    if (CFrameWnd* pFrame = m_pBar->GetParentFrame()) pFrame->BringWindowToTop();
  }
  auto* pPopup = new CSolPopupMenuWnd;
  CWnd* pTarget = GetCmdTargetWnd();
  CMenu menu;
  menu.Attach(m_hMenu);
  pPopup->UpdateFromMenu(pTarget ? pTarget->m_hWnd : nullptr, &menu, IsPopupMenu() ? TRUE : FALSE);
  // Gives the handle back before the CMenu goes out of scope, since its destructor would destroy
  // the button's menu.
  menu.Detach();
  if (IsAppendMdiWindowsMenu()) pPopup->UpdateMdiWindowsMenu(pTarget);
  return TrackFilledPopup(pPopup, pt, bSelectAny, bExtra);
}

// Tells the owner about the pointer entering or leaving, then updates the status text and mouse
// capture. If a menu is already open, entering the button opens its menu without a click.
void CSolBarButton::OnHover(CPoint pt, bool bEnter) {
  if (!IsBarAlive()) return;
  CSolToolControlBar* pBar = m_pBar;
  const HWND hBar = pBar->m_hWnd;
  if (!IsFrameInHelpMode(pBar) && !CSolPopupMenuWnd::IsMenuTracking()) {
    CSolPopupMenuWnd::ItemCoveringNotification n{nullptr, this, -1, bEnter ? 1 : 0, 0};
    if (CWnd* pOwner = GetCmdTargetWnd())
      ::SendMessageW(pOwner->m_hWnd, CSolPopupMenuWnd::g_nMsgItemCoveringNotification, WPARAM(&n), 0);
    // The owner's handler may have destroyed the bar, and everything below uses it.
    if (!::IsWindow(hBar)) return;
  }
  if (!bEnter) {
    SetFrameStatusMessage(pBar, AFX_IDS_IDLEMESSAGE);
    if (::GetCapture() == hBar) ::ReleaseCapture();
    return;
  }
  if (CSolToolControlBar::g_bButtonMenuOpen) {
    OnTrackPopup(pt, false, false);
    if (!::IsWindow(hBar)) return;
  } else {
    const bool idle = pBar->IsMenuBar() || IsKindOf(RUNTIME_CLASS(CSolBarContentExpandButton)) ||
                      !CSolCmdManager::IsValidCommandId(GetCmdID(false));
    SetFrameStatusMessage(pBar, idle ? AFX_IDS_IDLEMESSAGE : GetCmdID(true));
  }
  const bool ctrlVisible = m_pCtrl && m_pCtrl->m_hWnd && (m_pCtrl->GetStyle() & WS_VISIBLE);
  // Capture lets the bar notice the pointer leaving. It is not taken over a visible control, which
  // would then lose its mouse input.
  if (!ctrlVisible && ::IsWindow(hBar)) pBar->CSolMouseCaptureSink::SetCapture(hBar);
}

// Menus open on the press and commands go out on the release. A split button does both, depending
// on whether the point lies in its arrow.
void CSolBarButton::OnClick(CPoint pt, bool bDown) {
  if (!IsBarAlive()) return;
  const bool inArrow = IsSeparatedDropDown() && GetDropDownRect().PtInRect(pt);
  // A disabled button still reacts in one case: its menu can be tracked and the point is in the
  // separate arrow.
  if (IsDisabled() && !(CanTrackMenu() && inArrow)) return;
  CSolToolControlBar* pBar = m_pBar;
  if (bDown) {
    CSolToolControlBar::CancelAllMenuTracking();
    m_nFlags &= WORD(~kArrowHeld);
    if (IsSeparatedDropDown() && inArrow) m_nFlags |= kArrowHeld;
    // The body of a split button and a button without a menu show only their status text on the
    // press; delivery waits for the release.
    if ((IsSeparatedDropDown() && !inArrow) || !CanTrackMenu()) {
      SetFrameStatusMessage(pBar, GetCmdID(false));
      return;
    }
    CSolToolControlBar::g_bButtonMenuKeyboardOpen = FALSE;
    OnTrackPopup(pt, false, false);
    return;
  }
  SetFrameStatusMessage(pBar, AFX_IDS_IDLEMESSAGE);
  // Read before the flag is cleared on the next line; a press and release both in the arrow belong
  // to the menu and must not also send the command.
  const bool arrowReleased = (m_nFlags & kArrowHeld) && inArrow;
  m_nFlags &= WORD(~kArrowHeld);
  if ((CanTrackMenu() && !IsSeparatedDropDown()) || arrowReleased) return;
  if (m_pCtrl && m_pCtrl->m_hWnd && (m_pCtrl->GetStyle() & WS_VISIBLE)) {
    if (::GetCapture() == pBar->m_hWnd) pBar->SendMessage(WM_CANCELMODE);
    return;
  }
  OnDeliverCmd();
}

// The button's own id decides whether anything may be sent, but the command delivered is the
// effective one. The expand button's id is not a valid command, so it never delivers.
void CSolBarButton::OnDeliverCmd() {
  if (!IsBarAlive() || GetCmdID(false) == 0 || !CSolCmdManager::IsValidCommandId(GetCmdID(false))) return;
  LPCWSTR profile = GetProfileName();
  const UINT id = GetCmdID(true);
  CSolCmdItem* pCmd =
      profile && CSolCmdManager::IsValidCommandId(id) ? g_CmdManager->GetCommand(profile, id) : nullptr;
  if (pCmd) pCmd->DeliverToOwner(m_pBar);
}

// The tip text must come from malloc because MFC releases lpszText with free. The length counts
// the terminator: "Save" takes 5 characters. If memory runs out, the callback value is stored,
// which MFC does not free.
void CSolBarButton::SetToolInfoText(TOOLINFOW* pTI, const CString& text) {
  const size_t n = size_t(text.GetLength()) + 1;
  auto* copy = static_cast<LPWSTR>(std::malloc(n * sizeof(wchar_t)));
  if (!copy) {
    pTI->lpszText = LPSTR_TEXTCALLBACKW;
    return;
  }
  std::wmemcpy(copy, text.GetString(), n);
  pTI->lpszText = copy;
}

// Returns -1 for no tip. A null pTI asks only for the id, so no text is allocated that nobody
// would free. With shortcuts shown, "Save" and "Ctrl+S" give "Save (Ctrl+S)".
INT_PTR CSolBarButton::OnToolHitTest(CPoint, TOOLINFOW* pTI) {
  if (!IsDisplayScreenTip()) return -1;
  LPCWSTR profile = GetProfileName();
  const UINT id = GetCmdID(true);
  CSolCmdItem* pCmd =
      profile && CSolCmdManager::IsValidCommandId(id) ? g_CmdManager->GetCommand(profile, id) : nullptr;
  if (!pCmd || pCmd->m_strTipText.IsEmpty()) return -1;
  if (!pTI) return INT_PTR(id);
  CString tip = pCmd->m_strTipText;
  if (IsDisplayShortcutKeysOnScreenTip() && !pCmd->m_strAccelText.IsEmpty()) {
    if (!tip.IsEmpty()) tip += L" ";
    tip += L"(";
    tip += pCmd->m_strAccelText;
    tip += L")";
  }
  pTI->rect = m_rect;
  pTI->uId = UINT_PTR(id);
  pTI->hwnd = m_pBar->m_hWnd;
  SetToolInfoText(pTI, tip);
  return INT_PTR(id);
}

// Returns the button's own command id for help, or -1 when there is none. A menu button gives -3
// outside help mode; in help mode it opens its menu and returns the result of the help loop.
int CSolBarButton::OnHelpHitTest(CPoint pt) {
  if (IsSeparator()) return -1;
  if (CanTrackMenu()) {
    if (!m_pBar || !IsFrameInHelpMode(m_pBar)) return -3;
    OnTrackPopup(pt, false, false);
    return CSolToolControlBar::RunHelpModeLoop(m_pBar);
  }
  LPCWSTR profile = GetProfileName();
  const UINT id = GetCmdID(false);
  if (profile && CSolCmdManager::IsValidCommandId(id) && g_CmdManager->GetCommand(profile, id))
    return int(id);
  return -1;
}

void CSolBarButton::OnUpdateCmdUI(CCmdTarget* pTarget, bool bDisableIfNoHndler, int nIndex) {
  if (IsSeparator() || !m_pBar || !pTarget) return;
  if (m_pBar->IsMenuBar() && CanTrackMenu()) return;
  CSolToolControlBar::CSolToolControlBarCmdUI ui;
  ui.m_pOther = m_pBar;
  ui.m_nIndex = UINT(nIndex);
  ui.m_nIndexMax = UINT(m_pBar->GetButtonsCount());
  // Updates ask about the button's own id, so a picked command does not take over its enabled and
  // checked state.
  ui.m_nID = GetCmdID(false);
  ui.DoUpdate(pTarget, bDisableIfNoHndler ? TRUE : FALSE);
}

bool CSolBarButton::HasNoCtrlWindow() const {
  if (IsSeparator()) return false;
  return !m_pCtrl || !m_pCtrl->m_hWnd || !::IsWindow(m_pCtrl->m_hWnd);
}

void CSolBarButton::RedrawButton(bool bUpdateNow) {
  if (!IsVisible() || (m_dwStyle & TBBS_HIDDEN) || !IsBarAlive()) return;
  const int index = m_pBar->GetButtonIndex(this);
  // The button may not be in the bar's list, in which case there is nothing to invalidate.
  if (index < 0) return;
  m_pBar->InvalidateButton(index);
  if (bUpdateNow) m_pBar->UpdateWindow();
}

// Finds the edge the bar sits on, from its own docking state if standalone and otherwise from its
// dock bar. A floating bar keeps the default, the top edge.
UINT CSolBarButton::GetTrackPopupAlignment() const {
  using kv::toolkit::BarEdge;
  if (!m_pBar) return 4;
  BarEdge edge = BarEdge::kTop;
  if (m_pBar->IsStandalone()) {
    if (m_pBar->IsDockedAtRight())
      edge = BarEdge::kRight;
    else if (m_pBar->IsDockedAtLeft())
      edge = BarEdge::kLeft;
    else if (m_pBar->IsDockedAtBottom())
      edge = BarEdge::kBottom;
  } else if (!m_pBar->IsFloating()) {
    edge = kv::toolkit::BarEdgeFromDockBarId(m_pBar->GetDockBarID());
  }
  return UINT(kv::toolkit::TrackPopupAlignment(edge));
}

// The content-expand button.

CSolBarContentExpandButton::CSolBarContentExpandButton(CSolToolControlBar* pBar) : CSolBarButton(pBar, 0, 0) {
  // The base constructor received id 0 and so marked the button as a separator; this nonzero id
  // clears that mark again.
  SetCmdID(kExpandButtonCmdID, false, false);
}

// The extent along the bar is fixed, and the size across it follows the default button.
CSize CSolBarContentExpandButton::CalculateLayout(CDC*, CSize sizeDefault, bool bHorz) {
  m_size = bHorz ? CSize(kv::toolkit::kTbExpandExtent, sizeDefault.cy)
                 : CSize(sizeDefault.cx, kv::toolkit::kTbExpandExtent);
  return m_size;
}

void CSolBarContentExpandButton::Paint(CDC* pDC, bool bHorz) {
  if (!pDC || m_rect.IsRectEmpty()) return;
  const bool nothingHidden = m_arrHiddenButtons.GetSize() == 0;
  bool enabled = false, pushed = false, hover = false;
  // With no hidden buttons and no panels option there is nothing to open, so the button is drawn
  // disabled whatever its style says. OnTrackPopup refuses to open under the same condition.
  if ((m_pBar && m_pBar->HasPanelsOption()) || !nothingHidden) {
    enabled = !IsDisabled();
    pushed = enabled && IsPressed();
    hover =
        enabled && IsHover() && !CSolToolControlBar::g_bButtonMenuOpen && !CSolPopupMenuWnd::IsMenuTracking();
  }
  g_PaintManager->PaintBarChevronButton(*pDC, m_rect, bHorz, nothingHidden, enabled, pushed, hover, this, 0,
                                        true);
}

// Acts on the press alone; the release must not reach the base class, which treats it as the end
// of a command click.
void CSolBarContentExpandButton::OnClick(CPoint pt, bool bDown) {
  if (!bDown) return;
  CSolToolControlBar::g_bButtonMenuKeyboardOpen = FALSE;
  OnTrackPopup(pt, false, false);
}

INT_PTR CSolBarContentExpandButton::OnToolHitTest(CPoint, TOOLINFOW* pTI) {
  if (!pTI || !m_pBar) return -1;
  pTI->rect = m_rect;
  // The button's own id is no valid command, so the idle message id identifies the tip instead.
  pTI->uId = AFX_IDS_IDLEMESSAGE;
  pTI->hwnd = m_pBar->m_hWnd;
  CString text;
  if (!g_ResourceManager->LoadString(text, 30045) || text.IsEmpty()) text = L"Where are buttons?";
  SetToolInfoText(pTI, text);
  return AFX_IDS_IDLEMESSAGE;
}

// Builds the popup afresh on each opening: the hidden buttons first, then an entry for the panels
// where the bar offers one. Until TrackFilledPopup takes it over, every early exit has to delete
// the popup.
UINT CSolBarContentExpandButton::OnTrackPopup(CPoint pt, bool bSelectAny, bool bExtra) {
  if (!IsBarAlive() || IsDisabled()) return UINT(-1);
  CSolToolControlBar* pBar = m_pBar;
  const int index = pBar->GetButtonIndex(this);
  if (CSolToolControlBar::g_bButtonMenuOpen && index >= 0 && index == pBar->GetMenuButtonIndex())
    return UINT(-1);
  if (!pBar->HasPanelsOption() && m_arrHiddenButtons.GetSize() == 0) return UINT(-1);
  const BOOL wasOpen = CSolToolControlBar::g_bButtonMenuOpen;
  CSolToolControlBar::CancelAllMenuTracking();
  CSolToolControlBar::g_bButtonMenuOpen = wasOpen;
  if (pBar->IsFloating()) {
    if (CWnd* pTop = pBar->GetTopLevelParent()) ::SetActiveWindow(pTop->m_hWnd);
    if (CFrameWnd* pFrame = pBar->GetParentFrame()) pFrame->BringWindowToTop();
  }
  auto* pPopup = new CSolPopupMenuWnd;
  CWnd* pTarget = GetCmdTargetWnd();
  if (!pPopup->CreatePopupMenu(pTarget ? pTarget->m_hWnd : nullptr)) {
    delete pPopup;
    return UINT(-1);
  }
  CSolControlBar::POPUP_MENU_EVENT_DATA chevron(12, pPopup, pBar, CPoint(-1, -1), WM_NCLBUTTONDOWN, this);
  // The target is asked first and may fill the popup itself; a true result skips the standard
  // filling. The second call, with true, follows in either case, so the target also sees the
  // finished popup.
  if (!chevron.NotifyTarget(false)) {
    bool added = false;
    for (INT_PTR i = 0; i < m_arrHiddenButtons.GetSize(); ++i) {
      CSolBarButton* pButton = m_arrHiddenButtons[i];
      // A separator at the head of the list would have nothing above it to divide.
      if (i == 0 && pButton->IsSeparator()) continue;
      if (pButton->InsertToPopupMenu(pPopup)) added = true;
    }
    if (added && pBar->HasPanelsOption()) pPopup->ItemInsert(0, -1);
    CFrameWnd* pFrame = pBar->GetDockSiteFrame();
    if (pBar->HasPanelsOption() && pFrame && !pBar->IsStandalone()) {
      CString text;
      if (!g_ResourceManager->LoadString(text, 30009) || text.IsEmpty()) text = L"&Show/hide panels";
      CSolControlBar::POPUP_MENU_EVENT_DATA panels(13, pPopup, pBar, CPoint(-1, -1), WM_NCLBUTTONDOWN, this);
      if (!panels.NotifyTarget(false)) {
        if (pPopup->ItemInsert(UINT(-1), -1, text)) {
          const int last = pPopup->GetItemCount() - 1;
          CSolPopupMenuWnd::MENUITEMDATA& item = pPopup->GetItem(last);
          // Read before the next line sets the same bit, since it decides whether the item still
          // has to be measured.
          const bool measured = (item.m_nStateA & 0x10) != 0;
          item.m_nStateA |= 0x08 | 0x10;
          if (!measured) item.MeasureItem(pPopup);
          // If no bars menu can be built, the entry is taken out again rather than left with an
          // empty submenu. It is still the last item, so the index holds.
          if (!CSolControlBar::BuildBarsPopupMenu(pFrame, pPopup->ItemGetPopup(last), 14, pBar,
                                                  WM_NCLBUTTONDOWN, this))
            pPopup->ItemRemove(last);
        }
      }
      panels.NotifyTarget(true);
    }
  }
  chevron.NotifyTarget(true);
  // The notifications run the target's code, which may have closed the bar; the popup has not been
  // handed over yet and is deleted here.
  if (!::IsWindow(pBar->m_hWnd)) {
    delete pPopup;
    return UINT(-1);
  }
  if (pPopup->GetItemCount() == 0) {
    delete pPopup;
    return UINT(-1);
  }
  return TrackFilledPopup(pPopup, pt, bSelectAny, bExtra);
}
