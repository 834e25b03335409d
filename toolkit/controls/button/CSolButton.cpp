/*
 * Turns a standard Windows button into one that paints its own face, shows its own tip and cursor,
 * and can open a drop-down menu. Mouse messages go through WindowProc into the press state in
 * m_track; SyncOptionsFromTrack copies that into the m_nOptions bits, which RenderFace reads. A
 * finished click, by mouse or by key, ends in OnClick, which toggles a check, opens the menu or
 * sends WM_COMMAND to the parent. The window must be subclassed first, because PreSubclassWindow
 * records the real button type before making the window owner-drawn. Parent handlers and the menu
 * loop can destroy the button, so code that runs after them tests the window again before touching
 * members.
 */
#include "toolkit/controls/button/CSolButton.h"

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CControlBar.h"
#include "platform/mfc/window/CMiniFrameWnd.h"
#include "platform/mfc/window/CPaintDC.h"
#include "toolkit/controls/common/SolToolBarTip.h"
#include "toolkit/controls/common/SolToolTip.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdIcon.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/dc/CSolMemoryDC.h"
#include "toolkit/foundation/init/CSolToolkitStatics.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerElementsShared.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

using namespace kv::toolkit;

// Changes the BS_FLAT bit and leaves the other style bits as they were. Nothing is repainted here;
// RenderFace reads the bit at the next paint.
void SetButtonFlatStyle(HWND hWnd, BOOL bFlat) {
  const LONG style = ::GetWindowLongW(hWnd, GWL_STYLE);
  ::SetWindowLongW(hWnd, GWL_STYLE, bFlat ? (style | BS_FLAT) : (style & ~LONG(BS_FLAT)));
}

IMPLEMENT_DYNCREATE(CSolButton, CButton)

CSolButton::CSolButton() = default;

// The button owns its icons, its cursor and its tip window. Setting both icons to null is what
// destroys the icons, including the case where one handle serves both states.
CSolButton::~CSolButton() {
  SetIcons(nullptr, nullptr);
  if (m_hCursor) ::DestroyCursor(m_hCursor);
  if (m_tooltip.GetSafeHwnd()) m_tooltip.DestroyWindow();
}

// nBit is a mask, so several options can change in one call: with options 0x05, clearing 0x04
// leaves 0x01. The hover, pressed and tracking bits do not last if set here, since
// SyncOptionsFromTrack rewrites them from m_track.
void CSolButton::SetOption(BYTE nBit, BOOL bSet) {
  m_nOptions = bSet ? BYTE(m_nOptions | nBit) : BYTE(m_nOptions & ~nBit);
  if (GetSafeHwnd()) PaintNow();
}

// Takes ownership of both handles and destroys the earlier ones, so callers must pass icons that
// may be destroyed and that the button does not already hold. A null hNormal makes the hover icon
// serve both states.
void CSolButton::SetIcons(HICON hHover, HICON hNormal) {
  // Both members can hold the same handle. The comparison has to come before either member
  // changes, or a shared icon would be destroyed twice.
  if (m_hIconNormal && m_hIconNormal != m_hIconHover) ::DestroyIcon(m_hIconNormal);
  if (m_hIconHover) ::DestroyIcon(m_hIconHover);
  m_hIconHover = hHover;
  m_hIconNormal = hNormal ? hNormal : hHover;
  if (GetSafeHwnd()) PaintNow();
}

// The button takes over the handle and destroys it when it is replaced or when the button goes.
// The new cursor appears at the next WM_SETCURSOR.
BOOL CSolButton::SetCursorHandle(HCURSOR hCursor) {
  if (m_hCursor) ::DestroyCursor(m_hCursor);
  m_hCursor = hCursor;
  return TRUE;
}

// nId1 is the hover icon and nId2 the normal one, with 0 for none. If the first fails to load, the
// present icons stay and the result is FALSE; if the second fails, the first serves both states
// and the result is still TRUE. The images are loaded without LR_SHARED, so SetIcons may own and
// destroy them.
BOOL CSolButton::SetIconFromResource(UINT nId1, UINT nId2) {
  const HINSTANCE hModule = AfxGetResourceHandle();
  auto load = [&](UINT nId) {
    return static_cast<HICON>(
        ::LoadImageW(hModule, MAKEINTRESOURCEW(nId), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR | LR_DEFAULTSIZE));
  };
  HICON hFirst = load(nId1);
  if (!hFirst) return FALSE;
  HICON hSecond = nId2 ? load(nId2) : nullptr;
  SetIcons(hFirst, hSecond);
  return TRUE;
}

