// A value that stands for several same-named values of several stores: it lists them (without
// owning them or changing their parents), shows the first one's cell, passes an edit to all of
// them and shows an empty cell while they differ.
#pragma once

#include <vector>

#include "toolkit/grid/property/CSolPropertyValue.h"

class CSolPropertyValueCompound : public CSolPropertyValue {
  DECLARE_DYNCREATE(CSolPropertyValueCompound)
public:
  explicit CSolPropertyValueCompound(LPCWSTR lpszName = nullptr);
  ~CSolPropertyValueCompound() override;

  void OnChildRemoved(CSolPropertyItem* pChild) override;
  void MergeFrom(CSolPropertyItem* pOther) override;
  // The first value's cell.
  CSolGridCell* GetValueCell() const override;
  // Copies only: every value gets its own copy.
  BOOL SetValueCell(CSolGridCell* pCell, BOOL bCopy) override;
  void AssignValue(const CSolGridCell* pCell) override;
  int GetChildCount() const override;
  CSolPropertyItem* GetChildAt(int nIndex) const override;
  BOOL InsertItem(CSolPropertyItem* pItem, int nIndex) override;
  BOOL RemoveItems(int nIndex, int nCount) override;
  // Also marks differing values: the row's value cell paints no text then.
  void ApplyToNode(CSolTreeGridWnd& wndGrid, HTREEITEM hNode, CSolGridCell* pNameCell,
                   CSolGridCell* pValueCell) override;

protected:
  std::vector<CSolPropertyItem*> m_children;
};
