/*
 * Shows a frame window with a grid of nine columns whose cell values repeat from run to run, and
 * lets a menu write the data cells to an archive and read them back. Creation runs in a fixed
 * order: status line, grid, columns, header, and only then the rows, since each step uses what the
 * one before it made. Edits and menu commands report through the same status line. The row count
 * must be set before the window is created, because the creation handler fills the grid from it.
 */
#include "GridPage.h"

#include "GridPageLayout.h"

#include <cstdlib>
#include <vector>

#include "platform/mfc/base/CArchive.h"
#include "platform/mfc/base/CException.h"
#include "platform/mfc/base/CFile.h"
#include "platform/mfc/gdi/CImageList.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CStatic.h"
#include "toolkit/grid/CSolGridWnd.h"
#include "toolkit/grid/cells/CSolGridCellBool.h"
#include "toolkit/grid/cells/CSolGridCellColor.h"
#include "toolkit/grid/cells/CSolGridCellComboBox.h"
#include "toolkit/grid/cells/CSolGridCellString.h"
#include "toolkit/grid/cells/CSolGridCellVariant.h"
#include "toolkit/grid/rules/GridBaseRules.h"

namespace gallery::grid {
namespace {

namespace rules = kv::toolkit;

// A fixed sequence, so that two processes fill the same rows.
class Sequence {
public:
  // Unsigned arithmetic wraps, so a seed of any size is valid; seed 0 starts from state 1.
  explicit Sequence(unsigned seed) : m_state(seed * 2654435761u + 1) {}
  // Returns a value from 0 to n - 1, or 0 when n is 0; the state moves on in both cases. The low
  // eight bits are dropped because in a generator of this kind, which wraps at a power of two, the
  // low bits repeat after very few steps.
  unsigned Next(unsigned n) {
    m_state = m_state * 1103515245u + 12345u;
    return n ? (m_state >> 8) % n : 0;
  }

private:
  unsigned m_state;
};

class CPageGrid : public CSolGridWnd {
public:
  // Borrowed from the frame, which owns the control. While it is null, changes go unreported.
  CStatic* m_pStatus = nullptr;
  void OnCellValueChanged(CSolGridCell* pCell, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                          HWND hWndFrom) override {
    // The base class deals with the change first, so the text read below is taken afterwards.
    CSolGridWnd::OnCellValueChanged(pCell, nColNo, nRowNo, nColType, nRowType, hWndFrom);
    if (!m_pStatus || !pCell) return;
    CString text;
    pCell->GetText(text);
    CString line;
    line.Format(L"changed %ld %ld: %s", long(nColNo), long(nRowNo), text.GetString());
    m_pStatus->SetWindowText(line);
  }
};

class CGridFrame : public CFrameWnd {
public:
  CPageGrid m_grid;
  CStatic m_status;
  // Combo cells are given the address of this list, so it is a member that lasts as long as the
  // frame.
  CImageList m_images;
  HMENU m_hMenu = nullptr;
  // Read in OnCreate, so a value set after Create comes too late.
  int m_nRows = 20;
  CString m_strFile;

