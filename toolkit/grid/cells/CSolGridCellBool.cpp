/*
 * Implements a two-state cell that has no value field of its own: GetValue reads the kChecked
 * style bit, and the spin steps, the editor keys and the list choice change it through SetValue.
 * The two label strings are shared by display, parsing, the editor and the list. Editor input goes
 * through OnEditorPreTranslate, which writes the cell at once instead of waiting for the editor to
 * close. For the list, OnDropDownListInit tags each entry with its value and OnDropDownListSelEnd
 * turns the chosen tag back into the cell's value, then tells the host.
 */
#include "toolkit/grid/cells/CSolGridCellBool.h"

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "toolkit/grid/CSolGridWnd.h"
#include "platform/mfc/window/CListBox.h"
#include "toolkit/grid/cells/GridCellEditing.h"
#include "toolkit/grid/cells/GridCellLists.h"
#include "toolkit/grid/data/GridDropDownRecord.h"
#include "toolkit/grid/data/ISolGridCellHost.h"
#include "toolkit/grid/rules/GridCellRules.h"
#include "toolkit/grid/cells/GridCellLoad.h"

IMPLEMENT_SERIAL(CSolGridCellBool, CSolGridCell, 1)
IMPLEMENT_SOL_GRID_CELL_PLACEMENT(CSolGridCellBool)

namespace {

constexpr LPCWSTR kTrueLabel = L"True";
constexpr LPCWSTR kFalseLabel = L"False";

}  // namespace

CSolGridCellBool::CSolGridCellBool(CSolGridDataProvider* pDataProvider)
    : CSolGridCell(pDataProvider), m_strTrue(kTrueLabel), m_strFalse(kFalseLabel) {
  ModifyStyle(kDropDownButton, 0);
}

void CSolGridCellBool::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    CSolGridCell::Serialize(ar);
    ar << m_strTrue << m_strFalse;
    return;
  }
  GridCellLoadGuard guard(*this);
  // Both labels are read into locals, so a throw from either read leaves the members untouched;
  // they are assigned only after the whole record has loaded.
  CString labelTrue, labelFalse;
  try {
    CSolGridCell::Serialize(ar);
    ar >> labelTrue >> labelFalse;
  } catch (CException*) {
    guard.Restore();
    throw;
  }
  m_strTrue = labelTrue;
  m_strFalse = labelFalse;
}

void CSolGridCellBool::Assign(const CSolGridCell& other) {
  CSolGridCell::Assign(other);
  if (other.IsKindOf(RUNTIME_CLASS(CSolGridCellBool))) {
    const auto& source = static_cast<const CSolGridCellBool&>(other);
    m_strTrue = source.m_strTrue;
    m_strFalse = source.m_strFalse;
    return;
  }
  m_strTrue = kTrueLabel;
  m_strFalse = kFalseLabel;
}

int CSolGridCellBool::Compare(const CSolGridCell& other, DWORD dwStyleMask, DWORD dwStyleExMask) const {
  if (!other.IsKindOf(RUNTIME_CLASS(CSolGridCellBool)))
    return CSolGridCell::Compare(other, dwStyleMask, dwStyleExMask);
  const BOOL a = GetValue(), b = static_cast<const CSolGridCellBool&>(other).GetValue();
  // The negations reduce each side to 0 or 1, so an override of GetValue that returns another
  // non-zero number still counts as equal to TRUE.
  if (!a != !b) return a ? 1 : -1;
  return CompareStyles(other, dwStyleMask, dwStyleExMask);
}

void CSolGridCellBool::GetText(CString& strText) const { strText = GetLabel(GetValue()); }

// VariantClear releases whatever var holds, so the caller must pass an initialised VARIANT.
void CSolGridCellBool::GetVariant(VARIANT& var) const {
  ::VariantClear(&var);
  var.vt = VT_BOOL;
  var.boolVal = GetValue() ? VARIANT_TRUE : VARIANT_FALSE;
}

BOOL CSolGridCellBool::CanIncrement() const { return TRUE; }

BOOL CSolGridCellBool::CanDecrement() const { return TRUE; }

BOOL CSolGridCellBool::Increment() {
  SetValue(!GetValue());
  return TRUE;
}

BOOL CSolGridCellBool::Decrement() {
  SetValue(!GetValue());
  return TRUE;
}

HWND CSolGridCellBool::CreateEditor(CSolGridWnd& wndGrid, const GridHitTestRecord& htInfo,
                                    LONG nLastEditedColNo, LONG nLastEditedRowNo) {
  // The masked test is true only when 0x00010000 is set and kDropDownButton is clear. With both
  // bits set the result is the full mask, the comparison fails and the base creates an editor even
  // for empty labels.
  if ((GetStyle() & (kDropDownButton | 0x00010000)) == 0x00010000 && m_strTrue.IsEmpty() &&
      m_strFalse.IsEmpty())
    return nullptr;
  return CSolGridCell::CreateEditor(wndGrid, htInfo, nLastEditedColNo, nLastEditedRowNo);
}

// Only checks the text and leaves the value as it is. When a label is empty, an empty string
// matches it and is accepted.
HRESULT CSolGridCellBool::ParseText(LPCWSTR lpszText) const {
  if (!lpszText) return E_INVALIDARG;
  const CString text(lpszText);
  return text.CompareNoCase(m_strTrue) == 0 || text.CompareNoCase(m_strFalse) == 0 ? S_OK : E_INVALIDARG;
}

BOOL CSolGridCellBool::GetValue() const { return (GetStyle() & kChecked) != 0; }