// The old cursor goes before the new one is loaded, so a failed load leaves the button with no
// cursor of its own. An id of UINT(-1) just removes the cursor and counts as success.
BOOL CSolButton::SetCursorFromResource(UINT nId) {
  if (m_hCursor) ::DestroyCursor(m_hCursor);
  m_hCursor = nullptr;
  if (nId == UINT(-1)) return TRUE;
  HCURSOR hCursor = ::LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nId));
  // A system cursor is shared: it is copied so that the button owns what it destroys.
  if (!hCursor) {
    if (HCURSOR hSystem = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(nId)))
      hCursor = static_cast<HCURSOR>(::CopyImage(hSystem, IMAGE_CURSOR, 0, 0, 0));
  }
  m_hCursor = hCursor;
  return hCursor != nullptr;
}

BOOL CSolButton::SetTooltipTextSz(LPCWSTR lpszText, BOOL bActivate) {
  return SolSetToolTipText(m_tooltip, this, lpszText, bActivate, GetMultiLineTipWidth());
}

// Does nothing until the tip window exists and has a tool, that is, until a text has been given to
// it.
void CSolButton::ActivateTooltip(BOOL bActivate) {
  if (m_tooltip.GetSafeHwnd() && m_tooltip.GetToolCount() > 0) m_tooltip.Activate(bActivate);
}

BOOL CSolButton::IsButtonEnabled() { return IsWindowEnabled(); }

CString CSolButton::GetButtonText() {
  CString text;
  GetWindowText(text);
  return text;
}

// Returns null when there is no parent, and also when the parent answers WM_GETFONT with null
// because it uses the system font.
HFONT CSolButton::GetParentFont() {
  HWND hParent = ::GetParent(m_hWnd);
  return hParent ? reinterpret_cast<HFONT>(::SendMessageW(hParent, WM_GETFONT, 0, 0)) : nullptr;
}

// The low four style bits hold the button type, and BS_OWNERDRAW is about to replace them. They
// are kept in m_nType: an auto check box keeps type 3 there while its window style reads 11. Later
// code must therefore ask m_nType, not GetStyle, for the type.
void CSolButton::PreSubclassWindow() {
  CButton::PreSubclassWindow();
  const DWORD dwStyle = GetStyle();
  m_nType = int(dwStyle & 0x0F);
  ::SendMessageW(m_hWnd, BM_SETSTYLE, BS_OWNERDRAW, TRUE);
  // BM_SETSTYLE came through our procedure and stored 11: the real type stays.
  m_nType = int(dwStyle & 0x0F);
  CSolPaintManager* pPM = g_PaintManager.Get();
  CFont& font =
      pPM->GetFont(m_nType == BS_DEFPUSHBUTTON ? CSolPaintManager::FONT_BOLD : CSolPaintManager::FONT_NORMAL);
  ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font.GetSafeHandle()), FALSE);
  m_nAlignment = ButtonTextAlignment(dwStyle);
  // Posted rather than sent, so the repaint that WindowProc does after WM_ENABLE happens once
  // messages are pumped again, not in the middle of subclassing.
  PostMessage(WM_ENABLE, IsWindowEnabled(), 0);
}

// Works from the live cursor position, not from the coordinates in the message being handled.
// WindowFromPoint makes a button covered by another window count as not under the pointer. The
// drop-down part is the glyph's width plus 6, so a glyph 5 wide would give 11 pixels. An
// unreadable cursor position gives 0.
int CSolButton::PartUnderCursor() {
  POINT pt;
  if (!::GetCursorPos(&pt)) return 0;
  const bool onButton = ::WindowFromPoint(pt) == m_hWnd;
  ScreenToClient(&pt);
  CRect rc;
  GetClientRect(&rc);
  const int dropWidth = kv::toolkit::paint::DropDownGlyph().GetWidth() + 6;
  return ButtonPartAt({rc.left, rc.top, rc.right, rc.bottom}, (m_nOptions & kSplitDropDown) != 0, dropWidth,
                      pt.x, pt.y, onButton);
}

// m_track holds the truth for the mouse and these three bits are its copy for painting, so this
// must follow a change to m_track. kSpaceHeld is left alone because the keyboard code owns it.
void CSolButton::SyncOptionsFromTrack() {
  m_nOptions = BYTE(m_nOptions & ~(kHover | kPressed | kTracking));
  if (m_track.hover) m_nOptions |= kHover;
  if (m_track.pressed) m_nOptions |= kPressed;
  if (m_track.tracking) m_nOptions |= kTracking;
}

