/*
 * Gives the default behaviour of an item in the property tree: no children, no value cell,
 * insertions and removals refused, and the expanded flag set from the start. Searches and
 * comparisons go through the virtual getters, so a kind that overrides those gets working results
 * from the code here. Upward walks follow the parent links, which SetParent stores without any
 * check.
 */
#include "toolkit/grid/property/CSolPropertyItem.h"

#include "toolkit/grid/CSolTreeGridWnd.h"
#include "toolkit/grid/data/CSolGridCell.h"
#include "toolkit/grid/property/CSolPropertyCategory.h"
#include "toolkit/grid/property/CSolPropertyStore.h"
#include "toolkit/grid/rules/TreeGridModel.h"

IMPLEMENT_DYNCREATE(CSolPropertyItem, CObject)

namespace rules = kv::toolkit;

CSolPropertyItem::CSolPropertyItem(LPCWSTR lpszName) : m_strName(lpszName ? lpszName : L"") {}

CSolPropertyItem::~CSolPropertyItem() = default;

void CSolPropertyItem::Serialize(CArchive&) {}

BOOL CSolPropertyItem::HasContent() const { return TRUE; }

void CSolPropertyItem::Delete() { delete this; }

// The parent link is cleared before Delete, so the child no longer points here while it is
// destroyed. No child list is touched, and the caller must not use pChild afterwards.
void CSolPropertyItem::OnChildRemoved(CSolPropertyItem* pChild) {
  if (!pChild) return;
  pChild->SetParent(nullptr);
  pChild->Delete();
}

BOOL CSolPropertyItem::HasMixedValues() const {
  const int count = GetChildCount();
  if (count < 2) return FALSE;
  const CSolPropertyItem* first = GetChildAt(0);
  if (!first || first->IsKindOf(RUNTIME_CLASS(CSolPropertyCategory))) return TRUE;
  const CSolGridCell* firstCell = first->GetValueCell();
  if (!firstCell) return TRUE;
  // Comparing with the first child alone is enough: for 5, 5, 7 the child at index 1 matches and
  // the one at index 2 ends the loop with TRUE.
  for (int i = 1; i < count; ++i) {
    const CSolPropertyItem* child = GetChildAt(i);
    if (!child || child->IsKindOf(RUNTIME_CLASS(CSolPropertyCategory))) return TRUE;
    const CSolGridCell* cell = child->GetValueCell();
    if (!cell || firstCell->Compare(*cell, CSolGridCell::kChecked, 0) != 0) return TRUE;
  }
  return FALSE;
}

void CSolPropertyItem::MergeFrom(CSolPropertyItem*) {}

BOOL CSolPropertyItem::IsExpanded() const { return (m_dwFlags & kExpanded) != 0; }

// Only the flag changes; a row that already exists follows when ApplyToNode runs.
void CSolPropertyItem::SetExpanded(BOOL bExpanded) {
  m_dwFlags = bExpanded ? (m_dwFlags | kExpanded) : (m_dwFlags & ~kExpanded);
}

CString CSolPropertyItem::GetName() const { return m_strName; }

void CSolPropertyItem::SetName(LPCWSTR lpszName) { m_strName = lpszName ? lpszName : L""; }

CSolGridCell* CSolPropertyItem::GetValueCell() const { return nullptr; }

BOOL CSolPropertyItem::SetValueCell(CSolGridCell*, BOOL) { return FALSE; }

void CSolPropertyItem::AssignValue(const CSolGridCell* pCell) {
  CSolGridCell* cell = GetValueCell();
  // The cell object stays in place and only its contents change; assigning a cell to itself is
  // skipped.
  if (cell && pCell && cell != pCell) cell->Assign(*pCell);
}

CString CSolPropertyItem::GetDescription() const { return m_strDescription; }

void CSolPropertyItem::SetDescription(LPCWSTR lpszDescription) {
  m_strDescription = lpszDescription ? lpszDescription : L"";
}

CSolPropertyStore* CSolPropertyItem::GetStore() const {
  // The walk ends only at a null parent, so parent links must never form a ring.
  const CSolPropertyItem* top = this;
  while (top->GetParent()) top = top->GetParent();
  if (!top->IsKindOf(RUNTIME_CLASS(CSolPropertyStore))) return nullptr;
  return const_cast<CSolPropertyStore*>(static_cast<const CSolPropertyStore*>(top));
}

CSolPropertyItem* CSolPropertyItem::GetParent() const { return m_pParent; }

void CSolPropertyItem::SetParent(CSolPropertyItem* pParent) { m_pParent = pParent; }

int CSolPropertyItem::GetChildCount() const { return 0; }

CSolPropertyItem* CSolPropertyItem::GetChildAt(int) const { return nullptr; }

// nPosition is a cursor: pass it back unchanged to reach the next child of the same name. For
// children A, B, A and a start of -1, searching for A gives 0, then 2, then null. A scan without a
// match leaves it at the last index, so a repeated call also answers null.
CSolPropertyItem* CSolPropertyItem::FindChild(LPCWSTR lpszName, int& nPosition, CRuntimeClass* pClass) const {
  const int count = GetChildCount();
  if (!lpszName || !*lpszName || count == 0) return nullptr;
  int start;
  if (nPosition < 0) {
    start = 0;
  } else {
    if (nPosition >= count) return nullptr;
    start = nPosition + 1;
  }
  for (int i = start; i < count; ++i) {
    nPosition = i;
    CSolPropertyItem* child = GetChildAt(i);
    if (!child || (pClass && !child->IsKindOf(pClass))) continue;
    const CString name = child->GetName();
    if (!name.IsEmpty() && name == lpszName) return child;
  }
  return nullptr;
}

BOOL CSolPropertyItem::InsertItem(CSolPropertyItem*, int) { return FALSE; }

BOOL CSolPropertyItem::RemoveItems(int, int) { return FALSE; }

void CSolPropertyItem::ApplyToNode(CSolTreeGridWnd& wndGrid, HTREEITEM hNode, CSolGridCell*, CSolGridCell*) {
  // The node is touched only when its state differs from the item's.
  const BOOL nodeExpanded = wndGrid.IsNodeExpanded(hNode);
  if (nodeExpanded && !IsExpanded())
    wndGrid.ExpandNode(hNode, rules::kTreeCollapse, TRUE);
  else if (!nodeExpanded && IsExpanded())
    wndGrid.ExpandNode(hNode, rules::kTreeExpand, TRUE);
}

// To guard an insertion, call this on the intended parent with the item to insert; TRUE means the
// insertion would close a ring. A null pItem gives FALSE.
BOOL CSolPropertyItem::IsSelfOrAncestor(const CSolPropertyItem* pItem) const {
  for (const CSolPropertyItem* x = this; x; x = x->GetParent())
    if (x == pItem) return TRUE;
  return FALSE;
}
