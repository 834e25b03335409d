/*
 * Gives the toolkit's edits their command handling, context menu, tips and painted frame, in
 * layers. The base class answers edit commands from a snapshot of the control's own state and
 * offers them in a popup menu. The framed edit paints its non-client area from the focus and one
 * hover flag, which a polling timer sets and clears. A combo's edit part finds its combo through
 * the parent window and uses it for the tip, the menu choice and disarming completion. Each window
 * procedure takes the messages it knows and hands the rest to the class below, so one message can
 * do work on several levels.
 */
#include "toolkit/controls/edit/CSolEdit.h"

#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CPaintDC.h"
#include "toolkit/controls/common/SolToolBarTip.h"
#include "toolkit/controls/common/SolToolTip.h"
#include "toolkit/controls/edit/CSolComboBox.h"
#include "toolkit/controls/popup/CSolPopupMenuWnd.h"
#include "toolkit/foundation/command/CSolCmdManager.h"
#include "toolkit/foundation/resource/CSolResourceManager.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"

using namespace kv::toolkit;

namespace {
constexpr UINT_PTR kHoverTimer = 1;
}

IMPLEMENT_DYNCREATE(CSolEditBase, CEdit)
IMPLEMENT_DYNCREATE(CSolEdit, CSolEditBase)
IMPLEMENT_DYNCREATE(CSolComboEditCtrlHook, CSolEditBase)

CSolEditBase::CSolEditBase() { EnableToolTips(TRUE); }
CSolEditBase::~CSolEditBase() {
  // The tip is made lazily in PreTranslateMessage, so an edit that never saw a message may have
  // none.
  if (m_tooltip.GetSafeHwnd()) m_tooltip.DestroyWindow();
}

BOOL CSolEditBase::SetTooltipText(LPCWSTR lpszText, BOOL bActivate) {
  // A null text never reaches the virtual width function, so overrides may read the string without
  // a check.
  return SolSetToolTipText(m_tooltip, this, lpszText, bActivate,
                           lpszText ? GetMultiLineTipWidth(lpszText) : 250);
}

void CSolEditBase::ActivateTooltip(BOOL bActivate) {
  if (m_tooltip.GetSafeHwnd() && m_tooltip.GetToolCount() > 0) m_tooltip.Activate(bActivate);
}

// Everything is asked of the control afresh, so the result holds only until the next edit,
// selection or clipboard change.
EditCommandState CSolEditBase::ReadCommandState() {
  EditCommandState s;
  s.canUndo = ::SendMessageW(m_hWnd, EM_CANUNDO, 0, 0) != 0;
  s.readOnly = (GetStyle() & ES_READONLY) != 0;
  // The positions come back through pointers because the return value of EM_GETSEL has just 16
  // bits for each, too few for a selection at 70000.
  DWORD start = 0, end = 0;
  ::SendMessageW(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  s.selStart = int(start);
  s.selEnd = int(end);
  s.textLength = GetWindowTextLength();
  // Windows converts between its text formats on demand, so CF_TEXT is reported for Unicode text
  // as well.
  s.clipboardHasText = ::IsClipboardFormatAvailable(CF_TEXT) != 0;
  return s;
}

BOOL CSolEditBase::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  // A non-null pHandlerInfo means the caller only wants to know who would handle the command, so
  // nothing may run here and the base class answers.
  if ((m_nEditFlags & 0x01) && (nCode == int(CN_COMMAND) || nCode == int(CN_UPDATE_COMMAND_UI)) &&
      !pHandlerInfo) {
    const auto enabled = IsEditCommandEnabled(nID, ReadCommandState());
    // This tests whether there is an answer at all, not whether it is true. No value means the id
    // is not an edit command and goes on to the base class; a disabled edit command is still
    // claimed here.
    if (enabled) {
      if (nCode == int(CN_UPDATE_COMMAND_UI)) {
        if (auto* pCmdUI = static_cast<CCmdUI*>(pExtra)) pCmdUI->Enable(*enabled);
        return TRUE;
      }
      // Cut, copy, paste and clear are sent as window messages, so they pass through WindowProc,
      // where the combo's hook disarms completion on them.
      switch (nID) {
        case kEditUndo:
          ::SendMessageW(m_hWnd, EM_UNDO, 0, 0);
          break;
        case kEditCut:
          ::SendMessageW(m_hWnd, WM_CUT, 0, 0);
          break;
        case kEditCopy:
          ::SendMessageW(m_hWnd, WM_COPY, 0, 0);
          break;
        case kEditPaste:
          ::SendMessageW(m_hWnd, WM_PASTE, 0, 0);
          break;
        case kEditClear:
          ::SendMessageW(m_hWnd, WM_CLEAR, 0, 0);
          break;
        // The range 0 to -1 selects the whole text; EM_SETSEL does not scroll, hence the second
        // message.
        case kEditSelectAll:
          ::SendMessageW(m_hWnd, EM_SETSEL, 0, -1);
          ::SendMessageW(m_hWnd, EM_SCROLLCARET, 0, 0);
          break;
        default:
          break;
      }
      return TRUE;
    }
  }
  return CEdit::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CSolEditBase::PreTranslateMessage(MSG* pMsg) {
  if (GetSafeHwnd()) {
    // The tip starts inactive, so it shows nothing until a text is set or it is activated. It sees
    // the mouse only through the messages relayed here.
    if (!m_tooltip.GetSafeHwnd() && m_tooltip.Create(this)) m_tooltip.Activate(FALSE);
    if (m_tooltip.GetSafeHwnd()) m_tooltip.RelayEvent(pMsg);
  }
  SolToolBarTipOnMessage(*this, *pMsg);
  return CEdit::PreTranslateMessage(pMsg);
}

INT_PTR CSolEditBase::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  // The hit test is const in the base class, but taking over the bar's text changes the edit's own
  // tip.
  auto* self = const_cast<CSolEditBase*>(this);
  const BOOL bShowing = m_tooltip.GetSafeHwnd() && ::IsWindowVisible(m_tooltip.GetSafeHwnd());
  // The answer -1 means no tool was hit, which keeps the framework from showing a second tip
  // beside the edit's own.
  if (SolToolBarHitTest(*this, GetParent(), point, pTI, bShowing,
                        [self](LPCWSTR text) { self->SetTooltipText(text, TRUE); }))
    return -1;
  return CEdit::OnToolHitTest(point, pTI);
}

