// A named group of property items; it owns its children (inserting makes it their parent,
// removing deletes them) and has content when any child has.
#pragma once

#include <vector>

#include "toolkit/grid/property/CSolPropertyItem.h"

class CSolPropertyCategory : public CSolPropertyItem {
  DECLARE_DYNCREATE(CSolPropertyCategory)
public:
  explicit CSolPropertyCategory(LPCWSTR lpszName = nullptr);
  ~CSolPropertyCategory() override;

  BOOL HasContent() const override;
  // Same-named categories merge into one, same-named values into a compound that lists them.
  void MergeFrom(CSolPropertyItem* pOther) override;
  int GetChildCount() const override;
  CSolPropertyItem* GetChildAt(int nIndex) const override;
  BOOL InsertItem(CSolPropertyItem* pItem, int nIndex) override;
  BOOL RemoveItems(int nIndex, int nCount) override;

protected:
  std::vector<CSolPropertyItem*> m_children;
};