void CSolButton::OnButtonDown() {
  if (ButtonTrackDown(m_track, PartUnderCursor())) {
    SyncOptionsFromTrack();
    CSolMouseCaptureSink::SetCapture(m_hWnd);
    PaintNow();
  }
}

// Decides whether the button may react at all, then lets ButtonTrackMove update the state.
// Repainting is limited to real changes, as moves arrive in great numbers.
void CSolButton::OnMove(UINT nFlags) {
  const HWND hActive = ::GetActiveWindow();
  // The button reacts when no window of this thread is active, or when the active one is the
  // button, an ancestor of it, or the owner at the root of its owner chain. The last case covers a
  // button on a floating window owned by the active frame.
  const bool related = hActive == nullptr || hActive == m_hWnd || ::IsChild(hActive, m_hWnd) ||
                       ::GetAncestor(m_hWnd, GA_ROOT) == hActive ||
                       ::GetAncestor(m_hWnd, GA_ROOTOWNER) == hActive;
  const bool leftDown = (nFlags & MK_LBUTTON) != 0;
  const bool hadCapture = m_track.capture;
  const bool changed = ButtonTrackMove(m_track, PartUnderCursor(), leftDown, related);
  // m_track.capture says whether the button wants the mouse; these two lines bring the real
  // capture into line. It is released only if this button still holds it, so another window's
  // capture is not taken away.
  if (m_track.capture && ::GetCapture() != m_hWnd) CSolMouseCaptureSink::SetCapture(m_hWnd);
  if (!m_track.capture && hadCapture && ::GetCapture() == m_hWnd) CSolMouseCaptureSink::ReleaseCapture();
  if (changed) {
    SyncOptionsFromTrack();
    PaintNow();
  }
}

// The pressed part and the click decision are saved in locals first, because releasing the capture
// sends WM_CAPTURECHANGED, whose handler resets the track. OnClick comes last since the parent's
// handler may destroy the button.
void CSolButton::OnButtonUp() {
  const int nPart = PartUnderCursor();
  const int nPressedPart = m_track.part;
  const bool bClick = ButtonTrackUp(m_track, nPart);
  SyncOptionsFromTrack();
  if (::GetCapture() == m_hWnd) CSolMouseCaptureSink::ReleaseCapture();
  PaintNow();
  if (bClick && IsButtonEnabled() && IsWindowVisible())
    OnClick(FALSE, (m_nOptions & kSplitDropDown) && nPressedPart == 2);
}

// Shared by mouse and keyboard clicks. A check type flips its state, any nonzero check becoming
// unchecked, and then notifies the parent; a push type tries its menu first and notifies only if
// it has none. On a split button the menu opens just from the drop-down part, and a click on the
// body sends the command. Other types do nothing.
void CSolButton::OnClick(BOOL bSelectFirstItem, BOOL bDropDownPart) {
  HWND hWnd = m_hWnd;
  HWND hParent = ::GetParent(hWnd);
  if (hParent == nullptr || !::IsWindow(hParent)) return;
  if (IsCheckButtonType(m_nType)) {
    ::SendMessageW(hWnd, BM_SETCHECK, ::SendMessageW(hWnd, BM_GETCHECK, 0, 0) ? BST_UNCHECKED : BST_CHECKED,
                   0);
  } else if (!IsPushButtonType(m_nType)) {
    return;
  } else if ((!(m_nOptions & kSplitDropDown) || bDropDownPart) && TrackButtonMenu(bSelectFirstItem)) {
    return;
  }
  ::SendMessageW(hParent, WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hWnd), 0), reinterpret_cast<LPARAM>(hWnd));
  // The handler may have destroyed the window or the object. The saved handle and the permanent
  // map are checked without reading a member, and only then is it painted.
  if (::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == this) PaintNow();
}

