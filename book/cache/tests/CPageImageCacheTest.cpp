/*
 * Checks the page image cache's size accounting, eviction order, nearest-zoom lookup, prefix
 * removal, image ownership and locking. The images come from CountingImage, whose ids follow the
 * order of making, so a tally slot tells which image was deleted. A lookup that finds an image
 * returns with the cache's lock held, and the test must unlock before another thread can use the
 * cache. The tally is declared before the cache so that it outlives the images that the cache
 * deletes in its destructor.
 */
#include "book/cache/CPageImageCache.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

#include "book/cache/tests/CountingImage.h"

namespace {
std::wstring key(int i) { return L"000001-0-" + std::to_wstring(i); }

// A page-sized image: 60 MiB charged for the 60 MiB case.
const uint64_t MiB = 1 << 20;
}  // namespace

// A row is width * 24 bits rounded up to whole 32-bit words. For width 5 that is (120 + 31) >> 5 =
// 4 words, or 16 bytes. A zero or negative width is charged nothing.
TEST(CPageImageCacheTest, ChargedSizeIsA24BitDibOfTheImage) {
  struct Case {
    int width, height;
    uint64_t size;
  } cases[] = {
      {1, 1, 4},       // 3 bytes padded to 4
      {3, 2, 24},      // 9 bytes a row padded to 12
      {5, 7, 16 * 7},  // odd width: 15 bytes padded to 16
      {1001, 3, ((1001 * 24 + 31) >> 5) * 4 * 3},
      // Beyond 32 bits: the sum must not wrap.
      {100000, 100000, 300000ull * 100000},
      {0, 10, 0},
      {-4, 10, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CPageImageCache::ChargedSize(c.width, c.height), c.size) << c.width << " x " << c.height;
}

TEST(CPageImageCacheTest, ItemLimitEvictsLeastRecentlyUsedAndLookupProtects) {
  ImageTally tally(400);
  {
    CPageImageCache cache;
    cache.itemLimit = 300;
    // Images are made in key order, so key(i) holds the image with id i; the check of deletions[1]
    // below relies on it.
    for (int i = 0; i < 300; ++i) cache.Add(key(i), new CountingImage(&tally, 10, 10), false);
    ASSERT_EQ(cache.GetCount(), 300);
    // Touching the oldest entry moves the eviction to the next one.
    PageImage* touched = cache.Lookup(key(0));
    ASSERT_NE(touched, nullptr);
    cache.Unlock();
    // The 301st image exceeds the limit of 300. key(0) has just been used, so key(1) is now the
    // oldest and goes.
    cache.Add(key(300), new CountingImage(&tally, 10, 10), false);
    EXPECT_EQ(cache.GetCount(), 300);
    PageImage* kept = cache.Lookup(key(0));
    EXPECT_EQ(kept, touched);
    if (kept) cache.Unlock();
    EXPECT_EQ(cache.Lookup(key(1)), nullptr);
    EXPECT_EQ(tally.deleted(), 1);
    EXPECT_EQ(tally.deletions[1]->load(), 1);
  }
  // The cache's scope has ended, so its destructor must have deleted the 300 images still held.
  EXPECT_TRUE(tally.eachDeletedOnce());
}

// An image larger than the whole budget is still kept while it is the newest, so a page too big
// for the budget can be shown; the next add pushes it out.
TEST(CPageImageCacheTest, ByteBudgetKeepsOneOversizeImageAlone) {
  ImageTally tally(4);
  CPageImageCache cache;
  // Clearing a cache that is still empty must do no harm.
  cache.Clear();
  cache.itemLimit = 0;
  cache.byteBudget = 50 * MiB;
  // 5120 x 4096 at 3 bytes: 60 MiB.
  cache.Add(L"a", new CountingImage(&tally, 5120, 4096), false);
  EXPECT_EQ(cache.GetCount(), 1);
  // 5120 * 3 = 15360 bytes a row, times 4096 rows, is 62914560. The charge is computed from the
  // dimensions; CountingImage allocates a single row.
  EXPECT_EQ(cache.GetByteTotal(), 60 * MiB);
  // The total would be 60 MiB + 30000 bytes, over the budget, so the older "a" is evicted and
  // 30000 remains.
  cache.Add(L"b", new CountingImage(&tally, 100, 100), false);
  EXPECT_EQ(cache.GetCount(), 1);
  EXPECT_EQ(cache.Lookup(L"a"), nullptr);
  PageImage* b = cache.Lookup(L"b");
  ASSERT_NE(b, nullptr);
  cache.Unlock();
  EXPECT_EQ(cache.GetByteTotal(), CPageImageCache::ChargedSize(100, 100));
  EXPECT_EQ(tally.deletions[0]->load(), 1);
}

TEST(CPageImageCacheTest, NoLimitAndNoBudgetNeverEvict) {
  ImageTally tally(600);
  CPageImageCache cache;
  // Zero switches a limit off; it does not mean room for nothing.
  cache.itemLimit = 0;
  cache.byteBudget = 0;
  // The charge reaches 500 * 6000000 = 3000000000 bytes, more than a signed 32-bit total could
  // hold.
  for (int i = 0; i < 500; ++i) cache.Add(key(i), new CountingImage(&tally, 2000, 1000), false);
  EXPECT_EQ(cache.GetCount(), 500);
  EXPECT_EQ(cache.Trim(), 0);
  EXPECT_EQ(tally.deleted(), 0);
}

TEST(CPageImageCacheTest, NearestZoomReadsLeadingDigitsAndPrefersRecentOnTies) {
  ImageTally tally(8);
  CPageImageCache cache;
  // The zoom is the run of digits after the prefix, so "4800-A" counts as 4800.
  cache.Add(L"000005-0-4800-A", new CountingImage(&tally, 1, 1), false);
  PageImage* big = cache.Add(L"000005-0-12000", new CountingImage(&tally, 1, 1), false);
  // Another page's key, nearer in zoom, never answers.
  cache.Add(L"000006-0-9600", new CountingImage(&tally, 1, 1), false);
  PageImage* hit = cache.LookupNearestZoom(L"000005-0-", 9600);
  EXPECT_EQ(hit, big);  // 2400 away against 4800
  if (hit) cache.Unlock();

  PageImage* older = cache.Add(L"000007-0-9000", new CountingImage(&tally, 1, 1), false);
  PageImage* newer = cache.Add(L"000007-0-10200", new CountingImage(&tally, 1, 1), false);
  // 9000 and 10200 are both 600 away from 9600, so recency decides, and 10200 was added last.
  hit = cache.LookupNearestZoom(L"000007-0-", 9600);
  EXPECT_EQ(hit, newer);
  if (hit) cache.Unlock();
  // After the older one is used it wins the tie.
  ASSERT_EQ(cache.Lookup(L"000007-0-9000"), older);
  cache.Unlock();
  hit = cache.LookupNearestZoom(L"000007-0-", 9600);
  EXPECT_EQ(hit, older);
  if (hit) cache.Unlock();

  // Other pages are cached, but none has this prefix, so the answer is null and there is nothing
  // to unlock.
  EXPECT_EQ(cache.LookupNearestZoom(L"000009-0-", 9600), nullptr);
}

TEST(CPageImageCacheTest, NearestZoomLeavesTheRecencyOrderAndLookupMovesIt) {
  ImageTally tally(4);
  CPageImageCache cache;
  cache.Add(L"p-100", new CountingImage(&tally, 1, 1), false);
  cache.Add(L"p-200", new CountingImage(&tally, 1, 1), false);
  cache.Add(L"p-300", new CountingImage(&tally, 1, 1), false);
  std::vector<std::wstring> keys;
  // 100 is nearest to 90 and is also the oldest entry, so a lookup that moved it would show in the
  // order below.
  PageImage* hit = cache.LookupNearestZoom(L"p-", 90);
  ASSERT_NE(hit, nullptr);
  cache.Unlock();
  // The empty prefix matches every key, and the keys come most recently used first.
  cache.CollectKeysByPrefix(L"", &keys);
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"p-300", L"p-200", L"p-100"}));
  ASSERT_NE(cache.Lookup(L"p-100"), nullptr);
  cache.Unlock();
  keys.clear();
  cache.CollectKeysByPrefix(L"", &keys);
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"p-100", L"p-300", L"p-200"}));
}

