/*
 * Exercises the shared image cache through its entries. A test looks up an entry by id, calls
 * beginRead, and then either writes the pixels and calls store or reads them back, before endRead
 * and release. The cases follow that cycle through reuse, eviction by count and by bytes, entries
 * held past eviction, concurrent drawing, refused sizes and a block cache that cannot make its
 * file. Pixel data comes from seeded patterns, so a read that returns the first seed's bytes shows
 * that the entry was not filled again.
 */
#include "engine/core/cache/RasterImageCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/cache/CFileBlockCache.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/cache/RasterImageCacheEntry.h"
#include "engine/core/cache/tests/BlockCacheTestSupport.h"
#include "tests/support/TestTempDir.h"

namespace {
// The cache of one test, dropped with the test's reference.
struct CacheRef {
  RasterImageCache* cache;
  // Tests construct this after their temporary directory, so it is destroyed first and the cache
  // lets go of its file while the directory object still exists.
  CacheRef(const std::string& dir, int cipher = 0) : cache(new RasterImageCache(dir.c_str(), cipher)) {}
  ~CacheRef() { cache->decRef(); }
  RasterImageCache* operator->() { return cache; }
};

// The same size and seed give the same bytes, which lets a test recompute the expected pixels
// instead of keeping them.
std::vector<unsigned char> rows(int bytes, int seed) {
  std::vector<char> p = patternBlock(bytes, seed);
  return std::vector<unsigned char>(p.begin(), p.end());
}

// What the raster device does with an entry: fill it when empty, else read it back.
std::vector<unsigned char> drawOnce(RasterImageCacheEntry* entry, int seed, bool* filledBefore) {
  // The filled flag is read after beginRead, because another thread may be filling the entry until
  // then.
  CachedBlockStream* pixels = entry->beginRead();
  *filledBefore = entry->filled;
  // The size comes from the entry and not from the caller, since a lookup may return an existing
  // entry whose size differs from the one asked for.
  int size = entry->bytesPerLine * entry->height;
  std::vector<unsigned char> out((size_t)size);
  if (entry->filled) {
    pixels->readBlock((char*)out.data(), size);
  } else {
    out = rows(size, seed);
    for (int y = 0; y < entry->height; ++y) {
      pixels->write((const char*)out.data() + (size_t)y * entry->bytesPerLine, entry->bytesPerLine);
    }
    // With null rows, store keeps what was just written to the stream and marks the entry filled.
    // If the writes failed, the entry stays unfilled.
    entry->store(nullptr, entry->width, entry->height, entry->bitsPerPixel);
  }
  // Both paths end here, since a waiting reader gets in once endRead is called.
  entry->endRead();
  return out;
}

bool cached(RasterImageCache* cache, int id) {
  // A lookup of an absent id would make an entry: probe with an impossible size instead.
  ErrorLog quiet;
  // For a present id the zero size is ignored and the entry is returned; for an absent one it is
  // refused with null. A hit also counts as a use, so probing an image makes it the most recent.
  RasterImageCacheEntry* e = cache->getEntry(id, 0, 0, 0);
  if (!e) return false;
  e->release();
  return true;
}
}  // namespace

TEST(RasterImageCacheTest, EntriesAreMadeOnceAndFilledOnce) {
  TestTempDir dir;
  CacheRef cache(dir.path());
  RasterImageCacheEntry* e = cache->getEntry(256, 33, 40, 24);
  ASSERT_TRUE(e);
  // 33 pixels of 24 bits are 792 bits, or 99 bytes.
  EXPECT_EQ(e->bytesPerLine, 99);
  EXPECT_FALSE(e->filled);
  bool filledBefore;
  std::vector<unsigned char> first = drawOnce(e, 1, &filledBefore);
  EXPECT_FALSE(filledBefore);
  EXPECT_TRUE(e->filled);
  EXPECT_EQ(e->pixels->getLength(), 99 * 40);
  e->release();

  // The size of a later lookup is ignored; the pixels come back as stored.
  RasterImageCacheEntry* again = cache->getEntry(256, 1, 1, 1);
  // The cache keeps its own reference, so the entry outlives the release above and the same
  // pointer comes back.
  ASSERT_EQ(again, e);
  EXPECT_EQ(again->width, 33);
  // Seed 2 would produce other bytes if the entry were filled again; equality with the first
  // drawing proves a read.
  EXPECT_TRUE(drawOnce(again, 2, &filledBefore) == first);
  EXPECT_TRUE(filledBefore);
  again->release();

  // store with rows takes the new size and writes them.
  RasterImageCacheEntry* other = cache->getEntry(512, 64, 64, 8);
  // The entry was looked up as 64 x 64 with 8 bits; store replaces that with 10 x 12 at 24 bits,
  // giving 10 * 3 = 30 bytes per line and 360 bytes in total.
  other->beginRead();
  std::vector<unsigned char> reduced = rows(10 * 3 * 12, 5);
  EXPECT_TRUE(other->store(reduced.data(), 10, 12, 24));
  EXPECT_EQ(other->bytesPerLine, 30);
  EXPECT_TRUE(other->filled);
  other->endRead();
  std::vector<unsigned char> back(reduced.size());
  // A new beginRead reads from the start of the pixels, whatever was written before.
  CachedBlockStream* pixels = other->beginRead();
  EXPECT_EQ(pixels->readBlock((char*)back.data(), (int)back.size()), (int)back.size());
  other->endRead();
  EXPECT_TRUE(back == reduced);
  other->release();
  EXPECT_EQ(cache->getEntryCount(), 2);
}