// Returns FALSE only when there is no menu. A menu that could not be built or shown still returns
// TRUE, so OnClick does not send the button's own command in its place.
BOOL CSolButton::TrackButtonMenu(BOOL bSelectFirstItem) {
  if (!HasMenu()) return FALSE;
  const HWND hWnd = m_hWnd;
  // The menu's commands join the profile of the button's window, so that the popup finds
  // their texts, icons and usage there.
  LPCWSTR profile = g_CmdManager.Get() ? g_CmdManager->GetProfileNameForWindow(hWnd) : nullptr;
  if (profile) g_CmdManager->UpdateFromMenu(profile, m_menu.GetSafeHmenu());
  // A local copy, because FindMenuOwner overwrites the alignment bits for the bar's present side
  // and m_nTrackFlags must keep the configured value.
  DWORD dwFlags = m_nTrackFlags;
  BOOL bInControlBar = FALSE;
  const HWND hOwner = FindMenuOwner(dwFlags, bInControlBar);
  auto* pPopup = new CSolPopupMenuWnd;
  pPopup->SetLeftAreaWidth(m_nMenuLeftAreaWidth);
  // Without a profile the items stay unbound: the menu still shows and delivers its commands.
  if (!pPopup->UpdateFromMenu(hOwner, &m_menu, TRUE, TRUE, profile == nullptr)) {
    delete pPopup;
    return TRUE;
  }
  SetFocus();
  CRect rc;
  GetWindowRect(&rc);
  const bool bTakeCommand = (m_nOptions & kTakeMenuCommand) != 0;
  // With kTakeMenuCommand set, the call hands the chosen id back through nChosen. The button then
  // takes that id as its own and reports it to the parent; otherwise the work here ends with the
  // call.
  dwFlags |= (bTakeCommand ? 0x2A0 : 0x20) | (bSelectFirstItem ? 0x40 : 0);
  int nChosen = 0;
  if (!pPopup->TrackPopupMenu(dwFlags, rc.CenterPoint().x, rc.CenterPoint().y, &rc,
                              reinterpret_cast<LPARAM>(hWnd), &CSolButton::PaintCombinedButtonArea,
                              bTakeCommand ? &nChosen : nullptr)) {
    delete pPopup;
    return TRUE;
  }
  // The modal loop ran inside the call: the button may be gone by now.
  if (!bTakeCommand || nChosen == 0 || !::IsWindow(hWnd) || CWnd::FromHandlePermanent(hWnd) != this)
    return TRUE;
  ::SetWindowLongPtrW(hWnd, GWLP_ID, LONG_PTR(nChosen));
  if ((m_nOptions2 & 0x01) && profile) {
    if (CSolCmdItem* pCmd = g_CmdManager->GetCommand(profile, UINT(nChosen))) {
      const CString& text = pCmd->m_strTipText.IsEmpty() ? pCmd->m_strMenuText : pCmd->m_strTipText;
      ::SetWindowTextW(hWnd, text);
    }
    // The command's icon belongs to the manager while SetIcons destroys what it holds, so a copy
    // is handed over. A command without an icon clears the button's icons.
    HICON hIcon = nullptr;
    if (CSolCmdIcon* pIcon = g_CmdManager->GetCommandIcon(profile, UINT(nChosen)))
      hIcon = static_cast<HICON>(::CopyImage(pIcon->GetIcon(), IMAGE_ICON, 0, 0, 0));
    SetIcons(hIcon, nullptr);
  }
  if (HWND hParent = ::GetParent(hWnd))
    ::SendMessageW(hParent, WM_COMMAND, MAKEWPARAM(UINT(nChosen), 0), reinterpret_cast<LPARAM>(hWnd));
  if (::IsWindow(hWnd) && CWnd::FromHandlePermanent(hWnd) == this) PaintNow();
  return TRUE;
}

// Adds this button's menu to pTarget as a submenu. The new popup is deleted here if creating,
// filling or inserting it fails; after a successful insert it is left to the target. Its caption
// is the menu text of the button's command, or the window text if that is empty.
BOOL CSolButton::PutToPopupMenu(CSolPopupMenuWnd* pTarget) {
  if (!HasMenu() || !pTarget) return FALSE;
  const HWND hCmdWnd = pTarget->GetCmdReceiverHwnd();
  // The items bind to the profile of the window that receives the target's commands; without
  // one they stay unbound and still deliver.
  const bool bBound = g_CmdManager.Get() && hCmdWnd && g_CmdManager->GetProfileNameForWindow(hCmdWnd);
  auto* pPopup = new CSolPopupMenuWnd;
  if (!pPopup->CreatePopupMenu(hCmdWnd) || !pPopup->UpdateFromMenu(hCmdWnd, &m_menu, TRUE, FALSE, !bBound)) {
    delete pPopup;
    return FALSE;
  }
  CString text;
  LPCWSTR profile = g_CmdManager.Get() ? g_CmdManager->GetProfileNameForWindow(m_hWnd) : nullptr;
  if (CSolCmdItem* pCmd = profile ? g_CmdManager->GetCommand(profile, UINT(GetDlgCtrlID())) : nullptr)
    text = pCmd->m_strMenuText;
  if (text.IsEmpty()) GetWindowText(text);
  if (!pTarget->ItemInsertSpecPopup(pPopup, -1, text, m_hIconHover)) {
    delete pPopup;
    return FALSE;
  }
  return TRUE;
}

