/*
 * Pins down which in-memory bitmap blocks CheckBmpBlock accepts and what layout it reports, and
 * what ReadBmpFileHeader takes from the 14 bytes before such a block. The block helper builds a
 * well-formed header with zeroed colours and rows; the tests then cut the bytes, lengthen them or
 * overwrite single fields. A refused input shows as an empty result.
 */
#include "toolkit/foundation/rules/BmpBlock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::toolkit {
namespace {

// Low byte first, as bitmap fields are stored; the vector must already reach past at + 3.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = uint8_t(v);
  b[at + 1] = uint8_t(v >> 8);
}

// A block (no file header) with a 40-byte info header, the colour table and the rows.
std::vector<uint8_t> block(int32_t width, int32_t height, uint16_t bits, uint32_t used = 0,
                           uint32_t compression = 0, size_t extra = 0) {
  // Up to 8 bits there is a colour table, with 1 << bits entries unless used gives another count;
  // above that there is none.
  const uint32_t colors = bits <= 8 ? (used ? used : 1u << bits) : 0;
  // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, so 12 bytes. A width
  // of zero or less is sized as 1 while the header keeps the bad value.
  const size_t stride = (size_t(width > 0 ? width : 1) * bits + 31) / 32 * 4;
  // Widened before negating, since -INT32_MIN does not fit in 32 bits. From 64 rows up no row
  // bytes are added, which keeps the tall cases small.
  const size_t rows = size_t(height < 0 ? -int64_t(height) : height);
  std::vector<uint8_t> b(40 + 4 * colors + stride * (rows < 64 ? rows : 0) + extra);
  put32(b, 0, 40);
  put32(b, 4, uint32_t(width));
  put32(b, 8, uint32_t(height));
  put16(b, 12, 1);
  put16(b, 14, bits);
  put32(b, 16, compression);
  put32(b, 32, used);
  return b;
}

// Three pixels take one 4-byte unit at 1, 4 and 8 bits, hence 8 bytes for two rows. A negative
// height gives the same sizes as the positive one.
TEST(BmpBlock, GoodBlocksAndTheirLayout) {
  struct Case {
    int32_t w, h;
    uint16_t bits;
    uint32_t used;
    uint32_t colors;
    size_t image;
  } cases[] = {
      {3, 2, 1, 0, 2, 8},   {3, 2, 4, 0, 16, 8},  {3, 2, 8, 0, 256, 8},
      {3, 2, 8, 5, 5, 8},  // a short palette: the used count is honoured
      {3, 2, 24, 0, 0, 24}, {3, 2, 32, 0, 0, 24}, {3, -2, 24, 0, 0, 24},
  };
  for (const auto& c : cases) {
    auto b = block(c.w, c.h, c.bits, c.used);
    auto l = CheckBmpBlock(b.data(), b.size(), std::nullopt);
    ASSERT_TRUE(l) << c.bits << " bits";
    EXPECT_EQ(l->colorCount, c.colors);
    EXPECT_EQ(l->pixelOffset, 40 + 4 * c.colors);
    EXPECT_EQ(l->imageSize, c.image);
    EXPECT_EQ(l->copySize, c.image);
  }
}

TEST(BmpBlock, CopyIsBoundedByTheImageAndTheBlock) {
  auto big = block(3, 2, 24, 0, 0, 1000);  // trailing bytes beyond the rows
  EXPECT_EQ(CheckBmpBlock(big.data(), big.size(), std::nullopt)->copySize, 24u);
  auto cut = block(3, 2, 24);
  // Of 64 bytes 54 remain, 14 of them after the 40-byte header; the block still loads, with a
  // shorter copy.
  cut.resize(cut.size() - 10);  // rows cut short
  EXPECT_EQ(CheckBmpBlock(cut.data(), cut.size(), std::nullopt)->copySize, 14u);
}

