/*
 * Checks how a flat list of talks, in which a reply names its parent by id, becomes a forest, and
 * in what order the forest is walked. Links turns short specs into the list, BuildTalkForest makes
 * the forest, and DepthFirstOrder gives list indices that Ids turns back into text.
 * ExpectSoundForest tests the rules that hold for any input, broken links and rings included. The
 * last test covers the walks over linked nodes, which reach replies through an accessor such as
 * ReplyAt.
 */
#include "talk/rules/TalkTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using kv::talk::BuildTalkForest;
using kv::talk::DepthFirstOrder;
using kv::talk::TalkForest;
using kv::talk::TalkLink;

// "B<A" is talk B replying to A; "A" is a top-level talk.
std::vector<TalkLink> Links(const std::vector<std::wstring>& specs) {
  std::vector<TalkLink> links;
  for (const std::wstring& spec : specs) {
    // The first "<" splits the spec, so an id in these tests cannot contain one. "B<" and "B" give
    // the same link: an empty upperId means top level, even when some talk has an empty id.
    const size_t mark = spec.find(L'<');
    if (mark == std::wstring::npos)
      links.push_back({spec, L""});
    else
      links.push_back({spec.substr(0, mark), spec.substr(mark + 1)});
  }
  return links;
}

std::wstring Ids(const std::vector<TalkLink>& links, const std::vector<int>& order) {
  std::wstring text;
  for (int index : order) {
    if (!text.empty()) text += L' ';
    // An empty id is shown as "-", since it would otherwise vanish from the expected text.
    text += links[index].id.empty() ? L"-" : links[index].id;
  }
  return text;
}

// Every talk is in the tree once, its parent holds it, and no talk is among its own replies.
void ExpectSoundForest(const std::vector<TalkLink>& links, const TalkForest& forest) {
  const size_t count = links.size();
  // The sizes are asserted before anything is indexed. In this helper a failed ASSERT returns to
  // the calling test, which goes on.
  ASSERT_EQ(forest.parent.size(), count);
  ASSERT_EQ(forest.replyStart.size(), count + 1);
  // A talk is either top-level or somebody's reply, so the two lists together must hold as many
  // entries as there are talks.
  ASSERT_EQ(forest.replyList.size() + forest.topLevel.size(), count);
  std::vector<int> seen(count, 0);
  // A talk the walk loses counts 0 and one it reaches twice counts 2; both fail the check for 1
  // below.
  for (int index : DepthFirstOrder(forest)) ++seen[index];
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(seen[i], 1) << "talk " << i;
  for (size_t i = 0; i < count; ++i) {
    const int parent = forest.parent[i];
    // A negative parent marks a top-level talk, whose upperId may be empty, unknown or part of a
    // ring, so there is nothing to compare.
    if (parent < 0) continue;
    // A reply's parent is the talk its upperId names.
    EXPECT_EQ(links[parent].id, links[i].upperId);
  }
}

