#include "platform/os/PageMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#ifdef _WIN32
#include <windows.h>
#endif

TEST(PageMemoryTest, BlocksHoldTheirWholeSize) {
  for (size_t size : {size_t(1), size_t(4095), size_t(4097), size_t(16384), size_t(3) << 20}) {
    SCOPED_TRACE(size);
    auto* block = static_cast<unsigned char*>(osAllocPages(size));
    ASSERT_NE(block, nullptr);
    memset(block, 0xA5, size);
    EXPECT_EQ(block[0], 0xA5);
    EXPECT_EQ(block[size - 1], 0xA5);
    osFreePages(block, size);
  }
  osFreePages(nullptr, 16);  // nothing to give back
}

#ifdef _WIN32
// The point of the seam: a block is a region of its own, outside every heap, and freeing it
// hands the region back to the system rather than leaving a hole in a heap.
TEST(PageMemoryTest, ABlockIsARegionOfItsOwnGivenBackWhenFreed) {
  const size_t size = 100000;
  void* block = osAllocPages(size);
  ASSERT_NE(block, nullptr);
  MEMORY_BASIC_INFORMATION info;
  ASSERT_EQ(VirtualQuery(block, &info, sizeof info), sizeof info);
  EXPECT_EQ(info.AllocationBase, block);
  EXPECT_EQ(info.State, (DWORD)MEM_COMMIT);
  EXPECT_EQ(info.Type, (DWORD)MEM_PRIVATE);
  EXPECT_GE(info.RegionSize, size);
  osFreePages(block, size);
  ASSERT_EQ(VirtualQuery(block, &info, sizeof info), sizeof info);
  EXPECT_EQ(info.State, (DWORD)MEM_FREE);
}
#endif

// Only whole pages inside the stretch are given back (and read as zero); the bytes of pages
// the stretch covers in part keep their values, and the block stays usable. The stretches are
// placed from the block's first page boundary (a block need not start on one).
TEST(PageMemoryTest, DiscardZeroesOnlyTheWholePagesInside) {
  const size_t page = 4096;  // the page of the x86-64 systems built for
  struct Case {
    size_t from, length;      // the stretch, from the first page boundary
    size_t zeroFrom, zeroTo;  // the bytes that must read zero afterwards
  } cases[] = {
      {page, 2 * page, page, 3 * page},      // whole pages
      {page / 2, 3 * page, page, 3 * page},  // parts of pages at both ends
      {page + 1, page, 0, 0},                // less than a whole page inside
  };
  const size_t size = 8 * page;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    auto* block = static_cast<unsigned char*>(osAllocPages(size));
    ASSERT_NE(block, nullptr);
    memset(block, 0xA7, size);
    unsigned char* base = block + ((page - (uintptr_t)block % page) % page);
    osDiscardPages(base + c.from, c.length);
    for (size_t i = 0; i < 6 * page; ++i) {
      const bool zero = i >= c.zeroFrom && i < c.zeroTo;
      ASSERT_EQ(base[i], zero ? 0 : 0xA7) << "byte " << i;
    }
    memset(block, 0x11, size);
    EXPECT_EQ(base[2 * page], 0x11);
    osFreePages(block, size);
  }
}
