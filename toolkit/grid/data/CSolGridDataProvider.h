// The interface between a grid window and its data: a table of columns and rows whose cells are
// CSolGridCell objects, default cells per column and row, text storage for cells that keep
// their text in provider memory, a list of icons that cells name by index, and sorting and
// moving of whole columns or rows. Column and row numbers are unsigned and count every stored
// column and row, the reserved (outer) ones at the front included.
//
// Layers: CSolGDPI (the icon list), CSolGridDataProviderBL (default cells, reserved counts, the
// answers of a provider that holds all its data) and CSolGridDataProviderMemory (everything in
// allocator memory). Cells handed out belong to the provider; callers keep them only while the
// table is unchanged.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CObject.h"

class CSolCmdIcon;
class CSolGridCell;
class CSolGridDataSortOrder;
class CSolScrollItemCacheInfo;

class CSolGridDataProvider : public CObject {
  DECLARE_DYNAMIC(CSolGridDataProvider)
public:
  // How a provider reports its sorts, swaps and moves to the grid window while it rearranges
  // data.
  class IDataProviderEvents {
  public:
    virtual void OnSortBegin(BOOL bColumns) = 0;
    virtual void OnSortEnd(BOOL bColumns) = 0;
    // Two columns or rows are about to be exchanged; nSwapCounter exchanges of this sort
    // came before.
    virtual void OnItemsSwap(BOOL bColumns, ULONG nFirst, ULONG nSecond, ULONG nSwapCounter) = 0;
    virtual void OnItemMove(BOOL bColumns, ULONG nFrom, ULONG nTo) = 0;

  protected:
    ~IDataProviderEvents() = default;
  };

  ~CSolGridDataProvider() override;

  // Slot order after the object's own.
  virtual LPWSTR AllocText(ULONG nCharCount) = 0;
  virtual void FreeText(LPWSTR lpszText) = 0;
  virtual BOOL InsertColumns(ULONG nColNo, ULONG nInsertCount) = 0;
  virtual BOOL InsertRows(ULONG nRowNo, ULONG nInsertCount) = 0;
  virtual ULONG GetColumnTotal() const = 0;
  virtual ULONG GetRowTotal() const = 0;
  virtual BOOL RemoveColumns(ULONG nColNo, ULONG nRemoveCount) = 0;
  virtual BOOL RemoveRows(ULONG nRowNo, ULONG nRemoveCount) = 0;
  virtual void CompactMemory() = 0;
  virtual BOOL SetRowDefaultCell(ULONG nRowNo, const CSolGridCell* pCell) = 0;
  virtual BOOL SetColumnDefaultCell(ULONG nColNo, const CSolGridCell* pCell) = 0;
  virtual void ClearRowDefaultCells() = 0;
  virtual void ClearColumnDefaultCells() = 0;
  virtual CSolGridCell* GetRowDefaultCell(ULONG nRowNo) = 0;
  virtual CSolGridCell* GetColumnDefaultCell(ULONG nColNo) = 0;
  // The cell at a position; a missing one is made of pInitRTC, or (bAutoFindValue) copied from
  // the column's default (bUseColumnDefaultValue) or the row's, else null.
  virtual CSolGridCell* GetCell(ULONG nColNo, ULONG nRowNo, CRuntimeClass* pInitRTC = nullptr,
                                bool bAutoFindValue = false, bool bUseColumnDefaultValue = true) = 0;
  // Sets, replaces or (no value) clears the cells of a range; pUpdatedCellCount counts them.
  virtual BOOL SetCellRange(ULONG nColNo, ULONG nRowNo, ULONG nColCount, ULONG nRowCount,
                            const CSolGridCell* pCellNewValue = nullptr, bool bReplace = false,
                            CRuntimeClass* pInitRTC = nullptr, bool bAutoFindValue = true,
                            bool bUseColumnDefaultValue = true, ULONG* pUpdatedCellCount = nullptr) = 0;
  // TRUE when the provider rearranged its storage itself; otherwise the caller inserts or
  // removes the reserved columns and rows.
  virtual BOOL SetReservedCounts(ULONG nReservedColumns, ULONG nReservedRows) = 0;
  virtual void GetReservedCounts(ULONG* pnReservedColumns, ULONG* pnReservedRows) const = 0;
  virtual BOOL CacheVisibleRange(const CSolScrollItemCacheInfo& previous,
                                 const CSolScrollItemCacheInfo& next) = 0;
  virtual BOOL AtDataStart(BOOL bColumns);
  virtual BOOL OnAtDataStart(BOOL bColumns) = 0;
  virtual BOOL AtDataEnd(BOOL bColumns);
  virtual BOOL OnAtDataEnd(BOOL bColumns) = 0;
  virtual ULONG GetVirtualColumnCount() const = 0;
  virtual ULONG GetVirtualRowCount() const = 0;
  virtual INT GetIconCount() const = 0;
  virtual CSolCmdIcon* GetIcon(INT nIndex) = 0;
  // Without bCopyIcon the list owns the given icon from then on.
  virtual INT InsertIcon(CSolCmdIcon* pIcon, INT nIndex = -1, BOOL bCopyIcon = TRUE) = 0;
  virtual INT RemoveIcons(INT nIndex = 0, INT nCount = -1) = 0;
  virtual BOOL Sort(BOOL bColumns, IDataProviderEvents* pEvents = nullptr) = 0;
  virtual BOOL SetSortOrder(const CSolGridDataSortOrder& order, BOOL bColumns,
                            IDataProviderEvents* pEvents = nullptr) = 0;
  virtual BOOL GetSortOrder(CSolGridDataSortOrder& order, BOOL bColumns) const = 0;
  // Moves the item at nFrom so that it lands before position nTo.
  virtual BOOL MoveItem(BOOL bColumns, ULONG nFrom, ULONG nTo, IDataProviderEvents* pEvents = nullptr) = 0;

protected:
  CSolGridDataProvider() = default;
};
