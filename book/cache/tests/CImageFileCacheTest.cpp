#include "book/cache/CImageFileCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/cache/CFileBlockCache.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "tests/support/TestTempDir.h"

namespace {
// Rows of a bitmap that no two calls with another seed share.
std::vector<unsigned char> pixels(size_t bytes, unsigned seed) {
  std::vector<unsigned char> out(bytes);
  uint32_t x = seed * 2654435761u + 12345;
  unsigned char* p = out.data();
  for (size_t i = 0; i < bytes; ++i) {
    x = x * 1664525u + 1013904223u;
    p[i] = (unsigned char)(x >> 24);
  }
  return out;
}

int rowSizeOf(int width, int depth) { return depth == 1 ? (width + 7) / 8 : depth == 8 ? width : width * 3; }

bool sameAs(const RasterBitmap* bitmap, const std::vector<unsigned char>& data) {
  return bitmap && (size_t)bitmap->rowSize * bitmap->height == data.size() &&
         memcmp(data.data(), bitmap->data, data.size()) == 0;
}

std::string pageKey(int page, int dpi100 = 9600) {
  return "P-24-" + std::to_string(page) + "-" + std::to_string(dpi100) + "-0-0.000-0.000-612.000-792.000-0";
}

// A bitmap of the given depth stored under key; its bytes.
std::vector<unsigned char> store(CImageFileCache* cache, const std::string& key, int width, int height,
                                 int depth = 24, unsigned seed = 1) {
  std::vector<unsigned char> data = pixels((size_t)rowSizeOf(width, depth) * height, seed);
  EXPECT_NE(cache->Add(key, data.data(), width, height, rowSizeOf(width, depth), depth), nullptr) << key;
  return data;
}

std::vector<std::string> filesIn(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  return names;
}
}  // namespace

TEST(CImageFileCacheTest, BitmapsOfEveryDepthComeBackByteIdentical) {
  struct Case {
    int depth, width, height, rowSize;
    RasterPixelMode mode;
  } cases[] = {
      {1, 10, 7, 2, mono1},  // 10 pixels wide: 2 bytes a row
      {1, 13, 5, 2, mono1}, {1, 17, 3, 3, mono1}, {8, 11, 3, 11, mono8},
      {8, 1, 9, 1, mono8},  {24, 7, 4, 21, rgb8}, {24, 1001, 3, 3003, rgb8},
  };
  TestTempDir dir;
  CImageFileCache cache(dir.path().c_str(), 40, 2, 0, -1);
  unsigned seed = 0;
  for (const Case& c : cases) {
    std::string key = "B-24-1-7200-0-" + std::to_string(c.depth) + "-" + std::to_string(c.width);
    std::vector<unsigned char> data = store(&cache, key, c.width, c.height, c.depth, ++seed);
    RasterBitmap* back = cache.Lookup(key);
    ASSERT_NE(back, nullptr) << key;
    EXPECT_EQ(back->width, c.width);
    EXPECT_EQ(back->height, c.height);
    EXPECT_EQ(back->rowSize, c.rowSize);
    EXPECT_EQ(back->mode, c.mode);
    EXPECT_EQ(back->alpha, nullptr);
    EXPECT_TRUE(sameAs(back, data)) << key;
    delete back;
  }
}

TEST(CImageFileCacheTest, RefusesRowSizesThatDoNotMatchTheDepthAndOversizeEntries) {
  CImageFileCache cache(nullptr, 40, 4, 0, -1);
  unsigned char row[64] = {};
  EXPECT_EQ(cache.Add("a", row, 10, 1, 3, 1), nullptr);    // a 1-bit row of 10 pixels is 2 bytes
  EXPECT_EQ(cache.Add("b", row, 10, 1, 10, 16), nullptr);  // no such depth
  EXPECT_EQ(cache.Add("c", row, 0, 1, 0, 8), nullptr);
  // More bytes than one block stream can address: refused before anything is written.
  EXPECT_EQ(cache.Add("d", nullptr, 40000, 40000, 120000, 24), nullptr);
  EXPECT_EQ(cache.GetCount(), 0);
}

