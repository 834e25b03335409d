/*
 * Shows a tree inside a grid by mapping the displayed nodes of a CSolTreeGridDataProvider to grid
 * rows. The provider is created on first use and owns the expand state; node handles are resolved
 * by NodeOf and rows by GetNodeFromRow. AdjustCellRects makes room for the outline by moving the
 * inner rectangle of tree-column cells to the right, and HitTest and PaintCell both work from that
 * gap. Key and mouse input ends in ExpandNode, which changes the provider first, then puts the
 * focus right, then updates bars and picture. While m_nRedrawLock is above zero, indents and
 * immediate updates are held back.
 */
#include "toolkit/grid/CSolTreeGridWnd.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/mfc/base/CException.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/foundation/rules/CSolPaintManagerGlyph.h"
#include "toolkit/grid/rules/GridBaseRules.h"

IMPLEMENT_DYNCREATE(CSolTreeGridWnd, CSolGridWnd)

namespace rules = kv::toolkit;

namespace {

// The 9 x 9 boxes: index 1 the frame and the sign (colour 1010), 2 the field (COLOR_WINDOW).
// clang-format off
const uint32_t kMinusBox[81] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 2, 2, 2, 2, 2, 2, 2, 1,
    1, 2, 2, 2, 2, 2, 2, 2, 1,
    1, 2, 2, 2, 2, 2, 2, 2, 1,
    1, 2, 1, 1, 1, 1, 1, 2, 1,
    1, 2, 2, 2, 2, 2, 2, 2, 1,
    1, 2, 2, 2, 2, 2, 2, 2, 1,
    1, 2, 2, 2, 2, 2, 2, 2, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1,
};
const uint32_t kPlusBox[81] = {
    1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 2, 2, 2, 2, 2, 2, 2, 1,
    1, 2, 2, 2, 1, 2, 2, 2, 1,
    1, 2, 2, 2, 1, 2, 2, 2, 1,
    1, 2, 1, 1, 1, 1, 1, 2, 1,
    1, 2, 2, 2, 1, 2, 2, 2, 1,
    1, 2, 2, 2, 1, 2, 2, 2, 1,
    1, 2, 2, 2, 2, 2, 2, 2, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1,
};
// clang-format on

// Raises a counter for a scope.
struct LockScope {
  explicit LockScope(int& n, bool on) : m_n(n), m_on(on) {
    if (m_on) ++m_n;
  }
  ~LockScope() {
    if (m_on) --m_n;
  }
  int& m_n;
  // Remembered so that the destructor lowers only what the constructor raised; a scope opened with
  // false leaves the counter alone at both ends.
  bool m_on;
};

}  // namespace

// The two glyphs are built on the first call and shared by all windows, so the returned reference
// stays valid. Pixel values in the boxes index the three-entry colour array that PaintCell passes
// along.
const CSolPaintManagerGlyph& CSolTreeGridWnd::GetBoxGlyph(bool bPlus) {
  static const CSolPaintManagerGlyph minus(9, 9, 3, kMinusBox);
  static const CSolPaintManagerGlyph plus(9, 9, 3, kPlusBox);
  return bPlus ? plus : minus;
}

CSolTreeGridWnd::CSolTreeGridWnd() = default;
CSolTreeGridWnd::~CSolTreeGridWnd() = default;

// Creates the provider on demand. If construction throws a CException, the exception is deleted
// and null is returned, so callers must cope with null; the next call tries again.
CSolGridDataProvider* CSolTreeGridWnd::GetDataProvider() {
  if (!m_pDataProvider) {
    try {
      m_pDataProvider = new CSolTreeGridDataProvider;
    } catch (CException* e) {
      e->Delete();
      m_pDataProvider = nullptr;
    }
  }
  return m_pDataProvider;
}

// A provider of another class yields null here rather than a bad cast, and the tree methods then
// fall back to their empty results.
CSolTreeGridDataProvider* CSolTreeGridWnd::GetTreeProvider() {
  CSolGridDataProvider* provider = GetDataProvider();
  if (!provider || !provider->IsKindOf(RUNTIME_CLASS(CSolTreeGridDataProvider))) return nullptr;
  return static_cast<CSolTreeGridDataProvider*>(provider);
}

