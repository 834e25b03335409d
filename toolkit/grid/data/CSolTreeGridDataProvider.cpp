/*
 * Puts a tree in front of an in-memory cell store, so that a grid sees a flat table with only the
 * shown nodes. Calls on cells and default cells shift the column past the hidden one and turn the
 * row into a storage row through the array of shown nodes; a row that cannot be mapped ends the
 * call early. Inserting, removing and expanding go to the rules functions, which work on that
 * array and, for the first two, reach the storage through a small adapter. The root is made on
 * first use, so code that touches m_storage directly must run after TreeGetRoot or TreeGetStorage.
 */
#include "toolkit/grid/data/CSolTreeGridDataProvider.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "toolkit/grid/data/CSolGridDataSortOrder.h"

IMPLEMENT_DYNAMIC(CSolTreeGridDataProvider, CSolGridDataProvider)

namespace rules = kv::toolkit;

CSolTreeGridDataProvider::CSolTreeGridDataProvider() : m_storage(nullptr, nullptr, nullptr, 32) {}

// The shown array goes first, then the storage with every node cell.
CSolTreeGridDataProvider::~CSolTreeGridDataProvider() {
  m_displayed.clear();
  m_pRoot = nullptr;
}

// Sets up the storage on first use: a column and a row for the root, the reserved counts, then the
// root cell at 0, 0. As long as there is no root, each call tries again, and the checks on the
// totals keep a repeat from inserting a second column or row.
CSolGridDataProviderMemory& CSolTreeGridDataProvider::TreeGetStorage() {
  if (!m_pRoot) {
    if (m_storage.GetColumnTotal() == 0) m_storage.InsertColumns(0, 1);
    if (m_storage.GetRowTotal() == 0) m_storage.InsertRows(0, 1);
    // With one hidden column and one hidden row the storage starts at 1 and 1 reserved, which
    // GetReservedCounts reports as 0 and 0.
    m_storage.SetReservedCounts(TreeGetHiddenColumnCount(), TreeGetHiddenRowCount());
    CSolGridCell* pCell = m_storage.GetCell(0, 0, RUNTIME_CLASS(CSolTreeGridCellNode), true, true);
    // The cast needs this check: a cell of another class leaves the root null, and inserting and
    // removing then do nothing.
    if (pCell && pCell->IsKindOf(RUNTIME_CLASS(CSolTreeGridCellNode)))
      m_pRoot = static_cast<CSolTreeGridCellNode*>(pCell);
  }
  return m_storage;
}

// Includes the root's row, so it is one more than GetReservedCounts reports, and it is also the
// storage row of the first node.
ULONG CSolTreeGridDataProvider::StorageReservedRows() const {
  ULONG rows = 0;
  Storage().GetReservedCounts(nullptr, &rows);
  return rows;
}

// The provider's interface over the storage.

LPWSTR CSolTreeGridDataProvider::AllocText(ULONG nCharCount) { return Storage().AllocText(nCharCount); }
void CSolTreeGridDataProvider::FreeText(LPWSTR lpszText) { Storage().FreeText(lpszText); }

// The shift turns provider column 0 into storage column 1, so the node column stays first.
BOOL CSolTreeGridDataProvider::InsertColumns(ULONG nColNo, ULONG nInsertCount) {
  return Storage().InsertColumns(TreeMapColumn(nColNo), nInsertCount);
}

BOOL CSolTreeGridDataProvider::InsertRows(ULONG nRowNo, ULONG nInsertCount) {
  // A position further down would fall between node rows. Their storage rows are computed from the
  // tree order, so a row without a node there would shift every node after it onto the wrong
  // cells.
  if (nRowNo > StorageReservedRows()) return FALSE;
  return Storage().InsertRows(nRowNo, nInsertCount);
}

// Even this const call sets up the storage. A fresh provider has the node column alone and answers
// 0; the test keeps an empty total from wrapping round to a huge number.
ULONG CSolTreeGridDataProvider::GetColumnTotal() const {
  const ULONG total = Storage().GetColumnTotal();
  return total ? total - 1 : 0;
}

