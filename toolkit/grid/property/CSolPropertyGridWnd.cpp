/*
 * Shows a property store as a two-column tree grid, names on the left and values on the right.
 * RebuildFromStore empties the grid and walks the store through FillItem, InsertItemSorted and
 * InsertItemNode, which give each row its own copy of the value cell and record the row in two
 * maps, node to item and item to node. Edits run the other way: OnCellValueChanged writes the cell
 * to the item and then to the rows for that item in the control's other views. The maps hold plain
 * pointers and this class deletes no item, so rows have to be removed before their items go.
 */
#include "toolkit/grid/property/CSolPropertyGridWnd.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "platform/mfc/gdi/CDC.h"
#include "toolkit/foundation/paint/CSolPaintManager.h"
#include "toolkit/foundation/paint/CSolPaintManagerHolder.h"
#include "toolkit/grid/cells/CSolGridCellString.h"
#include "toolkit/grid/property/CSolPropertyCategory.h"
#include "toolkit/grid/property/CSolPropertyGridCellArea.h"
#include "toolkit/grid/property/CSolPropertyGridCtrl.h"
#include "toolkit/grid/property/CSolPropertyStore.h"
#include "toolkit/grid/property/CSolPropertyValue.h"
#include "toolkit/grid/property/PropertyDepth.h"
#include "toolkit/grid/rules/GridBaseRules.h"

IMPLEMENT_DYNAMIC(CSolPropertyGridWnd, CSolTreeGridWnd)

namespace rules = kv::toolkit;

namespace {

// The pressed buttons and the mixed-value mark that an edited cell no longer shows.
constexpr DWORD kEditMarks =
    CSolGridCell::kSpinUpPressed | CSolGridCell::kSpinDownPressed | CSolGridCell::kEllipsisPressed;
constexpr DWORD kCheckBoxStyle = 0x10000;

// Compares code unit by code unit, without regard to locale and with case counting: "Zebra" comes
// before "apple" because 90 is less than 97. A name that is the beginning of another sorts first.
int CompareNames(const CString& a, const CString& b) {
  const wchar_t* pa = a.GetString();
  const wchar_t* pb = b.GetString();
  for (;; ++pa, ++pb) {
    const unsigned ca = unsigned(uint16_t(*pa)), cb = unsigned(uint16_t(*pb));
    if (ca != cb) return ca < cb ? -1 : 1;
    if (!ca) return 0;
  }
}

}  // namespace

CSolPropertyGridWnd::CSolPropertyGridWnd(CSolPropertyGridCtrl* pCtrl) : m_pCtrl(pCtrl) {}

CSolPropertyGridWnd::~CSolPropertyGridWnd() {
  // The scroll bar object is a member, so its window has to go before the member does.
  if (m_wndScrollBar.m_hWnd) m_wndScrollBar.DestroyWindow();
  m_nodeToItem.clear();
  m_itemToNode.clear();
}

void CSolPropertyGridWnd::ClearEditMarks(CSolGridCell* pCell) {
  if (!pCell) return;
  // For cells the first argument holds the bits to set and the second the bits to clear.
  pCell->ModifyStyle(0, kEditMarks);
  pCell->ModifyStyleEx(0, CSolGridCell::kExNoText);
}

// The framework's side.

CScrollBar* CSolPropertyGridWnd::GetScrollBarCtrl(int nBar) const {
  // Only the vertical bar is a control of this window; for the horizontal one the answer is null.
  if (nBar == SB_VERT && m_hWnd && m_wndScrollBar.m_hWnd) return const_cast<CSolScrollBar*>(&m_wndScrollBar);
  return nullptr;
}

BOOL CSolPropertyGridWnd::IsScrollBarVisible(BOOL bHorz) {
  return bHorz ? FALSE : CSolTreeGridWnd::IsScrollBarVisible(bHorz);
}