// Climbs from the parent through nested control bars to the first window that is not one, which
// becomes the menu's owner. A bar inside a mini frame uses that frame's parent frame instead.
// Along the way the nearest dock bar with a known side replaces the low four bits of dwTrackFlags;
// outer ones no longer count.
HWND CSolButton::FindMenuOwner(DWORD& dwTrackFlags, BOOL& bInControlBar) const {
  bInControlBar = FALSE;
  bool bAligned = false;
  CWnd* pWnd = GetParent();
  // A bar chain is a few windows deep; the bound only guards against a broken parent loop.
  for (int nDepth = 0; nDepth < 64 && pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CControlBar)); ++nDepth) {
    bInControlBar = TRUE;
    CWnd* pParent = pWnd->GetParent();
    auto* pDockBar = pParent && pParent->IsKindOf(RUNTIME_CLASS(CControlBar))
                         ? static_cast<CControlBar*>(pParent)
                         : nullptr;
    if (!bAligned && pDockBar && pDockBar->IsDockBar()) {
      const int nAlign = DockBarMenuAlignment(unsigned(pDockBar->GetDlgCtrlID()));
      if (nAlign >= 0) {
        dwTrackFlags = (dwTrackFlags & ~DWORD(0x0F)) | DWORD(nAlign);
        bAligned = true;
      }
    }
    if (pParent && pParent->IsKindOf(RUNTIME_CLASS(CMiniFrameWnd))) {
      pWnd = pParent->GetParentFrame();
      break;
    }
    pWnd = pParent;
  }
  return pWnd ? pWnd->GetSafeHwnd() : nullptr;
}

void CSolButton::PaintCombinedButtonArea(LPARAM lCookie, CDC& dc, CSolPopupBaseWnd& popup,
                                         const CRect& rcExclude, int) {
  // The cookie is the button's window, not the object: the button may be gone while the
  // popup still paints.
  const HWND hButton = reinterpret_cast<HWND>(lCookie);
  if (rcExclude.IsRectEmpty() || !hButton || !::IsWindow(hButton)) return;
  CWnd* pWnd = CWnd::FromHandlePermanent(hButton);
  if (!pWnd || !pWnd->IsKindOf(RUNTIME_CLASS(CSolButton))) return;
  auto* pButton = static_cast<CSolButton*>(pWnd);
  CPoint ptButton(0, 0), ptPopup(0, 0);
  ::ClientToScreen(pButton->m_hWnd, &ptButton);
  ::ClientToScreen(popup.GetSafeHwnd(), &ptPopup);
  // Shifts the origin so the button's own client coordinates land at its place on screen. With the
  // button at (100, 50) and the popup at (100, 74), the shift is (0, -24). The old origin is put
  // back because the popup goes on painting with this DC.
  const CPoint ptOld = dc.OffsetViewportOrg(ptButton.x - ptPopup.x, ptButton.y - ptPopup.y);
  pButton->RenderFace(dc, TRUE, TRUE);
  dc.SetViewportOrg(ptOld);
}

