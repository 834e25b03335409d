// The tree grid's data provider: it keeps the nodes and the cells of their rows in an inner
// in-memory provider (the storage) and shows the grid only the rows of nodes whose ancestors
// are all expanded.
//
// Storage layout: column 0 holds the nodes, provider column c is storage column c + 1. The
// storage's reserved rows are the provider's plus one, the root's row; then one row per node
// in depth-first order, shown or not. A reserved (outer) row k of the provider lives in storage
// row k + 1, so the one header row the grid adds at the front shares the root's row (the root
// node sits in the hidden column 0 only). A data row maps through the shown-node array to its
// node's storage row. Expanding and collapsing move a block of the shown array and never touch
// the storage.
#pragma once

#include <vector>

#include "toolkit/grid/data/CSolGridDataProviderMemory.h"
#include "toolkit/grid/data/CSolTreeGridCellNode.h"

class CSolTreeGridDataProvider : public CSolGridDataProvider {
  DECLARE_DYNAMIC(CSolTreeGridDataProvider)
public:
  CSolTreeGridDataProvider();
  ~CSolTreeGridDataProvider() override;

  LPWSTR AllocText(ULONG nCharCount) override;
  void FreeText(LPWSTR lpszText) override;
  BOOL InsertColumns(ULONG nColNo, ULONG nInsertCount) override;
  // Only among the reserved rows: node rows come from TreeInsertNodes.
  BOOL InsertRows(ULONG nRowNo, ULONG nInsertCount) override;
  ULONG GetColumnTotal() const override;
  ULONG GetRowTotal() const override;
  BOOL RemoveColumns(ULONG nColNo, ULONG nRemoveCount) override;
  BOOL RemoveRows(ULONG nRowNo, ULONG nRemoveCount) override;
  void CompactMemory() override;
  BOOL SetRowDefaultCell(ULONG nRowNo, const CSolGridCell* pCell) override;
  BOOL SetColumnDefaultCell(ULONG nColNo, const CSolGridCell* pCell) override;
  void ClearRowDefaultCells() override;
  void ClearColumnDefaultCells() override;
  CSolGridCell* GetRowDefaultCell(ULONG nRowNo) override;
  CSolGridCell* GetColumnDefaultCell(ULONG nColNo) override;
  CSolGridCell* GetCell(ULONG nColNo, ULONG nRowNo, CRuntimeClass* pInitRTC = nullptr,
                        bool bAutoFindValue = false, bool bUseColumnDefaultValue = true) override;
  BOOL SetCellRange(ULONG nColNo, ULONG nRowNo, ULONG nColCount, ULONG nRowCount,
                    const CSolGridCell* pCellNewValue = nullptr, bool bReplace = false,
                    CRuntimeClass* pInitRTC = nullptr, bool bAutoFindValue = true,
                    bool bUseColumnDefaultValue = true, ULONG* pUpdatedCellCount = nullptr) override;
  BOOL SetReservedCounts(ULONG nReservedColumns, ULONG nReservedRows) override;
  void GetReservedCounts(ULONG* pnReservedColumns, ULONG* pnReservedRows) const override;
  BOOL CacheVisibleRange(const CSolScrollItemCacheInfo& previous,
                         const CSolScrollItemCacheInfo& next) override;
  BOOL OnAtDataStart(BOOL bColumns) override;
  BOOL OnAtDataEnd(BOOL bColumns) override;
  ULONG GetVirtualColumnCount() const override;
  ULONG GetVirtualRowCount() const override;
  INT GetIconCount() const override;
  CSolCmdIcon* GetIcon(INT nIndex) override;
  INT InsertIcon(CSolCmdIcon* pIcon, INT nIndex = -1, BOOL bCopyIcon = TRUE) override;
  INT RemoveIcons(INT nIndex = 0, INT nCount = -1) override;
  // The tree is not sortable: these succeed and change nothing.
  BOOL Sort(BOOL bColumns, IDataProviderEvents* pEvents = nullptr) override;
  BOOL SetSortOrder(const CSolGridDataSortOrder& order, BOOL bColumns,
                    IDataProviderEvents* pEvents = nullptr) override;
  BOOL GetSortOrder(CSolGridDataSortOrder& order, BOOL bColumns) const override;
  BOOL MoveItem(BOOL bColumns, ULONG nFrom, ULONG nTo, IDataProviderEvents* pEvents = nullptr) override;

  virtual CSolTreeGridCellNode* TreeGetRoot();
  // The node of a provider row (reserved rows first); null for a reserved row or past the end.
  virtual CSolTreeGridCellNode* TreeGetNodeAtRow(ULONG nRowNo);
  // The indents of the node shown in a data row and of its ancestors below the root.
  virtual int TreeGetNodeIndent(ULONG nDataRow);
  virtual CSolTreeGridCellNode* TreeInsertNodes(CSolTreeGridCellNode* pParent, int nPosition, int nCount);
  virtual int TreeRemoveNode(CSolTreeGridCellNode* pNode, BOOL bKeepNode);
  // Mode 1 collapse, 2 expand, 3 toggle.
  virtual BOOL TreeExpandNode(CSolTreeGridCellNode* pNode, int nMode);
  virtual int TreeGetDisplayedCount() const;
  virtual ULONG TreeMapColumn(ULONG nColNo) const;
  // The storage row of a provider row; -1 for a data row past the shown nodes.
  virtual LONG TreeMapRow(ULONG nRowNo);
  virtual ULONG TreeGetHiddenColumnCount() const { return 1; }
  virtual ULONG TreeGetHiddenRowCount() const { return 1; }
  virtual CSolGridDataProviderMemory& TreeGetStorage();
  // The cell of the node's row in a provider column; null for a null node and for the root.
  virtual CSolGridCell* TreeGetNodeCell(CSolTreeGridCellNode* pNode, ULONG nColNo, CRuntimeClass* pInitRTC,
                                        bool bAutoFindValue, bool bUseColumnDefaultValue);

  // The shown nodes in row order (for checks).
  const std::vector<CSolTreeGridCellNode*>& TreeGetDisplayedNodes() const { return m_displayed; }

  // The storage as the tree model sees it.
  struct StorageRows {
    CSolTreeGridDataProvider& owner;
    unsigned long ReservedRows();
    bool InsertRows(unsigned long at, unsigned long n);
    CSolTreeGridCellNode* MakeNode(unsigned long row);
    void DeleteRows(unsigned long at, unsigned long n);
  };

private:
  ULONG StorageReservedRows() const;
  CSolGridDataProviderMemory& Storage() const {
    return const_cast<CSolTreeGridDataProvider*>(this)->TreeGetStorage();
  }

  CSolGridDataProviderMemory m_storage;
  CSolTreeGridCellNode* m_pRoot = nullptr;
  std::vector<CSolTreeGridCellNode*> m_displayed;
};
