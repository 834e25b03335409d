#include "engine/content/fontengine/RasterGlyphCache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
GlyphKey keyFor(int code) {
  GlyphKey key;
  memset(&key, 0, sizeof key);
  key.num = 7;
  key.code = code;
  return key;
}

// An antialiased bitmap of w x h pixels, each pixel the given value.
GlyphBitmap bitmapOf(int w, int h, unsigned char value, std::vector<unsigned char>& storage) {
  storage.assign((size_t)w * h, value);
  GlyphBitmap b = {1, 2, w, h, 1, storage.data(), 0};
  return b;
}
}  // namespace

TEST(RasterGlyphCache, LookupGivesAnOwnedCopy) {
  RasterGlyphCache cache;
  std::vector<unsigned char> pixels;
  cache.add(keyFor(65), bitmapOf(4, 3, 9, pixels));
  pixels.assign(pixels.size(), 0);  // the cache copied the pixels
  GlyphBitmap out;
  ASSERT_TRUE(cache.lookup(keyFor(65), &out));
  EXPECT_EQ(out.w, 4);
  EXPECT_EQ(out.h, 3);
  EXPECT_EQ(out.x, 1);
  EXPECT_EQ(out.freeData, 1);
  EXPECT_EQ(out.data[11], 9);
  free(out.data);
  EXPECT_FALSE(cache.lookup(keyFor(66), &out));
  EXPECT_EQ(cache.getBytesUsed(), 12 + RasterGlyphCache::entryOverhead);
  cache.add(keyFor(65), bitmapOf(4, 3, 1, pixels));  // present already: unchanged
  EXPECT_EQ(cache.getEntryCount(), 1);
}

TEST(RasterGlyphCache, EvictsTheLeastRecentlyUsedAtTheBudget) {
  RasterGlyphCache cache;  // the default budget
  std::vector<unsigned char> pixels;
  const int side = 256;  // 64 KB a glyph: some fifty fit with their overhead
  const int perGlyph = side * side + RasterGlyphCache::entryOverhead;
  int fit = RasterGlyphCache::defaultBudget / perGlyph;
  for (int code = 0; code < fit; ++code)
    cache.add(keyFor(code), bitmapOf(side, side, (unsigned char)code, pixels));
  EXPECT_EQ(cache.getEntryCount(), fit);

  GlyphBitmap out;
  ASSERT_TRUE(cache.lookup(keyFor(0), &out));  // the oldest becomes the most recent
  free(out.data);
  cache.add(keyFor(1000), bitmapOf(side, side, 1, pixels));
  EXPECT_LE(cache.getBytesUsed(), RasterGlyphCache::defaultBudget);
  EXPECT_TRUE(cache.lookup(keyFor(0), &out));
  free(out.data);
  EXPECT_FALSE(cache.lookup(keyFor(1), &out));  // the least recently used went first
  EXPECT_TRUE(cache.lookup(keyFor(2), &out));
  free(out.data);

  cache.clear();
  EXPECT_EQ(cache.getEntryCount(), 0);
  EXPECT_EQ(cache.getBytesUsed(), 0);
  EXPECT_FALSE(cache.lookup(keyFor(0), &out));
}

TEST(RasterGlyphCache, ASingleEntryStaysEvenAboveTheBudget) {
  RasterGlyphCache cache(100);
  std::vector<unsigned char> pixels;
  cache.add(keyFor(1), bitmapOf(20, 20, 1, pixels));
  EXPECT_EQ(cache.getEntryCount(), 1);
  cache.add(keyFor(2), bitmapOf(20, 20, 1, pixels));
  EXPECT_EQ(cache.getEntryCount(), 1);
  GlyphBitmap out;
  EXPECT_TRUE(cache.lookup(keyFor(2), &out));
  free(out.data);
}

// Adds, hits and misses in random order against a plain model of a budgeted least recently
// used list: the same glyphs stay, with the same pixels, counts and bytes, while the table
// grows past its first size and entries leave it from anywhere in their probe runs.
TEST(RasterGlyphCache, AgreesWithAModelOfTheBudgetedList) {
  const int budget = 20000;
  RasterGlyphCache cache(budget);
  struct ModelEntry {
    int code, side;
  };
  std::vector<ModelEntry> model;  // most recent first
  long long modelBytes = 0;
  std::vector<unsigned char> pixels;
  unsigned seed = 12345;
  auto next = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFF; };
  for (int step = 0; step < 20000; ++step) {
    const int code = (int)(next() % 700);
    auto it = model.begin();
    while (it != model.end() && it->code != code) ++it;
    if (next() % 2) {
      const int side = 1 + (int)(next() % 12);
      cache.add(keyFor(code), bitmapOf(side, side, (unsigned char)code, pixels));
      if (it != model.end()) continue;
      model.insert(model.begin(), ModelEntry{code, side});
      modelBytes += side * side + RasterGlyphCache::entryOverhead;
      while (model.size() > 1 && modelBytes > budget) {
        modelBytes -= model.back().side * model.back().side + RasterGlyphCache::entryOverhead;
        model.pop_back();
      }
    } else {
      GlyphBitmap out;
      const bool hit = cache.lookup(keyFor(code), &out);
      ASSERT_EQ(hit, it != model.end()) << "step " << step;
      if (hit) {
        EXPECT_EQ(out.w, it->side);
        EXPECT_EQ(out.data[out.w * out.h - 1], (unsigned char)code);
        free(out.data);
        ModelEntry e = *it;
        model.erase(it);
        model.insert(model.begin(), e);
      }
    }
    ASSERT_EQ(cache.getEntryCount(), (int)model.size()) << "step " << step;
    ASSERT_EQ(cache.getBytesUsed(), modelBytes);
  }
  EXPECT_GT(model.size(), 64u);  // the table grew
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// The budget counts what an entry really holds on the heap: entries, their pixels and the
// table, so that a document of many glyphs keeps the cache near its budget.
TEST(RasterGlyphCache, TheBudgetCountsWhatTheEntriesHold) {
  const int count = 20000;
  std::vector<unsigned char> pixels;
  const GlyphBitmap glyph = bitmapOf(10, 10, 3, pixels);
  const size_t before = mallinfo2().uordblks;
  {
    RasterGlyphCache cache(1 << 30);
    for (int code = 0; code < count; ++code) cache.add(keyFor(code), glyph);
    const size_t held = mallinfo2().uordblks - before;
    ASSERT_EQ(cache.getEntryCount(), count);
    EXPECT_LE((double)held, cache.getBytesUsed() * 1.05) << held / count << " bytes an entry";
  }
}
#endif
