/*
 * Runs the text editing of one cell in a child EDIT window. Until the end, messages go to the
 * cell's hook first; those that change the text then pass through VerifiedChange, which lets the
 * control act, asks the cell and restores the old text on refusal. The end goes from EndEdit to
 * CompleteEdit, or through WM_DESTROY when the window is destroyed from elsewhere, and bits in
 * m_nFlags keep these paths from repeating each other. A hook may destroy the window and with it
 * the object, hence the local handles and IsWindow checks.
 */
#include "toolkit/grid/CSolGridInplaceEdit.h"

#include <algorithm>

#include "toolkit/grid/CSolGridBaseWndImpl.h"
#include "toolkit/grid/CSolGridWnd.h"
#include "toolkit/grid/data/CSolGridCell.h"

// windowsx.h names a macro SubclassWindow.
#ifdef SubclassWindow
#undef SubclassWindow
#endif

IMPLEMENT_DYNAMIC(CSolGridInplaceEdit, CEdit)

using namespace solgrid;

namespace {

// Marks that the cell has received its end: set before anything that could end again.
constexpr BYTE kCompleted = 0x10;

bool IsArrow(WPARAM key) { return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN; }

}  // namespace

CSolGridInplaceEdit::CSolGridInplaceEdit(CSolGridWnd& wndGrid, CSolGridCell& cell, LONG nVisibleColNo,
                                         LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType,
                                         INT nRowType, const RECT& rcCellExtra, const RECT& rcCell,
                                         const RECT& rcEditor, LONG nLastEditedColNo, LONG nLastEditedRowNo)
    : m_pWndGrid(&wndGrid),
      m_pCell(&cell),
      m_nVisibleColNo(nVisibleColNo),
      m_nVisibleRowNo(nVisibleRowNo),
      m_nColNo(nColNo),
      m_nRowNo(nRowNo),
      m_nColType(nColType),
      m_nRowType(nRowType),
      m_rcCellExtra(rcCellExtra),
      m_rcCell(rcCell),
      m_rcEditor(rcEditor),
      m_nLastEditedColNo(nLastEditedColNo),
      m_nLastEditedRowNo(nLastEditedRowNo),
      m_hFont(nullptr),
      m_clrBack(COLORREF(-1)),
      m_clrBrush(COLORREF(-1)),
      m_hBrush(nullptr),
      m_clrText(COLORREF(-1)),
      m_nFlags(0) {
  // The margins are the band that WM_NCCALCSIZE takes off the window. For an editor rectangle of
  // 10,10 to 110,30 the bordered window is 9,9 to 111,31 and its client area starts at 12,12;
  // without a border the window is 10,10 to 109,29 and the client area starts at 12,12 too.
  if (cell.GetStyleEx() & CSolGridCell::kExEditorNoBorder) {
    m_rcMargins.SetRect(2, 2, 2, 0);
    m_rcEditor.right -= 1;
    m_rcEditor.bottom -= 1;
  } else {
    m_nFlags |= kBorder;
    m_rcMargins.SetRect(3, 3, 3, 2);
    m_rcEditor.InflateRect(1, 1);
  }
  m_rcMargins.left = std::max<LONG>(m_rcMargins.left, 0);
  m_rcMargins.top = std::max<LONG>(m_rcMargins.top, 0);
  m_rcMargins.right = std::max<LONG>(m_rcMargins.right, 0);
  m_rcMargins.bottom = std::max<LONG>(m_rcMargins.bottom, 0);
}

CSolGridInplaceEdit::~CSolGridInplaceEdit() {
  if (m_hBrush) ::DeleteObject(m_hBrush);
  if (m_hFont) ::DeleteObject(m_hFont);
}

GridHitTestRecord CSolGridInplaceEdit::Position() const {
  GridHitTestRecord rec;
  rec.m_nColumn = int(m_nColNo);
  rec.m_nRow = int(m_nRowNo);
  rec.m_nVisibleColumn = int(m_nVisibleColNo);
  rec.m_nVisibleRow = int(m_nVisibleRowNo);
  rec.m_nFlags = rules::GridAreaCodeOf(m_nColType, m_nRowType);
  rec.m_rcOuter = m_rcCellExtra;
  rec.m_rcInner = m_rcCell;
  rec.m_rcPart = m_rcEditor;
  rec.m_pt = m_rcCell.TopLeft();
  return rec;
}