BOOL CSolEditBase::TrackToolkitContextMenu(CPoint ptScreen) {
  if (!(m_nEditFlags & 0x01) || !GetSafeHwnd()) return FALSE;
  LPCWSTR profile = g_CmdManager.Get() ? g_CmdManager->GetProfileNameForWindow(m_hWnd) : nullptr;
  if (profile == nullptr) return FALSE;
  // Kept in a local because this object may not outlive the menu, and then m_hWnd could not be
  // read.
  const HWND hWnd = m_hWnd;
  auto* pPopup = new CSolPopupMenuWnd;
  if (!pPopup->CreatePopupMenu(hWnd)) {
    // The popup is freed here only when creating or tracking it fails; after a successful track
    // this function does not touch it again.
    delete pPopup;
    return FALSE;
  }
  for (const EditMenuEntry& entry : kEditMenuEntries) {
    // An entry with id 0 has no command, so it goes in without a lookup or a text.
    if (entry.id == 0) {
      pPopup->ItemInsert(0, -1);
      continue;
    }
    // An existing command is reused before a new one is allocated, so its text is kept. If neither
    // works, the entry is left out and the menu goes on.
    CSolCmdItem* pCmd = g_CmdManager->GetCommand(profile, entry.id);
    if (pCmd == nullptr) pCmd = g_CmdManager->AllocCommand(profile, entry.id);
    if (pCmd == nullptr) continue;
    if (pCmd->m_strMenuText.IsEmpty()) {
      CString resource;
      if (g_ResourceManager.Get()) g_ResourceManager->LoadString(resource, entry.id);
      pCmd->m_strMenuText =
          EditMenuText(std::wstring(resource.GetString(), size_t(resource.GetLength())), entry.text).c_str();
    }
    // The edit commands belong in every short menu.
    pCmd->SetDisplayedAlways(TRUE);
    pPopup->ItemInsert(entry.id, -1);
  }
  CRect rcWindow;
  GetWindowRect(&rcWindow);
  // The keyboard sends lParam -1, read as the point (-1, -1). For an edit spanning 100 to 300 by
  // 50 to 70 the menu then opens at (200, 60).
  if (!rcWindow.PtInRect(ptScreen)) ptScreen = rcWindow.CenterPoint();
  SetFocus();
  if (!pPopup->TrackPopupMenu(0x880, ptScreen.x, ptScreen.y)) {
    delete pPopup;
    return FALSE;
  }
  // The menu's modal loop ran inside the call: the edit may be gone.
  if (::IsWindow(hWnd))
    ::RedrawWindow(hWnd, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW | RDW_FRAME);
  return TRUE;
}