CRect CSolPropertyGridWnd::GetViewDataRect() {
  CRect rc(0, 0, 0, 0);
  if (!m_hWnd) return rc;
  GetClientRect(&rc);
  if (m_wndScrollBar.m_hWnd && (m_wndScrollBar.GetStyle() & WS_VISIBLE)) {
    CRect bar;
    m_wndScrollBar.GetWindowRect(&bar);
    // A client area 200 wide with a visible bar of 17 leaves 183. The result never becomes
    // negative when the bar is wider than the window.
    rc.right = std::max(rc.left, rc.right - bar.Width());
  }
  return rc;
}

CRect& CSolPropertyGridWnd::CalcClientLayout(CRect& rc, BOOL bDoLayout, const RECT* pRectClient) {
  CSolTreeGridWnd::CalcClientLayout(rc, bDoLayout, pRectClient);
  // Done after the base layout, so that the width is measured with the scroll bar as that layout
  // left it.
  if (bDoLayout) FitColumns(GetViewDataRect());
  return rc;
}

void CSolPropertyGridWnd::OnPaintBackground(CDC& dc, BOOL bFocused) {
  CSolTreeGridWnd::OnPaintBackground(dc, bFocused);
  if (!(m_nOptions & kFillBackground)) return;
  CSolPaintManager* pm = g_PaintManager.Get();
  if (pm && pm->PaintCustomBackground(this, 0) && pm->EraseWindowBackground(TRUE, dc, this, 0)) return;
  const CRect data = GetViewDataRect();
  if (dc.RectVisible(&data))
    dc.FillSolidRect(&data, pm ? pm->GetColor(1000, this) : ::GetSysColor(COLOR_BTNFACE));
}

void CSolPropertyGridWnd::DrawFocusRect(CDC& dc, const CRect& rect) {
  // Both option bits are needed for the base class's rectangle. With kCategoryLikeValue clear,
  // OnPaintCellText draws one around a focused category's name instead.
  if ((m_nOptions & (kCategoryLikeValue | kStandardFocusRects)) != (kCategoryLikeValue | kStandardFocusRects))
    return;
  CSolTreeGridWnd::DrawFocusRect(dc, rect);
}

BOOL CSolPropertyGridWnd::IsCellSelected(int nColumn, int nRow) {
  // Unless categories are to look like values, the value column and the category names are never
  // shown selected, which leaves the name cells of the other rows to the base class.
  if (!(m_nOptions & kCategoryLikeValue)) {
    if (nColumn == 1) return FALSE;
    if (nColumn == 0 && nRow >= 0 && IsCategoryRow(nRow)) return FALSE;
  }
  return CSolTreeGridWnd::IsCellSelected(nColumn, nRow);
}

BOOL CSolPropertyGridWnd::SetFocusCell(CPoint* pOld, CPoint ptNew, BOOL bScrollColumn, BOOL bScrollRow,
                                       BOOL bSelect, BOOL bRedraw, BOOL* pCancelled) {
  const BOOL result =
      CSolTreeGridWnd::SetFocusCell(pOld, ptNew, bScrollColumn, bScrollRow, bSelect, bRedraw, pCancelled);
  // The tip bar reads the focused node, so it is refreshed after the base call. This happens even
  // if the move was refused.
  if (m_pCtrl) m_pCtrl->RefreshTipBar();
  return result;
}

BOOL CSolPropertyGridWnd::IsGridLineShown(BOOL bHorizontal, int nColumn, int nRow, int nArea) {
  if (!(m_nOptions & kCategoryLikeValue) && nArea == rules::kGridAreaData && IsCategoryRow(nRow))
    return FALSE;
  return CSolTreeGridWnd::IsGridLineShown(bHorizontal, nColumn, nRow, nArea);
}