TEST(CImageFileCacheTest, TheFortyFirstPageEvictsTheLeastRecentlyLookedUp) {
  CImageFileCache cache(nullptr, 40, 409, 0, -1);
  for (int p = 1; p <= 40; ++p) store(&cache, pageKey(p), 20, 10, 24, p);
  delete cache.Lookup(pageKey(1));
  store(&cache, pageKey(41), 20, 10);
  EXPECT_EQ(cache.GetCount(), 40);
  RasterBitmap* first = cache.Lookup(pageKey(1));
  EXPECT_NE(first, nullptr);
  delete first;
  EXPECT_EQ(cache.Lookup(pageKey(2)), nullptr);
}

TEST(CImageFileCacheTest, ADuplicateKeyIsRefusedAndTheCachedBitmapStays) {
  CImageFileCache cache(nullptr, 40, 16, 0, -1);
  std::vector<unsigned char> first = store(&cache, pageKey(3), 9, 9, 24, 1);
  std::vector<unsigned char> second = pixels(first.size(), 2);
  EXPECT_EQ(cache.Add(pageKey(3), second.data(), 9, 9, 27, 24), nullptr);
  RasterBitmap* back = cache.Lookup(pageKey(3));
  EXPECT_TRUE(sameAs(back, first));
  delete back;
}

TEST(CImageFileCacheTest, TheWholePagePrefixOfPageFiveLeavesPageFiftyAndEverySlice) {
  CImageFileCache cache(nullptr, 40, 16, 0, -1);
  std::vector<std::string> keys = {pageKey(5, 9600), pageKey(5, 14400), pageKey(50, 9600),
                                   "B-24-5-9600-0-0-0-100-100-0", "B-24-50-9600-0-0-0-100-100-0"};
  for (const std::string& k : keys) store(&cache, k, 4, 4);
  EXPECT_EQ(cache.FindKeysByPrefix("P-24-5-", nullptr), 2);
  cache.Remove("P-24-5-", false);
  std::vector<std::string> left;
  EXPECT_EQ(cache.FindKeysByPrefix("", &left), 3);
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"B-24-5-9600-0-0-0-100-100-0", "B-24-50-9600-0-0-0-100-100-0",
                                            pageKey(50, 9600)}));
  cache.Remove("B-24-50-9600-0-0-0-100-100-0", true);
  EXPECT_EQ(cache.GetCount(), 2);
}

// What evicts besides the item limit: with budget -1 nothing else (the pages go to the file);
// with 0 room is made in memory first, evicting old pages and then growing the memory, so
// nothing goes to the file; above 0 the bytes in use.
TEST(CImageFileCacheTest, BudgetDecidesWhatEvictsBesidesTheItemLimit) {
  struct Case {
    int budgetMB;
    int expectCount;
    bool toFile;
  } cases[] = {{-1, 12, true}, {0, 1, false}, {1, 2, true}};
  for (const Case& c : cases) {
    TestTempDir dir;
    // 4 blocks of memory; each bitmap takes 40 blocks (400 KiB).
    CImageFileCache cache(dir.path().c_str(), 40, 4, 0, c.budgetMB);
    for (int p = 1; p <= 12; ++p) store(&cache, pageKey(p), 400, 341, 24, p);
    EXPECT_EQ(cache.GetCount(), c.expectCount) << "budget " << c.budgetMB;
    EXPECT_EQ(cache.GetBlockStore()->HasTempFile(), c.toFile) << "budget " << c.budgetMB;
    // The newest page is always there.
    RasterBitmap* last = cache.Lookup(pageKey(12));
    EXPECT_TRUE(sameAs(last, pixels(400 * 3 * 341, 12))) << "budget " << c.budgetMB;
    delete last;
  }
}