  // Returning -1 makes the window's creation fail, and Create then reports failure to
  // CreateGridPage.
  afx_msg int OnCreate(LPCREATESTRUCT cs) {
    if (CFrameWnd::OnCreate(cs) == -1) return -1;
    m_status.Create(
        L"", WS_CHILD | WS_VISIBLE,
        CRect(kGridLeft, kGridTop + kGridHeight + 8, kPageWidth - 20, kGridTop + kGridHeight + 26), this,
        kStatusId);
    m_status.SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    // The status control exists by now, so the grid can report changes from its first cell on.
    m_grid.m_pStatus = &m_status;
    if (!m_grid.Create(
            this, CRect(kGridLeft, kGridTop, kGridLeft + kGridWidth, kGridTop + kGridHeight), kGridId,
            rules::kGridSelectCells | 0x000A,
            WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_BORDER | WS_HSCROLL | WS_VSCROLL | WS_TABSTOP))
      return -1;
    m_grid.SendMessage(WM_SETFONT, WPARAM(::GetStockObject(DEFAULT_GUI_FONT)), 0);
    m_grid.ModifyGridStyle(
        CSolGridWnd::kSortTop | CSolGridWnd::kEditorHorzArrows | CSolGridWnd::kEditorVertArrows, 0, FALSE);
    m_images.Create(16, 16, ILC_COLOR24 | ILC_MASK, 3, 1);
    // These are shared system icons, so their handles are not destroyed here.
    for (LPCWSTR icon : {IDI_APPLICATION, IDI_INFORMATION, IDI_WARNING})
      m_images.Add(::LoadIconW(nullptr, icon));
    // kColumns is the last entry of the Column enum, so it equals the number of entries before it,
    // 9. The columns must exist before the header loop asks for their cells.
    m_grid.InsertColumns(0, kColumns, FALSE);
    m_grid.SetTopOuterRowCount(1, FALSE);
    m_grid.SetLeftOuterColumnCount(1, FALSE);
    m_grid.SetOuterColumnExtent(TRUE, 0, 40);
    // Sized by kColumns and in the order of the enum. A column added to the enum without a name
    // here leaves a null pointer for its header text.
    static const wchar_t* const kNames[kColumns] = {L"Text", L"Check", L"Labels",  L"Combo", L"Integer",
                                                    L"Real", L"Date",  L"Boolean", L"Fixed"};
    for (int c = 0; c < kColumns; ++c) {
      CSolGridCell* header = m_grid.GetCell(c, 0, RUNTIME_CLASS(CSolGridCellHeader), TRUE);
      if (!header) continue;
      header->SetText(kNames[c], 0);
      header->SetExtent(kColumnWidth, 0);
      header->SetExtent(24, -1);
      header->SetExtent(400, 1);
    }
    Fill(m_nRows);
    m_grid.UpdateScrollBars();
    m_grid.Redraw();
    BuildMenu();
    return 0;
  }

  // One row's cells: a new cell of each kind, values from the sequence.
  void FillRow(int r, Sequence& seq) {
    // Each row takes nine numbers from the sequence, one per column in column order. Adding,
    // dropping or reordering a call to Next changes the values of every later cell.
    static const wchar_t* const kWords[] = {L"pear", L"apple", L"fig",  L"plum",
                                            L"kiwi", L"date",  L"lime", L"quince"};
    // The cell's class is the one passed in, which is what makes the static_casts below valid: the
    // two class names on a line must agree.
    auto cell = [&](int c, CRuntimeClass* pClass) { return m_grid.GetCellAt(c, r, 0, 0, pClass, TRUE); };
    cell(kText, RUNTIME_CLASS(CSolGridCellString))->SetText(kWords[seq.Next(8)], 0);
    auto* check = static_cast<CSolGridCellBool*>(cell(kCheck, RUNTIME_CLASS(CSolGridCellBool)));
    // The styles to add come first and those to remove second, the reverse of CWnd::ModifyStyle.
    // This call therefore takes the drop-down button away.
    check->ModifyStyle(0x10000 | 0x300, CSolGridCell::kDropDownButton);
    check->SetLabel(TRUE, L"");
    check->SetLabel(FALSE, L"");
    check->SetValue(seq.Next(2));
    static_cast<CSolGridCellBool*>(cell(kLabels, RUNTIME_CLASS(CSolGridCellBool)))->SetValue(seq.Next(2));
    auto* combo = static_cast<CSolGridCellComboBox*>(cell(kCombo, RUNTIME_CLASS(CSolGridCellComboBox)));
    static const wchar_t* const kItems[] = {L"one", L"two", L"three"};
    for (int i = 0; i < 3; ++i) combo->AddItem(kItems[i], i);
    combo->SetImageList(&m_images);
    combo->SetOptionFlag(1);
    combo->ModifyStyle(CSolGridCell::kSpinButtons, 0);
    // Picks index 0 to 2, so it has to follow the loop that adds the three items.
    combo->SetCurSel(int(seq.Next(3)), TRUE);
    auto* integer = static_cast<CSolGridCellVariant*>(cell(kInteger, RUNTIME_CLASS(CSolGridCellVariant)));
    integer->SetVariantType(LONG(seq.Next(1000)), VT_I4);
    integer->ModifyStyle(CSolGridCell::kSpinButtons, 0);
    // One VARIANT serves three cells. Its type can be switched without VariantClear because real,
    // date and boolean values hold no allocated memory; a string type would need clearing.
    VARIANT v;
    ::VariantInit(&v);
    v.vt = VT_R8;
    // Gives 0.00 to 999.99 in hundredths: a draw of 12345 becomes 123.45.
    v.dblVal = double(seq.Next(100000)) / 100.0;
    static_cast<CSolGridCellVariant*>(cell(kReal, RUNTIME_CLASS(CSolGridCellVariant)))->SetValue(v);
    v.vt = VT_DATE;
    // An OLE date counts days and keeps the time in its fraction, so these whole numbers, 45000 to
    // 45399, carry no time of day.
    v.date = 45000.0 + double(seq.Next(400));
    static_cast<CSolGridCellVariant*>(cell(kDate, RUNTIME_CLASS(CSolGridCellVariant)))->SetValue(v);
    v.vt = VT_BOOL;
    // VARIANT_TRUE is -1, not 1, so the drawn number can't be stored directly.
    v.boolVal = seq.Next(2) ? VARIANT_TRUE : VARIANT_FALSE;
    auto* boolean = static_cast<CSolGridCellVariant*>(cell(kBoolean, RUNTIME_CLASS(CSolGridCellVariant)));
    boolean->SetValue(v);
    boolean->ModifyStyle(CSolGridCell::kSpinButtons, 0);
    CSolGridCell* fixed = cell(kFixed, RUNTIME_CLASS(CSolGridCellString));
    fixed->SetText(kWords[seq.Next(8)], 0);
    fixed->ModifyStyle(CSolGridCell::kReadOnly, 0);
  }

