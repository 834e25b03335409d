/*
 * Drives GridAllocCore in its plain mode (one item requested per block) and its pooled mode
 * (several), and GridBlockSet on its own. CountingAlloc sits between the allocator and its raw
 * heap calls, so tests can compare items handed out with blocks taken and given back, or make the
 * heap refuse. A pooled chain serves one item size and by default keeps its only block after the
 * last free, so block counts reach zero only after HeapMinimize or with the release flag set.
 */
#include "toolkit/grid/rules/GridAllocCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <random>
#include <vector>

namespace kv::toolkit {
namespace {

// Counts the blocks it hands out and takes back, so a test sees what the allocator keeps.
class CountingAlloc : public GridAllocCore {
public:
  using GridAllocCore::GridAllocCore;
  // Must run here and not be left to the base: once this destructor ends, virtual calls reach
  // GridAllocCore::FreeRaw and bypass the counter.
  ~CountingAlloc() override { HeapMinimize(); }
  // A reallocation trades one block for another, so it has its own counter and leaves Live()
  // unchanged.
  long allocRaw = 0, freeRaw = 0, reallocRaw = 0;
  // Refuses new and resized blocks before they are counted; FreeRaw ignores it, so items can still
  // be released while the heap fails.
  bool failRaw = false;
  long Live() const { return allocRaw - freeRaw; }

protected:
  void* AllocRaw(size_t cb) override {
    if (failRaw) return nullptr;
    ++allocRaw;
    return GridAllocCore::AllocRaw(cb);
  }
  void FreeRaw(void* pv) override {
    ++freeRaw;
    GridAllocCore::FreeRaw(pv);
  }
  void* ReallocRaw(void* pv, size_t cb) override {
    if (failRaw) return nullptr;
    ++reallocRaw;
    return GridAllocCore::ReallocRaw(pv, cb);
  }
};

bool AllZero(const void* p, size_t n) {
  const auto* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i)
    if (b[i]) return false;
  return true;
}

constexpr uint32_t kModes[] = {1, 256};  // plain, pooled

// The bitmap has one bit per requested slot, rounded up to whole bytes: 8 slots need 1 byte, 9
// need 2. Requests of 0 and 1 stay plain and need none.
TEST(GridAllocCore, ConstructionChoosesTheModeAndCapsTheSlots) {
  struct Case {
    uint32_t requested;
    bool pooled;
    uint32_t items, bitmapBytes;
  } cases[] = {
      {0, false, 0, 0},
      {1, false, 1, 0},
      {2, true, 2, 1},
      {8, true, 8, 1},
      {9, true, 9, 2},
      {256, true, 256, 32},
      {10000, true, 10000, 1250},
      {20000, true, 10000, 2500},  // the request, not the cap, sizes the bitmap
  };
  for (const Case& c : cases) {
    GridAllocCore alloc(c.requested, false, false);
    EXPECT_EQ(alloc.IsPooled(), c.pooled) << c.requested;
    EXPECT_EQ(alloc.GetItemsPerBlock(), c.items) << c.requested;
    EXPECT_EQ(alloc.GetBitmapBytes(), c.bitmapBytes) << c.requested;
  }
}

TEST(GridAllocCore, NullAndZeroArgumentsInBothModes) {
  for (uint32_t mode : kModes) {
    SCOPED_TRACE(mode);
    CountingAlloc alloc(mode, false, false);
    EXPECT_EQ(alloc.Alloc(0), nullptr);
    EXPECT_EQ(alloc.Realloc(nullptr, 16), nullptr);
    EXPECT_EQ(alloc.allocRaw, 0) << "Realloc(null, n) allocates nothing";
    EXPECT_EQ(alloc.GetSize(nullptr), SIZE_MAX);
    // DidAlloc has three answers: -1 for null, 0 for a pointer this allocator does not hold, 1 for
    // one it does. GetSize likewise separates null (SIZE_MAX) from an unknown pointer (0).
    EXPECT_EQ(alloc.DidAlloc(nullptr), -1);
    alloc.Free(nullptr);

    void* p = alloc.Alloc(24);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(alloc.Realloc(p, 0), nullptr);
    EXPECT_EQ(alloc.DidAlloc(p), 1) << "Realloc(p, 0) leaves p allocated";
    EXPECT_EQ(alloc.GetSize(p), 24u);
    alloc.Free(p);
    EXPECT_EQ(alloc.DidAlloc(p), 0);
  }
}

TEST(GridAllocCore, MemoryOfAnotherAllocatorIsNotTouched) {
  for (uint32_t mine : kModes) {
    for (uint32_t theirs : kModes) {
      SCOPED_TRACE(testing::Message() << mine << " frees " << theirs);
      GridAllocCore alloc(mine, true, false), other(theirs, true, false);
      void* foreign = other.Alloc(32);
      // Gives alloc a live item of the same size, so its answers about the foreign pointer do not
      // come from an empty allocator.
      void* own = alloc.Alloc(32);
      ASSERT_NE(foreign, nullptr);
      EXPECT_EQ(alloc.GetSize(foreign), 0u);
      EXPECT_EQ(alloc.DidAlloc(foreign), 0);
      EXPECT_EQ(alloc.Realloc(foreign, 64), nullptr);
      alloc.Free(foreign);
      EXPECT_EQ(other.DidAlloc(foreign), 1);
      EXPECT_EQ(other.GetSize(foreign), 32u);
      other.Free(foreign);
      alloc.Free(own);
    }
  }
}

TEST(GridAllocCore, ZeroFillOnAllocationAndOnAGrowingRealloc) {
  for (uint32_t mode : kModes) {
    SCOPED_TRACE(mode);
    GridAllocCore alloc(mode, false, true);
    auto* p = static_cast<uint8_t*>(alloc.Alloc(40));
    ASSERT_TRUE(AllZero(p, 40));
    // Dirties the item, so a reused slot that was not cleared would show up below.
    std::memset(p, 0xAB, 40);
    alloc.Free(p);
    // The pooled mode hands the same slot out again: it must be cleared again.
    auto* q = static_cast<uint8_t*>(alloc.Alloc(40));
    EXPECT_TRUE(AllZero(q, 40));
    std::memset(q, 0xCD, 40);
    auto* r = static_cast<uint8_t*>(alloc.Realloc(q, 100));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r[0], 0xCD);
    EXPECT_EQ(r[39], 0xCD);
    // Growing from 40 to 100 bytes must keep bytes 0 to 39 and clear just the 60 after them.
    EXPECT_TRUE(AllZero(r + 40, 60));
    EXPECT_EQ(alloc.GetSize(r), 100u);
    auto* s = static_cast<uint8_t*>(alloc.Realloc(r, 10));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s[9], 0xCD);
    alloc.Free(s);
  }
}