// A handle is the node's own address, except TVI_ROOT, which is a constant and must be translated
// before anything dereferences it. The cast checks nothing, so a handle must not be used after its
// node has been removed.
CSolTreeGridCellNode* CSolTreeGridWnd::NodeOf(HTREEITEM hNode) {
  if (!hNode) return nullptr;
  if (hNode == TVI_ROOT) {
    CSolTreeGridDataProvider* provider = GetTreeProvider();
    return provider ? provider->TreeGetRoot() : nullptr;
  }
  return reinterpret_cast<CSolTreeGridCellNode*>(hNode);
}

void CSolTreeGridWnd::PreSubclassWindow() {
  CSolGridWnd::PreSubclassWindow();
  // Called for its side effect: asking for the root makes GetDataProvider create the provider
  // while the window is being attached.
  GetRootNode();
}

void CSolTreeGridWnd::UpdateNow() {
  if (m_nRedrawLock == 0) CSolGridWnd::UpdateNow();
}

// Refreshes m_nRowCount from the provider on each call, so the count follows expanding and
// collapsing without separate bookkeeping. Without a tree provider the grid has no rows.
int CSolTreeGridWnd::GetRowCount() {
  CSolTreeGridDataProvider* provider = GetTreeProvider();
  m_nRowCount = provider ? provider->TreeGetDisplayedCount() : 0;
  return m_nRowCount;
}

void CSolTreeGridWnd::AdjustCellRects(int nColumn, int nRow, int nHorzSide, int nVertSide, CRect& rcOuter,
                                      CRect& rcInner) {
  CSolGridWnd::AdjustCellRects(nColumn, nRow, nHorzSide, nVertSide, rcOuter, rcInner);
  // Only cells with both sides zero in the tree column are indented. The lock test lets a caller
  // obtain plain, unindented rectangles by raising m_nRedrawLock.
  if (nHorzSide != 0 || nVertSide != 0 || m_nRedrawLock != 0 || nRow < 0 || !IsTreeColumn(nColumn)) return;
  if (CSolTreeGridDataProvider* provider = GetTreeProvider())
    rcInner.left =
        int(std::min<int64_t>(int64_t(rcInner.left) + provider->TreeGetNodeIndent(ULONG(nRow)), INT_MAX));
}

void CSolTreeGridWnd::HitTest(GridHitTestRecord& rec, BOOL bAdjustEdges, BOOL bClearStartEdges,
                              BOOL bMarkHalf) {
  // For edge or half-cell tests the lock is raised, so any AdjustCellRects call made meanwhile
  // leaves out the indent and measures against the real cell edges.
  LockScope lock(m_nRedrawLock, bAdjustEdges || bMarkHalf);
  CSolGridWnd::HitTest(rec, bAdjustEdges, bClearStartEdges, bMarkHalf);
  if (rec.IsEmpty() || (rec.m_nFlags & rules::kGridHitZones) || !(rec.m_nFlags & rules::kGridAreaData) ||
      !IsTreeColumn(rec.m_nColumn))
    return;
  // The outline is the gap between the outer left edge and the indented inner left edge. Taking
  // the smaller of inner left and right keeps it inside the cell when the column is narrower than
  // the indent.
  const CRect outline(rec.m_rcOuter.left, rec.m_rcOuter.top,
                      std::min(rec.m_rcInner.left, rec.m_rcInner.right), rec.m_rcOuter.bottom);
  if (!outline.PtInRect(rec.m_pt)) return;
  rec.m_nFlags |= kHitOutline;
  CSolTreeGridCellNode* node = NodeOf(GetNodeFromRow(rec.m_nRow));
  if (!node || node->GetExpandState() == rules::kTreeNoChildren) return;
  // The button zone is the last indent step before the content, over the full inner height, not
  // just the painted 9 x 9 box. With inner left 48 and an indent of 16 it spans x 32 to 47, as
  // PtInRect leaves out the right edge.
  const CRect box(rec.m_rcInner.left - node->GetIndent(), rec.m_rcInner.top, rec.m_rcInner.left,
                  rec.m_rcInner.bottom);
  if (!box.PtInRect(rec.m_pt)) return;
  rec.m_nFlags |= kHitButton;
  if (node->GetExpandState() == rules::kTreeCollapsed) rec.m_nFlags |= kHitButtonPlus;
}