LRESULT CSolEditBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The casts to short keep the sign on monitors left of or above the primary one: x = -200
  // arrives as the word 65336 and becomes -200 again.
  if (message == WM_CONTEXTMENU &&
      TrackToolkitContextMenu(CPoint(short(LOWORD(lParam)), short(HIWORD(lParam)))))
    return 0;
  return CEdit::WindowProc(message, wParam, lParam);
}

// --- CSolEdit ----------------------------------------------------------------------------

CSolEdit::CSolEdit() = default;
CSolEdit::~CSolEdit() = default;

// RDW_FRAME with RDW_UPDATENOW sends WM_NCPAINT before the call returns, so m_bHover must have its
// new value first.
void CSolEdit::RedrawFrame() {
  if (GetSafeHwnd())
    RedrawWindow(nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW | RDW_FRAME);
}

// Without a DC the edit's client DC is used, and rect then counts from the client area's corner.
void CSolEdit::DrawFrame(const CRect& rect, CDC* pDC) {
  const BOOL bFocused = ::GetFocus() == m_hWnd;
  CRect rc = rect;
  // A hot or focused frame is one pixel smaller on each side. A 100 by 22 window passes (3, 3, 97,
  // 19), which becomes (4, 4, 96, 18).
  if (m_bHover || bFocused) rc.DeflateRect(1, 1);
  CSolPaintManager::PaintEditFrameData data(this, rc, true, m_bHover != FALSE, IsEnabledState() != FALSE,
                                            bFocused != FALSE);
  if (pDC) {
    g_PaintManager->PaintControlFrame(*pDC, data);
    return;
  }
  CDC* pOwn = GetDC();
  if (pOwn) {
    g_PaintManager->PaintControlFrame(*pOwn, data);
    ReleaseDC(pOwn);
  }
}

// Both rectangles are moved so that the window's corner is the origin, as CWindowDC expects. Equal
// rectangles mean there is no non-client area to paint.
void CSolEdit::OnNcPaintEdit() {
  CRect rcWindow, rcClient;
  GetWindowRect(&rcWindow);
  GetClientRect(&rcClient);
  ClientToScreen(&rcClient);
  if (rcWindow == rcClient) return;
  rcClient.OffsetRect(-rcWindow.left, -rcWindow.top);
  rcWindow.OffsetRect(-rcWindow.left, -rcWindow.top);
  CWindowDC dc(this);
  const int cxScroll = ::GetSystemMetrics(SM_CXVSCROLL), cyScroll = ::GetSystemMetrics(SM_CYHSCROLL);
  // Scroll bars are inferred from the space they take: a window 120 wide with a client area of 97
  // leaves 23, enough for a bar of 17.
  const bool bVScroll = rcWindow.Width() - rcClient.Width() >= cxScroll;
  const bool bHScroll = rcWindow.Height() - rcClient.Height() >= cyScroll;
  CSolPaintManager* pPM = g_PaintManager.Get();
  // The corner between two scroll bars must be filled before the clipping below, which shuts it
  // out.
  if (bVScroll && bHScroll)
    dc.FillSolidRect(rcWindow.Width() - cxScroll - 4, rcWindow.Height() - cyScroll - 4, cxScroll, cyScroll,
                     pPM->GetColor(5));
  CRect rcExclude = rcClient;
  // The excluded area grows over the bars, so the fill spares those already drawn by the default
  // WM_NCPAINT.
  if (bVScroll) rcExclude.right += cxScroll;
  if (bHScroll) rcExclude.bottom += cyScroll;
  dc.ExcludeClipRect(&rcExclude);
  // Room for five characters and the terminator is enough: a longer name such as EditBox is cut to
  // EditB and still differs from EDIT.
  wchar_t name[8] = {};
  ::GetClassNameW(m_hWnd, name, 6);
  const bool bEditClass =
      ::CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, name, -1, L"EDIT", -1) == CSTR_EQUAL;
  const bool bReadOnly = (GetStyle() & ES_READONLY) != 0;
  dc.FillSolidRect(&rcWindow, bEditClass && bReadOnly ? ::GetSysColor(COLOR_BTNFACE) : pPM->GetColor(5));
  CRect rcFrame = rcWindow;
  rcFrame.DeflateRect(3, 3);
  DrawFrame(rcFrame, &dc);
}

