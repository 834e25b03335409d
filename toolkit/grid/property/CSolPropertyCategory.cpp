/*
 * Keeps an ordered list of child items that it owns, and combines the contents of other categories
 * into its own. A merge looks up or creates a same-named child for each named child of the source
 * and passes the source child on to it, so nested groups merge by recursion and the source keeps
 * its items. InsertItem sets the parent link and RemoveItems gives up the children. Both recursive
 * walks hold a depth guard at each level.
 */
#include "toolkit/grid/property/CSolPropertyCategory.h"

#include "platform/mfc/base/CException.h"
#include "toolkit/grid/property/CSolPropertyValueCompound.h"
#include "toolkit/grid/property/PropertyDepth.h"

IMPLEMENT_DYNCREATE(CSolPropertyCategory, CSolPropertyItem)

CSolPropertyCategory::CSolPropertyCategory(LPCWSTR lpszName) : CSolPropertyItem(lpszName) {}

// A count of -1 means up to the end; with no children the call returns before it looks at the
// index.
CSolPropertyCategory::~CSolPropertyCategory() { RemoveItems(0, -1); }

BOOL CSolPropertyCategory::HasContent() const {
  kv::toolkit::PropertyDepthGuard depth;
  // Past the depth limit a category counts as having no content.
  if (!depth.Ok()) return FALSE;
  for (const CSolPropertyItem* child : m_children)
    if (child && child->HasContent()) return TRUE;
  return FALSE;
}

void CSolPropertyCategory::MergeFrom(CSolPropertyItem* pOther) {
  // Merging with itself is refused: the loop would read the same list that it inserts into.
  if (!pOther || !pOther->IsKindOf(RUNTIME_CLASS(CSolPropertyCategory)) || pOther == this) return;
  kv::toolkit::PropertyDepthGuard depth;
  if (!depth.Ok()) return;
  const int count = pOther->GetChildCount();
  for (int i = 0; i < count; ++i) {
    CSolPropertyItem* child = pOther->GetChildAt(i);
    if (!child) continue;
    const CString name = child->GetName();
    // Children are matched by name, so one without a name has nothing to be matched on and is left
    // out.
    if (name.IsEmpty()) continue;
    const bool category = child->IsKindOf(RUNTIME_CLASS(CSolPropertyCategory)) != FALSE;
    CRuntimeClass* kind =
        category ? RUNTIME_CLASS(CSolPropertyCategory) : RUNTIME_CLASS(CSolPropertyValueCompound);
    int position = -1;
    // The class is part of the match: a category and a value that share a name stay two separate
    // children.
    CSolPropertyItem* target = FindChild(name, position, kind);
    if (!target) {
      CSolPropertyItem* made = nullptr;
      try {
        made = category ? static_cast<CSolPropertyItem*>(new CSolPropertyCategory(name))
                        : static_cast<CSolPropertyItem*>(new CSolPropertyValueCompound(name));
      } catch (CException* e) {
        // An item that could not be allocated costs just this child; the merge goes on with the
        // next.
        e->Delete();
        continue;
      }
      made->SetExpanded(child->IsExpanded());
      made->SetDescription(child->GetDescription());
      if (!InsertItem(made, -1)) {
        // A refused item has no owner yet, so it is disposed of here.
        made->Delete();
        continue;
      }
      target = made;
    }
    target->MergeFrom(child);
  }
}

int CSolPropertyCategory::GetChildCount() const { return int(m_children.size()); }

CSolPropertyItem* CSolPropertyCategory::GetChildAt(int nIndex) const {
  if (nIndex < 0 || nIndex >= int(m_children.size())) return nullptr;
  return m_children[size_t(nIndex)];
}

BOOL CSolPropertyCategory::InsertItem(CSolPropertyItem* pItem, int nIndex) {
  // Taking in itself or an ancestor would close a loop in the tree, and with it in the ownership.
  if (!pItem || IsSelfOrAncestor(pItem)) return FALSE;
  // An index out of range appends: with 3 children, -1 and 7 both become 3.
  if (nIndex < 0 || nIndex > int(m_children.size())) nIndex = int(m_children.size());
  m_children.insert(m_children.begin() + nIndex, pItem);
  pItem->SetParent(this);
  return TRUE;
}

BOOL CSolPropertyCategory::RemoveItems(int nIndex, int nCount) {
  const int count = int(m_children.size());
  if (nCount == 0 || count == 0) return TRUE;
  if (nIndex < 0 || nIndex >= count) return FALSE;
  // Comparing with count - nIndex avoids a sum that could overflow. With 5 children, index 3 and
  // count 10, two are removed.
  if (nCount < 0 || nCount > count - nIndex) nCount = count - nIndex;
  // Taken out first: a child's deletion must not find itself still listed.
  std::vector<CSolPropertyItem*> removed(m_children.begin() + nIndex, m_children.begin() + nIndex + nCount);
  m_children.erase(m_children.begin() + nIndex, m_children.begin() + nIndex + nCount);
  for (CSolPropertyItem* child : removed) OnChildRemoved(child);
  return TRUE;
}
