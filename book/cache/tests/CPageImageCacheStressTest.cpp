// Run under ThreadSanitizer (preset native-tsan) as well as ASan: the cache's lock must keep
// every handed-out image alive while render workers add and evict around it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "book/cache/CPageImageCache.h"
#include "book/cache/tests/CountingImage.h"

// Eight workers keep adding and evicting while one thread holds an image from a lookup and reads
// its pixels; the tally then shows that no image leaked or was deleted twice.
TEST(CPageImageCacheStressTest, HeldImageSurvivesConcurrentAddsAndEvictions) {
  const int workers = 8, rounds = 3000;
  ImageTally tally(workers * rounds + 16);
  CPageImageCache cache;
  cache.itemLimit = 0;
  // ChargedSize(64, 64) is 192 bytes a row times 64 rows, 12288, so the budget is 147456 bytes.
  cache.byteBudget = CPageImageCache::ChargedSize(64, 64) * 12;  // room for about a dozen

  cache.Add(L"held", new CountingImage(&tally, 64, 64, 0x5A), false);
  std::atomic<bool> holding{false}, stop{false};
  std::atomic<long> readSum{0};
  int heldId = -1;

  std::thread holder([&] {
    auto* image = static_cast<CountingImage*>(cache.Lookup(L"held"));
    ASSERT_NE(image, nullptr);
    heldId = image->Id();
    // The main thread starts the workers after this is set; their adds could otherwise evict
    // "held" before it was looked up.
    holding = true;
    // Read the pixels for a while; the workers run meanwhile.
    long sum = 0;
    for (int pass = 0; pass < 2000 && !stop; ++pass) {
      for (int x = 0; x < 64 * 3; ++x) sum += image->Row()[x];
      EXPECT_EQ(tally.deletions[heldId]->load(), 0);
      std::this_thread::yield();
    }
    readSum = sum;
    cache.Unlock();
  });
  while (!holding) std::this_thread::yield();

  std::vector<std::thread> threads;
  for (int t = 0; t < workers; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < rounds; ++i) {
        // Eight workers with 40 keys apiece make 320 keys against room for twelve, so evictions go
        // on throughout.
        std::wstring key = L"w" + std::to_wstring(t) + L"-" + std::to_wstring(i % 40);
        cache.Add(key, new CountingImage(&tally, 64, 64, (unsigned char)i), false);
        PageImage* seen =
            cache.Lookup(L"w" + std::to_wstring((t + 1) % workers) + L"-" + std::to_wstring(i % 40));
        // A miss is normal here, as the neighbour's key may be evicted or not yet added, and it
        // leaves nothing to unlock.
        if (seen) {
          volatile int w = seen->GetWidth();
          (void)w;
          cache.Unlock();
        }
        // For worker 3 the prefix "w3-1" takes w3-1 and w3-10 to w3-19.
        if (i % 97 == 0) cache.RemoveByPrefix(L"w" + std::to_wstring(t) + L"-1");
        if (i % 13 == 0) {
          PageImage* near = cache.LookupNearestZoom(L"w" + std::to_wstring(t) + L"-", i % 40);
          if (near) cache.Unlock();
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  stop = true;
  holder.join();
  // A pass adds 90 * 192 = 17280, so whatever the number of passes, a remainder means that a pixel
  // changed.
  EXPECT_EQ(readSum.load() % (0x5A * 64 * 3), 0);
  cache.Clear();
  EXPECT_TRUE(tally.eachDeletedOnce());
}