void CSolTreeGridWnd::PaintCell(CDC& dc, int nVisibleColumn, int nVisibleRow, int nColumn, int nRow,
                                const CRect& rcOuter, const CRect& rcInner, const CRect& rcRange, int nArea,
                                int nState) {
  CSolGridWnd::PaintCell(dc, nVisibleColumn, nVisibleRow, nColumn, nRow, rcOuter, rcInner, rcRange, nArea,
                         nState);
  if (nArea != rules::kGridAreaData || !IsTreeColumn(nColumn)) return;
  const CRect outline(rcOuter.left, rcOuter.top, std::min(rcInner.left, rcInner.right), rcOuter.bottom);
  CSolTreeGridCellNode* node = NodeOf(GetNodeFromRow(nRow));
  if (outline.IsRectEmpty() || !node) return;
  // The clip keeps lines and box out of the cell content when the column is narrow. It must be
  // undone by the RestoreDC at the end, so nothing between the two may return early.
  const int saved = ::SaveDC(dc.GetSafeHdc());
  ::IntersectClipRect(dc.GetSafeHdc(), outline.left, outline.top, outline.right, outline.bottom);
  CSolPaintManager* pm = g_PaintManager.Get();
  const COLORREF buttonColors[3] = {0, pm ? pm->GetColor(1010, this) : ::GetSysColor(COLOR_BTNSHADOW),
                                    pm ? pm->GetColor(COLOR_WINDOW, this) : ::GetSysColor(COLOR_WINDOW)};
  const COLORREF lineColor = pm ? pm->GetColor(1006, this) : ::GetSysColor(COLOR_BTNSHADOW);
  const BOOL lines = OnTreeQueryDrawLines(dc, nVisibleColumn, nVisibleRow, nColumn, nRow, rcOuter, rcInner,
                                          rcRange, nArea, nState);
  const int top = rcInner.top, bottom = rcInner.bottom;
  int right = rcInner.left;
  // One level a step, from the row's node up to the root's children, until a level's strip
  // lies left of the outline.
  for (CSolTreeGridCellNode* n = node; n && n->GetParentNode(); n = n->GetParentNode()) {
    // Strips are laid from right to left. With inner left 48 and indents of 16, the row's node
    // gets 32 to 48, its parent 16 to 32 and its grandparent 0 to 16.
    const int left = right - n->GetIndent();
    const int w = right - left;
    const int hw = w / 2;
    const int hh = std::min(w, bottom - top) / 2;
    if (lines && n == node) CSolPaintManager::DrawDotLineH(dc, left + hw, right, top + hh, lineColor);
    // A level with a next sibling gets a line through the whole row height, since the branch goes
    // on below. The last child gets only the upper half, ending at its horizontal line, and an
    // ancestor without a next sibling draws nothing.
    if (lines && n->GetNextSiblingNode()) {
      CSolPaintManager::DrawDotLineV(dc, left + hw, top + hh, bottom, lineColor);
      CSolPaintManager::DrawDotLineV(dc, left + hw, top, top + hh, lineColor);
    } else if (lines && n == node) {
      CSolPaintManager::DrawDotLineV(dc, left + hw, top, top + hh, lineColor);
    }
    if (n == node && n->GetExpandState() != rules::kTreeNoChildren) {
      const CSolPaintManagerGlyph& glyph = GetBoxGlyph(n->GetExpandState() == rules::kTreeCollapsed);
      // Centres the box in the strip: for a strip from 32 to 48 the 9-pixel glyph starts at 32 + 7
      // / 2 = 35.
      const int x = left + (w - glyph.GetWidth()) / 2;
      const int y = top + (bottom - top - glyph.GetHeight()) / 2;
      if (pm) pm->PaintGlyphAt(dc, x, y, glyph, buttonColors);
    }
    right = left;
    if (right < outline.left) break;
  }
  ::RestoreDC(dc.GetSafeHdc(), saved);
}

