// The tree grid: a grid window over a tree provider whose rows are the nodes of a tree, only
// those whose ancestors are all expanded. The first data column is indented by level and shows
// the outline there (dotted lines and a plus or minus box left of the text); VK_LEFT and
// VK_RIGHT, a press on the box and a double click in a row collapse and expand. Callers work
// with node handles (HTREEITEM, the node's address; null is no node, and TVI_ROOT names the
// root like null does where a parent is asked for).
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "toolkit/grid/CSolGridWnd.h"
#include "toolkit/grid/data/CSolTreeGridDataProvider.h"

class CSolPaintManagerGlyph;

class CSolTreeGridWnd : public CSolGridWnd {
  DECLARE_DYNCREATE(CSolTreeGridWnd)
public:
  // Hit flags of the outline.
  enum : int {
    kHitOutline = 0x100000,    // in the outline strip left of the indented cell
    kHitButton = 0x40000,      // on the plus or minus box of a node with children
    kHitButtonPlus = 0x80000,  // ... of a collapsed node
  };

  CSolTreeGridWnd();
  ~CSolTreeGridWnd() override;

  void PreSubclassWindow() override;
  void UpdateNow() override;
  void HitTest(GridHitTestRecord& rec, BOOL bAdjustEdges, BOOL bClearStartEdges, BOOL bMarkHalf) override;
  // The shown node count, kept as the grid's row count.
  int GetRowCount() override;
  void PaintCell(CDC& dc, int nVisibleColumn, int nVisibleRow, int nColumn, int nRow, const CRect& rcOuter,
                 const CRect& rcInner, const CRect& rcRange, int nArea, int nState) override;
  void AdjustCellRects(int nColumn, int nRow, int nHorzSide, int nVertSide, CRect& rcOuter,
                       CRect& rcInner) override;
  BOOL OnKeyEvent(BOOL bDown, UINT nKey, UINT nRepeat, UINT nFlags) override;
  BOOL OnMouseClick(int nButton, int nKind, UINT nFlags, int x, int y) override;
  BOOL TrackResize(BOOL bStart, BOOL bFinish, const CPoint* pPoint) override;
  void ApplyTrackedExtent(BOOL bColumns, int nIndex, int nExtent) override;
  // A tree provider, made on first use.
  CSolGridDataProvider* GetDataProvider() override;

  virtual BOOL OnTreeQueryDrawLines(CDC& dc, int nVisibleColumn, int nVisibleRow, int nColumn, int nRow,
                                    const CRect& rcOuter, const CRect& rcInner, const CRect& rcRange,
                                    int nArea, int nState);
  virtual BOOL IsTreeColumn(int nColumn);
  virtual void OnTreeRowExpand(int nRow, const GridHitTestRecord& rec, int nMode);

  // Plain reads of nodes; a null handle answers null, 0 or FALSE.
  HTREEITEM GetRootNode();
  HTREEITEM GetParentNode(HTREEITEM hNode);
  HTREEITEM GetNextSiblingNode(HTREEITEM hNode);
  int GetChildNodeCount(HTREEITEM hNode);
  // Null for an index outside the children.
  HTREEITEM GetChildNodeAt(HTREEITEM hNode, int nIndex);
  int GetNodeExpandState(HTREEITEM hNode);
  BOOL IsNodeExpanded(HTREEITEM hNode);
  // The shown row, -1 when hidden; 0 for null.
  int GetNodeDisplayedRow(HTREEITEM hNode);
  HTREEITEM GetNodeFromRow(int nRow);
  HTREEITEM GetFocusNode();
  // Null or TVI_ROOT as the parent: the root.
  HTREEITEM InsertChildNodes(HTREEITEM hParent, int nPosition, int nCount, BOOL bRedraw);
  // Clears the focus first; answers the descendant rows removed.
  int RemoveSubtree(HTREEITEM hNode, BOOL bKeepNode, BOOL bRedraw);
  BOOL ExpandNode(HTREEITEM hNode, int nMode, BOOL bRedraw);
  // Expands the node and every ancestor.
  BOOL RevealNode(HTREEITEM hNode, BOOL bRedraw);
  BOOL SetFocusNode(HTREEITEM hNode, BOOL bRedraw);
  // The cell of the node's row in a column of a side (-1 left outer, 1 right outer, 0 data).
  CSolGridCell* GetNodeCell(HTREEITEM hNode, int nColumn, int nColumnSide, CRuntimeClass* pInitRTC,
                            BOOL bAutoFindValue, BOOL bUseColumnDefaultValue);

  CSolTreeGridDataProvider* GetTreeProvider();
  static const CSolPaintManagerGlyph& GetBoxGlyph(bool bPlus);

protected:
  CSolTreeGridCellNode* NodeOf(HTREEITEM hNode);
  static HTREEITEM HandleOf(CSolTreeGridCellNode* pNode) { return reinterpret_cast<HTREEITEM>(pNode); }
  void AfterTracking();

  int m_nRedrawLock = 0;
};