void CSolPropertyGridWnd::AdjustCellRects(int nColumn, int nRow, int nHorzSide, int nVertSide, CRect& rcOuter,
                                          CRect& rcInner) {
  if (nHorzSide != 0 || nVertSide != 0) {
    CSolTreeGridWnd::AdjustCellRects(nColumn, nRow, nHorzSide, nVertSide, rcOuter, rcInner);
    return;
  }
  // A fixed indent of zero or more replaces the tree's own adjustment for the name; a negative one
  // leaves it to the base class.
  if (m_nFixedNameIndent >= 0 && IsTreeColumn(nColumn))
    rcInner.left += m_nFixedNameIndent;
  else
    CSolTreeGridWnd::AdjustCellRects(nColumn, nRow, nHorzSide, nVertSide, rcOuter, rcInner);
  if (nRow < 0 || !IsCategoryRow(nRow)) return;
  // A category's name runs across the whole row; its value cell is empty and zero-wide.
  const CRect r = GetViewDataRect();
  if (nColumn == 1) {
    rcOuter.left = rcInner.left = r.right;
    rcOuter.right = std::max(rcOuter.right, r.right);
    rcInner.right = std::max(rcInner.right, r.right);
  } else if (nColumn == 0) {
    rcOuter.right = rcInner.right = r.right;
  }
}

BOOL CSolPropertyGridWnd::IsCategoryRow(int nRow) {
  // ItemFromNode climbs to the nearest ancestor with an item, so a row without an entry of its own
  // is judged by that ancestor. A row without an item is no category.
  const CSolPropertyItem* item = ItemFromNode(GetNodeFromRow(nRow));
  return item && item->IsKindOf(RUNTIME_CLASS(CSolPropertyCategory));
}

BOOL CSolPropertyGridWnd::OnMouseClick(int nButton, int nKind, UINT nFlags, int x, int y) {
  const HWND hWnd = m_hWnd;
  const BOOL handled = CSolTreeGridWnd::OnMouseClick(nButton, nKind, nFlags, x, y);
  // The base call may have destroyed the window, and the object with it, so the saved handle is
  // tested before any member is used.
  if (!hWnd || !::IsWindow(hWnd) || nButton != 1 || nKind != 2) return handled;
  GridHitTestRecord rec(CPoint(x, y));
  // Tested after the base call, so the row found is the one under the point now, even if the click
  // moved the content.
  HitTest(rec, FALSE, TRUE, FALSE);
  if (rec.IsEmpty() || !rec.IsDataCell() || rec.m_nColumn != 0) return handled;
  const CSolPropertyItem* item = ItemFromNode(GetNodeFromRow(rec.m_nRow));
  if (!item || !item->IsKindOf(RUNTIME_CLASS(CSolPropertyValue))) return handled;
  BeginEditAt(1, rec.m_nRow, 0, 0, TRUE);
  return TRUE;
}

BOOL CSolPropertyGridWnd::OnKeyEvent(BOOL bDown, UINT nKey, UINT nRepeat, UINT nFlags) {
  // On a value's row, Tab and Return open the editor in the value column wherever the focus column
  // is. Space toggles a check box and is swallowed for other values, so it does not reach the base
  // class.
  if (bDown && (nKey == VK_TAB || nKey == VK_RETURN || nKey == VK_SPACE)) {
    const CPoint focus = GetFocusCell();
    const CSolPropertyItem* item = focus.y >= 0 ? ItemFromNode(GetNodeFromRow(focus.y)) : nullptr;
    if (item && item->IsKindOf(RUNTIME_CLASS(CSolPropertyValue))) {
      if (nKey == VK_SPACE) {
        CSolGridCell* cell = GetCellAt(1, focus.y, 0, 0, nullptr, TRUE, TRUE);
        if (cell && (cell->GetStyle() & kCheckBoxStyle)) {
          if (cell->GetStyle() & CSolGridCell::kChecked)
            cell->ModifyStyle(0, CSolGridCell::kChecked);
          else
            cell->ModifyStyle(CSolGridCell::kChecked, 0);
          CRect outer, inner;
          int vc = 0, vr = 0;
          if (m_hWnd && GetCellRect(1, focus.y, 0, 0, outer, inner, vc, vr)) InvalidateRect(&outer, TRUE);
          // Takes the same path as any other change of a value cell, which brings the item and the
          // other views up to date. No editor was involved, hence the null window.
          OnCellValueChanged(cell, 1, focus.y, 0, 0, nullptr);
        }
        return TRUE;
      }
      BeginEditAt(1, focus.y, 0, 0, TRUE);
      return TRUE;
    }
  }
  return CSolTreeGridWnd::OnKeyEvent(bDown, nKey, nRepeat, nFlags);
}