BOOL CSolTreeGridWnd::OnKeyEvent(BOOL bDown, UINT nKey, UINT nRepeat, UINT nFlags) {
  // Left and right key presses are consumed even when nothing changes, so the base class never
  // moves the focus sideways with them. Key releases still go to the base.
  if (!bDown || (nKey != VK_LEFT && nKey != VK_RIGHT))
    return CSolGridWnd::OnKeyEvent(bDown, nKey, nRepeat, nFlags);
  const HTREEITEM focus = GetFocusNode();
  if (nKey == VK_LEFT) {
    if (!focus) return TRUE;
    if (GetNodeExpandState(focus) == rules::kTreeExpanded) {
      ExpandNode(focus, rules::kTreeCollapse, TRUE);
    } else {
      const HTREEITEM parent = GetParentNode(focus);
      // The root has no row, so a top-level node keeps the focus.
      if (parent && parent != GetRootNode()) SetFocusNode(parent, TRUE);
    }
    return TRUE;
  }
  if (focus && GetNodeExpandState(focus) == rules::kTreeCollapsed)
    ExpandNode(focus, rules::kTreeExpand, TRUE);
  return TRUE;
}

BOOL CSolTreeGridWnd::OnMouseClick(int nButton, int nKind, UINT nFlags, int x, int y) {
  if (nButton == 1 && (nKind == 1 || nKind == 2)) {
    GridHitTestRecord rec(CPoint(x, y));
    // Both lock-raising arguments are FALSE, so the indent stays in force and the outline and
    // button flags can be set.
    HitTest(rec, FALSE, TRUE, FALSE);
    if (rec.IsEmpty() || !(rec.IsDataCell() || rec.IsOuterCell())) return FALSE;
    if (rec.IsDataCell()) {
      if (nKind == 1 && IsTreeColumn(0) && (rec.m_nFlags & kHitOutline) && (rec.m_nFlags & kHitButton)) {
        OnTreeRowExpand(rec.m_nRow, rec, rules::kTreeToggle);
        return TRUE;
      }
      // This kind of click toggles the row from any data cell, while kind 1 needs the button
      // itself.
      if (nKind == 2) {
        OnTreeRowExpand(rec.m_nRow, rec, rules::kTreeToggle);
        return TRUE;
      }
    }
  }
  return CSolGridWnd::OnMouseClick(nButton, nKind, nFlags, x, y);
}

// Does nothing while a lock is still held, so nested tracking calls lead to one layout and redraw,
// made by the outermost. The layout call is there to move the docked bars; its rectangle is not
// used.
void CSolTreeGridWnd::AfterTracking() {
  if (m_nRedrawLock != 0 || !m_hWnd) return;
  CRect rc;
  CalcClientLayout(rc, TRUE);
  Redraw();
}

BOOL CSolTreeGridWnd::TrackResize(BOOL bStart, BOOL bFinish, const CPoint* pPoint) {
  BOOL result;
  {
    LockScope lock(m_nRedrawLock, true);
    result = CSolGridWnd::TrackResize(bStart, bFinish, pPoint);
  }
  // Must stay outside the block above: with the lock still raised it would return at once.
  AfterTracking();
  return result;
}

void CSolTreeGridWnd::ApplyTrackedExtent(BOOL bColumns, int nIndex, int nExtent) {
  {
    LockScope lock(m_nRedrawLock, true);
    CSolGridWnd::ApplyTrackedExtent(bColumns, nIndex, nExtent);
  }
  AfterTracking();
}

// The answer governs only the dotted lines; PaintCell draws the expand box whatever is returned.
BOOL CSolTreeGridWnd::OnTreeQueryDrawLines(CDC&, int, int, int, int, const CRect&, const CRect&, const CRect&,
                                           int, int) {
  return TRUE;
}

BOOL CSolTreeGridWnd::IsTreeColumn(int nColumn) { return nColumn == 0; }

void CSolTreeGridWnd::OnTreeRowExpand(int nRow, const GridHitTestRecord&, int nMode) {
  if (const HTREEITEM node = GetNodeFromRow(nRow)) ExpandNode(node, nMode, TRUE);
}

// The node interface.

HTREEITEM CSolTreeGridWnd::GetRootNode() {
  CSolTreeGridDataProvider* provider = GetTreeProvider();
  return provider ? HandleOf(provider->TreeGetRoot()) : nullptr;
}

