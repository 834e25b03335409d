/*
 * Keeps default cells in two maps, one keyed by column number and one by row number, each map
 * owning clones made in the provider's cell allocator. Both setters and both clearing methods go
 * through one shared helper apiece, so columns and rows follow the same ownership rules. The
 * remaining answers describe a table that is held completely.
 */
#include "toolkit/grid/data/CSolGridDataProviderBL.h"

#include "toolkit/grid/data/CSolGridCell.h"

IMPLEMENT_DYNAMIC(CSolGridDataProviderBL, CSolGridDataProvider)

CSolGridDataProviderBL::~CSolGridDataProviderBL() = default;

// A null pCell removes the default and gives FALSE if there was none. Otherwise a clone is stored
// and the caller keeps its own cell. If cloning fails the old default is already gone, so FALSE
// leaves the key without one.
BOOL CSolGridDataProviderBL::SetDefaultCell(std::map<ULONG, CSolGridCell*>& defaults, ULONG nKey,
                                            const CSolGridCell* pCell) {
  auto it = defaults.find(nKey);
  if (!pCell) {
    if (it == defaults.end()) return FALSE;
    CSolGridCell::DestroyCell(it->second, GetCellAllocator());
    defaults.erase(it);
    return TRUE;
  }
  // Setting the stored cell onto itself would only replace it with its own copy.
  if (it != defaults.end() && it->second == pCell) return TRUE;
  // Cloned before the old default goes: the new value may be a copy of it.
  CSolGridCell* pClone = pCell->Clone(GetCellAllocator());
  if (it != defaults.end()) {
    CSolGridCell::DestroyCell(it->second, GetCellAllocator());
    defaults.erase(it);
  }
  if (!pClone) return FALSE;
  pClone->SetDataProvider(this);
  defaults[nKey] = pClone;
  return TRUE;
}

void CSolGridDataProviderBL::ClearDefaultCells(std::map<ULONG, CSolGridCell*>& defaults) {
  for (auto& entry : defaults) CSolGridCell::DestroyCell(entry.second, GetCellAllocator());
  defaults.clear();
}

BOOL CSolGridDataProviderBL::SetRowDefaultCell(ULONG nRowNo, const CSolGridCell* pCell) {
  return SetDefaultCell(m_mapRowDefaults, nRowNo, pCell);
}

BOOL CSolGridDataProviderBL::SetColumnDefaultCell(ULONG nColNo, const CSolGridCell* pCell) {
  return SetDefaultCell(m_mapColumnDefaults, nColNo, pCell);
}

void CSolGridDataProviderBL::ClearRowDefaultCells() { ClearDefaultCells(m_mapRowDefaults); }

void CSolGridDataProviderBL::ClearColumnDefaultCells() { ClearDefaultCells(m_mapColumnDefaults); }

CSolGridCell* CSolGridDataProviderBL::GetRowDefaultCell(ULONG nRowNo) {
  auto it = m_mapRowDefaults.find(nRowNo);
  return it == m_mapRowDefaults.end() ? nullptr : it->second;
}

CSolGridCell* CSolGridDataProviderBL::GetColumnDefaultCell(ULONG nColNo) {
  auto it = m_mapColumnDefaults.find(nColNo);
  return it == m_mapColumnDefaults.end() ? nullptr : it->second;
}

BOOL CSolGridDataProviderBL::SetReservedCounts(ULONG nReservedColumns, ULONG nReservedRows) {
  m_nReservedColumns = INT(nReservedColumns);
  m_nReservedRows = INT(nReservedRows);
  return FALSE;
}

void CSolGridDataProviderBL::GetReservedCounts(ULONG* pnReservedColumns, ULONG* pnReservedRows) const {
  // Either pointer may be null when the caller wants only one count.
  if (pnReservedColumns) *pnReservedColumns = ULONG(m_nReservedColumns);
  if (pnReservedRows) *pnReservedRows = ULONG(m_nReservedRows);
}

BOOL CSolGridDataProviderBL::CacheVisibleRange(const CSolScrollItemCacheInfo&,
                                               const CSolScrollItemCacheInfo&) {
  return TRUE;
}

// With all data held there is nothing further to fetch at either edge.
BOOL CSolGridDataProviderBL::OnAtDataStart(BOOL) { return TRUE; }

BOOL CSolGridDataProviderBL::OnAtDataEnd(BOOL) { return TRUE; }

ULONG CSolGridDataProviderBL::GetVirtualColumnCount() const { return GetColumnTotal(); }

ULONG CSolGridDataProviderBL::GetVirtualRowCount() const { return GetRowTotal(); }
