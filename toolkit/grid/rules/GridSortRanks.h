// Ranks of items under a comparison that is costly to call, found with few of its calls: the
// items are first put in the order of a cheap guess, the runs that the true comparison agrees
// with are found (one call per neighbouring pair), and those runs are merged with the true
// comparison. A good guess leaves one run and costs count - 1 calls; a poor one costs at most
// what a merge sort would. Equal items share a rank, so a sort that compares ranks asks the same
// questions and gets the same answers as one that asks the comparison itself, only cheaply.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace kv::toolkit {

struct GridRankStats {
  uint64_t compares = 0;  // calls of the true comparison
  uint32_t runs = 0;      // runs of the guessed order that it agreed with
};

// The guess: guessKey(i) → uint64_t orders the items 0 .. count - 1 first, guessLess(a, b) → bool
// (a strict weak order) items of equal keys. compare(a, b) → int (< 0, 0, > 0) is the true
// order. ranks[i] becomes item i's rank (0 for the
// least). The comparison must be an order (a sort asking it means nothing otherwise): false, with
// ranks empty, when it is seen not to be one (an item still found greater than the one after it
// once the runs are merged); the caller then sorts by asking it directly.
template <typename GuessKey, typename GuessLess, typename Compare>
bool RankGridItems(uint32_t count, GuessKey&& guessKey, GuessLess&& guessLess, Compare&& compare,
                   std::vector<uint32_t>& ranks, GridRankStats* stats = nullptr) {
  ranks.clear();
  auto cmp = [&](uint32_t a, uint32_t b) {
    if (stats) ++stats->compares;
    return compare(a, b);
  };
  std::vector<uint32_t> order(count);
  {
    // The keys beside the item numbers: most comparisons of the guess end there.
    struct Keyed {
      uint64_t key;
      uint32_t item;
    };
    std::vector<Keyed> keyed(count);
    for (uint32_t i = 0; i < count; ++i) keyed[i] = {uint64_t(guessKey(i)), i};
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
      return a.key != b.key ? a.key < b.key : guessLess(a.item, b.item);
    });
    for (uint32_t i = 0; i < count; ++i) order[i] = keyed[i].item;
  }
  // The runs the true order agrees with, and the answers for neighbours inside them.
  std::vector<uint32_t> runStarts;
  std::vector<int8_t> nextOrder(count ? count - 1 : 0);
  if (count) runStarts.push_back(0);
  for (uint32_t i = 0; i + 1 < count; ++i) {
    const int c = cmp(order[i], order[i + 1]);
    nextOrder[i] = int8_t(c < 0 ? -1 : c > 0 ? 1 : 0);
    if (c > 0) runStarts.push_back(i + 1);
  }
  if (stats) stats->runs = uint32_t(runStarts.size());
  if (runStarts.size() > 1) {
    // Bottom-up merges of neighbouring runs; on equal items the left run goes first.
    std::vector<uint32_t> merged(count);
    const auto less = [&](uint32_t a, uint32_t b) { return cmp(a, b) < 0; };
    while (runStarts.size() > 1) {
      std::vector<uint32_t> next;
      for (size_t r = 0; r < runStarts.size(); r += 2) {
        const uint32_t begin = runStarts[r];
        const uint32_t middle = r + 1 < runStarts.size() ? runStarts[r + 1] : count;
        const uint32_t end = r + 2 < runStarts.size() ? runStarts[r + 2] : count;
        std::merge(order.begin() + begin, order.begin() + middle, order.begin() + middle, order.begin() + end,
                   merged.begin() + begin, less);
        next.push_back(begin);
      }
      order.swap(merged);
      runStarts.swap(next);
    }
    for (uint32_t i = 0; i + 1 < count; ++i) {
      const int c = cmp(order[i], order[i + 1]);
      nextOrder[i] = int8_t(c < 0 ? -1 : c > 0 ? 1 : 0);
    }
  }
  ranks.assign(count, 0);
  uint32_t rank = 0;
  for (uint32_t i = 0; i + 1 < count; ++i) {
    if (nextOrder[i] > 0) {
      ranks.clear();
      return false;
    }
    if (nextOrder[i] < 0) ++rank;
    ranks[order[i + 1]] = rank;
  }
  return true;
}

}  // namespace kv::toolkit
