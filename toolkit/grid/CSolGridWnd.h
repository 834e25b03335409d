// The grid window over a data provider: every cell, outer cells included, lives in the
// provider (a memory provider made on first use unless one is given), behind the reserved
// columns and rows of the outer blocks. Column widths and row heights come from header cells,
// cells paint and hit-test themselves, header clicks sort through the provider, and the
// provider's swaps and moves keep the focus and the selection in step. Changes are announced
// through virtual hooks, not messages to the parent.
//
// Provider layout: provider columns 0 to L-1 are the left outer columns, L to L+R-1 the right
// ones, then the data columns; rows likewise with the top and bottom outer rows. The mapping,
// the outer-count edits and the header-drop arithmetic are in rules/GridCellRules.
#pragma once

#include "toolkit/grid/CSolGridBaseWnd.h"
#include "toolkit/grid/data/CSolGridDataProvider.h"
#include "toolkit/grid/data/CSolGridDataSortOrder.h"
#include "toolkit/grid/data/ISolGridCellHost.h"
#include "toolkit/grid/rules/GridCellRules.h"

class CSolGridCell;

class CSolGridWnd : public CSolGridBaseWnd,
                    public CSolGridDataProvider::IDataProviderEvents,
                    public ISolGridCellHost {
  DECLARE_DYNCREATE(CSolGridWnd)
public:
  // Grid style bits.
  enum : DWORD {
    kEditTop = 0x1,
    kEditBottom = 0x2,
    kEditLeft = 0x4,
    kEditRight = 0x8,
    kEditData = 0x10,
    kEditorHorzArrows = 0x20,
    kEditorVertArrows = 0x40,
    kEditOnClick = 0x20000,
    kEditOnFocusClick = 0x40000,
    kEditOnDoubleClick = 0x80000,
    kEditOnReturn = 0x100000,
    kSortAddColumns = 0x200000,
    kSortAddRows = 0x400000,
    kSortTop = 0x800000,
    kSortBottom = 0x1000000,
    kSortLeft = 0x2000000,
    kSortRight = 0x4000000,
    kDefaultGridStyle = 0x1E0090,
  };
  // Grid style ex bits.
  enum : DWORD {
    kMarkColumnData = 0x1,
    kMarkColumnOuter = 0x2,
    kMarkRowData = 0x4,
    kMarkRowOuter = 0x8,
    kFixedColumnMarker = 0x10,
    kFixedRowMarker = 0x20,
    kSelectByColumnHeader = 0x40,
    kSelectByRowHeader = 0x100,
    kDropOutsideRemovesColumn = 0x400,
    kDropOutsideRemovesRow = 0x800,
  };

  CSolGridWnd();
  ~CSolGridWnd() override;

  DWORD GetGridStyle() const override { return m_dwGridStyle; }
  virtual DWORD ModifyGridStyle(DWORD dwAdd, DWORD dwRemove, BOOL bRedraw);
  DWORD GetGridStyleEx() const override { return m_dwGridStyleEx; }
  virtual DWORD ModifyGridStyleEx(DWORD dwAdd, DWORD dwRemove, BOOL bRedraw);

  // The provider, a memory provider made on the first call (null when that fails). The grid
  // owns it. A provider given before the first call is used instead.
  virtual CSolGridDataProvider* GetDataProvider();
  void SetDataProvider(CSolGridDataProvider* pProvider);

  // The cell at grid coordinates (horizontal side -1 left, 0 data, +1 right; vertical side -1
  // top, +1 bottom), or null for a corner, a negative or out-of-range index.
  virtual CSolGridCell* GetCellAt(LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                                  CRuntimeClass* pInitRTC = nullptr, BOOL bCreate = FALSE,
                                  BOOL bUseDefaults = TRUE);
  CSolGridCell* GetCell(LONG nColNo, LONG nOuterRowNo, CRuntimeClass* pInitRTC = nullptr,
                        BOOL bCreate = FALSE, BOOL bUseDefaults = TRUE) {
    return GetCellAt(nColNo, nOuterRowNo, 0, -1, pInitRTC, bCreate, bUseDefaults);
  }
  CSolGridCell* GetBottomOuterCell(LONG nColNo, LONG nOuterRowNo, CRuntimeClass* pInitRTC = nullptr,
                                   BOOL bCreate = FALSE, BOOL bUseDefaults = TRUE) {
    return GetCellAt(nColNo, nOuterRowNo, 0, 1, pInitRTC, bCreate, bUseDefaults);
  }
  CSolGridCell* GetLeftOuterCell(LONG nOuterColNo, LONG nRowNo, CRuntimeClass* pInitRTC = nullptr,
                                 BOOL bCreate = FALSE, BOOL bUseDefaults = TRUE) {
    return GetCellAt(nOuterColNo, nRowNo, -1, 0, pInitRTC, bCreate, bUseDefaults);
  }
  CSolGridCell* GetRightOuterCell(LONG nOuterColNo, LONG nRowNo, CRuntimeClass* pInitRTC = nullptr,
                                  BOOL bCreate = FALSE, BOOL bUseDefaults = TRUE) {
    return GetCellAt(nOuterColNo, nRowNo, 1, 0, pInitRTC, bCreate, bUseDefaults);
  }
  CSolGridCell* GetCellForRecord(const GridHitTestRecord& rec, CRuntimeClass* pInitRTC = nullptr,
                                 BOOL bCreate = FALSE, BOOL bUseDefaults = TRUE);
  // Cells of one area made of a class (or cleared without one).
  virtual BOOL SetCellRangeClass(LONG nColNo, LONG nRowNo, CRuntimeClass* pInitRTC, LONG nColCount,
                                 LONG nRowCount, INT nColType, INT nRowType, BOOL bRedraw);
  // The provider position of grid coordinates, -1 for none.
  int ProviderColumn(LONG nColNo, INT nColType, INT nRowType);
  int ProviderRow(LONG nRowNo, INT nColType, INT nRowType);

  // Sorting. Orders here name grid indexes; the provider's are raised by the reserved counts.
  virtual void UpdateSortArrows(BOOL bRows, const CSolGridDataSortOrder& order, BOOL bSet);
  virtual BOOL GetCurrentSortOrder(BOOL bRows, CSolGridDataSortOrder& order);
  virtual BOOL SortBy(BOOL bRows, const CSolGridDataSortOrder& order, BOOL bAppend, BOOL bInvertRepeated,
                      BOOL bRedraw);

  // Header drops: the source and target cells may handle them; otherwise the column or row
  // moves (or, outside, goes with grid style ex 0x400 / 0x800).
  virtual BOOL OnOuterCellDropped(const GridHitTestRecord& source, const GridHitTestRecord& target);
  virtual BOOL OnOuterCellDroppedOutside(const GridHitTestRecord& rec);
  // The header under (x, y) that can take a drop of the source; reset when none.
  virtual void HitTestDropTarget(const GridHitTestRecord& source, GridHitTestRecord& target, int x, int y);
  virtual CSize GetOuterDragStartDistance() { return CSize(4, 4); }
  GridHitTestRecord& GetDragRecord() { return m_drag; }

  // Hooks.
  void OnCellValueChanged(CSolGridCell* pCell, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                          HWND hWndFrom) override;
  HFONT GetCellFontFor(CSolGridCell* pCell, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                       DWORD dwAreaFlags) override;
  BOOL OnPaintCellText(BOOL bAfter, CSolGridCell* pCell, CDC& dc, const RECT& rcText, LONG nColNo,
                       LONG nRowNo, INT nColType, INT nRowType) override;

  // The base window's operations over the provider.
  int SetLeftOuterColumnCount(int nCount, BOOL bRedraw) override;
  int SetRightOuterColumnCount(int nCount, BOOL bRedraw) override;
  int SetTopOuterRowCount(int nCount, BOOL bRedraw) override;
  int SetBottomOuterRowCount(int nCount, BOOL bRedraw) override;
  int GetColumnCount() override;
  BOOL InsertColumns(int nPosition, int nCount, BOOL bRedraw) override;
  int RemoveColumns(int nPosition, int nCount, BOOL bRedraw) override;
  int GetRowCount() override;
  BOOL InsertRows(int nPosition, int nCount, BOOL bRedraw) override;
  int RemoveRows(int nPosition, int nCount, BOOL bRedraw) override;
  int GetColumnExtent(int nColumn, int& nBefore, int& nAfter) override;
  int GetRowExtent(int nRow, int& nBefore, int& nAfter) override;
  BOOL GetColumnExtentLimits(int nColumn, int& nMin, int& nMax) override;
  BOOL GetRowExtentLimits(int nRow, int& nMin, int& nMax) override;
  void ApplyTrackedExtent(BOOL bColumns, int nIndex, int nExtent) override;
  BOOL IsVirtualAtBegin(BOOL bHorz) override;
  // At the end when the provider is and the last cell on that axis is fully shown.
  BOOL IsVirtualAtEnd(BOOL bHorz) override;
  // The provider fetches what became visible (the parts of axes that are not virtual emptied)
  // and may refuse the move.
  BOOL OnVirtualCacheRequest(const CSolScrollItemCacheInfo& newInfo,
                             const CSolScrollItemCacheInfo& oldInfo) override;
  BOOL IsColumnPastEnd(int nColumn, LPARAM lParam) override;
  BOOL IsRowPastEnd(int nRow, LPARAM lParam) override;
  void PaintCell(CDC& dc, int nVisibleColumn, int nVisibleRow, int nColumn, int nRow, const CRect& rcOuter,
                 const CRect& rcInner, const CRect& rcRange, int nArea, int nState) override;
  void HitTest(GridHitTestRecord& rec, BOOL bAdjustEdges, BOOL bClearStartEdges, BOOL bMarkHalf) override;
  BOOL SetCursorForHit(const GridHitTestRecord& rec) override;
  void OnHoverChanged(const GridHitTestRecord& oldRec, const GridHitTestRecord& newRec, BOOL bEntered,
                      BOOL bLeft) override;
  BOOL OnMouseClick(int nButton, int nKind, UINT nFlags, int x, int y) override;
  BOOL OnKeyEvent(BOOL bDown, UINT nKey, UINT nRepeat, UINT nFlags) override;

  // What the cells ask of the grid.
  CWnd* GetHostWnd() override { return this; }
  COLORREF GetHostColor(int nIndex) override { return GetColor(nIndex); }
  HFONT GetHostFont() override;
  CPoint GetHostFocusCell() override { return GetFocusCell(); }
  BOOL IsHostCellSelected(int nColumn, int nRow) override { return IsCellSelected(nColumn, nRow); }
  GridCellHitInfo ReadHit(const GridHitTestRecord& rec) override;
  void WriteHitPart(GridHitTestRecord& rec, int nPartFlags, const RECT& rcPart, int nPart) override;
  DWORD GetHostPaintFlags(LONG nColNo, LONG nRowNo, INT nColType, INT nRowType) override;
  void SetHostFocusCell(LONG nColNo, LONG nRowNo) override;
  BOOL GetHostVisibleArea(int nArea, RECT& rc) override;
  BOOL ActivateExpandWindow(CSolContentExpandWnd& wndExpand, const RECT& rcClient, DWORD dwFlags) override;
  // A cell's expand window: with a delay the base's timer, without it the cell decides.
  BOOL ShowCellExpand(const GridHitTestRecord& rec, UINT nDelay) override;
  BOOL GetHostCellRect(LONG nColNo, LONG nRowNo, INT nColType, INT nRowType, RECT& rcOuter,
                       RECT& rcInner) override;
  BOOL OnOuterClick(CSolGridCell* pCell, const GridHitTestRecord& rec, INT nButton, UINT nKeyFlags,
                    BOOL bSelect, const CSolGridDataSortOrder* pOrder, BOOL bAppend, BOOL bRows) override;

  // In-place editing. BeginInplaceEdit opens the cell's editor over the editor rectangle (the
  // cell's text part when empty) and runs the editing loop until the editor goes; with
  // bReplace an open editor is replaced and the running loop goes on with the new one.
  using CSolGridBaseWnd::BeginInplaceEdit;
  virtual BOOL BeginInplaceEdit(LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo, LONG nRowNo,
                                INT nColType, INT nRowType, const RECT& rcCellExtra, const RECT& rcCell,
                                const RECT& rcEditor, BOOL bReplace);
  // Edits a data cell (negative: the focus cell's column or row), scrolled into view first.
  virtual BOOL BeginEditAt(LONG nColNo, LONG nRowNo, INT nColType, INT nRowType, BOOL bReplace);
  BOOL OnReturnKey(UINT nKey) override;
  CPoint GetEditedCell() const { return m_ptEdited; }
  HWND GetEditorWindow() const { return m_hWndEditor; }
  // Hooks: an editor window of the grid's own making (0: the cell makes its own), and the
  // editor's messages, pre-translated messages and texts (FALSE: not handled).
  virtual HWND CreateInplaceEditor(CSolGridCell* pCell, const GridHitTestRecord& rec, LONG nLastEditedColNo,
                                   LONG nLastEditedRowNo);
  HWND CreateCellEditor(CSolGridCell* pCell, const GridHitTestRecord& rec, LONG nLastEditedColNo,
                        LONG nLastEditedRowNo) override;
  BOOL OnInplaceEditorMessage(LRESULT& lResult, UINT nMessage, WPARAM wParam, LPARAM lParam, HWND hWndEditor,
                              CSolGridCell* pCell, const GridHitTestRecord& rec) override;
  BOOL OnInplaceEditorPreTranslate(MSG& msg, HWND hWndEditor, CSolGridCell* pCell,
                                   const GridHitTestRecord& rec) override;
  BOOL OnInplaceEditVerify(HWND hWndEditor, CSolGridCell* pCell, const GridHitTestRecord& rec,
                           LPCWSTR lpszTextInitial, LPCWSTR lpszTextPrevious, CString& strTextNew,
                           BOOL bEnd) override;
  void OnCellTextStored(CSolGridCell* pCell) override;
  // Editing ended; a saved text is a changed value.
  void OnInplaceEditComplete(CSolGridCell* pCell, HWND hWndEditor, const GridHitTestRecord& rec,
                             LPCWSTR lpszText, BOOL bSaved) override;

  // The loops. A held cell button repeats (timer 651) and clicks when released over itself;
  // a pressed header sorts when released inside and, with bAllowDrag, starts a drag when moved
  // four pixels. Each ends on anything that takes the user elsewhere, and returns at once
  // without touching the grid when a hook destroyed it.
  BOOL TrackCellButton(CSolGridCell* pCell, const GridHitTestRecord& rec) override;
  virtual BOOL TrackOuterCellPress(CSolGridCell* pCell, const GridHitTestRecord& rec, INT nButton,
                                   UINT nKeyFlags, BOOL bAllowDrag, const CSolGridDataSortOrder* pOrder,
                                   BOOL bAppend, BOOL bRows);
  // The drag of a header cell: an image of the cell follows the pointer and a marker shows
  // where it would land. Only the release of the dragging button drops it (a move, or with
  // grid style ex 0x400 / 0x800 outside the headers a removal); every other end cancels.
  virtual BOOL DragOuterCell(CSolGridCell* pCell, const GridHitTestRecord& rec, INT nButton, UINT nKeyFlags);
  // The dragged cell painted into the drag image.
  virtual void PaintDraggedCell(CDC& dc, LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo, LONG nRowNo,
                                const RECT& rcItem, DWORD dwAreaFlags);
  BOOL PaintExpandWindow(WPARAM wParam) override;

  // The provider's events.
  void OnSortBegin(BOOL) override {}
  void OnSortEnd(BOOL) override {}
  void OnItemsSwap(BOOL bColumns, ULONG nFirst, ULONG nSecond, ULONG nSwapCounter) override;
  void OnItemMove(BOOL bColumns, ULONG nFrom, ULONG nTo) override;

protected:
  // An open editor is cancelled before the grid cancels its modes or goes.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  kv::toolkit::GridReserved Reserved();
  // The header cell that sizes a column (top row 0, else bottom row 0, else data row 0) or a
  // row (left column 0, right column 0, data column 0).
  CSolGridCell* ColumnHeaderCell(int nColumn);
  CSolGridCell* RowHeaderCell(int nRow);
  int SetOuterCount(int nBlock, int nCount, BOOL bRedraw);

  HCURSOR m_hCursorDropAllowed;
  HCURSOR m_hCursorDropRefused;
  CSolGridDataProvider* m_pDataProvider;
  DWORD m_dwGridStyle;
  DWORD m_dwGridStyleEx;
  CPoint m_ptEdited;
  CPoint m_ptLastEdited = CPoint(-1, -1);  // the cell edited just before, while edits chain
  CSolContentExpandWnd m_wndDropMarker;    // where a dragged header would land
};
