/*
 * Checks the ranking that replaces costly value comparisons by small numbers. RankGridItems takes
 * a guessed order, as a key for each item plus a tie-breaker, and a true comparison, and yields
 * one rank per item with equal items sharing a rank. The tests hold the ranks to a slow count,
 * whatever the guess, and look at the number of runs and comparisons a good guess needs. Finally
 * they sort once by values and once by ranks and require the same swaps.
 */
#include "toolkit/grid/rules/GridSortRanks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <utility>

#include "toolkit/grid/rules/GridQuickSort.h"

namespace kv::toolkit {
namespace {

// Compares instead of subtracting, which could overflow for distant values.
int Sign(int a, int b) { return a < b ? -1 : a > b ? 1 : 0; }

// The rank each value should get: the number of distinct smaller values.
std::vector<uint32_t> NaiveRanks(const std::vector<int>& v) {
  std::vector<uint32_t> ranks;
  for (int x : v) {
    std::vector<int> smaller;
    for (int y : v)
      if (y < x && std::find(smaller.begin(), smaller.end(), y) == smaller.end()) smaller.push_back(y);
    ranks.push_back(uint32_t(smaller.size()));
  }
  return ranks;
}

// A guess may cost more work but must not change a rank. The limit of 400 runs allows one per item
// and so asks nothing of a bad guess, while a right one must manage with a single run and 400 - 1
// = 399 comparisons.
TEST(GridSortRanks, RanksFollowTheTrueOrderWhateverTheGuess) {
  std::mt19937 rng(11);
  std::vector<int> v(400);
  for (int& x : v) x = int(rng() % 90);
  const std::vector<uint32_t> want = NaiveRanks(v);
  struct Case {
    const char* guess;
    std::function<uint64_t(uint32_t)> key;
    std::function<bool(uint32_t, uint32_t)> less;
    uint32_t maxRuns;
  };
  // One key for all items leaves the whole order to the tie-breaker, and a tie-breaker that
  // answers false leaves it to the keys.
  const auto noKey = [](uint32_t) { return uint64_t(0); };
  const auto noLess = [](uint32_t, uint32_t) { return false; };
  // In the last case the guess puts the items of value 42 first and the others in true order
  // behind them. That makes two ordered stretches, hence the limit of 2.
  const Case cases[] = {
      {"right by keys", [&](uint32_t i) { return uint64_t(v[i]); }, noLess, 1},
      {"right by keys, then ties", [&](uint32_t i) { return uint64_t(v[i] / 10); },
       [&](uint32_t a, uint32_t b) { return v[a] < v[b]; }, 1},
      {"reversed", noKey, [&](uint32_t a, uint32_t b) { return v[a] > v[b]; }, 400},
      {"none", noKey, [](uint32_t a, uint32_t b) { return a < b; }, 400},
      {"tens only", [&](uint32_t i) { return uint64_t(v[i] / 10); }, noLess, 400},
      {"all but one value", [&](uint32_t i) { return uint64_t(v[i] == 42 ? 0 : v[i] + 1); }, noLess, 2},
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> ranks;
    GridRankStats stats;
    ASSERT_TRUE(RankGridItems(
        uint32_t(v.size()), c.key, c.less, [&](uint32_t a, uint32_t b) { return Sign(v[a], v[b]); }, ranks,
        &stats))
        << c.guess;
    EXPECT_EQ(ranks, want) << c.guess;
    EXPECT_LE(stats.runs, c.maxRuns) << c.guess;
    if (c.maxRuns == 1) {
      EXPECT_EQ(stats.compares, v.size() - 1) << "a right guess asks each neighbour once";
    }
  }
  // The old content must disappear even when there is nothing to rank.
  std::vector<uint32_t> ranks = {7};
  EXPECT_TRUE(RankGridItems(
      0, noKey, noLess, [](uint32_t, uint32_t) { return 0; }, ranks));
  EXPECT_TRUE(ranks.empty());
  EXPECT_TRUE(RankGridItems(
      1, noKey, noLess, [](uint32_t, uint32_t) { return 0; }, ranks));
  EXPECT_EQ(ranks, std::vector<uint32_t>{0});
}

TEST(GridSortRanks, AComparisonThatContradictsItselfIsRefused) {
  // Each item greater than any other, whichever way round it is asked.
  std::vector<uint32_t> ranks;
  // The comparison says both that 0 is above 1 and that 1 is above 0, so no ranks can satisfy it.
  // The call must fail and leave the list empty, not hand out a partial answer.
  EXPECT_FALSE(RankGridItems(
      3, [](uint32_t) { return uint64_t(0); }, [](uint32_t a, uint32_t b) { return a < b; },
      [](uint32_t a, uint32_t b) { return a == b ? 0 : 1; }, ranks));
  EXPECT_TRUE(ranks.empty());
}

// The sort over ranks asks the same questions and gets the same answers as over the values:
// the same swaps, in the same order, whatever the duplicates and the guess.
TEST(GridSortRanks, TheQuicksortOverRanksSwapsAsOverTheValues) {
  std::mt19937 rng(5);
  for (int round = 0; round < 30; ++round) {
    std::vector<std::string> v(2 + rng() % 500);
    // One to three copies of a letter from a to d give 12 possible strings, so longer lists are
    // full of duplicates.
    for (auto& s : v) s = std::string(1 + rng() % 3, char('a' + rng() % 4));
    // Sorts a fresh copy each time, so both sorts start from the same arrangement.
    auto swapsOf = [&](auto compareAt, std::vector<uint32_t>* ranks) {
      std::vector<std::string> w = v;
      std::vector<std::pair<uint32_t, uint32_t>> swaps;
      GridQuickSort(
          0, uint32_t(w.size() - 1), [&](uint32_t a, uint32_t b) { return a == b ? 0 : compareAt(w, a, b); },
          [&](uint32_t a, uint32_t b) {
            std::swap(w[a], w[b]);
            // The ranks move with the strings, so a position's rank still belongs to the item now
            // standing there. Without this the second comparison would answer for the wrong items.
            if (ranks) std::swap((*ranks)[a], (*ranks)[b]);
            swaps.emplace_back(a, b);
            return true;
          });
      return swaps;
    };
    const auto byValue = swapsOf(
        [](const std::vector<std::string>& w, uint32_t a, uint32_t b) {
          return w[a].compare(w[b]) < 0 ? -1 : w[a] == w[b] ? 0 : 1;
        },
        nullptr);
    std::vector<uint32_t> ranks;
    // Guesses by length, which disagrees with the alphabetical order: "b" is shorter than "aaa"
    // but comes after it. The ranks must be right all the same, and must be taken before the next
    // sort starts to move them.
    ASSERT_TRUE(RankGridItems(
        uint32_t(v.size()), [&](uint32_t i) { return uint64_t(v[i].size()); },
        [](uint32_t, uint32_t) { return false; },
        [&](uint32_t a, uint32_t b) { return v[a] < v[b]    ? -1
                                             : v[a] == v[b] ? 0
                                                            : 1; }, ranks));
    const auto byRank = swapsOf([&](const std::vector<std::string>&, uint32_t a,
                                    uint32_t b) { return Sign(int(ranks[a]), int(ranks[b])); },
                                &ranks);
    EXPECT_EQ(byRank, byValue) << "round " << round;
  }
}

}  // namespace
}  // namespace kv::toolkit
