#include "engine/core/base/ScopedLoopGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// A graph walked depth first from node 0, as reference walks go: it answers the nodes it
// entered, in order, and how many edges it refused as loops and as too deep.
struct Walk {
  std::vector<std::vector<int>> edges;
  LoopPath<int, 4> path;
  std::vector<int> entered;
  int loops = 0;
  int tooDeep = 0;

  void visit(int node) {
    ScopedLoopGuard guard(path, node);
    if (!guard.entered()) {
      ++(guard.looped() ? loops : tooDeep);
      return;
    }
    entered.push_back(node);
    for (int next : edges[node]) visit(next);
  }
};

TEST(ScopedLoopGuardTest, WalksRefuseLoopsAndDepthButNotSharedNodes) {
  struct Case {
    const char* name;
    std::vector<std::vector<int>> edges;
    std::vector<int> entered;
    int loops, tooDeep;
  } cases[] = {
      {"self", {{0}}, {0}, 1, 0},
      {"cycle of three", {{1}, {2}, {0}}, {0, 1, 2}, 1, 0},
      // A node reached on two branches is entered on each: it was left in between.
      {"diamond", {{1, 2}, {3}, {3}, {}}, {0, 1, 3, 2, 3}, 0, 0},
      {"chain deeper than the path", {{1}, {2}, {3}, {4}, {5}, {}}, {0, 1, 2, 3}, 0, 1},
      // At full depth the depth decides, whatever the key.
      {"loop at full depth", {{1}, {2}, {3}, {0}}, {0, 1, 2, 3}, 0, 1},
  };
  for (const Case& c : cases) {
    Walk walk;
    walk.edges = c.edges;
    walk.visit(0);
    EXPECT_EQ(walk.entered, c.entered) << c.name;
    EXPECT_EQ(walk.loops, c.loops) << c.name;
    EXPECT_EQ(walk.tooDeep, c.tooDeep) << c.name;
    EXPECT_EQ(walk.path.depth(), 0) << c.name;
  }
}

TEST(ScopedLoopGuardTest, DepthCountersAndLateEntry) {
  int depth = 0;
  {
    ScopedLoopGuard a(depth, 2);
    ScopedLoopGuard b(depth, 2);
    ScopedLoopGuard c(depth, 2);
    EXPECT_TRUE(a.entered());
    EXPECT_TRUE(b.entered());
    EXPECT_FALSE(c.entered());
    EXPECT_FALSE(c.looped());
    EXPECT_EQ(depth, 2);
  }
  EXPECT_EQ(depth, 0);

  // A guard made empty enters when the caller's own checks allow, once; one that never
  // entered gives nothing back.
  LoopPath<const char*, 2> path;
  const char* key = "k";
  {
    ScopedLoopGuard idle;
    ScopedLoopGuard late;
    EXPECT_FALSE(idle.entered());
    EXPECT_TRUE(late.enter(path, key));
    EXPECT_FALSE(late.enter(path, "other"));
    EXPECT_EQ(path.depth(), 1);
  }
  EXPECT_EQ(path.depth(), 0);
}

TEST(ScopedLoopGuardTest, KeysCompareByTheWalksOwnRule) {
  // Odd keys stand for objects without identity: never the same as anything.
  struct SameIdentity {
    bool operator()(int a, int b) const { return a == b && a % 2 == 0; }
  };
  LoopPath<int, 8, SameIdentity> path;
  ScopedLoopGuard even(path, 2), odd(path, 3);
  ScopedLoopGuard evenAgain(path, 2), oddAgain(path, 3);
  EXPECT_TRUE(even.entered());
  EXPECT_TRUE(odd.entered());
  EXPECT_TRUE(evenAgain.looped());
  EXPECT_TRUE(oddAgain.entered());
  EXPECT_EQ(path.depth(), 3);
}

}  // namespace
