/*
 * Checks a cache of reference-counted objects that are found by PdfRef and evicted from the least
 * recently used end. The cache handles items through a table of four callbacks, here backed by a
 * small test item whose deletion sets a flag outside itself, so a test can still read it
 * afterwards. Most tests insert through a fixture helper that gives up its own reference, which
 * leaves the cache to decide the item's lifetime. The final test makes one item's release call
 * back into the cache while it is being destroyed.
 */
#include "engine/core/cache/XRefObjectCache.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A counted test item that records its own deletion.
struct Item {
  PdfRef ref;
  // Starts at 1 for the maker, who must release the item after inserting it.
  int refCount = 1;
  int cost;
  bool* deleted;
  Item(int num, int costIn, bool* deletedFlag) : ref{num, 0}, cost(costIn), deleted(deletedFlag) {}
};

void addRef(void* p) { ++((Item*)p)->refCount; }
void release(void* p) {
  Item* item = (Item*)p;
  if (--item->refCount == 0) {
    *item->deleted = true;
    delete item;
  }
}
int cost(void* p) { return ((Item*)p)->cost; }
PdfRef key(void* p) { return ((Item*)p)->ref; }
const XRefCacheItemOps ops = {addRef, release, cost, key};

PdfRef ref(int num) { return PdfRef{num, 0}; }

class XRefObjectCacheTest : public ::testing::Test {
protected:
  XRefObjectCache cache{&ops};
  // Indexed by object number, so numbers used with put must stay below 64.
  bool deleted[64] = {};

  // A new item inserted and released by its maker, so the cache holds the only reference.
  Item* put(int num, int itemCost = 10) {
    Item* item = new Item(num, itemCost, &deleted[num]);
    cache.insert(item);
    // The returned pointer carries no reference and is valid only while the cache or another
    // holder keeps the item.
    release(item);
    return item;
  }
};

TEST_F(XRefObjectCacheTest, LookupHandsOutAReference) {
  put(1);
  Item* item = (Item*)cache.lookup(ref(1));
  ASSERT_NE(item, nullptr);
  // One reference belongs to the cache and one to this lookup.
  EXPECT_EQ(item->refCount, 2);
  release(item);
  EXPECT_EQ(cache.lookup(ref(2)), nullptr);
  // The generation is part of the key: number 1 with generation 1 misses.
  EXPECT_EQ(cache.lookup(PdfRef{1, 1}), nullptr);
}

TEST_F(XRefObjectCacheTest, InsertingAKeyAgainKeepsTheCachedItem) {
  put(1);
  bool otherDeleted = false;
  Item* other = new Item(1, 10, &otherDeleted);
  // The duplicate is handed back without a reference being taken, so its count stays 1 and its
  // maker still has to release it.
  EXPECT_EQ(cache.insert(other), other);
  EXPECT_EQ(other->refCount, 1);
  Item* cached = (Item*)cache.lookup(ref(1));
  EXPECT_NE(cached, other);
  release(cached);
  release(other);
  EXPECT_TRUE(otherDeleted);
  EXPECT_EQ(cache.getCount(), 1);
}

TEST_F(XRefObjectCacheTest, TheItemLimitEvictsTheLeastRecentlyUsed) {
  cache.maxCount = 40;
  for (int i = 1; i <= 40; ++i) put(i);
  release(cache.lookup(ref(1)));  // 1 becomes the most recent; 2 is now the oldest
  put(41);
  EXPECT_EQ(cache.getCount(), 40);
  EXPECT_FALSE(deleted[1]);
  EXPECT_TRUE(deleted[2]);
  EXPECT_EQ(cache.lookup(ref(2)), nullptr);
}

TEST_F(XRefObjectCacheTest, TheByteLimitKeepsAtLeastOneItem) {
  // Less than the cost of one item, so the newest item stays only because the cache keeps at least
  // one.
  cache.maxBytes = 5;
  put(1, 100);
  EXPECT_EQ(cache.getCount(), 1);
  put(2, 100);
  EXPECT_EQ(cache.getCount(), 1);
  EXPECT_TRUE(deleted[1]);
  EXPECT_EQ(cache.getCurrentBytes(), 100);
}

TEST_F(XRefObjectCacheTest, AnEvictedItemStillHeldStaysUsable) {
  cache.maxCount = 1;
  put(1);
  Item* held = (Item*)cache.lookup(ref(1));
  put(2);
  EXPECT_FALSE(deleted[1]);
  EXPECT_EQ(held->ref.num, 1);
  // The cache's reference went with the eviction, leaving the one from lookup.
  EXPECT_EQ(held->refCount, 1);
  release(held);
  EXPECT_TRUE(deleted[1]);
}

TEST_F(XRefObjectCacheTest, RemoveAndClear) {
  put(1);
  put(2);
  EXPECT_TRUE(cache.remove(ref(1)));
  EXPECT_FALSE(cache.remove(ref(1)));
  EXPECT_TRUE(deleted[1]);
  cache.clear();
  EXPECT_TRUE(deleted[2]);
  EXPECT_EQ(cache.getCount(), 0);
  EXPECT_EQ(cache.getCurrentBytes(), 0);
  // A cleared cache must still accept new items.
  put(3);
  Item* again = (Item*)cache.lookup(ref(3));
  ASSERT_NE(again, nullptr);
  release(again);
}

}  // namespace

// Releasing an entry may remove another entry from the same cache (a recorded list letting go
// of a form it holds): when the cache itself goes away, that removal finds nothing left to free.
namespace {

XRefObjectCache* gDying = nullptr;
void releaseRemovingTwo(void* p) {
  Item* item = (Item*)p;
  if (--item->refCount == 0) {
    // The callback has only the item, so it reaches the cache through the global.
    if (item->ref.num == 1 && gDying) gDying->remove(ref(2));
    *item->deleted = true;
    delete item;
  }
}
const XRefCacheItemOps removingOps = {addRef, releaseRemovingTwo, cost, key};

}  // namespace

TEST(XRefObjectCacheDying, AnEntryRemovingAnotherWhileTheCacheGoesAwayFreesEachOnce) {
  // Both insertion orders are run, so item 2 may be either already released or still waiting when
  // item 1 removes it.
  for (bool twoFirst : {false, true}) {
    bool deleted[3] = {};
    auto* cache = new XRefObjectCache(&removingOps);
    gDying = cache;
    for (int num : twoFirst ? std::vector<int>{2, 1} : std::vector<int>{1, 2}) {
      Item* item = new Item(num, 10, &deleted[num]);
      cache->insert(item);
      // Only drops the maker's reference, from 2 to 1, so the nested removal does not run until
      // destroy.
      releaseRemovingTwo(item);
    }
    cache->destroy();
    gDying = nullptr;
    EXPECT_TRUE(deleted[1] && deleted[2]) << twoFirst;
  }
}