ULONG CSolTreeGridDataProvider::GetRowTotal() const {
  ULONG reserved = 0;
  GetReservedCounts(nullptr, &reserved);
  return reserved + ULONG(m_displayed.size());
}

// Removal through the provider's interface is refused whatever the range; node rows leave through
// TreeRemoveNode, which keeps tree, shown array and storage in step.
BOOL CSolTreeGridDataProvider::RemoveColumns(ULONG, ULONG) { return FALSE; }
BOOL CSolTreeGridDataProvider::RemoveRows(ULONG, ULONG) { return FALSE; }
void CSolTreeGridDataProvider::CompactMemory() { Storage().CompactMemory(); }

BOOL CSolTreeGridDataProvider::SetRowDefaultCell(ULONG nRowNo, const CSolGridCell* pCell) {
  // ULONG(-1) is no row number and goes through unmapped; TreeMapRow would answer -1 for it and
  // the call would fail.
  if (nRowNo == ULONG(-1)) return Storage().SetRowDefaultCell(nRowNo, pCell);
  const LONG row = TreeMapRow(nRowNo);
  return row < 0 ? FALSE : Storage().SetRowDefaultCell(ULONG(row), pCell);
}

BOOL CSolTreeGridDataProvider::SetColumnDefaultCell(ULONG nColNo, const CSolGridCell* pCell) {
  // Mapping ULONG(-1) would wrap to 0, the hidden node column, so it too is passed on as it is.
  return Storage().SetColumnDefaultCell(nColNo == ULONG(-1) ? nColNo : TreeMapColumn(nColNo), pCell);
}

void CSolTreeGridDataProvider::ClearRowDefaultCells() { Storage().ClearRowDefaultCells(); }
void CSolTreeGridDataProvider::ClearColumnDefaultCells() { Storage().ClearColumnDefaultCells(); }

CSolGridCell* CSolTreeGridDataProvider::GetRowDefaultCell(ULONG nRowNo) {
  const LONG row = TreeMapRow(nRowNo);
  return row < 0 ? nullptr : Storage().GetRowDefaultCell(ULONG(row));
}

CSolGridCell* CSolTreeGridDataProvider::GetColumnDefaultCell(ULONG nColNo) {
  return Storage().GetColumnDefaultCell(TreeMapColumn(nColNo));
}

CSolGridCell* CSolTreeGridDataProvider::GetCell(ULONG nColNo, ULONG nRowNo, CRuntimeClass* pInitRTC,
                                                bool bAutoFindValue, bool bUseColumnDefaultValue) {
  const LONG row = TreeMapRow(nRowNo);
  if (row < 0) return nullptr;
  return Storage().GetCell(TreeMapColumn(nColNo), ULONG(row), pInitRTC, bAutoFindValue,
                           bUseColumnDefaultValue);
}

BOOL CSolTreeGridDataProvider::SetCellRange(ULONG nColNo, ULONG nRowNo, ULONG nColCount, ULONG nRowCount,
                                            const CSolGridCell* pCellNewValue, bool bReplace,
                                            CRuntimeClass* pInitRTC, bool bAutoFindValue,
                                            bool bUseColumnDefaultValue, ULONG* pUpdatedCellCount) {
  const LONG row = TreeMapRow(nRowNo);
  if (row < 0) {
    // The storage is not asked here, so the count is cleared for the caller.
    if (pUpdatedCellCount) *pUpdatedCellCount = 0;
    return FALSE;
  }
  return Storage().SetCellRange(TreeMapColumn(nColNo), ULONG(row), nColCount, nRowCount, pCellNewValue,
                                bReplace, pInitRTC, bAutoFindValue, bUseColumnDefaultValue,
                                pUpdatedCellCount);
}

// The reverse of GetReservedCounts: 1 column and 1 row for the grid become 2 and 2 in the storage.
BOOL CSolTreeGridDataProvider::SetReservedCounts(ULONG nReservedColumns, ULONG nReservedRows) {
  return Storage().SetReservedCounts(nReservedColumns + 1, nReservedRows + 1);
}