BOOL CSolPropertyGridWnd::BeginInplaceEdit(LONG nVisibleColNo, LONG nVisibleRowNo, LONG nColNo, LONG nRowNo,
                                           INT nColType, INT nRowType, const RECT& rcCellExtra,
                                           const RECT& rcCell, const RECT& rcEditor, BOOL bReplace) {
  // The focus moves to the edited row first, which also makes the tip bar describe the item being
  // edited.
  if (nColType == 0 && nRowType == 0 && nRowNo != GetFocusCell().y) {
    SetFocusCell(nullptr, CPoint(nColNo, nRowNo), TRUE, TRUE, TRUE, TRUE);
    // If the focus did not arrive, the move was refused and no editor opens.
    if (GetFocusCell().y != nRowNo) return FALSE;
    // The move may have scrolled: the editor goes where the cell is now.
    CRect outer, inner;
    int vc = 0, vr = 0;
    if (!GetCellRect(int(nColNo), int(nRowNo), 0, 0, outer, inner, vc, vr)) return FALSE;
    return CSolTreeGridWnd::BeginInplaceEdit(vc, vr, nColNo, nRowNo, nColType, nRowType, outer, inner,
                                             CRect(0, 0, 0, 0), bReplace);
  }
  return CSolTreeGridWnd::BeginInplaceEdit(nVisibleColNo, nVisibleRowNo, nColNo, nRowNo, nColType, nRowType,
                                           rcCellExtra, rcCell, rcEditor, bReplace);
}

void CSolPropertyGridWnd::OnCellValueChanged(CSolGridCell* pCell, LONG nColNo, LONG nRowNo, INT nColType,
                                             INT nRowType, HWND hWndFrom) {
  CSolTreeGridWnd::OnCellValueChanged(pCell, nColNo, nRowNo, nColType, nRowType, hWndFrom);
  // Only data cells in the value column carry an item's value; changes to names and headers end
  // here.
  if (!pCell || nColNo != 1 || nColType != 0 || nRowType != 0) return;
  CSolPropertyItem* item = ItemFromNode(GetNodeFromRow(int(nRowNo)));
  if (!item || !item->IsKindOf(RUNTIME_CLASS(CSolPropertyValue))) return;
  item->AssignValue(pCell);
  CSolGridCell* value = item->GetValueCell();
  // The item's own cell becomes the source for the other views. An item without one, or one that
  // handed out this very cell, leaves the row's cell as the source.
  if (value && value != pCell)
    value->Assign(*pCell);
  else
    value = pCell;
  ClearEditMarks(value);
  // The row's own copy shows the new value too, a mixed compound's empty cell included.
  ClearEditMarks(pCell);
  if (!m_pCtrl) return;
  std::vector<CSolPropertyGridWnd*> views;
  m_pCtrl->GetGridViews(views);
  for (CSolPropertyGridWnd* view : views) {
    if (view == this) continue;
    // Each view has its own nodes for the shared items, so the row is looked up in that view's
    // map; a view that does not list the item is skipped.
    const HTREEITEM node = view->NodeFromItem(item);
    if (!node) continue;
    CSolGridCell* other = view->GetNodeCell(node, 1, 0, nullptr, TRUE, TRUE);
    if (!other || other == value) continue;
    other->Assign(*value);
    ClearEditMarks(other);
    if (view->m_hWnd) view->Invalidate(TRUE);
  }
}

void CSolPropertyGridWnd::ApplyTrackedExtent(BOOL bColumns, int nIndex, int nExtent) {
  // Keeps a dragged column at least 3 pixels short of the data width, the same margin FitColumns
  // uses: 183 allows at most 180.
  if (bColumns) nExtent = std::max(0, std::min(nExtent, GetViewDataRect().Width() - 3));
  CSolTreeGridWnd::ApplyTrackedExtent(bColumns, nIndex, nExtent);
}

