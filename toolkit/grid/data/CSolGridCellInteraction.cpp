// The cell base's reactions: clicks on the check box, the buttons and header cells, the Space
// key, the spin buttons' steps and the tooltip. The grid is reached through its host
// interface; a host that goes away during a notification is not touched again.
#include <commctrl.h>

#include "platform/mfc/window/CToolTipCtrl.h"
#include "platform/mfc/window/CWnd.h"
#include "toolkit/grid/data/CSolGridCell.h"
#include "toolkit/grid/data/CSolGridDataSortOrder.h"
#include "toolkit/grid/data/GridDropDownRecord.h"
#include "toolkit/grid/data/ISolGridCellHost.h"

namespace {

void Invalidate(ISolGridCellHost* host, const RECT& rc) {
  CWnd* wnd = host ? host->GetHostWnd() : nullptr;
  if (wnd && wnd->GetSafeHwnd()) ::InvalidateRect(wnd->GetSafeHwnd(), &rc, TRUE);
}

// A null window handle counts as alive, since there is nothing to test. The handle has to be read
// before a notification: afterwards the host pointer may be dangling, and only the saved handle
// can tell.
bool HostAlive(ISolGridCellHost* host, HWND hWnd) { return host && (!hWnd || ::IsWindow(hWnd)); }

HWND HostWindow(ISolGridCellHost* host) {
  CWnd* wnd = host ? host->GetHostWnd() : nullptr;
  return wnd ? wnd->GetSafeHwnd() : nullptr;
}

}  // namespace

// Does nothing on a read-only cell or when the state is already the wanted one, so no needless
// repaint occurs. It does not notify the host; OnClick and OnKey do that after calling it.
void CSolGridCell::SetCheck(BOOL bCheck, CSolGridWnd& wndGrid, const RECT& rcInvalidate, const RECT&) {
  if (GetStyle() & kReadOnly) return;
  if (((GetStyle() & kChecked) != 0) == (bCheck != FALSE)) return;
  // The bit to add is the first argument and the bit to remove the second, the reverse of the
  // order in CWnd::ModifyStyle.
  ModifyStyle(bCheck ? DWORD(kChecked) : 0, bCheck ? 0 : DWORD(kChecked));
  Invalidate(ISolGridCellHost::Of(wndGrid), rcInvalidate);
}

// Tries the cell's button first, then the check box, then sorting or selecting by a header. TRUE
// means the click was used up; a read-only cell, another button or another kind of event gives
// FALSE at once.
BOOL CSolGridCell::OnClick(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo, INT nButton, INT nEventKind,
                           UINT nKeyFlags) {
  if ((GetStyle() & kReadOnly) || nButton != 1 || nEventKind != 1) return FALSE;
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  if (!host) return FALSE;
  const GridCellHitInfo hit = host->ReadHit(htInfo);
  // Buttons and the check box react only to a plain click. With Shift held, the click goes on to
  // the header part, where it can extend a sort; with Ctrl it ends just below.
  if (!(nKeyFlags & (MK_SHIFT | MK_CONTROL))) {
    if (hit.nFlags & 0x1000) return host->TrackCellButton(this, htInfo);
    if (hit.nFlags & 0x400) {
      SetCheck(!(GetStyle() & kChecked), wndGrid, hit.rcOuter, hit.rcInner);
      // The notification follows the toggle, so the host reads the new state from the cell.
      host->OnCellValueChanged(this, hit.nColumn, hit.nRow, hit.nColType, hit.nRowType, nullptr);
      return TRUE;
    }
  }
  if (nKeyFlags & MK_CONTROL) return FALSE;
  if (!(hit.nFlags & 0x100) || (hit.nFlags & 0xF0) || !GetDataProvider()) return FALSE;
  const DWORD g = host->GetGridStyle(), e = host->GetGridStyleEx();
  // A header cell has exactly one nonzero type: column type 0 and row type -1 make a column
  // header. A corner cell, with both nonzero, is neither kind and so neither sorts nor selects.
  const bool columnHeader = hit.nRowType != 0 && hit.nColType == 0;
  const bool rowHeader = hit.nColType != 0 && hit.nRowType == 0;
  const bool select =
      !(GetStyleEx() & kExNoSelectClick) && ((columnHeader && (e & 0x40)) || (rowHeader && (e & 0x100)));
  bool sort = false, rows = false, add = false;
  if (!(GetStyleEx() & kExNoSortClick)) {
    const bool shift = (nKeyFlags & MK_SHIFT) != 0;
    // The sign of the type picks the grid style bit: a column header with row type -1 needs
    // 0x800000, one with row type 1 needs 0x1000000. The row headers below work the same way with
    // their own two bits.
    if (columnHeader && ((hit.nRowType < 0 && (g & 0x800000)) || (hit.nRowType > 0 && (g & 0x1000000)))) {
      sort = true;
      add = shift && (g & 0x200000);
    }
    if (rowHeader && ((hit.nColType < 0 && (g & 0x2000000)) || (hit.nColType > 0 && (g & 0x4000000)))) {
      sort = rows = true;
      add = shift && (g & 0x400000);
    }
  }
  if (!sort && !select) return FALSE;
  CSolGridDataSortOrder order;
  // The order holds one entry, the clicked line: a click on the header of column 3 adds 3, and a
  // row header adds its row number. The object lives on the stack, so the pointer passed on is
  // valid only during the call.
  if (sort) order.Add(rows ? int(hit.nRow) : int(hit.nColumn), TRUE);
  host->OnOuterClick(this, htInfo, 1, nKeyFlags, select, sort ? &order : nullptr, add, rows);
  return TRUE;
}