void CSolTreeGridDataProvider::GetReservedCounts(ULONG* pnReservedColumns, ULONG* pnReservedRows) const {
  ULONG columns = 0, rows = 0;
  Storage().GetReservedCounts(&columns, &rows);
  if (pnReservedColumns) *pnReservedColumns = columns ? columns - 1 : 0;
  if (pnReservedRows) *pnReservedRows = rows ? rows - 1 : 0;
}

BOOL CSolTreeGridDataProvider::CacheVisibleRange(const CSolScrollItemCacheInfo&,
                                                 const CSolScrollItemCacheInfo&) {
  return TRUE;
}
BOOL CSolTreeGridDataProvider::OnAtDataStart(BOOL) { return TRUE; }
BOOL CSolTreeGridDataProvider::OnAtDataEnd(BOOL) { return TRUE; }
ULONG CSolTreeGridDataProvider::GetVirtualColumnCount() const { return GetColumnTotal(); }
ULONG CSolTreeGridDataProvider::GetVirtualRowCount() const { return GetRowTotal(); }

INT CSolTreeGridDataProvider::GetIconCount() const { return Storage().GetIconCount(); }
CSolCmdIcon* CSolTreeGridDataProvider::GetIcon(INT nIndex) { return Storage().GetIcon(nIndex); }
INT CSolTreeGridDataProvider::InsertIcon(CSolCmdIcon* pIcon, INT nIndex, BOOL bCopyIcon) {
  return Storage().InsertIcon(pIcon, nIndex, bCopyIcon);
}
INT CSolTreeGridDataProvider::RemoveIcons(INT nIndex, INT nCount) {
  return Storage().RemoveIcons(nIndex, nCount);
}

BOOL CSolTreeGridDataProvider::Sort(BOOL, IDataProviderEvents*) { return TRUE; }
BOOL CSolTreeGridDataProvider::SetSortOrder(const CSolGridDataSortOrder&, BOOL, IDataProviderEvents*) {
  return TRUE;
}
BOOL CSolTreeGridDataProvider::GetSortOrder(CSolGridDataSortOrder&, BOOL) const { return TRUE; }
BOOL CSolTreeGridDataProvider::MoveItem(BOOL, ULONG, ULONG, IDataProviderEvents*) { return TRUE; }

// The tree.

CSolTreeGridCellNode* CSolTreeGridDataProvider::TreeGetRoot() {
  TreeGetStorage();
  return m_pRoot;
}

CSolTreeGridCellNode* CSolTreeGridDataProvider::TreeGetNodeAtRow(ULONG nRowNo) {
  const LONG row = TreeMapRow(nRowNo);
  if (row < 0) return nullptr;
  CSolGridCell* pCell = Storage().GetCell(0, ULONG(row), nullptr, true, true);
  // Reserved rows map to a storage row as well, so it is this check on the cell in column 0 that
  // keeps them from being taken for nodes.
  if (!pCell || !pCell->IsKindOf(RUNTIME_CLASS(CSolTreeGridCellNode))) return nullptr;
  return static_cast<CSolTreeGridCellNode*>(pCell);
}

// Takes a data row, counted without the reserved rows, unlike TreeGetNodeAtRow.
int CSolTreeGridDataProvider::TreeGetNodeIndent(ULONG nDataRow) {
  if (nDataRow >= m_displayed.size()) return 0;
  int64_t indent = 0;
  // Stops at the node without a parent, so the root's own indent is not added.
  for (const CSolTreeGridCellNode* n = m_displayed[nDataRow]; n && n->GetParentNode(); n = n->GetParentNode())
    indent += n->GetIndent();
  // The sum is kept in 64 bits and clamped, so large indents on a deep path cannot overflow the
  // int.
  return int(std::max<int64_t>(INT_MIN, std::min<int64_t>(indent, INT_MAX)));
}

// The adapter's methods use m_storage directly and count in storage rows; the tree methods call
// TreeGetRoot before they build one.
unsigned long CSolTreeGridDataProvider::StorageRows::ReservedRows() { return owner.StorageReservedRows(); }