BOOL CSolPropertyGridWnd::OnPaintCellText(BOOL bAfter, CSolGridCell* pCell, CDC& dc, const RECT& rcText,
                                          LONG nColNo, LONG nRowNo, INT nColType, INT nRowType) {
  // Runs once the text has been drawn, and only for the focused category while the grid has the
  // keyboard focus.
  if (!(m_nOptions & kCategoryLikeValue) && bAfter && pCell && nColNo == 0 && nColType == 0 &&
      nRowType == 0 && pCell->IsKindOf(RUNTIME_CLASS(CSolPropertyGridCellArea)) &&
      nRowNo == GetFocusCell().y && ::GetFocus() == m_hWnd && IsCategoryRow(int(nRowNo))) {
    CSize size(0, 0);
    pCell->MeasureText(size, *this, dc, 0, 0, nColNo, nRowNo, nColType, nRowType, rules::kGridAreaData);
    // The rectangle fits the text, not the row: text starting at 20 and 50 wide gives 18 to 72.
    // The sum is made in 64 bits so that a huge width cannot wrap.
    const CRect focus(rcText.left - 2, rcText.top,
                      int(std::min<int64_t>(int64_t(rcText.left) + size.cx + 2, INT_MAX)), rcText.bottom);
    ::DrawFocusRect(dc.GetSafeHdc(), &focus);
  }
  return CSolTreeGridWnd::OnPaintCellText(bAfter, pCell, dc, rcText, nColNo, nRowNo, nColType, nRowType);
}

BOOL CSolPropertyGridWnd::OnTreeQueryDrawLines(CDC&, int, int, int, int, const CRect&, const CRect&,
                                               const CRect&, int, int) {
  return FALSE;
}

// The window.

BOOL CSolPropertyGridWnd::Create(CWnd* pParent, UINT nID, BOOL bVisible) {
  if (!CSolScrollItemWnd::Create(pParent, CRect(0, 0, 0, 0), nID, 0,
                                 WS_CHILD | WS_CLIPSIBLINGS | (bVisible ? WS_VISIBLE : 0)))
    return FALSE;
  if (!m_wndScrollBar.Create(
          WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | SBS_VERT | SBS_RIGHTALIGN,
          CRect(0, 0, 0, 0), this, 1)) {
    // A grid without its scroll bar is given up entirely. No member is used after this call, since
    // with kAutoDelete the object may be gone.
    DestroyWindow();
    return FALSE;
  }
  ModifyScrollStyle(0x4E202008, 0, FALSE);
  ModifyScrollStyleEx(0x82000000, 0, FALSE);
  ModifyGridStyle(0x200, 0x40080, FALSE);
  RemoveRows(0, -1, FALSE);
  RemoveColumns(0, -1, FALSE);
  // The single header row gets a height of zero, so it is not seen, yet its cells hold the column
  // widths that FitColumns reads and sets.
  SetTopOuterRowCount(1, FALSE);
  SetOuterRowExtent(TRUE, 0, 0);
  InsertColumns(-1, 2, FALSE);
  if (CSolGridCell* name = GetCell(0, 0, RUNTIME_CLASS(CSolGridCellHeader), TRUE, TRUE)) {
    name->SetExtent(0, -1);
    // The name column starts 100 wide; FitColumns gives the value column the rest.
    name->SetExtent(100, 0);
  }
  if (CSolGridCell* value = GetCell(1, 0, RUNTIME_CLASS(CSolGridCellHeader), TRUE, TRUE))
    value->SetExtent(0, -1);
  // The steps above were told not to redraw, so one update here covers them.
  UpdateScrollBars();
  Redraw();
  return TRUE;
}

LRESULT CSolPropertyGridWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NCCALCSIZE: {
      const LRESULT result = CSolTreeGridWnd::WindowProc(message, wParam, lParam);
      // The message carries either a RECT or a structure that begins with one, so the cast fits
      // both. One pixel is taken from each side for PaintBorder, and a tiny window ends with an
      // empty client area, not an inverted one.
      if (auto* rc = reinterpret_cast<RECT*>(lParam)) {
        rc->left += 1, rc->top += 1, rc->right -= 1, rc->bottom -= 1;
        if (rc->right < rc->left) rc->right = rc->left;
        if (rc->bottom < rc->top) rc->bottom = rc->top;
      }
      return result;
    }
    case WM_NCPAINT: {
      const LRESULT result = CSolTreeGridWnd::WindowProc(message, wParam, lParam);
      PaintBorder();
      return result;
    }
    case WM_SIZE:
      // Fitted before the base class handles the size, so it already works with the new widths.
      FitColumns(GetViewDataRect());
      break;
    default:
      break;
  }
  return CSolTreeGridWnd::WindowProc(message, wParam, lParam);
}