TEST(GridAllocCore, ItemsOfOneSizeShareABlockUntilItIsFull) {
  CountingAlloc alloc(256, false, false);
  std::vector<void*> items;
  for (int i = 0; i < 256; ++i) items.push_back(alloc.Alloc(24));
  EXPECT_EQ(alloc.GetBlockOf(items[0]), alloc.GetBlockOf(items[1]));
  EXPECT_EQ(alloc.GetBlockOf(items[0]), alloc.GetBlockOf(items[255]));
  EXPECT_EQ(alloc.allocRaw, 1);
  EXPECT_EQ(alloc.GetChainBlockCount(24), 1u);
  items.push_back(alloc.Alloc(24));
  EXPECT_NE(alloc.GetBlockOf(items[256]), alloc.GetBlockOf(items[0])) << "the 257th opens a second block";
  EXPECT_EQ(alloc.allocRaw, 2);
  EXPECT_EQ(alloc.GetChainBlockCount(24), 2u);
  // Another size has a chain of its own.
  void* other = alloc.Alloc(40);
  EXPECT_EQ(alloc.allocRaw, 3);
  EXPECT_EQ(alloc.GetChainBlockCount(40), 1u);
  // Emptying the second block releases it at once: the chain keeps the first.
  alloc.Free(items[256]);
  // Drops the pointer freed just above, so the loop over items does not free it a second time.
  items.pop_back();
  EXPECT_EQ(alloc.freeRaw, 1);
  EXPECT_EQ(alloc.GetChainBlockCount(24), 1u);
  for (void* p : items) alloc.Free(p);
  alloc.Free(other);
  // Three blocks were opened and one released, which leaves one for size 24 and one for size 40.
  EXPECT_EQ(alloc.Live(), 2) << "a chain's only block stays until HeapMinimize";
  EXPECT_TRUE(alloc.HasChain(24));
  alloc.HeapMinimize();
  EXPECT_EQ(alloc.Live(), 0);
  EXPECT_FALSE(alloc.HasChain(24));
  EXPECT_FALSE(alloc.HasChain(40));
}

