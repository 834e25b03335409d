// The in-memory data provider that a grid window makes for itself when it has none. Storage is
// column-major: a column table of row tables, each row table an array of cell pointers (null
// where no cell exists); a column's row table is made when it first needs one. Cells and
// default cells live in the cell allocator (pooled, 256 a block), texts in the text allocator
// (rounded to the granularity, so they share few slot sizes), the tables in the array
// allocator.
//
// Totals are bounded: an insert whose total would pass 2^31 - 1, or whose table would pass
// 2 GiB, answers FALSE and changes nothing. The quicksort holds its pending ranges on the heap,
// so no key order can make it overflow the stack.
#pragma once

#include "toolkit/grid/data/CSolGridDataProviderBL.h"
#include "toolkit/grid/data/CSolGridDataSortOrder.h"

class CSolGridDataProviderMemory : public CSolGridDataProviderBL {
  DECLARE_DYNAMIC(CSolGridDataProviderMemory)
public:
  // Every allocator given is held with a reference; missing ones are made (a pooled cell
  // allocator; texts share it when the granularity is above 1, else a plain one that also holds
  // the tables). A failure to make one throws CMemoryException.
  CSolGridDataProviderMemory(IMalloc* pMallocText = nullptr, IMalloc* pMallocCells = nullptr,
                             IMalloc* pMallocArrays = nullptr, ULONG nTextGranularity = 32);
  ~CSolGridDataProviderMemory() override;

  LPWSTR AllocText(ULONG nCharCount) override;
  void FreeText(LPWSTR lpszText) override;
  BOOL InsertColumns(ULONG nColNo, ULONG nInsertCount) override;
  BOOL InsertRows(ULONG nRowNo, ULONG nInsertCount) override;
  ULONG GetColumnTotal() const override;
  ULONG GetRowTotal() const override;
  BOOL RemoveColumns(ULONG nColNo, ULONG nRemoveCount) override;
  BOOL RemoveRows(ULONG nRowNo, ULONG nRemoveCount) override;
  void CompactMemory() override;
  CSolGridCell* GetCell(ULONG nColNo, ULONG nRowNo, CRuntimeClass* pInitRTC = nullptr,
                        bool bAutoFindValue = false, bool bUseColumnDefaultValue = true) override;
  BOOL SetCellRange(ULONG nColNo, ULONG nRowNo, ULONG nColCount, ULONG nRowCount,
                    const CSolGridCell* pCellNewValue = nullptr, bool bReplace = false,
                    CRuntimeClass* pInitRTC = nullptr, bool bAutoFindValue = true,
                    bool bUseColumnDefaultValue = true, ULONG* pUpdatedCellCount = nullptr) override;
  BOOL Sort(BOOL bColumns, IDataProviderEvents* pEvents = nullptr) override;
  BOOL SetSortOrder(const CSolGridDataSortOrder& order, BOOL bColumns,
                    IDataProviderEvents* pEvents = nullptr) override;
  BOOL GetSortOrder(CSolGridDataSortOrder& order, BOOL bColumns) const override;
  BOOL MoveItem(BOOL bColumns, ULONG nFrom, ULONG nTo, IDataProviderEvents* pEvents = nullptr) override;
  IMalloc* GetCellAllocator() override;

  virtual BOOL IsSortOrderInRange(const CSolGridDataSortOrder& order, BOOL bColumns) const;
  virtual int CompareCells(const CSolGridCell* pCell1, const CSolGridCell* pCell2);
  virtual int CompareItems(ULONG nFirst, ULONG nSecond, BOOL bColumns, const CSolGridDataSortOrder& order);
  virtual BOOL SwapItems(ULONG nFirst, ULONG nSecond, ULONG& nSwapCounter, IDataProviderEvents* pEvents,
                         BOOL bColumns);
  virtual BOOL SortRange(BOOL bColumns, IDataProviderEvents* pEvents, const CSolGridDataSortOrder& order,
                         ULONG& nSwapCounter, ULONG nLow, ULONG nHigh);

  IMalloc* GetTextAllocator() const { return m_pMallocText; }
  IMalloc* GetArrayAllocator() const { return m_pMallocArrays; }
  ULONG GetTextGranularity() const { return m_nTextGranularity; }

private:
  CSolGridCell** MakeRowTable();
  void DestroyColumnCells(CSolGridCell** pRowTable, ULONG nFirst, ULONG nCount);
  CSolGridCell* MakeCellOfClass(CRuntimeClass* pClass);
  CSolGridCell* DefaultCellFor(ULONG nColNo, ULONG nRowNo, bool bUseColumnDefaultValue);
  bool SortByRanks(BOOL bColumns, IDataProviderEvents* pEvents, const CSolGridDataSortOrder& order,
                   ULONG& nSwapCounter, ULONG nLow, ULONG nHigh, BOOL& bResult);

  IMalloc* m_pMallocText;
  IMalloc* m_pMallocCells;
  IMalloc* m_pMallocArrays;
  ULONG m_nTextGranularity;
  ULONG m_nColumnTotal;
  ULONG m_nRowTotal;
  CSolGridCell*** m_pColumns;
  CSolGridDataSortOrder m_sortOrderColumns;  // row numbers: orders the columns
  CSolGridDataSortOrder m_sortOrderRows;     // column numbers: orders the rows
};
