#include "engine/core/base/Memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/os/PageMemory.h"

TEST(MemoryTest, ZeroSizesGiveNullWithoutMessage) {
  EXPECT_EQ(memAlloc(0), nullptr);
  EXPECT_EQ(memAllocArray(0, 16), nullptr);
  EXPECT_EQ(memAllocArray(0, 0), nullptr);  // a count of 0 answers before the size is checked
}

TEST(MemoryTest, ReallocToZeroFreesTheBlock) {
  void* block = memAlloc(64);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(memRealloc(block, 0), nullptr);  // the sanitizer build reports a leak if not freed
  void* array = memAllocArray(4, 8);
  EXPECT_EQ(memReallocArray(array, 0, 8), nullptr);
}

TEST(MemoryTest, ReallocKeepsContentAndAcceptsNull) {
  char* block = (char*)memRealloc(nullptr, 4);
  memcpy(block, "abc", 4);
  block = (char*)memReallocArray(block, 1000, 4);
  EXPECT_STREQ(block, "abc");
  free(block);
}

// Growing out of an owner's own storage copies only the used elements to a new block and
// leaves the storage alone; growing a block of the heap keeps its content.
TEST(MemoryTest, GrowArrayLeavesInlineStorage) {
  int store[4] = {1, 2, 3, 99};
  int* grown = (int*)memGrowArray(store, store, 3, 8, (int)sizeof(int));
  ASSERT_NE(grown, store);
  EXPECT_EQ(grown[0], 1);
  EXPECT_EQ(grown[2], 3);
  EXPECT_EQ(store[3], 99);
  grown[7] = 7;
  grown = (int*)memGrowArray(grown, store, 8, 64, (int)sizeof(int));
  EXPECT_EQ(grown[1], 2);
  EXPECT_EQ(grown[7], 7);
  free(grown);
}

TEST(MemoryTest, DupCString) {
  char* empty = dupCString(nullptr);
  EXPECT_STREQ(empty, "");
  char* copy = dupCString("name");
  EXPECT_STREQ(copy, "name");
  free(empty);
  free(copy);
}

// Large blocks on both sides of the size from which they come from the system's pages: each
// holds its whole size and is aligned as malloc's blocks are.
TEST(MemoryTest, LargeBlocksOnBothSidesOfThePageSize) {
  EXPECT_EQ(memAllocLarge(0), nullptr);
  EXPECT_EQ(memAllocLargeArray(0, 8), nullptr);
  memFreeLarge(nullptr);
  const size_t sizes[] = {1, 17, memLargeMinSize - 1, memLargeMinSize, memLargeMinSize + 1, size_t(5) << 20};
  for (size_t size : sizes) {
    SCOPED_TRACE(size);
    auto* block = static_cast<unsigned char*>(memAllocLarge(size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    memset(block, 0x5A, size);
    EXPECT_EQ(block[size - 1], 0x5A);
    memFreeLarge(block);
  }
  auto* array = static_cast<int*>(memAllocLargeArray(5000, (int)sizeof(int)));
  array[4999] = 7;
  memFreeLarge(array);
}

// Dense blocks (a page's colours) on both sides of the sizes from which the system is asked for
// them as mapped blocks with large pages inside: whole, aligned, and each freed with its own
// kind, also when several are held at once and freed in another order than taken.
TEST(MemoryTest, DenseBlocksOfEverySize) {
  EXPECT_EQ(memAllocLargeDenseArray(0, 3), nullptr);
  const int rows[] = {1, 100, 1365, 1366, 1400, 2800, 3300};  // rows of 3,072 bytes: 4 MB is 1,365.3 rows
  std::vector<unsigned char*> held;
  for (int n : rows) {
    SCOPED_TRACE(n);
    auto* block = static_cast<unsigned char*>(memAllocLargeDenseArray(n, 3072));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    const size_t size = (size_t)n * 3072;
    // Half written before the whole is announced, as a page's rows drawn before its flattening.
    memset(block, 0x11, size / 2);
    osExpectWholeWrites(block, size);
    EXPECT_EQ(block[size / 2 - 1], 0x11);
    memset(block, 0xA5, size);
    EXPECT_EQ(block[0], 0xA5);
    EXPECT_EQ(block[size - 1], 0xA5);
    held.push_back(block);
  }
  for (size_t i = 0; i < held.size(); i += 2) memFreeLarge(held[i]);
  for (size_t i = 1; i < held.size(); i += 2) memFreeLarge(held[i]);
}

struct BogusSize {
  const char* what;
  int count;
  int size;
};

class MemoryFatalTest : public ::testing::TestWithParam<BogusSize> {};

TEST_P(MemoryFatalTest, ImpossibleArraySizesEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  BogusSize b = GetParam();
  EXPECT_EXIT(memAllocArray(b.count, b.size), ::testing::ExitedWithCode(1), "Bogus memory allocation size");
}

INSTANTIATE_TEST_SUITE_P(Sizes, MemoryFatalTest,
                         ::testing::Values(BogusSize{"overflowing product", 0x10000, 0x10000},
                                           BogusSize{"negative count", -1, 8},
                                           BogusSize{"zero item size", 4, 0},
                                           BogusSize{"negative item size", 4, -8}),
                         [](const auto& info) {
                           std::string s = info.param.what;
                           for (char& c : s)
                             if (c == ' ') c = '_';
                           return s;
                         });

TEST(MemoryFatalDeathTest, NegativeSizesAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(memAlloc(-1), ::testing::ExitedWithCode(1), "Invalid memory allocation size");
  EXPECT_EXIT(memRealloc(nullptr, -5), ::testing::ExitedWithCode(1), "Invalid memory allocation size");
  EXPECT_EXIT(memReallocArray(nullptr, 0x7FFFFFFF, 1), ::testing::ExitedWithCode(1),
              "Bogus memory allocation size");
}

TEST(MemoryFatalDeathTest, ImpossibleLargeBlocksAreFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(memAllocLargeArray(0x10000, 0x10000), ::testing::ExitedWithCode(1),
              "Bogus memory allocation size");
  EXPECT_EXIT(memAllocLargeArray(-1, 8), ::testing::ExitedWithCode(1), "Bogus memory allocation size");
  EXPECT_EXIT(memAllocLargeArray(4, 0), ::testing::ExitedWithCode(1), "Bogus memory allocation size");
  EXPECT_EXIT(memAllocLarge(size_t(1) << 40), ::testing::ExitedWithCode(1), "Bogus memory allocation size");
}
