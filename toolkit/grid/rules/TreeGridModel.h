// The tree grid's model without a window: tree nodes that count all their descendants and the
// descendants shown below them, the array of shown nodes in row order, and a storage that keeps
// one row per node in depth-first order whether the node is shown or not. The tree grid's data
// provider runs it over its cell storage with its node cells; the tests and the fuzz target run
// it over plain nodes.
//
// A node type N holds a TreeLinks<N> named m_tree. The storage type S answers:
//   unsigned long ReservedRows();                       rows before the first node's row
//   bool InsertRows(unsigned long at, unsigned long n);  empty rows
//   N* MakeNode(unsigned long row);                     the node that lives in a row (null: failed)
//   void DeleteRows(unsigned long at, unsigned long n);  frees the nodes of the rows
//
// The counts keep one invariant at all times: a collapsed node shows 0 descendants, an expanded
// one the sum over its children of 1 + the child's shown count. Nothing here recurses: every
// walk over a subtree keeps its own stack, so a tree as deep as it is large is no danger.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kv::toolkit {

constexpr int kTreeDefaultIndent = 19;
constexpr uint32_t kTreeNodeExpanded = 1;
// Expand modes.
enum : int { kTreeCollapse = 1, kTreeExpand = 2, kTreeToggle = 3 };
// Expand states.
enum : int { kTreeNoChildren = 0, kTreeExpanded = 1, kTreeCollapsed = 2 };
// A bound on the nodes of one tree: counts stay far from overflowing an int.
constexpr int kTreeMaxNodes = 0x3FFFFFFF;

template <class N>
struct TreeLinks {
  int total = 0;      // all descendants
  int displayed = 0;  // descendants shown while this node's row is shown
  std::vector<N*> children;
  N* parent = nullptr;
  N* next = nullptr;
  N* prev = nullptr;
  int indent = kTreeDefaultIndent;
  uint32_t flags = kTreeNodeExpanded;  // a new node is expanded
};

namespace tree {

template <class N>
bool IsExpanded(const N* n) {
  return (n->m_tree.flags & kTreeNodeExpanded) != 0;
}

template <class N>
void SetExpandedFlag(N* n, bool expanded) {
  n->m_tree.flags = expanded ? (n->m_tree.flags | kTreeNodeExpanded) : (n->m_tree.flags & ~kTreeNodeExpanded);
}

template <class N>
int ExpandState(const N* n) {
  if (n->m_tree.children.empty()) return kTreeNoChildren;
  return IsExpanded(n) ? kTreeExpanded : kTreeCollapsed;
}

// Shown when every ancestor is expanded; the root always is.
template <class N>
bool IsDisplayed(const N* n) {
  for (const N* p = n->m_tree.parent; p; p = p->m_tree.parent)
    if (!IsExpanded(p)) return false;
  return true;
}

// The node's row among all nodes or among the shown ones; the root is no row and answers 0.
// Walks up through the previous siblings, reading their counts, never their subtrees.
template <class N>
int RowIndex(const N* n, bool displayed) {
  int64_t index = 0;
  for (const N* x = n; x && x->m_tree.parent; x = x->m_tree.parent) {
    for (const N* s = x->m_tree.prev; s; s = s->m_tree.prev)
      index += 1 + int64_t(displayed ? s->m_tree.displayed : s->m_tree.total);
    if (x != n) index += 1;
  }
  return int(std::min<int64_t>(index, INT_MAX));
}

// The position in the parent's children; 0 when absent or at the root.
template <class N>
int IndexInParent(const N* n) {
  const N* parent = n->m_tree.parent;
  if (!parent) return 0;
  const auto& children = parent->m_tree.children;
  for (size_t i = 0; i < children.size(); ++i)
    if (children[i] == n) return int(i);
  return 0;
}

// The descendants shown below n when n is expanded, counted from the children and their flags
// without the stored counts.
template <class N>
int CountDisplayedDescendants(const N* n) {
  int64_t count = 0;
  std::vector<const N*> pending{n};
  while (!pending.empty()) {
    const N* x = pending.back();
    pending.pop_back();
    for (const N* child : x->m_tree.children) {
      ++count;
      if (IsExpanded(child) && !child->m_tree.children.empty()) pending.push_back(child);
    }
  }
  return int(std::min<int64_t>(count, INT_MAX));
}

// Writes the nodes shown below n (n taken as expanded) into out from index on, in row order;
// never past the end of out. Answers the index after the last one written.
template <class N>
size_t CollectDisplayed(const N* n, std::vector<N*>& out, size_t index) {
  std::vector<std::pair<const N*, size_t>> stack{{n, 0}};
  while (!stack.empty() && index < out.size()) {
    auto& top = stack.back();
    const auto& children = top.first->m_tree.children;
    if (top.second >= children.size()) {
      stack.pop_back();
      continue;
    }
    N* child = children[top.second++];
    out[index++] = child;
    if (IsExpanded(child) && !child->m_tree.children.empty()) stack.emplace_back(child, 0);
  }
  return index;
}

// From n up to the root: a childless node loses its expanded flag and its counts (the root
// keeps its flag: it always shows its children), an expanded node shows what its children
// show, a collapsed one nothing.
template <class N>
void RecountChain(N* n) {
  for (N* x = n; x; x = x->m_tree.parent) {
    auto& t = x->m_tree;
    if (t.children.empty()) {
      if (t.parent) SetExpandedFlag(x, false);
      t.total = t.displayed = 0;
    } else if (IsExpanded(x)) {
      int64_t sum = 0;
      for (const N* child : t.children) sum += 1 + int64_t(child->m_tree.displayed);
      t.displayed = int(std::min<int64_t>(sum, INT_MAX));
    } else {
      t.displayed = 0;
    }
  }
}

template <class N>
void AddToCounts(N* n, int count, bool total) {
  for (N* x = n; x; x = x->m_tree.parent) {
    x->m_tree.displayed += count;
    if (total) x->m_tree.total += count;
  }
}

template <class N>
void AddToTotal(N* n, int count) {
  for (N* x = n; x; x = x->m_tree.parent) x->m_tree.total += count;
}

// Removes a run of the shown array, clamped to what it holds.
template <class N>
void EraseShown(std::vector<N*>& shown, int64_t at, int64_t count) {
  if (at < 0 || count <= 0 || at >= int64_t(shown.size())) return;
  const int64_t end = std::min<int64_t>(at + count, int64_t(shown.size()));
  shown.erase(shown.begin() + at, shown.begin() + end);
}

}  // namespace tree

