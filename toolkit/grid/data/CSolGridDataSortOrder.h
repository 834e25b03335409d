// The sort keys by which a data provider orders rows (each key a column) or columns (each key
// a row), most significant first, with a direction each. The provider keeps one order per
// dimension and renumbers it as rows and columns come, go and move; the grid window merges the
// keys of header clicks into the current order. Serialisable field by field (no class tag);
// creatable by class name from archives.
#pragma once

#include <vector>

#include "platform/mfc/base/CObject.h"
#include "toolkit/grid/rules/GridSortKeys.h"

class CSolGridDataSortOrder : public CObject {
  DECLARE_SERIAL(CSolGridDataSortOrder)
public:
  // The index (a column or row number) and the direction.
  using ITEM_INFO = kv::toolkit::GridSortKey;

  CSolGridDataSortOrder();
  CSolGridDataSortOrder(const CSolGridDataSortOrder& other);
  CSolGridDataSortOrder& operator=(const CSolGridDataSortOrder& other);
  ~CSolGridDataSortOrder() override;

  // A 32-bit key count, then per key the index (32 bits) and a byte 1 (ascending) or 0.
  // Loading empties the order first; a count the archive cannot hold, or a short archive,
  // throws CArchiveException (end of file) and leaves the order empty.
  void Serialize(CArchive& ar) override;

  void Assign(const CSolGridDataSortOrder& other);
  bool operator==(const CSolGridDataSortOrder& other) const { return m_arrItems == other.m_arrItems; }
  bool operator!=(const CSolGridDataSortOrder& other) const { return !(*this == other); }

  void Clear() { m_arrItems.clear(); }
  BOOL IsEmpty() const { return m_arrItems.empty(); }
  int GetCount() const { return int(m_arrItems.size()); }
  const ITEM_INFO& GetAt(int nPos) const { return m_arrItems[size_t(nPos)]; }
  void Add(int nIndex, BOOL bAscending) { m_arrItems.push_back({nIndex, bAscending != FALSE}); }
  const std::vector<ITEM_INFO>& GetItems() const { return m_arrItems; }

  // The position of the first key with that index, or -1.
  int Find(int nIndex) const;
  // FALSE when two keys are equal (same index, same direction).
  BOOL IsValid() const;
  void Merge(const CSolGridDataSortOrder& other, BOOL bToggle);
  void Renumber(int nIndex, int nCount, BOOL bInsert);
  void RenumberForMove(int nFrom, int nTo);
  // After the items a and b were exchanged.
  void SwapIndexes(int nFirst, int nSecond);

private:
  std::vector<ITEM_INFO> m_arrItems;
};