TEST(CPageImageCacheTest, RemoveByPrefixAndCollectKeysCount) {
  ImageTally tally(8);
  CPageImageCache cache;
  for (const wchar_t* k : {L"000001-0-100", L"000001-0-200", L"000010-0-100", L"t-000001"})
    cache.Add(k, new CountingImage(&tally, 4, 4), false);
  std::vector<std::wstring> keys;
  // The return value counts the whole cache, not the matches; the matching keys go into the
  // vector.
  EXPECT_EQ(cache.CollectKeysByPrefix(L"nothing", &keys), 4);
  EXPECT_TRUE(keys.empty());
  EXPECT_EQ(cache.CollectKeysByPrefix(L"000001-", &keys), 4);
  EXPECT_EQ(keys.size(), 2u);
  // The prefix is matched at the start of the key, so "t-000001" stays, and so does
  // "000010-0-100".
  EXPECT_EQ(cache.RemoveByPrefix(L"000001-"), 2);
  EXPECT_EQ(cache.GetCount(), 2);
  EXPECT_EQ(cache.RemoveByPrefix(L""), 2);
  EXPECT_EQ(cache.GetCount(), 0);
  EXPECT_EQ(cache.GetByteTotal(), 0u);
  EXPECT_EQ(tally.deleted(), 4);
}

