// What a cell asks of the grid window it is painted or used in: colours, the font, the focus
// cell and the selection, the grid styles, and the window's hooks. The grid window over a data
// provider implements it and tells the cells how to reach it from the window they are given
// (SetLookup), so that the cell base, which lies below the windows, paints and reacts without
// knowing their classes. Without a lookup, or for a window that is no host, cells paint
// nothing that needs the grid.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CPoint.h"
#include "platform/mfc/base/CString.h"

class CDC;
class CWnd;
class CSolContentExpandWnd;
class CSolGridCell;
class CSolGridDataSortOrder;
class CSolGridWnd;

struct GridHitTestRecord;

// What a cell reads of a hit record, and the part it writes back.
struct GridCellHitInfo {
  POINT pt = {-1, -1};
  RECT rcInner = {0, 0, 0, 0};
  RECT rcOuter = {0, 0, 0, 0};
  RECT rcPart = {0, 0, 0, 0};
  int nFlags = 0;
  LONG nColumn = -1, nRow = -1, nVisibleColumn = -1, nVisibleRow = -1;
  INT nColType = 0, nRowType = 0;
};

class ISolGridCellHost {
public:
  virtual CWnd* GetHostWnd() = 0;
  // A system colour as the grid shows it.
  virtual COLORREF GetHostColor(int nIndex) = 0;
  virtual HFONT GetHostFont() = 0;
  virtual CPoint GetHostFocusCell() = 0;
  virtual BOOL IsHostCellSelected(int nColumn, int nRow) = 0;
  virtual DWORD GetGridStyle() const = 0;
  virtual DWORD GetGridStyleEx() const = 0;
  virtual HFONT GetCellFontFor(CSolGridCell* pCell, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                               DWORD dwAreaFlags) = 0;
  virtual BOOL OnPaintCellText(BOOL bAfter, CSolGridCell* pCell, CDC& dc, const RECT& rcText, LONG nColNo,
                               LONG nRowNo, INT nColType, INT nRowType) = 0;
  virtual void OnCellValueChanged(CSolGridCell* pCell, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                                  HWND hWndFrom) = 0;

  virtual GridCellHitInfo ReadHit(const GridHitTestRecord& rec) = 0;
  // The part flags (the record's other flags kept), rectangle and index.
  virtual void WriteHitPart(GridHitTestRecord& rec, int nPartFlags, const RECT& rcPart, int nPart) = 0;
  // The paint flags the grid would paint the cell with (selection, focus, keyboard focus).
  virtual DWORD GetHostPaintFlags(LONG nColNo, LONG nRowNo, INT nColType, INT nRowType) = 0;

  // Moves the focus to a cell (no side effects) and updates the window.
  virtual void SetHostFocusCell(LONG nColNo, LONG nRowNo) = 0;
  virtual BOOL GetHostCellRect(LONG nColNo, LONG nRowNo, INT nColType, INT nRowType, RECT& rcOuter,
                               RECT& rcInner) = 0;
  // The loop of a held cell button (the record's part names it).
  virtual BOOL TrackCellButton(CSolGridCell* pCell, const GridHitTestRecord& rec) = 0;
  // A click on a header cell: selecting through it and (with an order) sorting by it.
  virtual BOOL OnOuterClick(CSolGridCell* pCell, const GridHitTestRecord& rec, INT nButton, UINT nKeyFlags,
                            BOOL bSelect, const CSolGridDataSortOrder* pOrder, BOOL bAppend, BOOL bRows) = 0;

  // In-place editing: the editor a cell gets (the grid's hook first, else the grid's own
  // editor), the grid's editor hooks, and what follows a stored text (sorting again, the focus
  // scrolled into view) and the end of editing.
  virtual HWND CreateCellEditor(CSolGridCell* pCell, const GridHitTestRecord& rec, LONG nLastEditedColNo,
                                LONG nLastEditedRowNo) = 0;
  virtual BOOL OnInplaceEditorMessage(LRESULT& lResult, UINT nMessage, WPARAM wParam, LPARAM lParam,
                                      HWND hWndEditor, CSolGridCell* pCell, const GridHitTestRecord& rec) = 0;
  virtual BOOL OnInplaceEditorPreTranslate(MSG& msg, HWND hWndEditor, CSolGridCell* pCell,
                                           const GridHitTestRecord& rec) = 0;
  virtual BOOL OnInplaceEditVerify(HWND hWndEditor, CSolGridCell* pCell, const GridHitTestRecord& rec,
                                   LPCWSTR lpszTextInitial, LPCWSTR lpszTextPrevious, CString& strTextNew,
                                   BOOL bEnd) = 0;
  virtual void OnCellTextStored(CSolGridCell* pCell) = 0;
  virtual void OnInplaceEditComplete(CSolGridCell* pCell, HWND hWndEditor, const GridHitTestRecord& rec,
                                     LPCWSTR lpszText, BOOL bSaved) = 0;

  // The visible part of a client area (area code) and the expand window shown over a client
  // rectangle (the window's Activate with the flags).
  virtual BOOL GetHostVisibleArea(int nArea, RECT& rc) = 0;
  virtual BOOL ActivateExpandWindow(CSolContentExpandWnd& wndExpand, const RECT& rcClient, DWORD dwFlags) = 0;

  using Lookup = ISolGridCellHost* (*)(const CSolGridWnd& wndGrid);
  static void SetLookup(Lookup pfnLookup);
  // The host of a grid window, or null.
  static ISolGridCellHost* Of(const CSolGridWnd& wndGrid);

protected:
  ~ISolGridCellHost() = default;
};
