/*
 * Flattens the store into one list: FillItem descends through the items, gives each value it
 * reaches a row under the root node, and makes no row for the containers it passes through.
 */
#include "toolkit/grid/property/CSolPropertyGridWndSorted.h"

#include "toolkit/grid/property/CSolPropertyValue.h"
#include "toolkit/grid/property/PropertyDepth.h"

IMPLEMENT_DYNCREATE(CSolPropertyGridWndSorted, CSolPropertyGridWnd)

CSolPropertyGridWndSorted::CSolPropertyGridWndSorted(CSolPropertyGridCtrl* pCtrl)
    : CSolPropertyGridWnd(pCtrl) {
  m_nFixedNameIndent = 19;
}

CSolPropertyGridWndSorted::~CSolPropertyGridWndSorted() = default;

void CSolPropertyGridWndSorted::FillItem(CSolPropertyItem* pItem, CSolPropertyItem*) {
  if (!pItem) return;
  // Each recursion level holds its own guard; when Ok() fails, that branch is left out without a
  // row.
  kv::toolkit::PropertyDepthGuard depth;
  if (!depth.Ok()) return;
  if (pItem->IsKindOf(RUNTIME_CLASS(CSolPropertyValue))) {
    InsertItemSorted(pItem, GetRootNode(), FALSE);
    return;
  }
  const int count = pItem->GetChildCount();
  for (int i = 0; i < count; ++i) FillItem(pItem->GetChildAt(i), pItem);
}