// Every image handed over is deleted exactly once, whichever way it leaves.
TEST(CPageImageCacheTest, EveryImageIsDeletedExactlyOnce) {
  ImageTally tally(16);
  {
    CPageImageCache cache;
    cache.itemLimit = 2;
    PageImage* first = cache.Add(L"a", new CountingImage(&tally, 3, 3), false);
    uint64_t total = cache.GetByteTotal();
    // A duplicate key: the new image goes, the held one answers, the total stays.
    EXPECT_EQ(cache.Add(L"a", new CountingImage(&tally, 7, 7), false), first);
    // Id 1 is the rejected 7 x 7 image, already deleted when Add returns.
    EXPECT_EQ(tally.deletions[1]->load(), 1);
    EXPECT_EQ(cache.GetByteTotal(), total);
    // The same image again is not deleted under the cache's feet.
    EXPECT_EQ(cache.Add(L"a", first, false), first);
    cache.Add(L"b", new CountingImage(&tally, 3, 3), false);
    cache.Add(L"c", new CountingImage(&tally, 3, 3), false);  // evicts "a", the least recently used
    EXPECT_EQ(cache.GetCount(), 2);
    // Adding "d" evicts "b". RemoveImage then deletes "d" itself, so the pointer is dead
    // afterwards.
    PageImage* removed = cache.Add(L"d", new CountingImage(&tally, 3, 3), false);
    cache.RemoveImage(removed);
    cache.Add(L"e", new CountingImage(&tally, 3, 3), false);
    // Clear takes "c" and "e"; "f" and "g" are left for the destructor.
    cache.Clear();
    cache.Add(L"f", new CountingImage(&tally, 3, 3), false);
    cache.Add(L"g", new CountingImage(&tally, 3, 3), false);
  }
  EXPECT_EQ(tally.made.load(), 8);
  EXPECT_TRUE(tally.eachDeletedOnce());
}

TEST(CPageImageCacheTest, AddOfANullImageTakesNoLock) {
  ImageTally tally(2);
  CPageImageCache cache;
  cache.Add(L"a", new CountingImage(&tally, 1, 1), false);
  std::promise<void> holding, done;
  std::thread holder([&] {
    ASSERT_NE(cache.Lookup(L"a"), nullptr);
    holding.set_value();
    done.get_future().wait();
    cache.Unlock();
  });
  holding.get_future().wait();
  // The holder thread has the lock now, so an Add that tried to take it would still be waiting at
  // the timeout. The null result also tells the caller not to unlock, even with the keep-locked
  // argument true.
  auto added = std::async(std::launch::async, [&] { return cache.Add(L"b", nullptr, true); });
  // EXPECT lets the test go on after a failure, so that the holder is still released and joined.
  EXPECT_EQ(added.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  done.set_value();
  holder.join();
  EXPECT_EQ(added.get(), nullptr);
  EXPECT_EQ(cache.GetCount(), 1);
}

TEST(CPageImageCacheTest, AddWithKeepLockedHoldsTheLock) {
  ImageTally tally(2);
  CPageImageCache cache;
  PageImage* image = cache.Add(L"a", new CountingImage(&tally, 1, 1), true);
  ASSERT_NE(image, nullptr);
  auto other = std::async(std::launch::async, [&] { return cache.GetCount(); });
  // The other thread's GetCount must still be waiting, which shows that Add returned with the lock
  // held.
  EXPECT_EQ(other.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  // Must come before other.get(), which would otherwise wait for a lock that this thread never
  // gives up.
  cache.Unlock();
  EXPECT_EQ(other.get(), 1);
}