// Space toggles the check state on key down alone, so that pressing and releasing the key does not
// toggle it twice.
BOOL CSolGridCell::OnKey(CSolGridWnd& wndGrid, BOOL bKeyDownEvent, UINT nChar, UINT, UINT) {
  if (!bKeyDownEvent || nChar != VK_SPACE) return FALSE;
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  if (!host) return FALSE;
  // The key event carries no position, so the focus cell supplies the coordinates and the
  // rectangle to repaint. The cell is taken to be that focus cell, a data cell with both types 0.
  const CPoint focus = host->GetHostFocusCell();
  RECT outer = {0, 0, 0, 0}, inner = {0, 0, 0, 0};
  host->GetHostCellRect(focus.x, focus.y, 0, 0, outer, inner);
  SetCheck(!(GetStyle() & kChecked), wndGrid, outer, inner);
  host->OnCellValueChanged(this, focus.x, focus.y, 0, 0, nullptr);
  return TRUE;
}

// Steps the value while a spin button is held down. Nothing happens while the mouse is outside the
// button, and a step that changes nothing, as at a limit, neither notifies nor repaints.
void CSolGridCell::OnButtonRepeat(CSolGridWnd& wndGrid, INT nButtonType, BOOL bMouseInsideButton, ULONG,
                                  const RECT&, const RECT& rcCellExtra, const RECT&, LONG nColNo, LONG nRowNo,
                                  INT nColType, INT nRowType) {
  if (!bMouseInsideButton) return;
  BOOL changed = FALSE;
  if (nButtonType == 2 && IsButtonEnabled(2) && CanIncrement()) changed = Increment();
  if (nButtonType == 3 && IsButtonEnabled(3) && CanDecrement()) changed = Decrement();
  if (!changed) return;
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  if (!host) return;
  // The window handle is saved before the notification, because a handler may destroy the grid;
  // the repaint then depends on that handle still being a window.
  const HWND hWnd = HostWindow(host);
  host->OnCellValueChanged(this, nColNo, nRowNo, nColType, nRowType, nullptr);
  if (HostAlive(host, hWnd)) Invalidate(host, rcCellExtra);
}

// Type 1 opens the drop-down list, type 2 steps up and type 3 steps down. Any other type, such as
// 0 for the ellipsis button, changes nothing and returns without a notification.
void CSolGridCell::OnButtonClick(CSolGridWnd& wndGrid, INT nButtonType, const RECT& rcCellExtra,
                                 const RECT& rcCell, LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo,
                                 LONG nRowNo, INT nColType, INT nRowType) {
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  if (!host) return;
  const HWND hWnd = HostWindow(host);
  if (nButtonType == 1) {
    Invalidate(host, rcCell);
    // UpdateWindow makes the repaint happen now, before the list opens, instead of waiting for the
    // next paint message.
    if (hWnd) ::UpdateWindow(hWnd);
    // The record lives on this stack frame and is lent to the popup through ShowDropDownList,
    // which fills in the choice. Its cell and grid pointers are what the list callbacks use to
    // find their way back.
    GridDropDownRecord record;
    record.pCell = this;
    record.pWndGrid = &wndGrid;
    record.dwFlags = 1;
    record.rcCellExtra = rcCellExtra;
    record.rcCell = rcCell;
    record.nVisibleColNo = nVisibleColNo;
    record.nVisibleRowNo = nVisibleRowNo;
    record.nColNo = nColNo;
    record.nRowNo = nRowNo;
    record.nColType = nColType;
    record.nRowType = nRowType;
    ShowDropDownList(record);
    // The list's notifications may have destroyed the grid, so the host is tested before the
    // repaint that clears the button's pressed look.
    if (!HostAlive(host, hWnd)) return;
    Invalidate(host, rcCellExtra);
    ::UpdateWindow(hWnd);
    return;
  }
  BOOL changed = FALSE;
  if (nButtonType == 2 && IsButtonEnabled(2) && CanIncrement()) changed = Increment();
  if (nButtonType == 3 && IsButtonEnabled(3) && CanDecrement()) changed = Decrement();
  if (!changed) return;
  host->OnCellValueChanged(this, nColNo, nRowNo, nColType, nRowType, nullptr);
  if (HostAlive(host, hWnd)) Invalidate(host, rcCellExtra);
}

