#include <gtest/gtest.h>

#include <cstring>

#include "platform/os/PageMemory.h"

namespace {

TEST(PageMemoryTest, BlockStartsZeroAndIsWritable) {
  const size_t page = osPageSize();
  ASSERT_GE(page, 4096u);
  const size_t bytes = 3 * page + 17;
  unsigned char* block = (unsigned char*)osAllocPages(bytes);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ((size_t)block % page, 0u);
  for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(block[i], 0) << i;
  memset(block, 0x5A, bytes);
  EXPECT_EQ(block[bytes - 1], 0x5A);
  osFreePages(block, bytes);
}

// Only whole pages inside the stretch are given back (and read as zero); the bytes of pages
// the stretch covers in part keep their values.
TEST(PageMemoryTest, DiscardZeroesOnlyWholePagesInside) {
  const size_t page = osPageSize();
  struct Case {
    size_t from, length;        // the stretch, in bytes from the block's start
    size_t zeroFrom, zeroTo;    // the bytes that must read zero afterwards
  } cases[] = {
      {page, 2 * page, page, 3 * page},                     // aligned both ends
      {page / 2, 3 * page, page, 3 * page},                 // parts of pages at both ends
      {page + 1, page, 0, 0},                               // less than a whole page inside
      {0, 5 * page, 0, 5 * page},                           // the whole block
      {4 * page + 100, page - 100, 0, 0},                   // the last page in part
  };
  const size_t bytes = 5 * page;
  for (const Case& c : cases) {
    unsigned char* block = (unsigned char*)osAllocPages(bytes);
    ASSERT_NE(block, nullptr);
    memset(block, 0xA7, bytes);
    osDiscardPages(block + c.from, c.length);
    for (size_t i = 0; i < bytes; ++i) {
      const bool zero = i >= c.zeroFrom && i < c.zeroTo;
      ASSERT_EQ(block[i], zero ? 0 : 0xA7) << "stretch " << c.from << "+" << c.length << ", byte " << i;
    }
    // Still usable after the discard.
    memset(block, 0x11, bytes);
    EXPECT_EQ(block[2 * page], 0x11);
    osFreePages(block, bytes);
  }
}

}  // namespace