TEST(RasterImageCacheTest, TheLeastRecentlyUsedImageGoesFirst) {
  TestTempDir dir;
  CacheRef cache(dir.path());
  // Releasing at once leaves the cache as the sole holder; the entries count towards the limit
  // although nothing was drawn into them.
  for (int id = 1; id <= 50; ++id) cache->getEntry(id * 256, 32, 32, 8)->release();
  EXPECT_EQ(cache->getEntryCount(), 50);
  // Asking for image 1 again makes image 2 the oldest.
  cache->getEntry(256, 32, 32, 8)->release();
  // The 51st image exceeds the limit of 50 entries, so making it pushes out one old entry.
  cache->getEntry(51 * 256, 32, 32, 8)->release();
  EXPECT_EQ(cache->getEntryCount(), 50);
  EXPECT_TRUE(cached(cache.cache, 256));
  EXPECT_FALSE(cached(cache.cache, 2 * 256));
  EXPECT_TRUE(cached(cache.cache, 3 * 256));
  // Lowering the limit evicts nothing by itself; evictOverLimits applies it and returns how many
  // entries went, here 50 - 10 = 40. The probes above made images 1 and 3 recent, so they stay
  // along with 51 and 50 down to 44.
  cache->maxEntries = 10;
  EXPECT_EQ(cache->evictOverLimits(), 40);
  EXPECT_EQ(cache->getEntryCount(), 10);
  EXPECT_TRUE(cached(cache.cache, 51 * 256));
}

TEST(RasterImageCacheTest, ByteBudgetEvictsOldImagesButNeverTheNewest) {
  TestTempDir dir;
  CacheRef cache(dir.path());
  // Used as the width of a one-line, 8-bit image, so that its single row fills three blocks.
  const int imageBytes = 3 * RasterImageCache::blockSize;  // 3 blocks each
  cache->maxBytes = 7 * RasterImageCache::blockSize;
  bool filledBefore;
  for (int id = 1; id <= 3; ++id) {
    RasterImageCacheEntry* e = cache->getEntry(id, imageBytes, 1, 8);
    drawOnce(e, id, &filledBefore);
    e->release();
  }
  // Three images of three blocks: 9 blocks, over the budget of 7. The next new entry
  // evicts the oldest until the rest fits.
  EXPECT_EQ(cache->getEntryCount(), 3);
  RasterImageCacheEntry* e = cache->getEntry(4, imageBytes, 1, 8);
  // Dropping image 1 brings 9 blocks down to 6, which fits in 7, so images 2 and 3 stay beside the
  // new, still empty image 4.
  EXPECT_EQ(cache->getEntryCount(), 3);
  EXPECT_FALSE(cached(cache.cache, 1));
  drawOnce(e, 4, &filledBefore);
  e->release();
  // Filling image 4 went over the budget again: image 2 is now the oldest.
  EXPECT_EQ(cache->evictOverLimits(), 1);
  EXPECT_FALSE(cached(cache.cache, 2));
  EXPECT_LE(cache->getBlockCache()->GetUsedBytes(), 7 * RasterImageCache::blockSize);

  // The most recently used image stays, even when it alone is over the budget.
  cache->maxBytes = RasterImageCache::blockSize;
  // Image 3 goes, while image 4 keeps its 3 blocks against a budget of 1.
  EXPECT_EQ(cache->evictOverLimits(), 1);
  EXPECT_EQ(cache->getEntryCount(), 1);
  EXPECT_TRUE(cached(cache.cache, 4));
}