// Inserts count new nodes under parent (null: the root) at position (-1 or past the end:
// appended). The first new node, or null when nothing was inserted (count 0, too many nodes,
// the storage refused a row or a node).
template <class N, class S>
N* TreeInsertNodes(S& storage, std::vector<N*>& shown, N* root, N* parent, int position, int count) {
  if (count <= 0 || !root) return nullptr;
  if (!parent) parent = root;
  if (int64_t(root->m_tree.total) + count > kTreeMaxNodes) return nullptr;
  auto& siblings = parent->m_tree.children;
  const int n = int(siblings.size());
  if (position < 0 || position > n) position = n;
  const bool isRoot = parent == root;
  const unsigned long r = storage.ReservedRows();
  const N* anchor = parent;
  int64_t allOffset = 0, shownOffset = 0;
  if (position == 0) {
    allOffset = shownOffset = isRoot ? 0 : 1;
  } else if (position == n) {
    allOffset = int64_t(parent->m_tree.total) + (isRoot ? 0 : 1);
    shownOffset = int64_t(parent->m_tree.displayed) + (isRoot ? 0 : 1);
  } else {
    anchor = siblings[size_t(position)];
  }
  const int64_t s = int64_t(r) + tree::RowIndex(anchor, false) + allOffset;
  const bool visible = tree::IsDisplayed(parent) && tree::IsExpanded(parent);
  const int64_t v = visible ? tree::RowIndex(anchor, true) + shownOffset : -1;
  if (!storage.InsertRows((unsigned long)s, (unsigned long)count)) return nullptr;
  std::vector<N*> made(size_t(count), nullptr);
  for (int i = 0; i < count; ++i) {
    made[size_t(i)] = storage.MakeNode((unsigned long)(s + i));
    if (!made[size_t(i)]) {
      storage.DeleteRows((unsigned long)s, (unsigned long)count);
      return nullptr;
    }
  }
  if (visible) {
    const int64_t at = std::min<int64_t>(v, int64_t(shown.size()));
    shown.insert(shown.begin() + at, made.begin(), made.end());
  }
  siblings.insert(siblings.begin() + position, made.begin(), made.end());
  for (int i = position; i < position + count; ++i) {
    N* node = siblings[size_t(i)];
    node->m_tree.parent = parent;
    node->m_tree.prev = i > 0 ? siblings[size_t(i - 1)] : nullptr;
    node->m_tree.next = i + 1 < int(siblings.size()) ? siblings[size_t(i + 1)] : nullptr;
    if (node->m_tree.prev) node->m_tree.prev->m_tree.next = node;
    if (node->m_tree.next) node->m_tree.next->m_tree.prev = node;
  }
  if (visible) {
    tree::AddToCounts(parent, count, true);
  } else {
    tree::AddToTotal(parent, count);
    tree::RecountChain(parent);
  }
  return made.front();
}

