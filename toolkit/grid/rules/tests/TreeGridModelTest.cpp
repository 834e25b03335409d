// The tree grid's model over plain nodes and a plain row storage: counts, the shown rows and
// the storage rows after inserts, removals, expands and collapses, each checked against a naive
// recount of the whole tree.
#include "toolkit/grid/rules/TreeGridModel.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace kv::toolkit {
namespace {

// m_tree holds the links and counts that the tree functions work on, while id serves just the
// tests. The root keeps 0; other nodes get their number from MakeNode.
struct PlainNode {
  TreeLinks<PlainNode> m_tree;
  int id = 0;
};

// One row per node after the reserved rows, as the provider's cell storage keeps them.
struct PlainStorage {
  // Owns the nodes. Row 0 is the root's reserved row, and inserted rows are null until MakeNode
  // fills them.
  std::vector<PlainNode*> rows;
  unsigned long reserved = 1;
  int nextId = 1;
  int refuseAfter = -1;  // MakeNode fails once this many more nodes were made

  ~PlainStorage() {
    for (PlainNode* n : rows) delete n;
  }
  unsigned long ReservedRows() { return reserved; }
  bool InsertRows(unsigned long at, unsigned long n) {
    if (at > rows.size()) return false;
    rows.insert(rows.begin() + at, n, nullptr);
    return true;
  }
  PlainNode* MakeNode(unsigned long row) {
    if (row >= rows.size() || refuseAfter == 0) return nullptr;
    // Counts down to 0 and stays there, so later calls fail as well; -1 is not counted and means
    // no limit.
    if (refuseAfter > 0) --refuseAfter;
    // A row that already has a node keeps it and just gets a new id.
    if (!rows[row]) rows[row] = new PlainNode;
    rows[row]->id = nextId++;
    return rows[row];
  }
  void DeleteRows(unsigned long at, unsigned long n) {
    // Rows can still be null when an insert is undone halfway, and deleting null does nothing.
    for (unsigned long i = at; i < at + n && i < rows.size(); ++i) delete rows[i];
    // The end is cut to the size, but at itself has to lie within rows.
    rows.erase(rows.begin() + at, rows.begin() + std::min<size_t>(at + n, rows.size()));
  }
};

struct PlainTree {
  PlainStorage storage;
  // Borrowed pointers in display order, without the root. storage owns the nodes, so a node
  // deleted there has to leave this list too.
  std::vector<PlainNode*> shown;
  PlainNode* root;