HTREEITEM CSolTreeGridWnd::GetParentNode(HTREEITEM hNode) {
  CSolTreeGridCellNode* node = NodeOf(hNode);
  return node ? HandleOf(node->GetParentNode()) : nullptr;
}

HTREEITEM CSolTreeGridWnd::GetNextSiblingNode(HTREEITEM hNode) {
  CSolTreeGridCellNode* node = NodeOf(hNode);
  return node ? HandleOf(node->GetNextSiblingNode()) : nullptr;
}

int CSolTreeGridWnd::GetChildNodeCount(HTREEITEM hNode) {
  CSolTreeGridCellNode* node = NodeOf(hNode);
  return node ? node->GetChildCount() : 0;
}

HTREEITEM CSolTreeGridWnd::GetChildNodeAt(HTREEITEM hNode, int nIndex) {
  CSolTreeGridCellNode* node = NodeOf(hNode);
  return node ? HandleOf(node->GetChildAt(nIndex)) : nullptr;
}

int CSolTreeGridWnd::GetNodeExpandState(HTREEITEM hNode) {
  CSolTreeGridCellNode* node = NodeOf(hNode);
  return node ? node->GetExpandState() : 0;
}

BOOL CSolTreeGridWnd::IsNodeExpanded(HTREEITEM hNode) {
  CSolTreeGridCellNode* node = NodeOf(hNode);
  return node ? node->IsExpanded() : FALSE;
}

// Gives -1 for a node that is not displayed, but 0 for a handle that resolves to nothing, which is
// also a valid row number.
int CSolTreeGridWnd::GetNodeDisplayedRow(HTREEITEM hNode) {
  CSolTreeGridCellNode* node = NodeOf(hNode);
  if (!node) return 0;
  return node->IsDisplayed() ? node->GetRowIndex(true) : -1;
}

HTREEITEM CSolTreeGridWnd::GetNodeFromRow(int nRow) {
  CSolTreeGridDataProvider* provider = GetTreeProvider();
  if (!provider || nRow < 0) return nullptr;
  ULONG reserved = 0;
  provider->GetReservedCounts(nullptr, &reserved);
  // Grid rows start after the provider's reserved rows: with 2 reserved, grid row 0 is provider
  // row 2.
  return HandleOf(provider->TreeGetNodeAtRow(ULONG(nRow) + reserved));
}

HTREEITEM CSolTreeGridWnd::GetFocusNode() {
  const CPoint focus = GetFocusCell();
  return focus.y < 0 ? nullptr : GetNodeFromRow(focus.y);
}

// A null parent means the root. With bRedraw FALSE the scroll bars are left as they were too, so a
// caller inserting in batches must update them afterwards.
HTREEITEM CSolTreeGridWnd::InsertChildNodes(HTREEITEM hParent, int nPosition, int nCount, BOOL bRedraw) {
  CSolTreeGridDataProvider* provider = GetTreeProvider();
  if (!provider) return nullptr;
  CSolTreeGridCellNode* parent = hParent ? NodeOf(hParent) : provider->TreeGetRoot();
  const HTREEITEM first = HandleOf(provider->TreeInsertNodes(parent, nPosition, nCount));
  if (bRedraw && m_hWnd) {
    UpdateScrollBars();
    Redraw();
  }
  return first;
}

int CSolTreeGridWnd::RemoveSubtree(HTREEITEM hNode, BOOL bKeepNode, BOOL bRedraw) {
  CSolTreeGridDataProvider* provider = GetTreeProvider();
  CSolTreeGridCellNode* node = NodeOf(hNode);
  if (!provider || !node) return 0;
  // Focus and selection are dropped before the removal, whichever node has them, so neither is
  // left on a row whose node is gone.
  SetFocusNode(nullptr, TRUE);
  const int removed = provider->TreeRemoveNode(node, bKeepNode);
  if (m_hWnd) {
    UpdateScrollBars();
    if (bRedraw) Redraw();
  }
  return removed;
}