// The one-pixel sunken border, drawn on the window DC outside the client area.
void CSolPropertyGridWnd::PaintBorder() {
  if (!m_hWnd) return;
  const HDC hdc = ::GetWindowDC(m_hWnd);
  if (!hdc) return;
  CRect window, client;
  ::GetWindowRect(m_hWnd, &window);
  ::GetClientRect(m_hWnd, &client);
  ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(&client), 2);
  // A window DC counts from the window's corner. A window at 100,100 sized 200 by 150 becomes 0,0
  // to 200,150 and its client area 1,1 to 199,149. The client goes first because the next line
  // sets window.left and window.top to zero.
  client.OffsetRect(-window.left, -window.top);
  window.OffsetRect(-window.left, -window.top);
  ::ExcludeClipRect(hdc, client.left, client.top, client.right, client.bottom);
  CSolPaintManager* pm = g_PaintManager.Get();
  const COLORREF shadow = pm ? pm->GetColor(COLOR_BTNSHADOW, this) : ::GetSysColor(COLOR_BTNSHADOW);
  const COLORREF light = pm ? pm->GetColor(COLOR_BTNHIGHLIGHT, this) : ::GetSysColor(COLOR_BTNHIGHLIGHT);
  CDC dc;
  dc.Attach(hdc);
  dc.Draw3dRect(&window, shadow, light);
  // Detached so that the CDC's destructor does not delete a DC that must be released.
  dc.Detach();
  ::ReleaseDC(m_hWnd, hdc);
}

void CSolPropertyGridWnd::PostNcDestroy() {
  // Read before the base call; the deletion has to be the last thing done with the object.
  const bool autoDelete = (m_nOptions & kAutoDelete) != 0;
  CSolTreeGridWnd::PostNcDestroy();
  if (autoDelete) delete this;
}

// The store.

CSolPropertyGridCtrl* CSolPropertyGridWnd::SetPropertyGridCtrl(CSolPropertyGridCtrl* pCtrl) {
  CSolPropertyGridCtrl* old = m_pCtrl;
  // The rows are not touched: they show the former control's store until RebuildFromStore runs.
  m_pCtrl = pCtrl;
  return old;
}

CSolPropertyGridCtrl* CSolPropertyGridWnd::GetPropertyGridCtrl() const { return m_pCtrl; }

CSolPropertyStore* CSolPropertyGridWnd::GetPropertyStore() const {
  return m_pCtrl ? m_pCtrl->GetPropertyStore() : nullptr;
}

void CSolPropertyGridWnd::RebuildFromStore() {
  // A null node removes all rows and clears both maps, so no pointer to an old item survives, even
  // if the new store is missing or empty.
  RemoveNode(nullptr, TRUE);
  CSolPropertyStore* store = GetPropertyStore();
  if (store && store->HasContent()) {
    FillItem(store, nullptr);
    const HTREEITEM root = GetRootNode();
    // The first top-level row takes the focus.
    if (GetChildNodeCount(root) > 0) SetFocusNode(GetChildNodeAt(root, 0), FALSE);
  }
  if (m_hWnd) {
    UpdateScrollBars();
    Redraw();
  }
}