BOOL CSolGridInplaceEdit::Create() {
  if (!m_pWndGrid || !m_pWndGrid->GetSafeHwnd()) {
    delete this;
    return FALSE;
  }
  CSolGridWnd& grid = *m_pWndGrid;
  const DWORD area = DWORD(rules::GridAreaCodeOf(m_nColType, m_nRowType));
  HFONT font = m_pCell->GetCellFont(grid, m_nVisibleColNo, m_nVisibleRowNo, m_nColNo, m_nRowNo, m_nColType,
                                    m_nRowType, area);
  if (!font) font = grid.GetHostFont();
  if (!font) font = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
  // The editor gets its own copy of the font, which its destructor can delete without touching the
  // cell's, the grid's or the stock font.
  LOGFONTW lf = {};
  if (!font || !::GetObjectW(font, sizeof lf, &lf) || !(m_hFont = ::CreateFontIndirectW(&lf))) {
    delete this;
    return FALSE;
  }
  const UINT format = m_pCell->GetTextFormat(m_nVisibleColNo, m_nVisibleRowNo, m_nColNo, m_nRowNo, m_nColType,
                                             m_nRowType, area, TRUE, TRUE, TRUE);
  const DWORD align = (format & DT_CENTER) ? ES_CENTER : (format & DT_RIGHT) ? ES_RIGHT : 0;
  BOOL readOnly = FALSE, password = FALSE;
  m_pCell->GetEditorOptions(grid, readOnly, password, m_clrBack, m_clrText);
  // WS_VISIBLE is left out: the window is shown once text, font, margins and selection are set.
  DWORD style = WS_CHILD | ES_AUTOHSCROLL | align;
  if ((m_pCell->GetStyle() & CSolGridCell::kReadOnly) || readOnly) style |= ES_READONLY;
  if (password) style |= ES_PASSWORD;
  m_nFlags |= kCreating;
  const HWND hWnd =
      ::CreateWindowExW(0, L"EDIT", L"", style, m_rcEditor.left, m_rcEditor.top, m_rcEditor.Width(),
                        m_rcEditor.Height(), grid.m_hWnd, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  // The control was sized before this subclassing, without the margins. SWP_FRAMECHANGED at the
  // end has WM_NCCALCSIZE sent again, now to WindowProc.
  if (!hWnd || !SubclassWindow(hWnd)) {
    if (hWnd) ::DestroyWindow(hWnd);
    delete this;
    return FALSE;
  }
  if (password) SendMessage(EM_SETPASSWORDCHAR, m_pCell->GetPasswordChar(grid, Position()), 0);
  CString text;
  m_pCell->GetText(text);
  // Both start as the cell's own text, so a cancel before any accepted change hands that text
  // back.
  m_strTextPrevious = m_strTextInitial = text;
  if (!text.IsEmpty()) ::SetWindowTextW(m_hWnd, text.GetString());
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), TRUE);
  SendMessage(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  // Coming from the left neighbour, say from column 4 to 5 in the same row, the caret goes before
  // the first character, so Right walks through the text. When the last edited cell was no
  // neighbour, the whole text is selected and typing replaces it.
  if (m_nLastEditedRowNo == m_nRowNo && m_nLastEditedColNo == m_nColNo - 1)
    SendMessage(EM_SETSEL, 0, 0);
  else if (m_nLastEditedRowNo == m_nRowNo && m_nLastEditedColNo == m_nColNo + 1)
    SendMessage(EM_SETSEL, WPARAM(-1), LPARAM(-1));
  else
    SendMessage(EM_SETSEL, 0, LPARAM(-1));
  SendMessage(EM_SCROLLCARET, 0, 0);
  ::SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_SHOWWINDOW);
  ::SetFocus(m_hWnd);
  m_nFlags &= BYTE(~kCreating);
  return TRUE;
}