// Removes the node's descendants and, unless keepNode (always kept: the root), the node.
// Answers the number of descendant rows removed (the node itself not counted).
template <class N, class S>
int TreeRemoveNode(S& storage, std::vector<N*>& shown, N* root, N* node, bool keepNode) {
  if (!node || !root) return 0;
  const unsigned long r = storage.ReservedRows();
  const bool isRoot = node == root;
  const bool keep = keepNode || isRoot;
  const int base = isRoot ? 0 : 1;
  auto& t = node->m_tree;
  const int all = tree::RowIndex(node, false);
  const bool visible = tree::IsDisplayed(node);
  const bool expanded = tree::IsExpanded(node);
  const int row = visible ? tree::RowIndex(node, true) : 0;
  const int removed = t.total;
  if (removed > 0) {
    // The descendants' rows are one block after the node's own, shown or not.
    if (visible && expanded) {
      const int v = t.displayed;
      tree::EraseShown(shown, int64_t(row) + base, v);
      t.children.clear();
      tree::AddToCounts(node, -v, false);
      tree::AddToTotal(node, -removed);
    } else {
      t.children.clear();
      tree::AddToTotal(node, -removed);
      tree::RecountChain(node);
    }
    storage.DeleteRows((unsigned long)(int64_t(r) + all + base), (unsigned long)removed);
  }
  if (keep) return removed;
  N* parent = t.parent;
  if (t.next) t.next->m_tree.prev = t.prev;
  if (t.prev) t.prev->m_tree.next = t.next;
  if (parent) {
    auto& siblings = parent->m_tree.children;
    const auto it = std::find(siblings.begin(), siblings.end(), node);
    if (it != siblings.end()) siblings.erase(it);
    if (visible) {
      tree::EraseShown(shown, row, 1);
      tree::AddToCounts(parent, -1, true);
    } else {
      tree::AddToTotal(parent, -1);
      tree::RecountChain(parent);
    }
  }
  storage.DeleteRows((unsigned long)(int64_t(r) + all), 1);
  return removed;
}

// Mode 1 collapses, 2 expands, 3 toggles; FALSE when the node already is as asked (or for
// another mode, when it is collapsed).
template <class N>
bool TreeExpandNode(std::vector<N*>& shown, N* root, N* node, int mode) {
  if (!node) return false;
  const bool expanded = tree::IsExpanded(node);
  bool expand;
  if (mode == kTreeToggle)
    expand = !expanded;
  else if (mode == kTreeExpand) {
    if (expanded) return false;
    expand = true;
  } else {
    if (!expanded) return false;
    expand = false;
  }
  // The root is no row: its shown descendants start at index 0.
  const int base = node == root ? 0 : 1;
  auto& t = node->m_tree;
  if (expand) {
    tree::SetExpandedFlag(node, true);
    const int c = tree::CountDisplayedDescendants(node);
    if (tree::IsDisplayed(node)) {
      const int64_t at = std::min<int64_t>(int64_t(node == root ? 0 : tree::RowIndex(node, true)) + base,
                                           int64_t(shown.size()));
      if (c > 0) {
        shown.insert(shown.begin() + at, size_t(c), nullptr);
        tree::CollectDisplayed(node, shown, size_t(at));
      }
      tree::AddToCounts(node, c - t.displayed, false);
    } else {
      t.displayed = c;
      tree::RecountChain(t.parent);
    }
    return true;
  }
  tree::SetExpandedFlag(node, false);
  const int c = t.displayed;
  if (tree::IsDisplayed(node)) {
    if (c > 0) tree::EraseShown(shown, int64_t(node == root ? 0 : tree::RowIndex(node, true)) + base, c);
    tree::AddToCounts(node, -c, false);
  } else {
    t.displayed = 0;
    tree::RecountChain(t.parent);
  }
  return true;
}

