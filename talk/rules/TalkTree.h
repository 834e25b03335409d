// The shape of a book's talks: which talk replies to which, rebuilt from the (id, parent id)
// pairs the talks carry, and the order in which a Talks document lists them. Talks come from
// servers, book files and users, so the pairs may name missing parents, repeat ids or form
// cycles; every talk still ends up in the tree exactly once and the tree stays a tree.
#pragma once

#include <string>
#include <vector>

namespace kv::talk {

// One talk as the rebuild sees it: its id and the id of the talk it replies to (empty for a
// top-level talk).
struct TalkLink {
  std::wstring id;
  std::wstring upperId;
};

// A run of indices (the replies of one talk).
struct IndexRange {
  const int* first;
  const int* last;
  const int* begin() const { return first; }
  const int* end() const { return last; }
  size_t size() const { return static_cast<size_t>(last - first); }
  int operator[](size_t k) const { return first[k]; }
};

// The tree of a list of talks; every index is a position in that list. The replies of all
// talks lie in one array, so that a tree of any size costs a few allocations.
struct TalkForest {
  std::vector<int> parent;      // -1 for a top-level talk
  std::vector<int> topLevel;    // in list order
  std::vector<int> replyStart;  // the replies of talk i are replyList[replyStart[i]] up to replyStart[i + 1]
  std::vector<int> replyList;   // each talk's replies in list order
  size_t size() const { return parent.size(); }
  IndexRange replies(int talk) const {
    return {replyList.data() + replyStart[talk], replyList.data() + replyStart[talk + 1]};
  }
};

// A talk replies to the talk whose id equals its upperId exactly (the first such talk when ids
// repeat); one whose parent is missing becomes top-level. A talk on a cycle of upperIds (one
// naming itself, or a chain that comes back to where it began) is kept top-level too, so that
// no talk is ever among its own replies; the talks that hang below a cycle keep their parents.
// Linear in the number of talks: each parent chain is walked once.
TalkForest BuildTalkForest(const std::vector<TalkLink>& talks);

// The same from the index of the talk each one names (-1 for none or a missing one), for a
// store that resolves its ids itself.
TalkForest BuildTalkForestFromTargets(const std::vector<int>& target);

// The talks depth first, as a Talks document lists them: a top-level talk, then each of its
// replies in order, each followed at once by its own replies, then the next top-level talk.
// Without recursion, so that a reply chain of any depth fits.
std::vector<int> DepthFirstOrder(const TalkForest& forest);

// Calls visit(node) for root and every node below it, a node before its replies and the
// replies in order, with an explicit stack instead of recursion. replyAt(node, i) answers the
// i-th reply of a node, or null past its last. The tree must not change during the walk.
template <class Node, class ReplyAt, class Visit>
void WalkSubtree(Node* root, ReplyAt replyAt, Visit visit) {
  if (!root) return;
  struct Step {
    Node* node;
    int next;
  };
  std::vector<Step> stack;
  visit(root);
  stack.push_back({root, 0});
  while (!stack.empty()) {
    Step& top = stack.back();
    Node* reply = replyAt(top.node, top.next);
    if (!reply) {
      stack.pop_back();
      continue;
    }
    ++top.next;
    visit(reply);
    stack.push_back({reply, 0});
  }
}

// root and every node below it in the order of WalkSubtree.
template <class Node, class ReplyAt>
std::vector<Node*> CollectSubtree(Node* root, ReplyAt replyAt) {
  std::vector<Node*> nodes;
  WalkSubtree(root, replyAt, [&nodes](Node* node) { nodes.push_back(node); });
  return nodes;
}

}  // namespace kv::talk
