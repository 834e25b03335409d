// The provider layer of default cells and reserved counts, with the answers of a provider that
// holds all its data (every virtual-data query answers the real totals). Default cells are
// copies placed into the provider's cell allocator, with the provider as their data provider;
// a derived provider clears them while its allocator still exists.
#pragma once

#include <map>

#include "toolkit/grid/data/CSolGDPI.h"
#include "toolkit/grid/data/CSolGridDataProvider.h"

struct IMalloc;

class CSolGridDataProviderBL : public CSolGDPI<CSolGridDataProvider> {
  DECLARE_DYNAMIC(CSolGridDataProviderBL)
public:
  ~CSolGridDataProviderBL() override;

  BOOL SetRowDefaultCell(ULONG nRowNo, const CSolGridCell* pCell) override;
  BOOL SetColumnDefaultCell(ULONG nColNo, const CSolGridCell* pCell) override;
  void ClearRowDefaultCells() override;
  void ClearColumnDefaultCells() override;
  CSolGridCell* GetRowDefaultCell(ULONG nRowNo) override;
  CSolGridCell* GetColumnDefaultCell(ULONG nColNo) override;
  // Stores both and answers FALSE: the grid inserts or removes the reserved items itself.
  BOOL SetReservedCounts(ULONG nReservedColumns, ULONG nReservedRows) override;
  void GetReservedCounts(ULONG* pnReservedColumns, ULONG* pnReservedRows) const override;
  BOOL CacheVisibleRange(const CSolScrollItemCacheInfo& previous,
                         const CSolScrollItemCacheInfo& next) override;
  BOOL OnAtDataStart(BOOL bColumns) override;
  BOOL OnAtDataEnd(BOOL bColumns) override;
  ULONG GetVirtualColumnCount() const override;
  ULONG GetVirtualRowCount() const override;

  // Where the provider's cells live.
  virtual IMalloc* GetCellAllocator() = 0;

protected:
  CSolGridDataProviderBL() = default;

  INT m_nReservedColumns = 0;
  INT m_nReservedRows = 0;
  std::map<ULONG, CSolGridCell*> m_mapColumnDefaults;
  std::map<ULONG, CSolGridCell*> m_mapRowDefaults;

private:
  BOOL SetDefaultCell(std::map<ULONG, CSolGridCell*>& defaults, ULONG nKey, const CSolGridCell* pCell);
  void ClearDefaultCells(std::map<ULONG, CSolGridCell*>& defaults);
};