// Eviction drops the cache's reference and not the entry itself: the pixels stay readable until
// the last holder releases it.
TEST(RasterImageCacheTest, EvictedEntryLivesOnWhileADrawingHoldsIt) {
  TestTempDir dir;
  CacheRef cache(dir.path());
  cache->maxEntries = 1;
  RasterImageCacheEntry* held = cache->getEntry(1, 100, 100, 8);
  bool filledBefore;
  std::vector<unsigned char> pixels = drawOnce(held, 1, &filledBefore);
  CFileBlockCache* blocks = cache->getBlockCache();
  long long used = blocks->GetUsedBytes();
  cache->getEntry(2, 40, 40, 8)->release();  // evicts image 1
  EXPECT_FALSE(cached(cache.cache, 1));
  EXPECT_EQ(blocks->GetFreeCount(), 0);  // its blocks are still in use
  // Seed 9 would show up in the result if the evicted entry had lost its pixels and been refilled.
  EXPECT_TRUE(drawOnce(held, 9, &filledBefore) == pixels);
  EXPECT_TRUE(filledBefore);
  // The last reference goes here, which returns the blocks to the free list and lowers the used
  // byte count.
  held->release();
  EXPECT_GT(blocks->GetFreeCount(), 0);
  EXPECT_LT(blocks->GetUsedBytes(), used);
}