// The old value is read first because the bit is overwritten below. The bit is set after SetText,
// so the style ends up matching bValue whatever the text call did to it.
BOOL CSolGridCellBool::SetValue(BOOL bValue) {
  const BOOL previous = GetValue();
  SetText(GetLabel(bValue));
  if (bValue)
    ModifyStyle(kChecked, 0);
  else
    ModifyStyle(0, kChecked);
  return previous;
}

// The pointer refers to the member string's own buffer, so it must not be kept across a SetLabel,
// Assign or load.
LPCWSTR CSolGridCellBool::GetLabel(BOOL bValue) const {
  return bValue ? m_strTrue.GetString() : m_strFalse.GetString();
}

void CSolGridCellBool::SetLabel(BOOL bValue, LPCWSTR lpszText) {
  (bValue ? m_strTrue : m_strFalse) = lpszText ? lpszText : L"";
}

void CSolGridCellBool::GetEditorOptions(CSolGridWnd& wndGrid, BOOL& bReadOnly, BOOL& bPassword,
                                        COLORREF& clrBack, COLORREF&) const {
  bReadOnly = TRUE;
  bPassword = FALSE;
  clrBack = wndGrid.GetColor(COLOR_WINDOW);
}

// TRUE means the message was consumed here; FALSE leaves it to the caller, as for keys without a
// case below.
BOOL CSolGridCellBool::OnEditorPreTranslate(MSG& msg, HWND hWndEditor, CSolGridWnd& wndGrid,
                                            const GridHitTestRecord& htInfo) {
  if (msg.message == WM_LBUTTONDBLCLK) {
    SetValue(!GetValue());
    ::SetWindowTextW(hWndEditor, GetLabel(GetValue()));
    CompleteCellEditor(hWndEditor, TRUE);
    return TRUE;
  }
  if (msg.message != WM_KEYDOWN) return FALSE;
  switch (msg.wParam) {
    case VK_RETURN:
    // Escape can share Enter's path because Up and Down have already written the cell, and no
    // earlier value is kept to return to.
    case VK_ESCAPE:
      CompleteCellEditor(hWndEditor, TRUE);
      return TRUE;
    case VK_UP:
    case VK_DOWN: {
      const BOOL value = msg.wParam == VK_UP;
      // A key that asks for the value already set is swallowed without rewriting the text or the
      // selection.
      if (!GetValue() == !value) return TRUE;
      SetValue(value);
      ::SetWindowTextW(hWndEditor, GetLabel(value));
      ::SendMessageW(hWndEditor, EM_SETSEL, 0, LPARAM(-1));
      return TRUE;
    }
    case VK_F4:
      if ((GetStyle() & kDropDownButton) && IsButtonEnabled(1)) {
        // The hit record and the grid handle are copied before the editor closes, since closing it
        // may end the life of what htInfo refers to or destroy the grid. The list opens only if
        // the window still exists. F4 is consumed even when the button is absent or disabled.
        const GridHitTestRecord rec = htInfo;
        const HWND hGrid = wndGrid.m_hWnd;
        CompleteCellEditor(hWndEditor, TRUE);
        if (::IsWindow(hGrid))
          OnButtonClick(wndGrid, 1, rec.m_rcOuter, rec.m_rcInner, rec.m_nVisibleColumn, rec.m_nVisibleRow,
                        rec.m_nColumn, rec.m_nRow, rec.GetHorzSide(), rec.GetVertSide());
      }
      return TRUE;
    default:
      return FALSE;
  }
}

void CSolGridCellBool::GetDropDownListSize(CSize& size, GridDropDownRecord& record, HWND) const {
  // This list box never gets a window; it only fills the parameter of the margin call.
  CListBox none;
  const CSize m = GetListItemMargins(none, record);
  const kv::toolkit::IntSize margins{int(m.cx), int(m.cy)};
  const kv::toolkit::IntSize s = kv::toolkit::GridBoolListSize(MeasureListText(m_strTrue),
                                                               MeasureListText(m_strFalse), margins, margins);
  size = CSize(s.cx, s.cy);
}

BOOL CSolGridCellBool::OnDropDownListInit(CListBox& wndListBox, GridDropDownRecord& record) {
  wndListBox.SetItemData(wndListBox.AddString(m_strTrue.GetString()), 1);
  wndListBox.SetItemData(wndListBox.AddString(m_strFalse.GetString()), 0);
  // Selecting by index relies on the insertion order above, true label at 0 and false label at 1,
  // so the list must not sort its entries.
  wndListBox.SetCurSel(GetValue() ? 0 : 1);
  record.nInit = wndListBox.GetCurSel();
  return TRUE;
}

BOOL CSolGridCellBool::OnDropDownListSelEnd(CListBox& wndListBox, GridDropDownRecord& record) {
  record.dwState |= 1;
  // GetCurSel gives -1 when nothing is selected, which the range test below rejects. The state bit
  // and nChosen are recorded even then, but the cell and the host are left alone.
  record.nChosen = wndListBox.GetCurSel();
  if (!(wndListBox.GetStyle() & LBS_HASSTRINGS) || record.nChosen < 0 ||
      record.nChosen >= wndListBox.GetCount())
    return FALSE;
  // The value comes from the item data, not the index, and is stored before the host is called so
  // that its handlers read the new value. They are called even when the same entry was chosen
  // again.
  SetValue(wndListBox.GetItemData(record.nChosen) != 0);
  if (ISolGridCellHost* host = record.pWndGrid ? ISolGridCellHost::Of(*record.pWndGrid) : nullptr) {
    host->OnCellTextStored(this);
    host->OnCellValueChanged(this, record.nColNo, record.nRowNo, record.nColType, record.nRowType,
                             wndListBox.GetSafeHwnd());
  }
  return FALSE;
}