void CSolPropertyGridWnd::FillItem(CSolPropertyItem* pItem, CSolPropertyItem* pParentItem) {
  if (!pItem || !pItem->HasContent()) return;
  rules::PropertyDepthGuard depth;
  // When nesting goes past what the guard accepts, the item and all below it are left out.
  if (!depth.Ok()) return;
  if (!pItem->IsKindOf(RUNTIME_CLASS(CSolPropertyStore))) {
    // The store itself has no row, so its children go directly under the root. A parent without a
    // node also ends there, since InsertItemSorted takes null as the root.
    const HTREEITEM parent = pParentItem && pParentItem->IsKindOf(RUNTIME_CLASS(CSolPropertyStore))
                                 ? GetRootNode()
                                 : NodeFromItem(pParentItem);
    InsertItemSorted(pItem, parent, FALSE);
    // A value's children get no rows from this walk; ApplyToNode, called for each inserted item,
    // is the item's chance to complete its row.
    if (pItem->IsKindOf(RUNTIME_CLASS(CSolPropertyValue))) return;
  }
  const int count = pItem->GetChildCount();
  for (int i = 0; i < count; ++i) FillItem(pItem->GetChildAt(i), pItem);
}

HTREEITEM CSolPropertyGridWnd::InsertItemSorted(CSolPropertyItem* pItem, HTREEITEM hParent, BOOL bRedraw) {
  if (!pItem) return nullptr;
  if (!hParent || hParent == TVI_ROOT) hParent = GetRootNode();
  const CString name = pItem->GetName();
  // The children are kept in name order: the first one named after the item, found by halves.
  // A child's name is its item's (the text its name cell was given).
  auto nameAt = [&](int i) {
    const HTREEITEM child = GetChildNodeAt(hParent, i);
    const auto it = m_nodeToItem.find(child);
    if (it != m_nodeToItem.end()) return it->second->GetName();
    CString text;
    if (CSolGridCell* cell = GetNodeCell(child, 0, 0, nullptr, TRUE, TRUE)) cell->GetText(text);
    return text;
  };
  // Equal names keep their order of insertion, as the new one goes behind them: adding B to A, B,
  // B, D looks at index 2, then 3, and inserts at 3. The search relies on the children being
  // sorted already, which a free choice of position in InsertItemNode can break.
  int low = 0, high = GetChildNodeCount(hParent);
  while (low < high) {
    const int mid = low + (high - low) / 2;
    if (CompareNames(nameAt(mid), name) > 0)
      high = mid;
    else
      low = mid + 1;
  }
  return InsertItemNode(pItem, low, hParent, bRedraw);
}

HTREEITEM CSolPropertyGridWnd::InsertItemNode(CSolPropertyItem* pItem, int nPosition, HTREEITEM hParent,
                                              BOOL bRedraw) {
  if (!pItem || !pItem->HasContent()) return nullptr;
  if (!hParent || hParent == TVI_ROOT) hParent = GetRootNode();
  const HTREEITEM node = InsertChildNodes(hParent, nPosition, 1, FALSE);
  if (!node) return nullptr;
  if (pItem->IsKindOf(RUNTIME_CLASS(CSolPropertyValue))) NodeOf(node)->SetIndent(0);
  // Both maps are filled before ApplyToNode runs, so lookups work during that call. An item
  // inserted twice keeps both nodes in the first map, while the second points to the newer one.
  m_nodeToItem[node] = pItem;
  m_itemToNode[pItem] = node;
  CSolGridCell* name = GetNodeCell(node, 0, 0, RUNTIME_CLASS(CSolPropertyGridCellArea), TRUE, TRUE);
  if (name) {
    name->SetText(pItem->GetName());
    name->ModifyStyleEx(CSolGridCell::kExEditorNoBorder, 0);
  }
  CSolGridCell* source = pItem->GetValueCell();
  // The row's cell is made with the class of the item's cell and then filled from it. It is a
  // separate cell, which is why edits must be carried back by OnCellValueChanged.
  CSolGridCell* value = GetNodeCell(
      node, 1, 0, source ? source->GetRuntimeClass() : RUNTIME_CLASS(CSolPropertyGridCellArea), TRUE, TRUE);
  if (value) {
    if (source) value->Assign(*source);
    value->ModifyStyleEx(CSolGridCell::kExEditorNoBorder, 0);
  }
  pItem->ApplyToNode(*this, node, name, value);
  if (bRedraw && m_hWnd) {
    UpdateScrollBars();
    Redraw();
  }
  return node;
}