// Ten letter pages at 150 dpi (1275 x 1650, about 63 MB) with 4 MB of memory: the rest goes to
// the block file in the given folder and reads back identical; enciphered, that file holds no
// 64-byte run of any page.
TEST(CImageFileCacheTest, PagesSpillIntoTheBlockFileAndReadBackIdentical) {
  for (int cipher : {1, 0}) {
    TestTempDir dir;
    const int w = 1275, h = 1650, pages = cipher ? 10 : 2;
    std::string file;
    {
      CPageImageFileCache cache(dir.path().c_str(), 40, 4 * 1048576 / 10240, cipher, -1);
      EXPECT_EQ(cache.GetBlockStore()->GetMemoryBlockCount(), 409);
      for (int p = 1; p <= pages; ++p) store(&cache, pageKey(p), w, h, 24, p);
      ASSERT_TRUE(cache.GetBlockStore()->HasTempFile());
      file = cache.GetBlockStore()->GetTempPath()->data;
      std::vector<std::string> names = filesIn(dir.path());
      ASSERT_EQ(names.size(), 1u);
      EXPECT_EQ(names[0].rfind("_pg_", 0), 0u) << names[0];
      EXPECT_EQ(std::filesystem::path(file).parent_path(), std::filesystem::path(dir.path()));
      EXPECT_GE(std::filesystem::file_size(file), (uintmax_t)(pages * w * h * 3) - 409 * 10240);
      for (int p = pages; p >= 1; --p) {
        RasterBitmap* back = cache.Lookup(pageKey(p));
        EXPECT_TRUE(sameAs(back, pixels((size_t)w * 3 * h, p))) << "page " << p;
        delete back;
      }
      // The page bytes sit block-aligned in the file, so their 64-byte runs would be 64-byte
      // aligned there too.
      std::unordered_set<std::string_view> runs;
      std::string bytes = readWholeFile(file);
      for (size_t at = 0; at + 64 <= bytes.size(); at += 64)
        runs.insert(std::string_view(bytes).substr(at, 64));
      int found = 0;
      for (int p = 1; p <= pages; ++p) {
        std::vector<unsigned char> data = pixels((size_t)w * 3 * h, p);
        for (size_t at = 0; at + 64 <= data.size(); at += 64 * 97)
          found += runs.count(std::string_view((const char*)data.data() + at, 64));
      }
      if (cipher)
        EXPECT_EQ(found, 0);
      else
        EXPECT_GT(found, 0);  // the check itself sees plain pages
    }
    // The block file goes with the cache.
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

TEST(CImageFileCacheTest, AFailingBlockFileWriteLeavesTheEntryUncached) {
  TestTempDir dir;
  // The block file cannot be made in a folder that does not exist.
  std::string missing = dir.path("no-such-folder");
  CImageFileCache cache(missing.c_str(), 40, 2, 0, -1);
  std::vector<unsigned char> data = pixels(300 * 3 * 100, 1);
  EXPECT_EQ(cache.Add(pageKey(1), data.data(), 300, 100, 900, 24), nullptr);
  EXPECT_EQ(cache.GetCount(), 0);
  EXPECT_EQ(cache.Lookup(pageKey(1)), nullptr);
}

TEST(CImageFileCacheTest, AFailingBlockFileReadIsAMissAndDropsTheEntry) {
  TestTempDir dir;
  CImageFileCache cache(dir.path().c_str(), 40, 2, 0, -1);
  std::vector<unsigned char> data = store(&cache, pageKey(1), 300, 100);
  ASSERT_TRUE(cache.GetBlockStore()->HasTempFile());
  // Cut the block file short behind the store's back (Windows keeps an open file from being
  // truncated through another handle: nothing to inject there).
  std::error_code error;
  std::filesystem::resize_file(cache.GetBlockStore()->GetTempPath()->data, 0, error);
  if (error) GTEST_SKIP() << "the open block file cannot be truncated here: " << error.message();
  EXPECT_EQ(cache.Lookup(pageKey(1)), nullptr);
  EXPECT_EQ(cache.GetCount(), 0);
}