bool CSolTreeGridDataProvider::StorageRows::InsertRows(unsigned long at, unsigned long n) {
  return owner.m_storage.InsertRows(at, n) != FALSE;
}

// Asks for the cell in the hidden column with the node class, which gives the row its node. Null
// tells the model that the row got no node.
CSolTreeGridCellNode* CSolTreeGridDataProvider::StorageRows::MakeNode(unsigned long row) {
  CSolGridCell* pCell = owner.m_storage.GetCell(0, row, RUNTIME_CLASS(CSolTreeGridCellNode), true, true);
  if (!pCell || !pCell->IsKindOf(RUNTIME_CLASS(CSolTreeGridCellNode))) return nullptr;
  return static_cast<CSolTreeGridCellNode*>(pCell);
}

// Goes to the storage itself, because the provider's own RemoveRows always refuses.
void CSolTreeGridDataProvider::StorageRows::DeleteRows(unsigned long at, unsigned long n) {
  owner.m_storage.RemoveRows(at, n);
}

CSolTreeGridCellNode* CSolTreeGridDataProvider::TreeInsertNodes(CSolTreeGridCellNode* pParent, int nPosition,
                                                                int nCount) {
  CSolTreeGridCellNode* root = TreeGetRoot();
  if (!root) return nullptr;
  StorageRows rows{*this};
  return rules::TreeInsertNodes(rows, m_displayed, root, pParent, nPosition, nCount);
}

int CSolTreeGridDataProvider::TreeRemoveNode(CSolTreeGridCellNode* pNode, BOOL bKeepNode) {
  CSolTreeGridCellNode* root = TreeGetRoot();
  if (!root || !pNode) return 0;
  StorageRows rows{*this};
  return rules::TreeRemoveNode(rows, m_displayed, root, pNode, bKeepNode != FALSE);
}

// No StorageRows is passed: only the shown array and the nodes are at hand, so the cells of hidden
// rows stay where they are.
BOOL CSolTreeGridDataProvider::TreeExpandNode(CSolTreeGridCellNode* pNode, int nMode) {
  return rules::TreeExpandNode(m_displayed, TreeGetRoot(), pNode, nMode);
}

int CSolTreeGridDataProvider::TreeGetDisplayedCount() const { return int(m_displayed.size()); }

ULONG CSolTreeGridDataProvider::TreeMapColumn(ULONG nColNo) const {
  return nColNo + TreeGetHiddenColumnCount();
}

// Example with one reserved row and nodes A, its hidden child B, then C: row 0 gives storage row
// 1. Row 1 is A, index 0 among all nodes, so 0 + 1 + 1 = 2. Row 2 is C, index 2 because B counts,
// so 2 + 1 + 1 = 4.
LONG CSolTreeGridDataProvider::TreeMapRow(ULONG nRowNo) {
  ULONG reserved = 0;
  GetReservedCounts(nullptr, &reserved);
  if (nRowNo < reserved) return LONG(nRowNo + 1);
  const ULONG index = nRowNo - reserved;
  if (index >= m_displayed.size()) return -1;
  return LONG(m_displayed[index]->GetRowIndex(false)) + LONG(reserved) + 1;
}

CSolGridCell* CSolTreeGridDataProvider::TreeGetNodeCell(CSolTreeGridCellNode* pNode, ULONG nColNo,
                                                        CRuntimeClass* pInitRTC, bool bAutoFindValue,
                                                        bool bUseColumnDefaultValue) {
  // The root answers row index 0, the same as the first node, so without this check it would get
  // that node's cells.
  if (!pNode || pNode == TreeGetRoot() || !pNode->GetParentNode()) return nullptr;
  // Counts among all nodes and skips the shown array, so the cells of a node under a collapsed
  // parent can be reached too.
  const ULONG row = ULONG(pNode->GetRowIndex(false)) + StorageReservedRows();
  return m_storage.GetCell(TreeMapColumn(nColNo), row, pInitRTC, bAutoFindValue, bUseColumnDefaultValue);
}