HTREEITEM CSolPropertyGridWnd::NodeFromItem(const CSolPropertyItem* pItem) const {
  if (!pItem) return nullptr;
  const auto it = m_itemToNode.find(pItem);
  return it == m_itemToNode.end() ? nullptr : it->second;
}

CSolPropertyItem* CSolPropertyGridWnd::ItemFromNode(HTREEITEM hNode) {
  const HTREEITEM root = GetRootNode();
  if (!hNode || hNode == root || hNode == TVI_ROOT) return nullptr;
  // A node without an entry stands for its nearest ancestor that has one, so rows below a value
  // lead to that value.
  for (HTREEITEM h = hNode; h && h != root; h = GetParentNode(h)) {
    const auto it = m_nodeToItem.find(h);
    if (it != m_nodeToItem.end()) return it->second;
  }
  return nullptr;
}

BOOL CSolPropertyGridWnd::RemoveNode(HTREEITEM hNode, BOOL bRedraw) {
  const HTREEITEM root = GetRootNode();
  // Null and both forms of the root mean the whole content.
  if (!hNode || hNode == root || hNode == TVI_ROOT) {
    RemoveSubtree(root, TRUE, bRedraw);
    m_nodeToItem.clear();
    m_itemToNode.clear();
    return TRUE;
  }
  if (!ItemFromNode(hNode)) return FALSE;
  // The node and every node below it leave the maps.
  std::vector<HTREEITEM> gone{hNode};
  // The list grows while it is walked, hence the index in place of iterators. It is gathered
  // before the removal because afterwards the children could no longer be listed.
  for (size_t i = 0; i < gone.size(); ++i)
    for (int c = 0, n = GetChildNodeCount(gone[i]); c < n; ++c) gone.push_back(GetChildNodeAt(gone[i], c));
  RemoveSubtree(hNode, FALSE, bRedraw);
  for (HTREEITEM h : gone) {
    const auto it = m_nodeToItem.find(h);
    if (it == m_nodeToItem.end()) continue;
    const auto back = m_itemToNode.find(it->second);
    // The item's entry goes only if it names this node; an item inserted again elsewhere keeps its
    // newer one.
    if (back != m_itemToNode.end() && back->second == h) m_itemToNode.erase(back);
    m_nodeToItem.erase(it);
  }
  return TRUE;
}

BOOL CSolPropertyGridWnd::RemoveItem(CSolPropertyItem* pItem, BOOL bRedraw) {
  if (!pItem) return RemoveNode(nullptr, bRedraw);
  const HTREEITEM node = NodeFromItem(pItem);
  return node ? RemoveNode(node, bRedraw) : FALSE;
}

void CSolPropertyGridWnd::FitColumns(const CRect& rect) {
  const int count = GetColumnCount();
  // The window can be sized while it is being created, before Create has added the columns.
  if (count < 2) return;
  const int w = std::max(0, rect.Width() - 3);
  int64_t sum = 0;
  for (int i = 0; i < count; ++i) {
    CSolGridCell* header = GetCell(i, 0, nullptr, FALSE, TRUE);
    if (!header) continue;
    INT current = 0;
    header->GetExtent(current, 0);
    if (current < 0) current = 0;
    // With a width of 183 the limit is 180: a name column of 100 stays and the last column gets
    // 83, while one of 250 is cut to 180 and leaves 3.
    if (w < current) {
      current = w;
      header->SetExtent(w, 0);
      header->SetExtent(w, 1);
    }
    if (i < count - 1) sum += current;
  }
  CSolGridCell* last = GetCell(count - 1, 0, nullptr, FALSE, TRUE);
  if (!last) return;
  // The last column takes exactly what the others leave, never less than zero. Its extents are set
  // only when the width differs.
  const int width = int(std::max<int64_t>(0, int64_t(std::max(0, rect.Width())) - sum));
  INT current = 0;
  last->GetExtent(current, 0);
  if (current != width) {
    last->SetExtent(width, 0);
    last->SetExtent(width, -1);
    last->SetExtent(width, 1);
  }
}