  // The row count is also the seed. Two runs with 20 rows match cell for cell, while a run with 21
  // rows starts from another state and differs from the first row on.
  void Fill(int rows) {
    m_grid.InsertRows(0, rows, FALSE);
    Sequence seq{unsigned(rows)};
    for (int r = 0; r < rows; ++r) {
      FillRow(r, seq);
      // Row numbers sit in the outer column, which Save doesn't write, so Load has to set them up
      // again in the same way.
      if (CSolGridCell* number = m_grid.GetLeftOuterCell(0, r, RUNTIME_CLASS(CSolGridCell), TRUE))
        number->ModifyStyle(CSolGridCell::kNumberText | 0x3, 0);
    }
  }

  // Attaching the popups hands them to the menu bar, so destroying m_hMenu frees them too.
  void BuildMenu() {
    m_hMenu = ::CreateMenu();
    const HMENU file = ::CreatePopupMenu(), headers = ::CreatePopupMenu();
    ::AppendMenuW(file, MF_STRING, kSaveCommand, L"&Save cells");
    ::AppendMenuW(file, MF_STRING, kLoadCommand, L"&Load cells");
    ::AppendMenuW(headers, MF_STRING, kDropRemovesCommand, L"&Dropping outside removes");
    ::AppendMenuW(m_hMenu, MF_POPUP, UINT_PTR(file), L"&File");
    ::AppendMenuW(m_hMenu, MF_POPUP, UINT_PTR(headers), L"&Headers");
    ::SetMenu(m_hWnd, m_hMenu);
  }

  // The data cells, row by row: the counts, then every cell as an object of its class.
  bool Save() {
    try {
      CFile file(m_strFile.GetString(), CFile::modeCreate | CFile::modeWrite);
      CArchive ar(&file, CArchive::store);
      // Load reads these two counts first and checks them before it reads a cell.
      ar << DWORD(m_grid.GetColumnCount()) << DWORD(m_grid.GetRowCount());
      for (int r = 0; r < m_grid.GetRowCount(); ++r)
        for (int c = 0; c < m_grid.GetColumnCount(); ++c) ar.WriteObject(m_grid.GetCellAt(c, r, 0, 0));
      // Closing flushes the buffer. Done inside the try block, a failed last write still reaches
      // the handler and the result is false.
      ar.Close();
      return true;
    } catch (CException* e) {
      // MFC exceptions are thrown as pointers, and the handler that ends one must delete it.
      e->Delete();
      return false;
    }
  }