// The node whose row is index among all nodes (depth first), found through the counts; null
// past the end.
template <class N>
N* TreeNodeAtAllIndex(N* root, int64_t index) {
  if (!root || index < 0) return nullptr;
  N* x = root;
  for (;;) {
    N* found = nullptr;
    for (N* child : x->m_tree.children) {
      if (index == 0) return child;
      --index;
      if (index < child->m_tree.total) {
        found = child;
        break;
      }
      index -= child->m_tree.total;
    }
    if (!found) return nullptr;
    x = found;
  }
}

// Runs a script of operations, three or four bytes each, over a tree: an insert, a removal or
// an expand of a node chosen by its row among all nodes (the root as well). The tree is kept
// below maxNodes (an insert past it removes instead). After each step check (when given) is
// called and a false answer stops the run. Answers the steps run.
template <class N, class S, class Check>
int TreeRunScript(S& storage, std::vector<N*>& shown, N* root, const uint8_t* data, size_t size, int maxSteps,
                  int maxNodes, Check check) {
  size_t at = 0;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
  int steps = 0;
  while (at + 3 <= size && steps < maxSteps) {
    int op = next() % 5;
    const int pick = int(next()) | (int(next()) << 8);
    N* node = pick % (root->m_tree.total + 1) == 0
                  ? root
                  : TreeNodeAtAllIndex(root, int64_t(pick % (root->m_tree.total + 1)) - 1);
    const uint8_t arg = next();
    if ((op == 0 || op == 3) && root->m_tree.total >= maxNodes) op = 1;
    switch (op) {
      case 0:
      case 3: {
        const int n = int(node->m_tree.children.size());
        TreeInsertNodes(storage, shown, root, node, int(arg % (n + 2)) - 1, 1 + (arg >> 6));
        break;
      }
      case 1:
        TreeRemoveNode(storage, shown, root, node, (arg & 1) != 0);
        break;
      default:
        TreeExpandNode(shown, root, node, 1 + arg % 3);
        break;
    }
    ++steps;
    if (!check()) break;
  }
  return steps;
}

// A naive check of a whole tree: the counts recomputed from scratch, the shown array rebuilt by
// a depth-first walk, the parent and sibling links, and both row indexes of every node. An
// empty answer when all hold, else what differs first.
template <class N>
std::string TreeCheckModel(const N* root, const std::vector<N*>& shown) {
  if (!root) return "no root";
  struct Frame {
    const N* node;
    size_t next;
    int64_t total;
    int64_t displayed;
  };
  std::vector<const N*> expectShown;
  std::vector<Frame> stack{{root, 0, 0, 0}};
  int64_t allIndex = -1;  // the root is no row
  while (!stack.empty()) {
    Frame& f = stack.back();
    const auto& children = f.node->m_tree.children;
    if (f.next < children.size()) {
      const N* child = children[f.next];
      const N* before = f.next > 0 ? children[f.next - 1] : nullptr;
      const N* after = f.next + 1 < children.size() ? children[f.next + 1] : nullptr;
      ++f.next;
      if (child->m_tree.parent != f.node) return "a child's parent link is wrong";
      if (child->m_tree.prev != before || child->m_tree.next != after) return "a sibling link is wrong";
      ++allIndex;
      if (tree::RowIndex(child, false) != allIndex) return "a row index among all nodes is wrong";
      bool visible = true;
      for (const Frame& g : stack)
        if (!tree::IsExpanded(g.node)) visible = false;
      if (visible) {
        if (tree::RowIndex(child, true) != int64_t(expectShown.size())) return "a shown row index is wrong";
        expectShown.push_back(child);
      }
      stack.push_back({child, 0, 0, 0});
      continue;
    }
    const Frame done = f;
    stack.pop_back();
    const int64_t shownHere = tree::IsExpanded(done.node) ? done.displayed : 0;
    if (done.node->m_tree.total != done.total) return "a total count is wrong";
    if (done.node->m_tree.displayed != shownHere) return "a shown count is wrong";
    if (!stack.empty()) {
      stack.back().total += 1 + done.total;
      stack.back().displayed += 1 + shownHere;
    }
  }
  if (shown.size() != expectShown.size()) return "the shown array has the wrong size";
  for (size_t i = 0; i < shown.size(); ++i)
    if (shown[i] != expectShown[i]) return "the shown array is out of order";
  return std::string();
}

}  // namespace kv::toolkit