// One thread fills an image while another asks for it: the second waits in beginRead and
// then finds the entry filled.
TEST(RasterImageCacheTest, SecondReaderWaitsAndFindsTheEntryFilled) {
  TestTempDir dir;
  CacheRef cache(dir.path());
  const int width = 200, height = 150;
  // The flags fix the order of events: firstReading lets the second thread start, secondAsking
  // holds the first back until the second has its entry, and firstDone tells whether the second
  // got in too early.
  std::atomic<bool> firstReading(false), secondAsking(false), firstDone(false), secondSawFilled(false),
      secondWaited(false);
  std::vector<unsigned char> written, readBack;

  std::thread first([&] {
    RasterImageCacheEntry* e = cache->getEntry(42 * 256, width, height, 24);
    CachedBlockStream* pixels = e->beginRead();
    // Set after beginRead has returned, so the first thread is certain to be the one that fills
    // the entry.
    firstReading = true;
    EXPECT_FALSE(e->filled);
    written = rows(e->bytesPerLine * height, 3);
    while (!secondAsking) std::this_thread::yield();
    for (int y = 0; y < height; ++y) {
      pixels->write((const char*)written.data() + (size_t)y * e->bytesPerLine, e->bytesPerLine);
      // The pause halfway gives the second thread time to reach beginRead while the image is half
      // written.
      if (y == height / 2) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    e->store(nullptr, width, height, 24);
    // Set before endRead, since the second thread may run as soon as endRead lets it in and must
    // then find the flag true.
    firstDone = true;
    e->endRead();
    e->release();
  });
  std::thread second([&] {
    while (!firstReading) std::this_thread::yield();
    RasterImageCacheEntry* e = cache->getEntry(42 * 256, width, height, 24);
    secondAsking = true;
    CachedBlockStream* pixels = e->beginRead();
    secondWaited = firstDone.load();
    secondSawFilled = e->filled;
    readBack.resize((size_t)e->bytesPerLine * height);
    pixels->readBlock((char*)readBack.data(), (int)readBack.size());
    e->endRead();
    e->release();
  });
  // Both joins come before the comparison, as written and readBack are plain vectors filled by the
  // threads.
  first.join();
  second.join();
  EXPECT_TRUE(secondWaited);
  EXPECT_TRUE(secondSawFilled);
  EXPECT_TRUE(readBack == written);
}

TEST(RasterImageCacheTest, ManyThreadsDrawSharedImages) {
  TestTempDir dir;
  CacheRef cache(dir.path(), 1);
  // Ten ids compete for six places, so images are evicted and refilled while other threads draw.
  cache->maxEntries = 6;
  std::atomic<int> mismatches(0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop changes it; the rest is shared by
    // reference and outlives the threads, which are joined below.
    threads.emplace_back([&, t] {
      for (int i = 0; i < 60; ++i) {
        // 7 and 10 share no factor, so ten steps visit all ten ids: thread 0 takes 0, 7, 4, 1, 8,
        // 5, 2, 9, 6, 3, and the other threads run shifted by their number.
        int id = (i * 7 + t) % 10;
        // The width depends on the id, so a mix-up of two images changes the size as well as the
        // bytes.
        RasterImageCacheEntry* e = cache->getEntry(id, 64 + id, 48, 24);
        if (!e) {
          ++mismatches;
          continue;
        }
        bool filledBefore;
        // Every drawing of image id sees the pixels of seed id, whoever filled them.
        std::vector<unsigned char> got = drawOnce(e, id, &filledBefore);
        if (got != rows(e->bytesPerLine * e->height, id)) ++mismatches;
        e->release();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(mismatches.load(), 0);
  EXPECT_LE(cache->getEntryCount(), 6);
}

TEST(RasterImageCacheTest, OversizedImagesAreRefused) {
  TestTempDir dir;
  CacheRef cache(dir.path());
  ErrorLog errors;
  // The first size needs 400,000 bytes per line and 40 billion in total, the next two overflow
  // narrower products, and the last three each have a width, height or depth that is not positive.
  struct Case {
    int width, height, bits;
  } cases[] = {
      {100000, 100000, 32}, {0x7fffffff, 2, 32}, {0x7fffffff, 0x7fffffff, 64},
      {0, 10, 8},           {10, -1, 8},         {10, 10, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(cache->getEntry(7, c.width, c.height, c.bits), nullptr) << c.width << "x" << c.height;
  }
  EXPECT_EQ(cache->getEntryCount(), 0);
  EXPECT_TRUE(errors.contains("Image too large for the image cache (100000 x 100000, 32 bits per pixel)"));

  RasterImageCacheEntry* e = cache->getEntry(8, 100, 100, 8);
  ASSERT_TRUE(e);
  e->beginRead();
  // A refused store leaves the entry as it was: the old width and still unfilled.
  EXPECT_FALSE(e->store(nullptr, 0x7fffffff, 0x7fffffff, 32));
  EXPECT_EQ(e->width, 100);
  EXPECT_FALSE(e->filled);
  e->endRead();
  e->release();
}

TEST(RasterImageCacheTest, FailedBlockCacheServesOnlyFilledImages) {
  TestTempDir dir;
  // This path inside the test directory is never created, so the cache works from memory until it
  // needs its temporary file.
  std::string missing = dir.file("missing");
  CacheRef cache(missing);
  ErrorLog errors;
  RasterImageCacheEntry* small = cache->getEntry(1, 32, 32, 8);
  bool filledBefore;
  std::vector<unsigned char> pixels = drawOnce(small, 1, &filledBefore);
  small->release();
  // 2049 blocks of pixels do not fit in memory; the temporary file cannot be made.
  RasterImageCacheEntry* big = cache->getEntry(2, RasterImageCache::blockSize, 2049, 8);
  ASSERT_TRUE(big);
  // The writes outgrow memory and fail, and store then leaves the entry unfilled.
  drawOnce(big, 2, &filledBefore);
  EXPECT_FALSE(big->filled);
  big->release();
  EXPECT_EQ(cache->getBlockCache()->GetErrorCode(), CFileBlockCache::errCreateFile);
  // After the failure new images get null, while image 1, filled earlier, is still served below.
  EXPECT_EQ(cache->getEntry(3, 32, 32, 8), nullptr);
  RasterImageCacheEntry* again = cache->getEntry(1, 32, 32, 8);
  ASSERT_TRUE(again);
  EXPECT_TRUE(drawOnce(again, 9, &filledBefore) == pixels);
  again->release();
}

TEST(RasterImageCacheTest, TemporaryFileIsEncipheredAndRemoved) {
  TestTempDir dir;
  std::vector<unsigned char> pixels;
  {
    CacheRef cache(dir.path(), 1);
    RasterImageCacheEntry* big = cache->getEntry(2, RasterImageCache::blockSize, 2100, 8);
    bool filledBefore;
    pixels = drawOnce(big, 2, &filledBefore);
    EXPECT_TRUE(big->filled);
    big->release();
    // The 2100 rows of one block each are more than memory holds, so a file must exist by now. The
    // loop below relies on there being exactly one.
    ASSERT_EQ(countFiles(dir.path()), 1);
    std::string name;
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::u8path(dir.path()))) {
      name = f.path().filename().string();
    }
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(name.rfind("_im_", 0), 0u) << name;
    // Spilled blocks sit at whole-block offsets, as the rows do in the pixel stream: no
    // block of the file may equal a block of the pixels.
    std::string file = readWholeFile(dir.file(name));
    ASSERT_GT(file.size(), 0u);
    // A set of the file's blocks lets each pixel block be looked up without knowing which slot it
    // was spilled to.
    std::set<std::string> slots;
    for (size_t off = 0; off + RasterImageCache::blockSize <= file.size();
         off += RasterImageCache::blockSize) {
      slots.insert(file.substr(off, RasterImageCache::blockSize));
    }
    std::string plain(pixels.begin(), pixels.end());
    for (size_t off = 0; off + RasterImageCache::blockSize <= plain.size();
         off += RasterImageCache::blockSize) {
      ASSERT_EQ(slots.count(plain.substr(off, RasterImageCache::blockSize)), 0u) << off;
    }
  }
  // The scope above has ended, so the last reference to the cache is gone and its file with it.
  EXPECT_EQ(countFiles(dir.path()), 0);
}