TEST(BmpBlock, MalformedBlocksLoadAsNothing) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::optional<uint32_t> fileOffset;
  };
  std::vector<Case> cases;
  auto b = block(3, 2, 24);
  cases.push_back({"shorter than a header", std::vector<uint8_t>(b.begin(), b.begin() + 39), std::nullopt});
  auto core = b;
  put32(core, 0, 12);
  cases.push_back({"12-byte header", core, std::nullopt});
  auto huge = b;
  put32(huge, 0, 4000);
  cases.push_back({"header beyond the block", huge, std::nullopt});
  cases.push_back({"zero width", block(0, 2, 24), std::nullopt});
  cases.push_back({"negative width", block(-3, 2, 24), std::nullopt});
  cases.push_back({"zero height", block(3, 0, 24), std::nullopt});
  cases.push_back({"lowest height", block(3, INT32_MIN, 24), std::nullopt});
  // 0x10000 x 0x10000 is 2^32, which would wrap to 0 in 32 bits and look tiny.
  cases.push_back({"pixel count over the cap", block(0x10000, 0x10000, 24), std::nullopt});
  // In 32 bits this product would wrap to 1.
  cases.push_back({"product overflows 32 bits", block(0x7FFFFFFF, 0x7FFFFFFF, 1), std::nullopt});
  cases.push_back({"2 bits per pixel", block(3, 2, 2), std::nullopt});
  cases.push_back({"run-length rows", block(3, 2, 8, 0, 1), std::nullopt});
  auto table = block(3, 2, 8);
  // Leaves 100 of the 256 colour entries.
  table.resize(40 + 4 * 100);
  cases.push_back({"colour table beyond the block", table, std::nullopt});
  // A record of about 100 bytes under the pixel cap that would still make a 256 MB section.
  auto greedy = block(8192, 8191, 32);
  greedy.resize(100);
  cases.push_back({"rows far beyond the block", greedy, std::nullopt});
  // With a single row the helper does allocate the row, about 256 MB, before the block is cut to
  // 100 bytes.
  auto wide = block(0x3FFFFFF, 1, 32);
  wide.resize(100);
  cases.push_back({"one row wider than the block", wide, std::nullopt});
  // 30000 of the 32000 row bytes are present and the block must pass, while the next one lacks all
  // 76800 and must not. The tolerated gap lies somewhere between; these cases do not fix where.
  auto tall = block(16, 2000, 8);  // 32000 bytes of rows, fewer than 2000 missing
  tall.resize(40 + 1024 + 30000);
  ASSERT_TRUE(CheckBmpBlock(tall.data(), tall.size(), std::nullopt));
  auto taller = block(256, 300, 8);  // 76800 bytes of rows, none there
  taller.resize(40 + 1024);
  cases.push_back({"rows missing beyond the bound", taller, std::nullopt});
  // Offsets count from the start of the file, 14 bytes before the block. The three cases land one
  // byte past its end, inside its 40-byte header, and ahead of its first byte.
  cases.push_back({"pixel offset beyond the block", b, 14 + uint32_t(b.size()) + 1});
  cases.push_back({"pixel offset inside the header", b, 14 + 20});
  cases.push_back({"pixel offset before the block", b, 3});
  for (const auto& c : cases)
    EXPECT_FALSE(CheckBmpBlock(c.bytes.data(), c.bytes.size(), c.fileOffset)) << c.what;
  EXPECT_FALSE(CheckBmpBlock(nullptr, 100, std::nullopt));
}

TEST(BmpBlock, FileHeader) {
  // The size 70 sits at byte 2 and the pixel offset 54, which is 14 + 40, at byte 10.
  const uint8_t good[14] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0};
  auto h = ReadBmpFileHeader(good, sizeof good);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->fileSize, 70u);
  EXPECT_EQ(h->pixelOffset, 54u);
  EXPECT_FALSE(ReadBmpFileHeader(good, 13));
  const uint8_t other[14] = {'M', 'B'};
  EXPECT_FALSE(ReadBmpFileHeader(other, sizeof other));
}

}  // namespace
}  // namespace kv::toolkit