BOOL CSolTreeGridWnd::ExpandNode(HTREEITEM hNode, int nMode, BOOL bRedraw) {
  CSolTreeGridDataProvider* provider = GetTreeProvider();
  CSolTreeGridCellNode* node = NodeOf(hNode);
  if (!provider || !node) return FALSE;
  // Node and cell are both noted before the change, because row numbers shift with it. If a node
  // at row 2 hides its 3 displayed children, a focus on row 7 moves to row 4, and a focus on one
  // of those children moves to row 2.
  const HTREEITEM focused = GetFocusNode();
  const CPoint focus = GetFocusCell();
  if (!provider->TreeExpandNode(node, nMode)) return FALSE;
  if (focused) {
    int row = GetNodeDisplayedRow(focused);
    if (row != focus.y) {
      if (row == -1) row = GetNodeDisplayedRow(HandleOf(node));
      // Not even the expanded or collapsed node has a row, so there is nowhere to put the focus.
      if (row == -1) {
        ClearSelection(FALSE, FALSE);
        ResetFocus(FALSE);
      } else {
        SetFocusCell(nullptr, CPoint(focus.x, row), FALSE, FALSE, TRUE, TRUE);
      }
    }
  }
  if (bRedraw && m_hWnd) {
    UpdateScrollBars();
    Redraw();
  }
  return TRUE;
}

BOOL CSolTreeGridWnd::RevealNode(HTREEITEM hNode, BOOL bRedraw) {
  CSolTreeGridDataProvider* provider = GetTreeProvider();
  CSolTreeGridCellNode* node = NodeOf(hNode);
  if (!provider || !node) return FALSE;
  // Starts at the node itself, so it is expanded along with its ancestors; the loop ends before
  // the root, which has no parent.
  for (CSolTreeGridCellNode* n = node; n && n->GetParentNode(); n = n->GetParentNode())
    provider->TreeExpandNode(n, rules::kTreeExpand);
  if (bRedraw && m_hWnd) {
    UpdateScrollBars();
    Redraw();
  }
  return TRUE;
}

BOOL CSolTreeGridWnd::SetFocusNode(HTREEITEM hNode, BOOL bRedraw) {
  const CPoint focus = GetFocusCell();
  if (!hNode) {
    if (focus.y < 0) return FALSE;
    ClearSelection(FALSE, FALSE);
    ResetFocus(bRedraw);
    return TRUE;
  }
  CSolTreeGridCellNode* node = NodeOf(hNode);
  if (!node || !node->GetParentNode()) return FALSE;  // the root is no row
  if (focus.y >= 0 && GetNodeFromRow(focus.y) == HandleOf(node)) return FALSE;
  // Has to come before the row lookup, which would give -1 for a node under a collapsed parent.
  RevealNode(HandleOf(node), FALSE);
  const int row = GetNodeDisplayedRow(HandleOf(node));
  if (bRedraw && m_hWnd) UpdateScrollBars();
  // Keeps the focused column, or takes column 0 when there was no focus and x is negative.
  SetFocusCell(nullptr, CPoint(std::max<LONG>(focus.x, 0), row), bRedraw, TRUE, TRUE, bRedraw);
  return TRUE;
}

CSolGridCell* CSolTreeGridWnd::GetNodeCell(HTREEITEM hNode, int nColumn, int nColumnSide,
                                           CRuntimeClass* pInitRTC, BOOL bAutoFindValue,
                                           BOOL bUseColumnDefaultValue) {
  CSolTreeGridDataProvider* provider = GetTreeProvider();
  CSolTreeGridCellNode* node = NodeOf(hNode);
  if (!provider || !node || !node->GetParentNode() || nColumn < 0) return nullptr;
  const int left = GetLeftOuterColumnCount(), right = GetRightOuterColumnCount();
  int column;
  if (nColumnSide < 0) {
    if (nColumn >= left) return nullptr;
    column = nColumn;
  } else if (nColumnSide > 0) {
    if (nColumn >= right) return nullptr;
    column = nColumn + left;
  } else {
    if (nColumn >= GetColumnCount()) return nullptr;
    // Provider columns run left outer, right outer, then data. With 1 left and 2 right columns,
    // data column 0 is provider column 3, and right column 1 is provider column 2.
    column = nColumn + left + right;
  }
  return provider->TreeGetNodeCell(node, ULONG(column), pInitRTC, bAutoFindValue != FALSE,
                                   bUseColumnDefaultValue != FALSE);
}