void CSolGridInplaceEdit::CompleteEdit(BOOL bSaveChanges) {
  if (m_nFlags & kCompleted) return;
  // kCompleted also shuts the cell out of WindowProc's hook from here on and makes WM_DESTROY skip
  // its own completion.
  m_nFlags |= kEnding | kCompleted;
  const HWND hWnd = m_hWnd;
  // The cell may destroy the grid and with it this editor: only local copies after this.
  const CString text = m_strTextPrevious;
  m_pCell->OnEditorComplete(hWnd, *m_pWndGrid, Position(), text.GetString(), bSaveChanges);
  if (::IsWindow(hWnd)) ::DestroyWindow(hWnd);
}

BOOL CSolGridInplaceEdit::VerifyText(LPCWSTR lpszTextInitial, LPCWSTR lpszTextPrevious, CString& strTextNew,
                                     BOOL bEnd) {
  return m_pCell->OnEditorVerifyText(m_hWnd, *m_pWndGrid, Position(), lpszTextInitial, lpszTextPrevious,
                                     strTextNew, bEnd);
}

// Reads the control's text, has the cell judge it and, if accepted, keeps it as the text that
// CompleteEdit hands over. The hook gets the string by reference, so what it leaves there is what
// is kept.
BOOL CSolGridInplaceEdit::CheckText(BOOL bEnd) {
  const int length = ::GetWindowTextLengthW(m_hWnd);
  CString text;
  if (length > 0) {
    ::GetWindowTextW(m_hWnd, text.GetBuffer(length + 1), length + 1);
    text.ReleaseBuffer();
  }
  const HWND hWnd = m_hWnd;
  // Copies, because the hook may delete the editor while it still reads these strings.
  const CString initial = m_strTextInitial, previous = m_strTextPrevious;
  const BOOL ok = VerifyText(initial.GetString(), previous.GetString(), text, bEnd);
  if (ok && ::IsWindow(hWnd)) m_strTextPrevious = text;
  return ok;
}

// A text refused at the end does not keep the editor open: the save turns into a cancel and the
// cell gets the last accepted text. kEnding is set first, so a focus loss during the check starts
// no second end.
void CSolGridInplaceEdit::EndEdit(BOOL bSaveChanges) {
  if (m_nFlags & kEnding) return;
  m_nFlags |= kEnding;
  if (bSaveChanges) {
    const HWND hWnd = m_hWnd;
    const BOOL ok = CheckText(TRUE);
    // If the hook destroyed the window, WM_DESTROY has completed the cell already, as kCompleted
    // was not yet set.
    if (!::IsWindow(hWnd)) return;
    if (!ok) bSaveChanges = FALSE;
  }
  CompleteEdit(bSaveChanges);
}

BOOL CSolGridInplaceEdit::PreTranslateMessage(MSG* pMsg) {
  if (m_pCell && m_pWndGrid && m_pCell->OnEditorPreTranslate(*pMsg, m_hWnd, *m_pWndGrid, Position()))
    return TRUE;
  return CEdit::PreTranslateMessage(pMsg);
}

