// The tree grid's provider over its cell storage, without a window: where outer and data rows
// live in the storage, what it refuses, the node cells, and random inserts, removals, expands
// and collapses checked against a naive recount and against the storage rows.
#include "toolkit/grid/data/CSolTreeGridDataProvider.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "toolkit/grid/data/CSolAlloc.h"
#include "toolkit/grid/data/CSolGCE.h"

namespace {

namespace rules = kv::toolkit;

// Every node in the storage row its index among all nodes names.
std::string CheckStorage(CSolTreeGridDataProvider& provider) {
  // Returns the first mismatch as text, or an empty string when tree and storage agree. The model
  // check comes first because the row checks below rely on the node counts and indexes it
  // verifies.
  CSolTreeGridCellNode* root = provider.TreeGetRoot();
  std::string why = rules::TreeCheckModel(root, provider.TreeGetDisplayedNodes());
  if (!why.empty()) return why;
  CSolGridDataProviderMemory& storage = provider.TreeGetStorage();
  ULONG reserved = 0;
  storage.GetReservedCounts(nullptr, &reserved);
  // Storage holds a row for nodes hidden under a collapsed parent too, so the count is over all
  // descendants, not just the displayed ones.
  if (storage.GetRowTotal() != reserved + ULONG(root->GetDescendantCount(false))) return "storage row count";
  for (ULONG row = reserved; row < storage.GetRowTotal(); ++row) {
    CSolGridCell* cell = storage.GetCell(0, row);
    if (!cell || !cell->IsKindOf(RUNTIME_CLASS(CSolTreeGridCellNode))) return "a node row without its node";
    // Column 0 of a storage row holds the node itself. With r reserved rows, storage row r must
    // hold the node whose index is 0, row r + 1 the node with index 1, and so on.
    if (ULONG(static_cast<CSolTreeGridCellNode*>(cell)->GetRowIndex(false)) != row - reserved)
      return "storage row mapping";
  }
  return std::string();
}

TEST(TreeGridProvider, OuterRowsShareTheRootsRowAndDataRowsFollowTheShownNodes) {
  CSolTreeGridDataProvider provider;
  CSolTreeGridCellNode* root = provider.TreeGetRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(provider.GetRowTotal(), 0u);
  ASSERT_TRUE(provider.InsertColumns(0, 2));
  EXPECT_EQ(provider.GetColumnTotal(), 2u);
  // What the grid does for one top outer row: the reserved counts, then the row at the front.
  EXPECT_FALSE(provider.SetReservedCounts(0, 1));
  ASSERT_TRUE(provider.InsertRows(0, 1));
  EXPECT_FALSE(provider.InsertRows(3, 1)) << "node rows come only from TreeInsertNodes";
  // Preset to 9 so that the zero expected for columns can only come from the call.
  ULONG columns = 9, rows = 9;
  provider.GetReservedCounts(&columns, &rows);
  EXPECT_EQ(columns, 0u);
  EXPECT_EQ(rows, 1u);

  // Position -1 appends. The shown order becomes a, a1, b, so with the outer row in front the
  // provider rows are 0 outer, 1 a, 2 a1, 3 b: four in total.
  CSolTreeGridCellNode* a = provider.TreeInsertNodes(nullptr, -1, 1);
  CSolTreeGridCellNode* b = provider.TreeInsertNodes(nullptr, -1, 1);
  CSolTreeGridCellNode* a1 = provider.TreeInsertNodes(a, -1, 1);
  ASSERT_TRUE(a && b && a1);
  EXPECT_EQ(provider.GetRowTotal(), 4u);
  CSolGridCell* header = provider.GetCell(1, 0, RUNTIME_CLASS(CSolGridCell), true, true);
  ASSERT_NE(header, nullptr);
  // Provider cell (1, 0) is storage cell (2, 1): one column further because storage column 0 holds
  // the nodes, and one row further down.
  EXPECT_EQ(provider.TreeGetStorage().GetCell(2, 1), header) << "the outer row lives in the root's row";
  CSolGridCell* bCell = provider.TreeGetNodeCell(b, 0, RUNTIME_CLASS(CSolGridCell), true, true);
  ASSERT_NE(bCell, nullptr);
  bCell->SetUserData(77);
  // Reaching the cell through its node and through its shown row must give the same object; b is
  // provider row 3 while a1 is shown.
  EXPECT_EQ(provider.GetCell(0, 3), bCell) << "data row 2 shows b";
  EXPECT_EQ(provider.TreeGetNodeAtRow(3), b);
  // Hiding a1 moves b up from provider row 3 to row 2. Its cell is found at the new row because
  // the cell belongs to the node and not to the row number.
  ASSERT_TRUE(provider.TreeExpandNode(a, rules::kTreeCollapse));
  EXPECT_EQ(provider.GetCell(0, 2), bCell) << "the cell follows its node's row";
  EXPECT_EQ(provider.TreeGetNodeCell(root, 0, nullptr, true, true), nullptr) << "the root owns no row cells";
  EXPECT_EQ(provider.TreeGetNodeCell(nullptr, 0, nullptr, true, true), nullptr);

  // A row past the shown nodes maps to nothing rather than raising.
  EXPECT_EQ(provider.TreeMapRow(3), -1);
  // The same arguments created the header cell above; past the end they must create nothing.
  EXPECT_EQ(provider.GetCell(0, 3, RUNTIME_CLASS(CSolGridCell), true, true), nullptr);
  EXPECT_EQ(provider.TreeGetNodeAtRow(40), nullptr);
  EXPECT_EQ(provider.TreeGetNodeIndent(40), 0);
  EXPECT_EQ(provider.TreeGetNodeIndent(0), 19);
  EXPECT_FALSE(provider.SetCellRange(0, 9, 1, 1, header));

  EXPECT_FALSE(provider.RemoveRows(0, 1));
  EXPECT_FALSE(provider.RemoveColumns(0, 1));
  // Sort and MoveItem answer TRUE here, and the closing storage check shows that neither upsets
  // the match between nodes and rows.
  EXPECT_TRUE(provider.Sort(FALSE));
  EXPECT_TRUE(provider.MoveItem(FALSE, 1, 2));
  EXPECT_EQ(CheckStorage(provider), "");
}

TEST(TreeGridProvider, NodesAreCellsWithExtentsThatCloneWithoutTheirLinks) {
  CSolTreeGridDataProvider provider;
  // Asks for two nodes and gets the first; the second is reached below as its next sibling.
  CSolTreeGridCellNode* a = provider.TreeInsertNodes(nullptr, -1, 2);
  ASSERT_NE(a, nullptr);
  INT current = 0, maximum = 0;
  // The second argument selects the value: 0 gives the current extent and 1 the maximum.
  a->GetExtent(current, 0);
  a->GetExtent(maximum, 1);
  EXPECT_EQ(current, ::GetSystemMetrics(SM_CYHSCROLL) + 1);
  EXPECT_EQ(maximum, 0x7FFF);
  EXPECT_EQ(a->GetIndent(), 19);
  EXPECT_TRUE(a->IsExpanded());
  a->SetUserData(5);
  // Without an allocator the copy is an ordinary heap cell and not a node. It keeps the user data,
  // and the caller must delete it.
  CSolGridCell* plain = a->Clone();
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->GetRuntimeClass(), &CSolGCE<CSolGridCell>::classCSolGCE);
  EXPECT_EQ(plain->GetUserData(), 5u);
  delete plain;
  CSolAlloc* alloc = CSolAlloc::Create(16, FALSE, nullptr, TRUE);
  ASSERT_NE(alloc, nullptr);
  // With an allocator the copy stays a node but has no parent or sibling, so it is not part of the
  // tree it was copied from.
  CSolGridCell* placed = a->Clone(alloc);
  ASSERT_NE(placed, nullptr);
  ASSERT_TRUE(placed->IsKindOf(RUNTIME_CLASS(CSolTreeGridCellNode)));
  auto* node = static_cast<CSolTreeGridCellNode*>(placed);
  EXPECT_EQ(node->GetParentNode(), nullptr);
  EXPECT_EQ(node->GetNextSiblingNode(), nullptr);
  EXPECT_EQ(node->GetUserData(), 5u);
  // The placed cell goes back through the allocator that made it, before that allocator is
  // released.
  CSolGridCell::DestroyCell(placed, alloc);
  alloc->Release();
  EXPECT_EQ(a->GetChildAt(0), nullptr) << "an index outside the children answers null";
  EXPECT_EQ(provider.TreeGetRoot()->GetChildAt(-1), nullptr);
  EXPECT_EQ(provider.TreeGetRoot()->GetChildAt(1), a->GetNextSiblingNode());
}