// Paints from m_nOptions, m_nCheck and the window style, and changes no state of the button.
// bTransparent skips the background; bCombined marks the call that paints the button as part of
// its open popup.
void CSolButton::RenderFace(CDC& dc, BOOL bTransparent, BOOL bCombined) {
  CRect rc;
  GetClientRect(&rc);
  CSolPaintManager* pPM = g_PaintManager.Get();
  const BOOL bMenuTracking = CSolPopupMenuWnd::IsMenuTracking();
  const DWORD dwStyle = GetStyle();
  const bool bFocused = ::GetFocus() == m_hWnd && (m_nOptions & kShowFocus);
  bool bPressed = (m_nOptions & kPressed) != 0;
  const bool bEnabled = IsButtonEnabled() != FALSE;
  bool bFlat = (dwStyle & BS_FLAT) != 0;
  // Hover is suppressed while a menu is open, so moving over other buttons does not light them up.
  const bool bHover = (m_nOptions & kHover) && !bMenuTracking;
  const bool bCheckLike = IsCheckButtonType(m_nType) && !(dwStyle & BS_PUSHLIKE);
  bool bShowFocus = bFocused;
  CSolCmdIcon icon;
  // Check boxes and radio buttons get a generated 24 by 16 image in place of the icon, and neither
  // a raised face nor a focus mark. With BS_PUSHLIKE they are drawn as push buttons that stay
  // pressed while checked.
  if (bCheckLike) {
    bFlat = true;
    bShowFocus = false;
    if (m_nCheck)
      IsRadioButtonType(m_nType) ? icon.CreateColorImageMarked(COLORREF(-1), COLORREF(-1), 24, 16)
                                 : icon.CreateColorImageFramed(COLORREF(-1), COLORREF(-1), 24, 16);
    else
      icon.CreateColorImage(COLORREF(-1), 24, 16);
  } else {
    if ((dwStyle & BS_PUSHLIKE) && m_nCheck) bPressed = true;
    if (HICON h = bHover ? m_hIconHover : m_hIconNormal) icon.AssignIcon(h, TRUE);
  }
  CWnd* pParent = GetParent();
  if (pParent && pParent->IsKindOf(RUNTIME_CLASS(CControlBar))) {
    bFlat = true;
    bShowFocus = false;
  }
  bool bTransparentFace = bTransparent != FALSE;
  if (!bTransparent) {
    // The custom background is asked for only when the button is neither hovered nor pressed. If
    // it is declined, the face is filled with the button's own colour or the manager's default. If
    // it is accepted and no own colour is set, the erased window background shows through a
    // transparent face.
    if (bHover || bPressed || !pPM->PaintCustomBackground(this, 0)) {
      dc.FillSolidRect(&rc, m_clrBackground != COLORREF(-1) ? m_clrBackground : pPM->GetColor(1000));
    } else if (m_clrBackground == COLORREF(-1)) {
      CSolPaintManager::ExcludeChildAreas(dc.GetSafeHdc(), m_hWnd);
      if (pPM->EraseWindowBackground(TRUE, dc, this, 0))
        bTransparentFace = true;
      else
        dc.FillSolidRect(&rc, pPM->GetColor(1000));
    } else {
      dc.FillSolidRect(&rc, m_clrBackground);
    }
  }
  const CString text = GetButtonText();
  // Alignments 5 and 6 become 1 and 2, anything else 0, and bit 4 is always added below: 6 is
  // passed on as 2 | 4 = 6, and 0 as 4.
  const DWORD dwAlign = m_nAlignment == 5 ? 1 : m_nAlignment == 6 ? 2 : 0;
  CSolPaintManager::PaintPushButtonData data(
      this, true, rc, text, icon.IsEmpty() ? nullptr : &icon, bFlat, bHover, bPressed, false, bEnabled,
      (m_nOptions & kDrawBorder) != 0, bShowFocus, m_nType == BS_DEFPUSHBUTTON, dwAlign | 4, GetParentFont(),
      HasMenu() != FALSE, 0, bTransparentFace);
  if (m_nOptions & kSplitDropDown) {
    data.m_nFlags2 |= 0x08;
    // A press on the drop-down part exchanges one flag for another, so the painter can tell it
    // from a press on the body.
    if (m_track.part == 2 && bPressed) {
      data.m_nFlags &= BYTE(~0x08);
      data.m_nFlags2 |= 0x10;
    }
  }
  if (dwStyle & BS_MULTILINE) data.m_nFlags2 |= 0x20;
  if (bCombined && (GetExStyle() & WS_EX_LAYOUTRTL)) data.m_nFlags3 |= 2;
  data.m_clrDisabledText = m_clrDisabledText;
  data.m_clrText = m_clrText;
  data.m_clrHoverText = m_clrHoverText;
  data.m_clrPushedText = m_clrPushedText;
  data.m_clrBackground = m_clrBackground;
  pPM->PaintPushButton(dc, data);
}

// Draws at once through a client DC and a memory DC, without waiting for WM_PAINT. A hidden button
// is merely invalidated.
void CSolButton::PaintNow() {
  if (!GetSafeHwnd() || !IsWindowVisible()) {
    if (GetSafeHwnd()) Invalidate();
    return;
  }
  CClientDC dcClient(this);
  CRect rc;
  GetClientRect(&rc);
  CSolMemoryDC dc(&dcClient, &rc);
  RenderFace(dc, FALSE, FALSE);
}