LRESULT CSolEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Setting a timer with the same id restarts it instead of adding one. Non-client moves count
    // too, because the frame lies there.
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      SetTimer(kHoverTimer, 50);
      break;
    case WM_TIMER:
      if (wParam == kHoverTimer) {
        POINT pt;
        if (::GetCursorPos(&pt) && IsWindowVisible()) {
          CRect rc;
          GetWindowRect(&rc);
          const BOOL bWas = m_bHover;
          if (rc.PtInRect(pt)) {
            // Inside the rectangle but over a window that covers the edit, the hover flag keeps
            // its value. The timer runs on until the pointer leaves the rectangle.
            if (::WindowFromPoint(pt) == m_hWnd) m_bHover = TRUE;
          } else {
            KillTimer(kHoverTimer);
            m_bHover = FALSE;
          }
          // Repainting only on a change avoids a redraw at every tick.
          if (bWas != m_bHover) RedrawFrame();
        }
        return 0;
      }
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      const LRESULT l = CSolEditBase::WindowProc(message, wParam, lParam);
      RedrawFrame();
      return l;
    }
    case WM_NCPAINT: {
      // The default painting draws the standard border and bars, so it must come first or it would
      // cover the toolkit's frame.
      const LRESULT l = CSolEditBase::WindowProc(message, wParam, lParam);
      OnNcPaintEdit();
      return l;
    }
    default:
      break;
  }
  return CSolEditBase::WindowProc(message, wParam, lParam);
}

// --- the combo's edit part ---------------------------------------------------------------

CSolComboEditCtrlHook::CSolComboEditCtrlHook() = default;
CSolComboEditCtrlHook::~CSolComboEditCtrlHook() = default;

INT_PTR CSolComboEditCtrlHook::OnToolHitTest(CPoint point, TOOLINFOW* pTI) const {
  // FromHandlePermanent finds only windows already attached to an object, so a foreign parent
  // gives null and the base class takes over.
  auto* pCombo = dynamic_cast<CSolComboBox*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
  if (pCombo) {
    const HWND hTip = pCombo->GetToolTip().GetSafeHwnd();
    const BOOL bShowing = hTip && ::IsWindowVisible(hTip);
    if (SolToolBarHitTest(*this, pCombo->GetParent(), point, pTI, bShowing,
                          [pCombo](LPCWSTR text) { pCombo->SetTooltipText(text, TRUE); }))
      return -1;
  }
  return CSolEditBase::OnToolHitTest(point, pTI);
}

LRESULT CSolComboEditCtrlHook::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CONTEXTMENU) {
    // The combo decides whether its edit part shows the toolkit's menu; a hook outside a
    // toolkit combo shows none.
    auto* pCombo = dynamic_cast<CSolComboBox*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd)));
    if (pCombo == nullptr) return 0;
    if (m_nEditFlags & 0x01) {
      // TrackToolkitContextMenu tests bit 0, so the combo's choice is copied there first: flags
      // 0x13 contain kEditMenu (0x02) and give 1.
      m_nEditFlags =
          BYTE((m_nEditFlags & ~0x01) | ((pCombo->GetComboFlags() & CSolComboBox::kEditMenu) ? 1 : 0));
      const HWND hCombo = pCombo->m_hWnd;
      SetFocus();
      const CPoint pt(short(LOWORD(lParam)), short(HIWORD(lParam)));
      // The fallback calls CEdit directly, since CSolEditBase would try the toolkit menu a second
      // time.
      if (!TrackToolkitContextMenu(pt)) CEdit::WindowProc(message, wParam, lParam);
      if (::IsWindow(hCombo))
        ::RedrawWindow(
            hCombo, nullptr, nullptr,
            RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_ERASENOW | RDW_FRAME);
      return 0;
    }
    return CEdit::WindowProc(message, wParam, lParam);
  }
  // Commands and clipboard messages of the edit part never complete.
  if ((message == WM_COMMAND && CommandDisarmsAutoComplete(LOWORD(wParam))) || message == WM_CUT ||
      message == WM_COPY || message == WM_PASTE || message == WM_CLEAR || message == WM_UNDO) {
    // Only the armed bit is cleared; completion stays enabled, and the message still reaches the
    // base class below.
    if (auto* pCombo = dynamic_cast<CSolComboBox*>(CWnd::FromHandlePermanent(::GetParent(m_hWnd))))
      pCombo->DisarmAutoComplete();
  }
  return CSolEditBase::WindowProc(message, wParam, lParam);
}