// The text comes from the buffer if there is one with content, otherwise from GetText. The result
// is TRUE only if a tool with text was added.
BOOL CSolGridCell::ShowTooltip(CSolGridWnd& wndGrid, const GridHitTestRecord&, CToolTipCtrl& wndToolTip,
                               UINT_PTR nToolID, const RECT& rcTool) {
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  CWnd* wnd = host ? host->GetHostWnd() : nullptr;
  if (!wnd || !wndToolTip.GetSafeHwnd()) return FALSE;
  CString text;
  if (LPCWSTR buffer = GetTextBuffer()) text = buffer;
  if (text.IsEmpty()) GetText(text);
  if (text.IsEmpty()) {
    // A cell without text takes its tool away and also pops the tip, so that a tip already on the
    // screen does not linger.
    wndToolTip.DelTool(wnd, nToolID);
    ::SendMessageW(wndToolTip.GetSafeHwnd(), TTM_POP, 0, 0);
    return FALSE;
  }
  return wndToolTip.AddTool(wnd, text.GetString(), &rcTool, nToolID);
}

// In-place editing.

HWND CSolGridCell::CreateEditor(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo, LONG nLastEditedColNo,
                                LONG nLastEditedRowNo) {
  if (GetStyle() & kNoEditing) return nullptr;
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  return host ? host->CreateCellEditor(this, htInfo, nLastEditedColNo, nLastEditedRowNo) : nullptr;
}

BOOL CSolGridCell::OnEditorMessage(LRESULT& lResult, UINT nMessage, WPARAM wParam, LPARAM lParam,
                                   HWND hWndEditor, CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo) {
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  return host && host->OnInplaceEditorMessage(lResult, nMessage, wParam, lParam, hWndEditor, this, htInfo);
}

BOOL CSolGridCell::OnEditorPreTranslate(MSG& msg, HWND hWndEditor, CSolGridWnd& wndGrid,
                                        const GridHitTestRecord& htInfo) {
  // The host sees the message first and can consume it.
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  if (host && host->OnInplaceEditorPreTranslate(msg, hWndEditor, this, htInfo)) return TRUE;
  // The Alt key is swallowed while editing.
  return (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP) && msg.wParam == VK_MENU;
}

BOOL CSolGridCell::OnEditorIdle(HWND, CSolGridWnd&, LONG) { return FALSE; }

// A yes from the host settles the matter. Otherwise text is accepted freely while editing goes on,
// so that an unfinished entry such as a lone minus sign can be typed, and only the final text must
// parse. Any success code passes, S_FALSE included.
BOOL CSolGridCell::OnEditorVerifyText(HWND hWndEditor, CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo,
                                      LPCWSTR lpszTextInitial, LPCWSTR lpszTextPrevious, CString& strTextNew,
                                      BOOL bEditingLayoutEnd) {
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  if (host && host->OnInplaceEditVerify(hWndEditor, this, htInfo, lpszTextInitial, lpszTextPrevious,
                                        strTextNew, bEditingLayoutEnd))
    return TRUE;
  if (!bEditingLayoutEnd) return TRUE;
  return ParseText(strTextNew.GetString()) >= 0;
}

void CSolGridCell::OnEditorComplete(HWND hWndEditor, CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo,
                                    LPCWSTR lpszText, BOOL bSaveChanges) {
  ISolGridCellHost* host = ISolGridCellHost::Of(wndGrid);
  // The text is stored before the host hears that editing is complete, so the host finds the new
  // value in the cell. Null text is stored as empty. A cancelled edit skips the storing but still
  // reports completion.
  if (bSaveChanges) {
    SetText(lpszText ? lpszText : L"", 0);
    if (host) host->OnCellTextStored(this);
  }
  if (host) host->OnInplaceEditComplete(this, hWndEditor, htInfo, lpszText, bSaveChanges);
}
