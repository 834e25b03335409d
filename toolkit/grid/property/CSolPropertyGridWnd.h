// A property grid view: a tree grid of two data columns, names left and values right, showing
// the store its control has selected. The name column holds CSolPropertyGridCellArea cells; the
// value column holds a copy of each value's cell, edited in place, and an edit goes back to the
// property and into the control's other views. The categorised view shows categories as rows
// that expand and collapse; the sorted view lists every value at the top level. Rows are made
// in name order (UTF-16 code units; equal names keep store order).
//
// The view keeps maps between its nodes and the store's items (the items belong to the store)
// and a vertical scroll bar of its own. Its window has a one-pixel sunken border.
#pragma once

#include <unordered_map>

#include "toolkit/grid/CSolScrollBar.h"
#include "toolkit/grid/CSolTreeGridWnd.h"

class CSolPropertyGridCtrl;
class CSolPropertyItem;
class CSolPropertyStore;

class CSolPropertyGridWnd : public CSolTreeGridWnd {
  DECLARE_DYNAMIC(CSolPropertyGridWnd)
public:
  // Option bits.
  enum : BYTE {
    kAutoDelete = 0x01,          // the view deletes itself after its window is gone
    kFillBackground = 0x02,      // the data area takes the look's background before cells paint
    kCategoryLikeValue = 0x04,   // category rows are marked, lined and focused like value rows
    kStandardFocusRects = 0x08,  // with 4: the standard focus rectangles are drawn
  };
  // The kind a view answers: two-column views whose header cells a dialog may size.
  enum : int { kViewKindTwoColumns = 2 };

  explicit CSolPropertyGridWnd(CSolPropertyGridCtrl* pCtrl = nullptr);
  ~CSolPropertyGridWnd() override;

  CScrollBar* GetScrollBarCtrl(int nBar) const override;
  BOOL IsScrollBarVisible(BOOL bHorz) override;
  CRect& CalcClientLayout(CRect& rc, BOOL bDoLayout, const RECT* pRectClient = nullptr) override;
  void OnPaintBackground(CDC& dc, BOOL bFocused) override;
  void DrawFocusRect(CDC& dc, const CRect& rect) override;
  BOOL IsCellSelected(int nColumn, int nRow) override;
  BOOL SetFocusCell(CPoint* pOld, CPoint ptNew, BOOL bScrollColumn, BOOL bScrollRow, BOOL bSelect,
                    BOOL bRedraw, BOOL* pCancelled = nullptr) override;
  BOOL IsGridLineShown(BOOL bHorizontal, int nColumn, int nRow, int nArea) override;
  void AdjustCellRects(int nColumn, int nRow, int nHorzSide, int nVertSide, CRect& rcOuter,
                       CRect& rcInner) override;
  BOOL OnMouseClick(int nButton, int nKind, UINT nFlags, int x, int y) override;
  BOOL OnKeyEvent(BOOL bDown, UINT nKey, UINT nRepeat, UINT nFlags) override;
  using CSolGridWnd::BeginInplaceEdit;
  BOOL BeginInplaceEdit(LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo, LONG nRowNo, INT nColType,
                        INT nRowType, const RECT& rcCellExtra, const RECT& rcCell, const RECT& rcEditor,
                        BOOL bReplace) override;
  void OnCellValueChanged(CSolGridCell* pCell, LONG nColNo, LONG nRowNo, INT nColType, INT nRowType,
                          HWND hWndFrom) override;
  void ApplyTrackedExtent(BOOL bColumns, int nIndex, int nExtent) override;
  BOOL OnPaintCellText(BOOL bAfter, CSolGridCell* pCell, CDC& dc, const RECT& rcText, LONG nColNo,
                       LONG nRowNo, INT nColType, INT nRowType) override;
  BOOL OnTreeQueryDrawLines(CDC& dc, int nVisibleColumn, int nVisibleRow, int nColumn, int nRow,
                            const CRect& rcOuter, const CRect& rcInner, const CRect& rcRange, int nArea,
                            int nState) override;

  virtual BOOL Create(CWnd* pParent, UINT nID, BOOL bVisible);
  virtual CSolPropertyGridCtrl* SetPropertyGridCtrl(CSolPropertyGridCtrl* pCtrl);
  virtual CSolPropertyGridCtrl* GetPropertyGridCtrl() const;
  virtual CSolPropertyStore* GetPropertyStore() const;
  virtual void RebuildFromStore();
  virtual void FillItem(CSolPropertyItem* pItem, CSolPropertyItem* pParentItem);
  virtual HTREEITEM InsertItemNode(CSolPropertyItem* pItem, int nPosition, HTREEITEM hParent, BOOL bRedraw);
  virtual HTREEITEM InsertItemSorted(CSolPropertyItem* pItem, HTREEITEM hParent, BOOL bRedraw);
  virtual HTREEITEM NodeFromItem(const CSolPropertyItem* pItem) const;
  virtual CSolPropertyItem* ItemFromNode(HTREEITEM hNode);
  virtual BOOL RemoveNode(HTREEITEM hNode, BOOL bRedraw);
  virtual BOOL RemoveItem(CSolPropertyItem* pItem, BOOL bRedraw);
  // The last column fills what the others leave of the width; none is wider than the width
  // less 3 pixels (never below 0).
  virtual void FitColumns(const CRect& rect);
  virtual int GetViewKind() const { return kViewKindTwoColumns; }

  // The client rectangle less the scroll bar when it shows.
  CRect GetViewDataRect();
  BOOL IsCategoryRow(int nRow);
  CSolScrollBar& GetScrollBar() { return m_wndScrollBar; }

  int m_nFixedNameIndent = -1;
  BYTE m_nOptions = 0;

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  void PaintBorder();
  static void ClearEditMarks(CSolGridCell* pCell);

  std::unordered_map<HTREEITEM, CSolPropertyItem*> m_nodeToItem;
  std::unordered_map<const CSolPropertyItem*, HTREEITEM> m_itemToNode;
  CSolPropertyGridCtrl* m_pCtrl;
  CSolScrollBar m_wndScrollBar;
};