TEST(TalkTree, RepliesFollowTheirParentDepthFirstAndBrokenLinksStayTopLevel) {
  struct Case {
    const char* what;
    std::vector<std::wstring> talks;
    const wchar_t* topLevel;
    const wchar_t* order;
  };
  // Talks on a ring become top-level, while talks that merely lead into one keep their parents. In
  // the cycle's tail case A names C, C names B and B names A, so those three are top-level in list
  // order; U still hangs under A and T under U, giving "A U T B C". With a repeated id the replies
  // go to the first holder, so B follows the first A and the second A comes last, without replies.
  const Case cases[] = {
      {"a reply's replies come before its next sibling", {L"A", L"B<A", L"C<A", L"D<B"}, L"A", L"A B D C"},
      {"replies keep list order whatever the parent's place",
       {L"D<B", L"C<A", L"B<A", L"A"},
       L"A",
       L"A C B D"},
      {"several top-level talks in list order", {L"A", L"E", L"B<A", L"F<E"}, L"A E", L"A B E F"},
      {"an orphan reply becomes top-level", {L"A", L"B<X", L"C<B"}, L"A B", L"A B C"},
      {"ids are matched exactly", {L"A", L"B<a"}, L"A B", L"A B"},
      {"a talk naming itself stays top-level", {L"A<A", L"B<A"}, L"A", L"A B"},
      {"both talks of a two-cycle stay top-level", {L"A<B", L"B<A", L"C<B"}, L"A B", L"A B C"},
      {"a cycle's tail keeps its parents", {L"T<U", L"U<A", L"A<C", L"B<A", L"C<B"}, L"A B C", L"A U T B C"},
      {"an empty id is a talk like any other", {L"", L"B<", L"C<B"}, L"- B", L"- B C"},
      {"a repeated id is one parent, its first", {L"A", L"A", L"B<A"}, L"A A", L"A B A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TalkLink> links = Links(c.talks);
    const TalkForest forest = BuildTalkForest(links);
    ExpectSoundForest(links, forest);
    EXPECT_EQ(Ids(links, forest.topLevel), c.topLevel);
    EXPECT_EQ(Ids(links, DepthFirstOrder(forest)), c.order);
  }
}

// Chains and rings far deeper than any stack: neither the rebuild nor the order recurses.
TEST(TalkTree, DeepChainsAndLongRingsAreWalkedWithoutRecursion) {
  const int depth = 100000;
  std::vector<TalkLink> chain;
  for (int i = 0; i < depth; ++i)
    chain.push_back({L"t" + std::to_wstring(i), i ? L"t" + std::to_wstring(i - 1) : L""});
  TalkForest forest = BuildTalkForest(chain);
  ASSERT_EQ(forest.topLevel, std::vector<int>{0});
  std::vector<int> order = DepthFirstOrder(forest);
  ASSERT_EQ(order.size(), size_t(depth));
  // With one reply per talk, depth-first order equals list order. ASSERT stops at the first
  // mismatch instead of printing up to 100,000 of them.
  for (int i = 0; i < depth; ++i) ASSERT_EQ(order[i], i);

  // The first talk names the last: the whole chain is one ring, and every talk stays top-level.
  chain[0].upperId = chain.back().id;
  forest = BuildTalkForest(chain);
  EXPECT_EQ(forest.topLevel.size(), size_t(depth));
  ExpectSoundForest(chain, forest);
}

// A node owns its replies, so destroying one destroys its subtree by nested destructor calls,
// which a very deep chain cannot afford.
struct Node {
  int id = 0;
  std::vector<std::unique_ptr<Node>> replies;
};

// Null past the last reply lets a walk count up from 0 without asking for the size first. The
// index must not be negative.
Node* ReplyAt(Node* node, int index) {
  return index < static_cast<int>(node->replies.size()) ? node->replies[index].get() : nullptr;
}

TEST(TalkTree, SubtreeWalksVisitParentsFirstAtAnyDepth) {
  Node root;
  root.id = 1;
  for (int i = 0; i < 2; ++i) {
    root.replies.push_back(std::make_unique<Node>());
    // The root's replies get the ids 2 and 4, and 3 goes below 2. Depth first reads 1 2 3 4,
    // whereas level by level would read 1 2 4 3.
    root.replies.back()->id = 2 + i * 2;
  }
  root.replies[0]->replies.push_back(std::make_unique<Node>());
  root.replies[0]->replies[0]->id = 3;
  std::vector<int> ids;
  kv::talk::WalkSubtree(&root, ReplyAt, [&ids](Node* node) { ids.push_back(node->id); });
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));
  // The node type is spelled out because it cannot be deduced from nullptr.
  EXPECT_TRUE(kv::talk::CollectSubtree<Node>(nullptr, ReplyAt).empty());

  // A 10,000-deep reply chain, taken apart from the bottom so no destructor recurses either.
  Node deep;
  Node* at = &deep;
  for (int i = 0; i < 10000; ++i) {
    at->replies.push_back(std::make_unique<Node>());
    // Nodes live on the heap, so the pointer stays good while the reply vectors grow.
    at = at->replies.back().get();
    at->id = i + 1;
  }
  std::vector<Node*> nodes = kv::talk::CollectSubtree(&deep, ReplyAt);
  ASSERT_EQ(nodes.size(), 10001u);
  EXPECT_EQ(nodes.back()->id, 10000);
  // Parents come first in the list, so going backwards frees one childless node per step. A node
  // is destroyed when its parent is cleared, after its own turn, so no pointer is used once its
  // node is gone.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) (*it)->replies.clear();
}

}  // namespace