// The state in the draw structure is ignored; the face comes from the button's own flags, as in
// the other paint paths.
void CSolButton::DrawItem(LPDRAWITEMSTRUCT lpDis) {
  CDC* pDC = CDC::FromHandle(lpDis->hDC);
  CRect rc;
  GetClientRect(&rc);
  CSolMemoryDC dc(pDC, &rc);
  RenderFace(dc, FALSE, FALSE);
}

// The tip is created with the first message and left inactive until a text is set. Return and
// Space are consumed here, so they do not reach the dialog or the standard button. Return clicks
// when it goes down; Space presses on the way down and clicks on the way up.
BOOL CSolButton::PreTranslateMessage(MSG* pMsg) {
  if (m_tooltip.GetSafeHwnd() || GetSafeHwnd()) {
    if (!m_tooltip.GetSafeHwnd() && m_tooltip.Create(this)) m_tooltip.Activate(FALSE);
    if (m_tooltip.GetSafeHwnd()) m_tooltip.RelayEvent(pMsg);
  }
  SolToolBarTipOnMessage(*this, *pMsg);
  if ((pMsg->message == WM_KEYDOWN || pMsg->message == WM_KEYUP) &&
      (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_SPACE)) {
    // Keys are swallowed without effect while the button is disabled, hidden or already pressed
    // with the mouse, so one press cannot give two clicks.
    if (!IsButtonEnabled() || !IsWindowVisible() || (m_nOptions & kTracking)) return TRUE;
    const bool bEnterDown = pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN;
    // Read before the capture is released below, because the loss of capture clears kPressed.
    const bool bSpaceUp = pMsg->message == WM_KEYUP && pMsg->wParam == VK_SPACE &&
                          (m_nOptions & kSpaceHeld) && (m_nOptions & kPressed);
    if (bEnterDown || bSpaceUp) {
      if (::GetCapture() == m_hWnd) CSolMouseCaptureSink::ReleaseCapture();
      m_nOptions = BYTE(m_nOptions & ~(kHover | kPressed | kTracking | kSpaceHeld));
      m_track = ButtonTrack{};
      PaintNow();
      // A keyboard click asks for the first menu item to be selected. It never counts as the
      // drop-down part, so a split button sends its command.
      OnClick(TRUE, FALSE);
    } else if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_SPACE) {
      m_nOptions |= kHover | kPressed | kSpaceHeld;
      CSolMouseCaptureSink::SetCapture(m_hWnd);
      PaintNow();
    }
    return TRUE;
  }
  return CButton::PreTranslateMessage(pMsg);
}

// On a tool bar that supplies a text, the text goes into the button's own tip and -1 tells the
// framework to show none, which avoids two tips. The cast is needed because a const query updates
// that tip.
INT_PTR CSolButton::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  auto* self = const_cast<CSolButton*>(this);
  const BOOL bShowing = m_tooltip.GetSafeHwnd() && ::IsWindowVisible(m_tooltip.GetSafeHwnd());
  if (SolToolBarHitTest(*this, GetParent(), point, pTI, bShowing,
                        [self](LPCWSTR text) { self->SetTooltipTextSz(text, TRUE); }))
    return -1;
  return CButton::OnToolHitTest(point, pTI);
}

