/*
 * Holds a plain list of pointers to values owned elsewhere and answers for them through the
 * property interface. Reads go to the front entry, while SetValueCell and AssignValue visit each
 * entry. Merging appends to the list. Inserting and removing set no parent and delete nothing, so
 * a listed value has to stay alive for as long as it is used through here.
 */
#include "toolkit/grid/property/CSolPropertyValueCompound.h"

#include "toolkit/grid/data/CSolGridCell.h"

IMPLEMENT_DYNCREATE(CSolPropertyValueCompound, CSolPropertyValue)

CSolPropertyValueCompound::CSolPropertyValueCompound(LPCWSTR lpszName) : CSolPropertyValue(lpszName) {}

// The listed values belong to their stores.
CSolPropertyValueCompound::~CSolPropertyValueCompound() = default;

void CSolPropertyValueCompound::OnChildRemoved(CSolPropertyItem*) {}

void CSolPropertyValueCompound::MergeFrom(CSolPropertyItem* pOther) { InsertItem(pOther, -1); }

CSolGridCell* CSolPropertyValueCompound::GetValueCell() const {
  return m_children.empty() || !m_children.front() ? nullptr : m_children.front()->GetValueCell();
}

BOOL CSolPropertyValueCompound::SetValueCell(CSolGridCell* pCell, BOOL bCopy) {
  if (m_children.empty()) return TRUE;
  // Without a copy each listed value would own, and later delete, the same cell.
  if (!bCopy) return FALSE;
  BOOL ok = TRUE;
  for (CSolPropertyItem* child : m_children)
    if (!child->SetValueCell(pCell, TRUE)) ok = FALSE;
  return ok;
}

void CSolPropertyValueCompound::AssignValue(const CSolGridCell* pCell) {
  for (CSolPropertyItem* child : m_children) child->AssignValue(pCell);
}

int CSolPropertyValueCompound::GetChildCount() const { return int(m_children.size()); }

CSolPropertyItem* CSolPropertyValueCompound::GetChildAt(int nIndex) const {
  if (nIndex < 0 || nIndex >= int(m_children.size())) return nullptr;
  return m_children[size_t(nIndex)];
}

BOOL CSolPropertyValueCompound::InsertItem(CSolPropertyItem* pItem, int nIndex) {
  if (!pItem || IsSelfOrAncestor(pItem)) return FALSE;
  if (nIndex < 0 || nIndex > int(m_children.size())) nIndex = int(m_children.size());
  m_children.insert(m_children.begin() + nIndex, pItem);
  return TRUE;
}

BOOL CSolPropertyValueCompound::RemoveItems(int nIndex, int nCount) {
  const int count = int(m_children.size());
  if (nCount == 0 || count == 0) return TRUE;
  if (nIndex < 0 || nIndex >= count) return FALSE;
  // A negative or too large count means up to the end: with 5 entries, index 3 and count 9 give 2.
  if (nCount < 0 || nCount > count - nIndex) nCount = count - nIndex;
  for (int i = nIndex; i < nIndex + nCount; ++i) OnChildRemoved(m_children[size_t(i)]);
  m_children.erase(m_children.begin() + nIndex, m_children.begin() + nIndex + nCount);
  return TRUE;
}

void CSolPropertyValueCompound::ApplyToNode(CSolTreeGridWnd& wndGrid, HTREEITEM hNode,
                                            CSolGridCell* pNameCell, CSolGridCell* pValueCell) {
  CSolPropertyValue::ApplyToNode(wndGrid, hNode, pNameCell, pValueCell);
  if (!m_children.empty() && m_children.front() && m_children.front() != this)
    m_children.front()->ApplyToNode(wndGrid, hNode, pNameCell, pValueCell);
  // The flag is cleared as well as set, since a cell marked by an earlier call would otherwise go
  // on hiding its text once the values agree.
  if (pValueCell) {
    if (HasMixedValues())
      pValueCell->ModifyStyleEx(CSolGridCell::kExNoText, 0);
    else
      pValueCell->ModifyStyleEx(0, CSolGridCell::kExNoText);
  }
}