// CTLCOLOR_STATIC counts too, because a read-only or disabled edit control asks for its colours
// under that code. The editor keeps ownership of the brush.
HBRUSH CSolGridInplaceEdit::CtlColor(CDC* pDC, UINT nCtlColor) {
  if (nCtlColor != CTLCOLOR_MSGBOX && nCtlColor != CTLCOLOR_EDIT && nCtlColor != CTLCOLOR_STATIC)
    return nullptr;
  const HDC hDC = pDC ? pDC->GetSafeHdc() : nullptr;
  COLORREF text = m_clrText;
  if (text == COLORREF(-1))
    text = m_pWndGrid->GetColor(IsWindowEnabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  COLORREF back = m_clrBack;
  if (back == COLORREF(-1)) back = m_pWndGrid->GetColor(COLOR_WINDOW);
  if (hDC) {
    ::SetTextColor(hDC, text);
    ::SetBkColor(hDC, back);
  }
  if (back != m_clrBrush || !m_hBrush) {
    if (m_hBrush) ::DeleteObject(m_hBrush);
    m_hBrush = ::CreateSolidBrush(back);
    m_clrBrush = back;
  }
  return m_hBrush;
}

// Tells whether an arrow key ends the edit instead of moving the caret. With the text abc and the
// caret at 3, Right leaves column 2 of 5, since 3 is not 5, but stays in column 4, the last.
// Selected text, Ctrl or Shift keep the key in the editor.
bool CSolGridInplaceEdit::ArrowLeavesText(UINT nKey) {
  if (m_nColType != 0 || m_nRowType != 0) return false;
  if (KeyDown(VK_CONTROL) || KeyDown(VK_SHIFT)) return false;
  DWORD start = 0, end = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  if (start != end) return false;
  const DWORD g = m_pWndGrid->GetGridStyle();
  if (nKey == VK_LEFT || nKey == VK_RIGHT) {
    if (!(g & CSolGridWnd::kEditorHorzArrows) || m_pWndGrid->GetHorzScrollMode() == rules::kScrollVirtual)
      return false;
    if (nKey == VK_LEFT) return start == 0 && m_nColNo != 0;
    return int(start) >= ::GetWindowTextLengthW(m_hWnd) && m_nColNo + 1 != m_pWndGrid->GetColumnCount();
  }
  return (g & CSolGridWnd::kEditorVertArrows) && m_pWndGrid->GetVertScrollMode() != rules::kScrollVirtual;
}

// Applies the change, then asks the cell. If 12 becomes 12x and is refused, the whole text is
// selected, replaced by 12, and the caret returns to 2. Drawing is off meanwhile, so the refused
// text is not seen.
LRESULT CSolGridInplaceEdit::VerifiedChange(UINT message, WPARAM wParam, LPARAM lParam) {
  const HWND hWnd = m_hWnd;
  // The EM_REPLACESEL that restores the text comes back through WindowProc; this bit stops it from
  // being verified in turn.
  m_nFlags |= kVerifying;
  const int length = ::GetWindowTextLengthW(hWnd);
  CString saved;
  if (length > 0) {
    ::GetWindowTextW(hWnd, saved.GetBuffer(length + 1), length + 1);
    saved.ReleaseBuffer();
  }
  DWORD start = 0, end = 0;
  ::SendMessageW(hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  ::SendMessageW(hWnd, WM_SETREDRAW, FALSE, 0);
  const LRESULT result = CEdit::WindowProc(message, wParam, lParam);
  // Once the window is gone the object is deleted too, so no member may be touched.
  if (!::IsWindow(hWnd)) return result;
  const BOOL ok = CheckText(FALSE);
  if (!::IsWindow(hWnd)) return result;
  if (!ok) {
    ::SendMessageW(hWnd, EM_SETSEL, 0, LPARAM(-1));
    ::SendMessageW(hWnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(saved.GetString()));
    ::SendMessageW(hWnd, EM_SETSEL, start, end);
  }
  ::SendMessageW(hWnd, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(hWnd, nullptr, TRUE);
  ::UpdateWindow(hWnd);
  m_nFlags &= BYTE(~kVerifying);
  return result;
}

LRESULT CSolGridInplaceEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT hooked = 0;
  if (m_pCell && m_pWndGrid && !(m_nFlags & kCompleted) &&
      m_pCell->OnEditorMessage(hooked, message, wParam, lParam, m_hWnd, *m_pWndGrid, Position()))
    return hooked;
  switch (message) {
    // EndEdit can delete this object, so the case returns at once instead of going on to the base
    // class.
    case WM_KILLFOCUS:
      EndEdit(TRUE);
      return 0;
    case WM_ACTIVATEAPP:
      if (!wParam) EndEdit(FALSE);
      return 0;
    case WM_CANCELMODE:
      EndEdit(FALSE);
      return 0;
    case WM_DESTROY:
      // Destroyed from outside (the grid going, its cancel): the cell still gets its end, once.
      if (!(m_nFlags & kCompleted)) {
        m_nFlags |= kEnding | kCompleted;
        const CString text = m_strTextPrevious;
        m_pCell->OnEditorComplete(m_hWnd, *m_pWndGrid, Position(), text.GetString(), FALSE);
      }
      break;
    case WM_NCCALCSIZE: {
      RECT* rc =
          wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      rc->left += m_rcMargins.left;
      rc->top += m_rcMargins.top;
      rc->right -= m_rcMargins.right;
      rc->bottom -= m_rcMargins.bottom;
      return 0;
    }
    case WM_NCPAINT: {
      CRect window, client;
      ::GetWindowRect(m_hWnd, &window);
      ::GetClientRect(m_hWnd, &client);
      ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
      if (window == client) return 0;
      const HDC hDC = ::GetWindowDC(m_hWnd);
      // A window DC counts from the window's corner, so the screen coordinates are shifted. The
      // client area is then clipped out, which keeps the fill off the text.
      client.OffsetRect(-window.left, -window.top);
      const CRect frame(0, 0, window.Width(), window.Height());
      ::ExcludeClipRect(hDC, client.left, client.top, client.right, client.bottom);
      COLORREF back = m_clrBack;
      if (back == COLORREF(-1)) back = m_pWndGrid->GetColor(COLOR_WINDOW);
      const HBRUSH fill = ::CreateSolidBrush(back);
      ::FillRect(hDC, &frame, fill);
      ::DeleteObject(fill);
      if (m_nFlags & kBorder) {
        const HBRUSH dark = ::CreateSolidBrush(m_pWndGrid->GetColor(COLOR_3DDKSHADOW));
        ::FrameRect(hDC, &frame, dark);
        ::DeleteObject(dark);
      }
      ::ReleaseDC(m_hWnd, hDC);
      return 0;
    }
    // Keeps a dialog's keyboard handling from taking Tab, Enter, Escape and the arrows before
    // WM_KEYDOWN sees them.
    case WM_GETDLGCODE:
      return DLGC_WANTALLKEYS | DLGC_WANTTAB | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (wParam == VK_TAB) {
        const HWND parent = ::GetParent(m_pWndGrid->m_hWnd);
        // Moves the dialog's focus forward, or back with Shift; the edit then ends through
        // WM_KILLFOCUS. In a popup grid the key does nothing.
        if (!(::GetWindowLongW(m_pWndGrid->m_hWnd, GWL_STYLE) & WS_POPUP) && parent)
          ::SendMessageW(parent, WM_NEXTDLGCTL, KeyDown(VK_SHIFT) ? 1 : 0, 0);
        return 0;
      }
      if (wParam == VK_RETURN) {
        EndEdit(TRUE);
        return 0;
      }
      if (wParam == VK_ESCAPE) {
        EndEdit(FALSE);
        return 0;
      }
      if (IsArrow(wParam) && ArrowLeavesText(UINT(wParam))) {
        // EndEdit can delete this object, so the key is forwarded through local copies. Editing
        // resumes only if the grid is still the same object and the old editor is gone.
        const HWND hEditor = m_hWnd;
        CSolGridWnd* grid = m_pWndGrid;
        const HWND hGrid = grid->m_hWnd;
        EndEdit(TRUE);
        const LRESULT result = ::SendMessageW(hGrid, WM_KEYDOWN, wParam, lParam);
        if (::IsWindow(hGrid) && !::IsWindow(hEditor) && CWnd::FromHandlePermanent(hGrid) == grid)
          grid->BeginEditAt(-1, -1, 0, 0, TRUE);
        return result;
      }
      // Keys that are not characters are verified as well, since Delete changes the text from
      // WM_KEYDOWN.
      return VerifiedChange(message, wParam, lParam);
    case WM_CHAR:
      return VerifiedChange(message, wParam, lParam);
    case WM_SETTEXT:
    case EM_REPLACESEL:
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
    case WM_UNDO:
      if (!(m_nFlags & (kVerifying | kCreating))) return VerifiedChange(message, wParam, lParam);
      break;
    default:
      break;
  }
  return CEdit::WindowProc(message, wParam, lParam);
}

// MFC calls this last, after WM_NCDESTROY. The editor must therefore be allocated with new.
void CSolGridInplaceEdit::PostNcDestroy() { delete this; }