  // A damaged file changes nothing: every cell is read before any is taken over.
  bool Load() {
    // Owns the objects read, whether or not the load succeeds; they are deleted at the end.
    std::vector<CObject*> cells;
    DWORD columns = 0, rows = 0;
    bool ok = false;
    try {
      CFile file(m_strFile.GetString(), CFile::modeRead);
      CArchive ar(&file, CArchive::load);
      ar >> columns >> rows;
      // Checks the row count against the bytes left before it is used for the loop: with 3200
      // bytes left, at most 200 rows are accepted. A file with another number of columns is
      // refused.
      if (columns == DWORD(kColumns) && rows <= ar.GetBytesLeft() / 16) {
        // Null accepts an object of any class, so the classes are checked once the reading is
        // over.
        for (DWORD i = 0; i < columns * rows; ++i) cells.push_back(ar.ReadObject(nullptr));
        ok = true;
      }
    } catch (CException* e) {
      e->Delete();
    }
    // A null entry is allowed and leaves its place unfilled; an object that isn't a grid cell
    // rejects the whole file.
    for (CObject* object : cells)
      if (object && !object->IsKindOf(RUNTIME_CLASS(CSolGridCell))) ok = false;
    if (ok) {
      // A loaded page starts without focus or selection, whatever this one showed before.
      m_grid.ClearSelection(FALSE, FALSE);
      m_grid.ResetFocus(FALSE);
      m_grid.RemoveRows(0, -1, FALSE);
      m_grid.InsertRows(0, int(rows), FALSE);
      CSolGridDataProvider* provider = m_grid.GetDataProvider();
      for (DWORD r = 0; r < rows; ++r) {
        for (DWORD c = 0; c < columns; ++c) {
          // Same row-by-row order as Save: with 9 columns, row 2, column 3 is entry 21.
          auto* cell = static_cast<CSolGridCell*>(cells[size_t(r) * columns + c]);
          const int pc = m_grid.ProviderColumn(LONG(c), 0, 0), pr = m_grid.ProviderRow(LONG(r), 0, 0);
          if (cell && provider && pc >= 0 && pr >= 0)
            provider->SetCellRange(ULONG(pc), ULONG(pr), 1, 1, cell, true, nullptr, false, true, nullptr);
        }
        if (CSolGridCell* number = m_grid.GetLeftOuterCell(0, LONG(r), RUNTIME_CLASS(CSolGridCell), TRUE))
          number->ModifyStyle(CSolGridCell::kNumberText | 0x3, 0);
      }
      m_grid.UpdateScrollBars();
      m_grid.Redraw();
    }
    // The vector still owns the cells here, so the grid must not be left holding these pointers.
    for (CObject* object : cells) delete object;
    return ok;
  }

  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    switch (LOWORD(wParam)) {
      case kSaveCommand:
        m_status.SetWindowText(Save() ? L"saved" : L"not saved");
        return TRUE;
      case kLoadCommand:
        m_status.SetWindowText(Load() ? L"loaded" : L"not loaded");
        return TRUE;
      case kDropRemovesCommand: {
        const bool on = (m_grid.GetGridStyleEx() & CSolGridWnd::kDropOutsideRemovesColumn) != 0;
        // Switching on passes the flag both to add and to remove, so the result depends on removal
        // being applied before addition.
        m_grid.ModifyGridStyleEx(on ? 0 : CSolGridWnd::kDropOutsideRemovesColumn,
                                 CSolGridWnd::kDropOutsideRemovesColumn, FALSE);
        ::CheckMenuItem(m_hMenu, kDropRemovesCommand, MF_BYCOMMAND | (on ? MF_UNCHECKED : MF_CHECKED));
        return TRUE;
      }
      default:
        return CFrameWnd::OnCommand(wParam, lParam);
    }
  }

  afx_msg void OnDestroy() {
    ::SetMenu(m_hWnd, nullptr);
    // Windows frees only a menu that is still attached to the window. This one has just been
    // detached, so it has to be destroyed here.
    if (m_hMenu) ::DestroyMenu(m_hMenu);
    m_hMenu = nullptr;
    CFrameWnd::OnDestroy();
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CGridFrame, CFrameWnd)
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

}  // namespace
}  // namespace gallery::grid

CFrameWnd* CreateGridPage(const wchar_t* title, int rows, const wchar_t* file) {
  auto* pFrame = new gallery::grid::CGridFrame;
  // Both members are set before Create, since OnCreate runs inside that call. A count of zero or
  // less becomes 20.
  pFrame->m_nRows = rows > 0 ? rows : 20;
  pFrame->m_strFile = file ? file : L"grid-cells.bin";
  if (!pFrame->Create(nullptr, title, WS_OVERLAPPEDWINDOW,
                      CRect(0, 0, gallery::grid::kPageWidth, gallery::grid::kPageHeight)))
    return nullptr;
  return pFrame;
}