TEST(GridAllocCore, ReleaseEmptyFlagFreesTheOnlyBlockAtOnce) {
  CountingAlloc alloc(16, true, false);
  void* p = alloc.Alloc(8);
  void* q = alloc.Alloc(8);
  alloc.Free(p);
  // q still occupies the block, so even with the release flag the first free must not give it
  // back.
  EXPECT_EQ(alloc.Live(), 1);
  alloc.Free(q);
  EXPECT_EQ(alloc.Live(), 0);
  EXPECT_FALSE(alloc.HasChain(8));
}

TEST(GridAllocCore, FreedSlotsAreReusedLowestFirstAndDoubleFreesIgnored) {
  CountingAlloc alloc(8, false, false);
  void* items[8];
  for (void*& p : items) p = alloc.Alloc(16);
  alloc.Free(items[5]);
  alloc.Free(items[2]);
  alloc.Free(items[2]);  // already free: ignored
  EXPECT_EQ(alloc.Alloc(16), items[2]);
  EXPECT_EQ(alloc.Alloc(16), items[5]);
  EXPECT_EQ(alloc.allocRaw, 1);
  // The two allocations above returned items[2] and items[5] again, so each of the eight pointers
  // is held once more and is freed exactly once.
  for (void* p : items) alloc.Free(p);
}

TEST(GridAllocCore, EveryItemIsSixteenAligned) {
  GridAllocCore pooled(7, false, false), plain(1, false, false);
  std::vector<void*> a, b;
  for (size_t size = 1; size <= 130; ++size) {
    // Nine items per size overfill a block of 7 slots, so alignment is checked in a second block
    // too.
    for (int k = 0; k < 9; ++k) a.push_back(pooled.Alloc(size));
    b.push_back(plain.Alloc(size));
  }
  for (void* p : a) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
  for (void* p : b) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
  // Objects that need 16 bytes' alignment built in the items (the sanitizer build checks each).
  struct alignas(16) Wide {
    long double value;
    void* pointer;
  };
  // GetSize answers the requested size, so items too small for a Wide are skipped and the write
  // stays inside the item.
  for (void* p : a)
    if (pooled.GetSize(p) >= sizeof(Wide)) static_cast<Wide*>(new (p) Wide{1.5L, p})->value += 1;
  for (void* p : a) pooled.Free(p);
  for (void* p : b) plain.Free(p);
}

TEST(GridAllocCore, FailingHeapGivesNullAndKeepsTheOldItem) {
  for (uint32_t mode : kModes) {
    SCOPED_TRACE(mode);
    CountingAlloc alloc(mode, false, false);
    void* p = alloc.Alloc(16);
    alloc.failRaw = true;
    // Size 24 has no chain yet, so the pooled mode needs a new block; another 16 bytes could be
    // served from the block that already holds p, without touching the failing heap.
    EXPECT_EQ(alloc.Alloc(24), nullptr);
    EXPECT_EQ(alloc.Realloc(p, 4096), nullptr);
    EXPECT_EQ(alloc.DidAlloc(p), 1);
    alloc.failRaw = false;
    alloc.Free(p);
  }
  // Sizes the header or the block cannot hold.
  GridAllocCore plain(1, false, false), pooled(10000, false, false);
  // Adding any header to SIZE_MAX would wrap to a tiny block, so the request has to be refused
  // before the sum is used.
  EXPECT_EQ(plain.Alloc(SIZE_MAX), nullptr);
  EXPECT_EQ(pooled.Alloc(uint64_t(1) << 33), nullptr);
  EXPECT_EQ(pooled.Alloc(1u << 20), nullptr) << "10000 slots of 1 MiB pass the block cap";
}

