#include "platform/os/PageMemory.h"

#include <gtest/gtest.h>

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