TEST(TreeGridProvider, TwoThousandRandomStepsKeepCountsRowsAndStorage) {
  // Fixed seeds make the same script of steps on each run, so a failure can be repeated.
  for (unsigned seed : {7u, 8u}) {
    CSolTreeGridDataProvider provider;
    ASSERT_TRUE(provider.InsertColumns(0, 1));
    provider.SetReservedCounts(0, 1);
    ASSERT_TRUE(provider.InsertRows(0, 1));
    std::mt19937 rng(seed);
    // Four bytes drive a step: the operation, two for the node, low byte first, and one argument.
    std::vector<uint8_t> script(2000 * 4);
    for (uint8_t& b : script) b = uint8_t(rng());
    std::string why;
    int steps = 0;
    for (size_t at = 0; at + 4 <= script.size() && why.empty(); at += 4, ++steps) {
      CSolTreeGridCellNode* root = provider.TreeGetRoot();
      const int total = root->GetDescendantCount(false);
      // There are total + 1 choices: 0 is the root, and k is the node with index k - 1 among all
      // nodes. The root is thus offered to removal and collapse as well.
      const int pick = (script[at + 1] | (script[at + 2] << 8)) % (total + 1);
      CSolTreeGridCellNode* node = pick == 0 ? root : rules::TreeNodeAtAllIndex(root, pick - 1);
      const uint8_t arg = script[at + 3];
      int op = script[at] % 5;
      // Inserts are two of the five operations and ask for up to four nodes each. From 400 nodes
      // on they turn into removals, which keeps the tree small enough to check after each step.
      if ((op == 0 || op == 3) && total >= 400) op = 1;
      // The position runs from -1 to the child count: with 3 children, arg % 5 - 1 gives -1 to 3.
      // The top two bits of the argument give a count of 1 to 4.
      if (op == 0 || op == 3)
        provider.TreeInsertNodes(node, int(arg % (node->GetChildCount() + 2)) - 1, 1 + (arg >> 6));
      else if (op == 1)
        provider.TreeRemoveNode(node, arg & 1);
      else
        provider.TreeExpandNode(node, 1 + arg % 3);
      why = CheckStorage(provider);
      // The 1 is the outer row inserted at the start; collapsed nodes count in the storage but not
      // here.
      if (why.empty() && provider.GetRowTotal() != 1 + ULONG(provider.TreeGetDisplayedCount()))
        why = "row total";
    }
    // The loop stops after the first failing step and has already counted it, so the number
    // printed starts at 1.
    EXPECT_EQ(why, "") << "seed " << seed << " step " << steps;
  }
}

}  // namespace