LRESULT CSolButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The drop-down's questions and notices are the parent's to answer.
  for (UINT nMsg : {CSolPopupMenuWnd::g_nMsgPrepareMenu, CSolPopupMenuWnd::g_nMsgPopupNext,
                    CSolPopupMenuWnd::g_nMsgPopupPrev, CSolPopupMenuWnd::g_nMsgNotifyMenuExpanded,
                    CSolPopupMenuWnd::g_nMsgNotifyMenuClosed, CSolPopupMenuWnd::g_nMsgPopupDrawItem,
                    CSolPopupMenuWnd::g_nMsgPopupDrawLeftArea, CSolPopupMenuWnd::g_nMsgMeasureItem}) {
    // Registration yields 0 on failure, which equals WM_NULL; without this test an ordinary null
    // message would be forwarded.
    if (nMsg != 0 && message == nMsg) {
      HWND hParent = ::GetParent(m_hWnd);
      return hParent ? ::SendMessageW(hParent, message, wParam, lParam) : 0;
    }
  }
  static const UINT s_nMsgPutToPopupMenu = ::RegisterWindowMessageW(L"CSolControlBar::g_nMsgPutToPopupMenu");
  if (message == s_nMsgPutToPopupMenu) return PutToPopupMenu(reinterpret_cast<CSolPopupMenuWnd*>(wParam));
  // A tool bar that tracks its buttons' menus moves on to this button's menu.
  static const UINT s_nMsgContinueTrackMenu =
      ::RegisterWindowMessageW(L"CSolToolControlBar::g_nMsgContinueTrackMenu");
  if (message == s_nMsgContinueTrackMenu) {
    TrackButtonMenu(lParam != 0);
    return 1;
  }
  // While the bars track their buttons' menus, the pointer coming onto a button of a tool bar
  // opens its menu (not again while a menu is open: the bar closes that one first).
  if (message == WM_MOUSEMOVE && CSolMenuBarLink::IsTracking() && SolIsToolControlBar(GetParent())) {
    if (!CSolPopupMenuWnd::IsMenuTracking()) TrackButtonMenu(FALSE);
    return 0;
  }
  const bool bSpaceHeld = (m_nOptions & kSpaceHeld) != 0;
  switch (message) {
    case BM_GETCHECK:
      return m_nCheck;
    case BM_SETCHECK:
      m_nCheck = int(wParam);
      PaintNow();
      return 0;
    case BM_SETSTYLE:
      // A new type is only recorded. Passing it on would take BS_OWNERDRAW off the window and
      // bring back the standard drawing.
      if ((wParam & 0x0F) != BS_OWNERDRAW) {
        m_nType = int(wParam & 0x0F);
        PaintNow();
        return 0;
      }
      break;
    case WM_UPDATEUISTATE:
      return 0;
    case WM_SYSCOLORCHANGE:
    case WM_SETTINGCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_THEMECHANGED: {
      const LRESULT l = CButton::WindowProc(message, wParam, lParam);
      SolForwardSystemChange(this, message, wParam, lParam);
      if (GetSafeHwnd()) ::InvalidateRect(m_hWnd, nullptr, FALSE);
      return l;
    }
    // RenderFace fills the background itself in a memory DC, so erasing first would only cause
    // flicker.
    case WM_ERASEBKGND:
      return 1;
    case WM_SETCURSOR:
      if (m_hCursor) {
        ::SetCursor(m_hCursor);
        return TRUE;
      }
      break;
    case WM_LBUTTONDOWN:
    // A double click replaces the second button-down message, so it is treated as another press;
    // otherwise every second quick click would be lost.
    case WM_LBUTTONDBLCLK:
      if (bSpaceHeld) return 0;
      SetFocus();
      OnButtonDown();
      return 0;
    case WM_MOUSEMOVE:
      if (bSpaceHeld) return 0;
      OnMove(UINT(wParam));
      return 0;
    case WM_LBUTTONUP:
      if (bSpaceHeld) return 0;
      OnButtonUp();
      return 0;
    case WM_CAPTURECHANGED:
      // Capture passing to another window, or to none, ends a press without a click.
      if (reinterpret_cast<HWND>(lParam) != m_hWnd) {
        ButtonTrackLost(m_track);
        SyncOptionsFromTrack();
        PaintNow();
      }
      return 0;
    case WM_KILLFOCUS: {
      const LRESULT l = CButton::WindowProc(message, wParam, lParam);
      if (::GetCapture() == m_hWnd) CSolMouseCaptureSink::ReleaseCapture();
      ButtonTrackLost(m_track);
      // The key-up will go to whichever window has the focus now. Left set, this bit would keep
      // the mouse handlers above returning early.
      m_nOptions = BYTE(m_nOptions & ~kSpaceHeld);
      SyncOptionsFromTrack();
      PaintNow();
      return l;
    }
    case WM_PAINT: {
      CPaintDC dcPaint(this);
      CRect rc;
      GetClientRect(&rc);
      CSolMemoryDC dc(&dcPaint, &rc);
      RenderFace(dc, FALSE, FALSE);
      return 0;
    }
    default:
      break;
  }
  // The standard procedure runs first so that the new text, size or enabled state is in place when
  // the face is painted over whatever it drew.
  const LRESULT l = CButton::WindowProc(message, wParam, lParam);
  switch (message) {
    case WM_ENABLE:
    case WM_SETTEXT:
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
    case BM_SETSTATE:
    case BM_CLICK:
    case BM_SETIMAGE:
      if (GetSafeHwnd()) PaintNow();
      break;
    default:
      break;
  }
  return l;
}
