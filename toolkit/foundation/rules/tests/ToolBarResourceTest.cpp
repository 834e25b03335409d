/*
 * Checks the reader of toolbar resources against byte buffers built by hand. Resource turns a list
 * of 16-bit words into little-endian bytes, which the tests pass to ReadToolBarResource before
 * they inspect the structure it fills. The words are the version, width, height and item count,
 * then the ids.
 */
#include "toolkit/foundation/rules/ToolBarResource.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kv::toolkit {
namespace {

std::vector<uint8_t> Resource(std::vector<uint16_t> words) {
  std::vector<uint8_t> bytes;
  for (uint16_t w : words) {
    bytes.push_back(uint8_t(w & 0xFF));
    bytes.push_back(uint8_t(w >> 8));
  }
  return bytes;
}

TEST(ToolBarResource, AWellFormedResourceGivesItsIdsInOrder) {
  const std::vector<uint8_t> r = Resource({1, 16, 15, 4, 101, 0, 102, 103});
  ToolBarResource out;
  ASSERT_TRUE(ReadToolBarResource(r.data(), r.size(), out));
  EXPECT_EQ(out.width, 16);
  EXPECT_EQ(out.height, 15);
  EXPECT_EQ(out.ids, (std::vector<uint16_t>{101, 0, 102, 103}));
  // Trailing bytes past the items are ignored; an empty bar is a valid one.
  const std::vector<uint8_t> padded = Resource({1, 16, 15, 1, 101, 7, 7});
  // out still holds the four ids of the first read, so a size of 1 also shows that a read replaces
  // them.
  ASSERT_TRUE(ReadToolBarResource(padded.data(), padded.size(), out));
  EXPECT_EQ(out.ids.size(), 1u);
  const std::vector<uint8_t> empty = Resource({1, 1, 256, 0});
  EXPECT_TRUE(ReadToolBarResource(empty.data(), empty.size(), out));
}

TEST(ToolBarResource, ADamagedResourceBuildsNothing) {
  const std::vector<std::vector<uint16_t>> damaged = {
      {2, 16, 15, 1, 101},     // another version
      {1, 0, 15, 1, 101},      // no width
      {1, 16, 257, 1, 101},    // too tall
      {1, 300, 15, 1, 101},    // too wide
      {1, 16, 15, 3, 101, 0},  // more items than bytes
      {1, 16, 15, 0xFFFF, 1},  // a count far past the end
  };
  for (const auto& words : damaged) {
    const std::vector<uint8_t> r = Resource(words);
    ToolBarResource out;
    // A stale id goes in first: a failed read has to clear it as well as return false.
    out.ids = {9};
    EXPECT_FALSE(ReadToolBarResource(r.data(), r.size(), out)) << words[0] << " " << words[3];
    EXPECT_TRUE(out.ids.empty());
  }
  ToolBarResource out;
  // Seven bytes, one short of the four-word header.
  const uint8_t shortData[7] = {1, 0, 16, 0, 15, 0, 0};
  EXPECT_FALSE(ReadToolBarResource(shortData, sizeof shortData, out));
  EXPECT_FALSE(ReadToolBarResource(nullptr, 100, out));
}

}  // namespace
}  // namespace kv::toolkit
