// Grid data in the windows build (under Wine), each beside its peer in the same run:
//  - pooled Alloc/Free pairs of cell size from the grid's allocator (256 slots a block, as the
//    in-memory provider makes it) against malloc/free of the C run-time heap, in the pattern of
//    a grid that fills and empties (a window of live items, freed in a shuffled order);
//  - sorting 100,000 rows by one key through the in-memory provider alone (cells compared
//    through their virtual Compare, rows swapped in every column) against std::sort of the
//    same keys.
// Reports the median of several rounds and the ratios (target: the pooled pairs at most as
// slow as the heap's, ratio at most 1).
//
//   bench_grid_data [PAIRS] [ROWS]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/BenchTiming.h"
#include "toolkit/grid/data/CSolAlloc.h"
#include "toolkit/grid/data/CSolGridCell.h"
#include "toolkit/grid/data/CSolGridDataProviderMemory.h"

namespace {

// A cell with a number, compared through its value as a cell kind would.
class BenchNumberCell : public CSolGridCell {
  DECLARE_DYNCREATE(BenchNumberCell)
public:
  explicit BenchNumberCell(CSolGridDataProvider* pDataProvider = nullptr) : CSolGridCell(pDataProvider) {}
  void Assign(const CSolGridCell& other) override {
    CSolGridCell::Assign(other);
    if (other.IsKindOf(RUNTIME_CLASS(BenchNumberCell)))
      m_nValue = static_cast<const BenchNumberCell&>(other).m_nValue;
  }
  int Compare(const CSolGridCell& other, DWORD, DWORD) const override {
    const int o = static_cast<const BenchNumberCell&>(other).m_nValue;
    return m_nValue < o ? -1 : m_nValue > o ? 1 : 0;
  }
  int m_nValue = 0;
};
IMPLEMENT_DYNCREATE(BenchNumberCell, CSolGridCell)
IMPLEMENT_SOL_GRID_CELL_PLACEMENT(BenchNumberCell)

constexpr size_t kLive = 4096;

// pairs Alloc/Free pairs through alloc and release; the order of frees comes from order.
template <typename Alloc, typename Release>
double TimePairs(size_t pairs, const std::vector<uint32_t>& order, Alloc&& alloc, Release&& release) {
  std::vector<void*> live(kLive, nullptr);
  const auto t0 = std::chrono::steady_clock::now();
  for (size_t i = 0; i < kLive; ++i) live[i] = alloc();
  for (size_t i = 0; i < pairs; ++i) {
    void*& slot = live[order[i % order.size()]];
    release(slot);
    slot = alloc();
  }
  for (void* p : live) release(p);
  return Ms(t0);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t pairs = argc > 1 ? size_t(std::atol(argv[1])) : 1000000;
  const ULONG rows = argc > 2 ? ULONG(std::atol(argv[2])) : 100000;
  const SIZE_T cellSize = SIZE_T(RUNTIME_CLASS(CSolGridCell)->m_nObjectSize);
  std::mt19937 rng(135);
  std::vector<uint32_t> order(1 << 16);
  for (uint32_t& o : order) o = uint32_t(rng() % kLive);

  std::vector<double> pooledMs, heapMs;
  for (int round = 0; round < 5; ++round) {
    CSolAlloc* pool = CSolAlloc::Create(256, FALSE, nullptr, TRUE);
    pooledMs.push_back(TimePairs(
        pairs, order, [&] { return pool->Alloc(cellSize); }, [&](void* p) { pool->Free(p); }));
    pool->Release();
    // The heap zeroes too, as the pooled allocator does.
    heapMs.push_back(TimePairs(
        pairs, order, [&] { return std::calloc(1, cellSize); }, [](void* p) { std::free(p); }));
  }
  const double pooled = Median(pooledMs), heap = Median(heapMs);
  std::printf(
      "alloc/free pairs of %u bytes: %zu pairs, pooled %.1f ms, C run-time heap %.1f ms, ratio %.2f\n",
      unsigned(cellSize), pairs, pooled, heap, pooled / heap);

  std::vector<int> keys(rows);
  for (int& k : keys) k = int(rng() % 1000000);
  std::vector<double> providerMs, stdMs;
  for (int round = 0; round < 3; ++round) {
    CSolGridDataProviderMemory provider;
    provider.InsertColumns(0, 1);
    provider.InsertRows(0, rows);
    BenchNumberCell value;
    for (ULONG r = 0; r < rows; ++r) {
      value.m_nValue = keys[r];
      provider.SetCellRange(0, r, 1, 1, &value, true);
    }
    CSolGridDataSortOrder byKey;
    byKey.Add(0, TRUE);
    auto t0 = std::chrono::steady_clock::now();
    provider.SetSortOrder(byKey, FALSE);
    providerMs.push_back(Ms(t0));
    for (ULONG r = 1; r < rows; ++r)
      if (static_cast<BenchNumberCell*>(provider.GetCell(0, r - 1))->m_nValue >
          static_cast<BenchNumberCell*>(provider.GetCell(0, r))->m_nValue) {
        std::printf("the provider's rows are not sorted at %lu\n", r);
        return 1;
      }
    std::vector<int> copy = keys;
    t0 = std::chrono::steady_clock::now();
    std::sort(copy.begin(), copy.end());
    stdMs.push_back(Ms(t0));
  }
  const double sorted = Median(providerMs), plain = Median(stdMs);
  std::printf("sort of %lu rows by one key: provider %.1f ms, std::sort of the keys %.1f ms, ratio %.1f\n",
              rows, sorted, plain, sorted / plain);
  return 0;
}