  PlainTree() {
    // The root goes in before any insert, because row 0 counts as reserved and the checks start
    // after it.
    storage.rows.push_back(new PlainNode);
    root = storage.rows[0];
  }
  // A null parent means the root, and -1 appends. The answer is the first of the new nodes, or
  // null if the insert failed or count is 0.
  PlainNode* Insert(PlainNode* parent, int position, int count = 1) {
    return TreeInsertNodes(storage, shown, root, parent, position, count);
  }
  // With keep, just what lies below the node goes. The answer counts the descendants and leaves
  // out the node itself.
  int Remove(PlainNode* node, bool keep) { return TreeRemoveNode(storage, shown, root, node, keep); }
  bool Expand(PlainNode* node, int mode) { return TreeExpandNode(shown, root, node, mode); }
  // The naive recount, and every node in the storage row its index among all nodes names.
  std::string Check() const {
    // Links and counts are checked first, since the row checks below build on the total and on
    // RowIndex.
    std::string why = TreeCheckModel(root, shown);
    if (!why.empty()) return why;
    if (storage.rows.size() != storage.reserved + size_t(root->m_tree.total)) return "storage row count";
    for (size_t row = storage.reserved; row < storage.rows.size(); ++row) {
      const PlainNode* n = storage.rows[row];
      // Rows cover hidden nodes as well, so a node's index among all nodes plus the reserved rows
      // must lead back to it.
      if (!n || size_t(tree::RowIndex(n, false)) != row - storage.reserved) return "storage row mapping";
    }
    return std::string();
  }
  std::vector<int> ShownIds() const {
    std::vector<int> ids;
    for (const PlainNode* n : shown) ids.push_back(n->id);
    return ids;
  }
};

// A tree a(a1(a1x, a1y), a2), b(b1): ids in insertion order.
struct SmallTree : PlainTree {
  PlainNode *a, *a1, *a2, *a1x, *a1y, *b, *b1;
  SmallTree() {
    // The ids become a 1, b 2, a1 3, a2 4, a1x 5, a1y 6 and b1 7, but the rows run depth-first: 1,
    // 3, 5, 6, 4, 2, 7. The pointers stay valid as rows shift, because the storage moves pointers
    // and not nodes.
    a = Insert(nullptr, -1);
    b = Insert(nullptr, -1);
    a1 = Insert(a, -1);
    a2 = Insert(a, -1);
    a1x = Insert(a1, -1);
    a1y = Insert(a1, -1);
    b1 = Insert(b, -1);
  }
};

TEST(TreeGridModel, ANewNodeIsExpandedAndChildrenOfACollapsedNodeAddNoRows) {
  SmallTree t;
  EXPECT_TRUE(tree::IsExpanded(t.b1));
  // The expanded flag says nothing about children: b1 has it set and still reports none.
  EXPECT_EQ(tree::ExpandState(t.b1), kTreeNoChildren);
  EXPECT_EQ(t.shown.size(), 7u);
  ASSERT_TRUE(t.Expand(t.a1, kTreeCollapse));
  const std::vector<int> before = t.ShownIds();
  // The three go between a1x and a1y, so a1's total rises from 2 to 5 while its displayed count
  // stays 0.
  PlainNode* hidden = t.Insert(t.a1, 1, 3);
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(tree::IsExpanded(hidden));
  EXPECT_FALSE(tree::IsDisplayed(hidden));
  EXPECT_EQ(t.ShownIds(), before) << "rows under a collapsed node are not shown";
  EXPECT_EQ(t.a1->m_tree.total, 5);
  EXPECT_EQ(t.a1->m_tree.displayed, 0);
  EXPECT_EQ(t.Check(), "");
}

TEST(TreeGridModel, CollapseTakesExactlyTheShownDescendantsAndExpandRestoresThemDepthFirst) {
  SmallTree t;
  ASSERT_TRUE(t.Expand(t.b, kTreeCollapse));   // b stays collapsed while a goes and comes back
  const std::vector<int> full = t.ShownIds();  // a a1 a1x a1y a2 b
  ASSERT_EQ(full.size(), 6u);
  ASSERT_TRUE(t.Expand(t.a, kTreeCollapse));
  EXPECT_EQ(t.ShownIds(), (std::vector<int>{t.a->id, t.b->id}));
  EXPECT_EQ(t.root->m_tree.displayed, 2);
  EXPECT_EQ(t.Check(), "");
  ASSERT_TRUE(t.Expand(t.a, kTreeExpand));
  EXPECT_EQ(t.ShownIds(), full) << "a1 stayed expanded: its children come back with it";
  EXPECT_EQ(t.Check(), "");
  // A collapsed grandchild keeps its rows hidden when its parent comes back.
  ASSERT_TRUE(t.Expand(t.a1, kTreeCollapse));
  // The first toggle collapses a and the second brings it back. Neither touches a1's own flag, so
  // a1x and a1y stay out.
  ASSERT_TRUE(t.Expand(t.a, kTreeToggle));
  ASSERT_TRUE(t.Expand(t.a, kTreeToggle));
  EXPECT_EQ(t.ShownIds(), (std::vector<int>{t.a->id, t.a1->id, t.a2->id, t.b->id}));
  EXPECT_EQ(t.Check(), "");
}

TEST(TreeGridModel, ExpandingAHiddenNodeThenItsAncestorsEqualsTheOtherOrder) {
  SmallTree first, second;
  // Taken by pointer, since a copied tree would leave two storages deleting the same nodes.
  for (SmallTree* t : {&first, &second}) {
    ASSERT_TRUE(t->Expand(t->a1, kTreeCollapse));
    ASSERT_TRUE(t->Expand(t->a, kTreeCollapse));
  }
  // Answers true although no row appears: the flag changes now and takes effect once a is
  // expanded.
  EXPECT_TRUE(first.Expand(first.a1, kTreeExpand));
  EXPECT_EQ(first.Check(), "");
  EXPECT_TRUE(first.Expand(first.a, kTreeExpand));
  EXPECT_TRUE(second.Expand(second.a, kTreeExpand));
  EXPECT_TRUE(second.Expand(second.a1, kTreeExpand));
  EXPECT_EQ(first.ShownIds(), second.ShownIds());
  EXPECT_EQ(first.ShownIds().size(), 7u);
  EXPECT_EQ(first.Check(), "");
  EXPECT_EQ(second.Check(), "");
}

TEST(TreeGridModel, ExpandModesAnswerWhetherTheyChangedAnything) {
  struct Case {
    bool expandedBefore;
    int mode;
    bool answer;
    bool expandedAfter;
  } cases[] = {
      {true, kTreeCollapse, true, false},
      {false, kTreeCollapse, false, false},
      {true, kTreeExpand, false, true},
      {false, kTreeExpand, true, true},
      {true, kTreeToggle, true, false},
      {false, kTreeToggle, true, true},
      {true, 0, true, false},
      {false, 7, false, false},
  };
  // The answer tells whether the flag changed. In this table modes 0 and 7 act like a collapse: 0
  // closes an expanded node, and 7 finds nothing to do on a collapsed one.
  for (const Case& c : cases) {
    SmallTree t;
    if (!c.expandedBefore) {
      ASSERT_TRUE(t.Expand(t.a1, kTreeCollapse));
    }
    EXPECT_EQ(t.Expand(t.a1, c.mode), c.answer) << c.mode << " " << c.expandedBefore;
    EXPECT_EQ(tree::IsExpanded(t.a1), c.expandedAfter);
    EXPECT_EQ(t.Check(), "");
  }
}

TEST(TreeGridModel, InsertPositionsAppendForMinusOneAndPastTheEnd) {
  struct Case {
    int position;
    int expectedIndex;
  } cases[] = {{0, 0}, {1, 1}, {2, 2}, {-1, 2}, {9, 2}};
  for (const Case& c : cases) {
    SmallTree t;
    PlainNode* n = t.Insert(t.a, c.position, 2);
    ASSERT_NE(n, nullptr);
    // a1 and a2 are already there, so -1 and 9 both give index 2 for the first new node, and the
    // second follows it.
    EXPECT_EQ(tree::IndexInParent(n), c.expectedIndex) << c.position;
    EXPECT_EQ(t.a->m_tree.children.size(), 4u);
    EXPECT_EQ(t.Check(), "") << c.position;
  }
  SmallTree t;
  EXPECT_EQ(t.Insert(t.a, 0, 0), nullptr) << "no nodes";
  // The first of the three nodes below is made and the second refused, so the undo has to remove a
  // finished node as well as empty rows.
  t.storage.refuseAfter = 1;
  const std::vector<int> before = t.ShownIds();
  EXPECT_EQ(t.Insert(t.b1, 0, 3), nullptr) << "a node that cannot be made undoes the insert";
  EXPECT_EQ(t.ShownIds(), before);
  EXPECT_EQ(t.Check(), "");
}

TEST(TreeGridModel, RemovingWithKeepNodeEmptiesTheNodeAndCountsTheRows) {
  {
    SmallTree t;  // shown and expanded: the node keeps its row and its flag
    EXPECT_EQ(t.Remove(t.a, true), 4);
    EXPECT_EQ(t.ShownIds(), (std::vector<int>{t.a->id, t.b->id, t.b1->id}));
    EXPECT_TRUE(tree::IsExpanded(t.a));
    EXPECT_EQ(tree::ExpandState(t.a), kTreeNoChildren);
    EXPECT_EQ(t.Check(), "");
  }
  {
    SmallTree t;  // subtree hidden: the emptied node loses its expanded flag
    ASSERT_TRUE(t.Expand(t.a, kTreeCollapse));
    // The same four descendants are counted though none was shown, so the answer cannot be taken
    // from the shown list.
    EXPECT_EQ(t.Remove(t.a, true), 4);
    EXPECT_FALSE(tree::IsExpanded(t.a));
    EXPECT_EQ(t.ShownIds(), (std::vector<int>{t.a->id, t.b->id, t.b1->id}));
    EXPECT_EQ(t.Check(), "");
  }
  {
    SmallTree t;  // a hidden node removed whole; the root removed keeps itself
    ASSERT_TRUE(t.Expand(t.a, kTreeCollapse));
    EXPECT_EQ(t.Remove(t.a1, false), 2);
    EXPECT_EQ(t.a->m_tree.children.size(), 1u);
    // a2 has become the first child; an old back link would point at the deleted a1.
    EXPECT_EQ(t.a2->m_tree.prev, nullptr);
    EXPECT_EQ(t.Check(), "");
    // a, a2, b and b1 are left to count. The root stays although keep is false, and so does its
    // reserved row.
    EXPECT_EQ(t.Remove(t.root, false), 4);
    EXPECT_TRUE(t.shown.empty());
    EXPECT_EQ(t.storage.rows.size(), 1u);
    EXPECT_EQ(t.Check(), "");
    EXPECT_NE(t.Insert(nullptr, -1), nullptr) << "the emptied root still shows new children";
    EXPECT_EQ(t.shown.size(), 1u);
  }
}

TEST(TreeGridModel, TwoThousandRandomStepsKeepTheCounts) {
  for (unsigned seed : {1u, 2u, 3u}) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> script(2000 * 4);
    // The standard fixes the raw output of mt19937, unlike that of the distribution classes, so a
    // seed replays the same script on every platform.
    for (uint8_t& b : script) b = uint8_t(rng());
    PlainTree t;
    std::string why;
    // The callback leaves the reason in why and answers false on a fault, so the message below can
    // name both the fault and the step count reached.
    const int steps = TreeRunScript(t.storage, t.shown, t.root, script.data(), script.size(), 2000, 400, [&] {
      why = t.Check();
      return why.empty();
    });
    EXPECT_EQ(why, "") << "seed " << seed << " step " << steps;
    EXPECT_EQ(steps, 2000);
  }
}

TEST(TreeGridModel, AChainFiveThousandDeepNeedsNoRecursion) {
  PlainTree t;
  PlainNode* top = t.Insert(nullptr, -1);
  PlainNode* n = top;
  // Each node becomes the only child of the one before, so a function that recursed once per level
  // would nest 5000 calls.
  for (int i = 0; i < 5000; ++i) n = t.Insert(n, -1);
  EXPECT_EQ(t.shown.size(), 5001u);
  EXPECT_EQ(tree::RowIndex(n, false), 5000);
  EXPECT_TRUE(t.Expand(top, kTreeCollapse));
  EXPECT_EQ(t.shown.size(), 1u);
  EXPECT_TRUE(t.Expand(top, kTreeExpand));
  EXPECT_EQ(t.shown.size(), 5001u);
  // 5000 and not 5001, since top is removed too but not counted.
  EXPECT_EQ(t.Remove(top, false), 5000);
  EXPECT_TRUE(t.shown.empty());
  EXPECT_EQ(t.Check(), "");
}

}  // namespace
}  // namespace kv::toolkit