TEST(GridBlockSet, FindsWhatItHoldsAfterRandomErasures) {
  GridBlockSet set;
  std::vector<uintptr_t> all;
  // Made-up addresses, used as keys and never dereferenced: nonzero multiples of 16 * 7919 =
  // 126704, so the 16 erased later cannot be among them.
  for (uintptr_t i = 1; i <= 3000; ++i) all.push_back(i * 16 * 7919);
  for (uintptr_t p : all) ASSERT_TRUE(set.Insert(reinterpret_cast<const void*>(p)));
  EXPECT_TRUE(set.Insert(reinterpret_cast<const void*>(all[0]))) << "twice is once";
  EXPECT_EQ(set.Size(), all.size());
  std::mt19937 rng(1);
  std::vector<uintptr_t> order = all;
  std::shuffle(order.begin(), order.end(), rng);
  for (size_t i = 0; i < order.size() / 2; ++i) set.Erase(reinterpret_cast<const void*>(order[i]));
  set.Erase(reinterpret_cast<const void*>(uintptr_t(16)));  // never held
  EXPECT_EQ(set.Size(), all.size() - order.size() / 2);
  // The first 1500 of the shuffled order were erased and the other 1500 must still be found, so an
  // erasure that cut off a neighbour's lookup would fail here.
  for (size_t i = 0; i < order.size(); ++i)
    ASSERT_EQ(set.Contains(reinterpret_cast<const void*>(order[i])), i >= order.size() / 2) << i;
  EXPECT_FALSE(set.Contains(nullptr));
}

TEST(GridAllocCore, RandomAllocationsAndFreesReleaseEveryBlock) {
  CountingAlloc alloc(256, false, false);
  std::mt19937 rng(135);
  const size_t sizes[] = {8, 24, 40, 56, 64, 100, 200, 1000};
  struct Live {
    uint8_t* p;
    size_t size;
    uint8_t mark;
  };
  std::vector<Live> live;
  for (int step = 0; step < 100000; ++step) {
    // Below 3000 live items 60% of the steps allocate, above it 40%, so the count climbs to about
    // 3000 and hovers there. An empty list forces an allocation, which also keeps rng() %
    // live.size() from dividing by zero.
    const bool allocate = live.empty() || (rng() % 100) < (live.size() < 3000 ? 60 : 40);
    if (allocate) {
      const size_t size = sizes[rng() % 8];
      auto* p = static_cast<uint8_t*>(alloc.Alloc(size));
      ASSERT_NE(p, nullptr);
      ASSERT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
      // The low byte of the step, so step 300 marks its item with 44; overlapping items would
      // likely carry different marks.
      const uint8_t mark = uint8_t(step);
      std::memset(p, mark, size);
      live.push_back({p, size, mark});
    } else {
      const size_t at = rng() % live.size();
      const Live item = live[at];
      // Nothing else wrote into the item while it was handed out.
      ASSERT_EQ(item.p[0], item.mark);
      ASSERT_EQ(item.p[item.size - 1], item.mark);
      if (rng() % 8 == 0) {
        const size_t size = sizes[rng() % 8];
        auto* q = static_cast<uint8_t*>(alloc.Realloc(item.p, size));
        ASSERT_NE(q, nullptr);
        ASSERT_EQ(q[0], item.mark);
        // This allocator does not zero-fill, so the bytes gained by growing are undefined; the
        // whole item is marked again because its last byte is checked later.
        std::memset(q, item.mark, size);
        live[at] = {q, size, item.mark};
      } else {
        alloc.Free(item.p);
        // Fills the gap with the last entry, which avoids shifting the list; order does not
        // matter, as victims are picked at random.
        live[at] = live.back();
        live.pop_back();
      }
    }
  }
  for (const Live& item : live) alloc.Free(item.p);
  alloc.HeapMinimize();
  // Eight sizes need at least eight blocks; more than that shows that a block was opened beyond
  // the first of each chain. Some 3000 live items make about 375 per size, above the 256 slots of
  // one block.
  EXPECT_GT(alloc.allocRaw, 8);
  EXPECT_EQ(alloc.Live(), 0);
  EXPECT_EQ(alloc.GetBlockCount(), 0u);
}

}  // namespace
}  // namespace kv::toolkit
