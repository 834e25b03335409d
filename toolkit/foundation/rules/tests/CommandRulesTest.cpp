/*
 * Checks the toolkit's command rules and its two storage formats, the registry archive and the
 * command profile. The first group covers id ranges, the search for a free id, percentages and the
 * splitting of resource texts. The second covers checksum text, chunk naming and key paths. The
 * last compares profile bytes with layouts spelled out through Le32, and reads them back through
 * Read, which records the callbacks so that a test can see what was handed on before a failure.
 */
#include "toolkit/foundation/rules/CommandRules.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kv::toolkit {
namespace {

// The four bytes are printed in decimal from the highest down: 0xFF00010A gives 255, 0, 1 and 10.
TEST(CommandRules, VersionText) {
  EXPECT_EQ(FormatToolkitVersion(kToolkitVersion, L'.'), L"2.3.3.0");
  EXPECT_EQ(FormatToolkitVersion(0xFF00010A, L','), L"255,0,1,10");
}

// The rows sit on the edges of the ranges, where an off-by-one would show. Of the four reserved
// ranges only 0xF000 to 0xF1EF is also a system range. A reserved id still counts as valid; 0 and
// ids with the top bit set do not.
TEST(CommandRules, ReservedAndSystemRanges) {
  struct Case {
    uint32_t id;
    bool reserved, system, valid;
  } cases[] = {
      {0, false, false, false},     {1, false, false, true},          {0xE10F, false, false, true},
      {0xE110, true, false, true},  {0xE11F, true, false, true},      {0xE120, false, false, true},
      {0xE210, true, false, true},  {0xE21F, true, false, true},      {0xEFFF, false, false, true},
      {0xF000, true, true, true},   {0xF1EF, true, true, true},       {0xF1F0, false, false, true},
      {0xFEFF, false, false, true}, {0xFF00, true, false, true},      {0xFF09, true, false, true},
      {0xFF0A, false, false, true}, {0x7FFFFFFF, false, false, true}, {0x80000000, false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsReservedCommandId(c.id), c.reserved) << std::hex << c.id;
    EXPECT_EQ(IsSystemCommandId(c.id), c.system) << std::hex << c.id;
    EXPECT_EQ(IsValidCommandId(c.id), c.valid) << std::hex << c.id;
  }
}

TEST(CommandRules, FreeCommandIdCountsDownFromFFFE) {
  std::set<uint32_t> used;
  // Captures used by reference, so each assignment below changes what the next search sees.
  auto inUse = [&](uint32_t id) { return used.count(id) != 0; };
  EXPECT_EQ(ChooseFreeCommandId(true, inUse), 0xFFFEu);
  used = {0xFFFE};
  EXPECT_EQ(ChooseFreeCommandId(false, inUse), 0xFFFDu);
  // An id in use low down does not move the answer, because the search starts at the top.
  used = {5};
  EXPECT_EQ(ChooseFreeCommandId(false, inUse), 0xFFFEu);
  // Every id from 1 to 0xFFFE in use: nothing left.
  EXPECT_EQ(ChooseFreeCommandId(false, [](uint32_t id) { return id >= 1 && id <= 0xFFFE; }), 0u);
  // Only id 1 free: the search reaches the bottom of the range.
  EXPECT_EQ(ChooseFreeCommandId(false, [](uint32_t id) { return id != 1; }), 1u);
}

// Results are truncated, so 2 of 3 is 66, and a total of 0 gives 0 instead of a division by zero.
// 42949672 x 100 is 4294967200 and still fits in 32 bits; one more gives 4294967300, which would
// wrap to 4 and turn 100 percent into 0.
TEST(CommandRules, UsagePercentIn64Bits) {
  struct Case {
    uint32_t count, total, want;
  } cases[] = {
      {0, 0, 0},
      {5, 0, 0},
      {1, 3, 33},
      {2, 3, 66},
      {10, 10, 100},
      {42949672, 42949672, 100},
      // From here count x 100 no longer fits in 32 bits.
      {42949673, 42949673, 100},
      {0x80000000u, 0xFFFFFFFDu, 50},
      {0xFFFFFFFDu, 0xFFFFFFFDu, 100},
  };
  for (const auto& c : cases) EXPECT_EQ(UsagePercent(c.count, c.total), c.want) << c.count << "/" << c.total;
}

// Earlier line feeds stay in the status part. Both parts are trimmed after the split, and a tab
// inside a part becomes a blank. In "Prompt\n" the first trim removes the line feed, so nothing is
// left to split at and the tip is empty.
TEST(CommandRules, StringResourceSplitsAtTheLastLineFeed) {
  struct Case {
    const wchar_t* text;
    const wchar_t* status;
    const wchar_t* tip;
  } cases[] = {
      {L"Open a book\nOpen", L"Open a book", L"Open"},
      {L"Only a prompt", L"Only a prompt", L""},
      {L"First\nSecond\nTip", L"First\nSecond", L"Tip"},
      {L"  Save\tthe page \r\n  Save  ", L"Save the page", L"Save"},
      {L"Prompt\n", L"Prompt", L""},
      // The whole text is trimmed before the split, line feeds at its ends included.
      {L"\nTip only", L"Tip only", L""},
      {L" \t\r ", L"", L""},
  };
  for (const auto& c : cases) {
    const auto r = SplitStringResource(c.text);
    EXPECT_EQ(r.status, c.status) << c.text;
    EXPECT_EQ(r.tip, c.tip) << c.text;
  }
}

// Earlier tabs stay in the menu part and blanks around both parts go. A line feed inside is
// dropped without a blank in its place, hence "Twolines".
TEST(CommandRules, MenuTextSplitsAtTheLastTab) {
  struct Case {
    const wchar_t* text;
    const wchar_t* menu;
    const wchar_t* accel;
  } cases[] = {
      {L"&Open...\tCtrl+O", L"&Open...", L"Ctrl+O"}, {L"&Close", L"&Close", L""},
      {L"A\tB\tCtrl+B", L"A\tB", L"Ctrl+B"},         {L" &Print \t Ctrl+P \r\n", L"&Print", L"Ctrl+P"},
      {L"Two\nlines\tF1", L"Twolines", L"F1"},
  };
  for (const auto& c : cases) {
    const auto r = SplitMenuText(c.text);
    EXPECT_EQ(r.menu, c.menu) << c.text;
    EXPECT_EQ(r.accel, c.accel) << c.text;
  }
}

// The text is 16 bytes in hexadecimal. Successive input bytes land in successive groups of four:
// 'a', 'b' and 'c' show up as 61, 62 and 63 at the ends of the first three.
TEST(RegistryArchive, ChecksumText) {
  RegistryChecksum sum;
  sum.Reset();
  EXPECT_EQ(sum.Text(), L"00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
  const uint8_t abc[] = {'a', 'b', 'c'};
  sum.Update(abc, 3);
  EXPECT_EQ(sum.Text(), L"00 00 00 61 00 00 00 62 00 00 00 63 00 00 00 00");

  // Long enough for the high nibble to fold back; fed in uneven pieces, since the lane
  // position carries over from one chunk to the next. Value from an independent script.
  std::vector<uint8_t> image;
  for (int r = 0; r < 3; ++r)
    for (int b = 0; b < 256; ++b) image.push_back(uint8_t(b));
  sum.Reset();
  // 7 is not a multiple of four, so the second piece has to begin in the fourth group.
  sum.Update(image.data(), 7);
  sum.Update(image.data() + 7, image.size() - 7);
  EXPECT_EQ(sum.Text(), L"00 6C 4C BC 03 00 02 CD 0D D6 35 6E 04 A4 60 2F");
  // 16 pairs of digits and 15 blanks make 47 characters.
  EXPECT_EQ(sum.Text().size(), 47u);
}

// A chunk holds 16 bytes and a block key 128 chunks. 2049 bytes make 129 chunks: the last has
// index 128, or 0x80, holds 1 byte and is the first one in block 1. The block name is chosen by
// chunk index, not by byte offset. An index equal to the count gives length 0, and an empty image
// has no chunks.
TEST(RegistryArchive, ChunksAndTheirNames) {
  struct Case {
    size_t image, chunks, lastLength;
    const wchar_t* lastValue;
    const wchar_t* lastBlock;
  } cases[] = {
      {16, 1, 16, L"data_0x00000000", L"block_0x00000000"},
      {17, 2, 1, L"data_0x00000001", L"block_0x00000000"},
      {2048, 128, 16, L"data_0x0000007F", L"block_0x00000000"},
      {2049, 129, 1, L"data_0x00000080", L"block_0x00000001"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(RegistryChunkCount(c.image), c.chunks) << c.image;
    EXPECT_EQ(RegistryChunkLength(c.image, c.chunks - 1), c.lastLength) << c.image;
    EXPECT_EQ(RegistryChunkLength(c.image, c.chunks), 0u) << c.image;
    EXPECT_EQ(RegistryChunkValueName(c.chunks - 1), c.lastValue);
    EXPECT_EQ(RegistryBlockKeyName(c.chunks - 1), c.lastBlock);
  }
  EXPECT_EQ(RegistryChunkCount(0), 0u);
  EXPECT_EQ(RegistryGeneratorText(), L"Sol-vane v. 2.3.3.0 registry archiver");
}

// Question mark, asterisk, tab, carriage return and line feed each turn into one underscore, and
// neighbours are not merged. Blanks stay, as in "My profile", and so do the backslashes between
// keys.
TEST(RegistryArchive, ProfilePathMangling) {
  EXPECT_EQ(MakeCommandManagerRegistryPath(L"Co", L"Prod", L"My profile"),
            L"Software\\Co\\Prod\\Solvane242\\Profiles\\My profile\\CommandManager");
  struct Case {
    const wchar_t* profile;
    const wchar_t* key;
  } cases[] = {
      {L"a?b", L"a_b"},  {L"a*b", L"a_b"},  {L"a\tb", L"a_b"},
      {L"a\rb", L"a_b"}, {L"a\nb", L"a_b"}, {L"?*", L"__"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MakeProfileRegistryPath(L"C", L"P", c.profile, L"S"),
              std::wstring(L"Software\\C\\P\\Solvane242\\Profiles\\") + c.key + L"\\S");
  // The company and product keys are mangled too.
  EXPECT_EQ(MangleRegistryPath(L"Software\\C?\\P*"), L"Software\\C_\\P_");
}

// Little-endian bytes, the order in which the profile stores its 32-bit values.
std::vector<uint8_t> Le32(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> out;
  for (uint32_t v : values)
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
  return out;
}

struct ReadBack {
  ProfileArchiveResult result;
  // Tells a total of 0 that was handed on from no total at all.
  bool totalSet = false;
  uint32_t total = 0;
  std::vector<std::pair<uint32_t, uint32_t>> counts;
};

// The size is separate from the vector so that a test can offer just the first bytes of a stream;
// it must not exceed bytes.size().
ReadBack Read(const std::vector<uint8_t>& bytes, size_t size) {
  ReadBack r;
  r.result = ReadProfileArchive(
      bytes.data(), size,
      [&](uint32_t t) {
        r.totalSet = true;
        r.total = t;
      },
      [&](uint32_t id, uint32_t n) { r.counts.emplace_back(id, n); });
  return r;
}

// The header takes 4 prefix bytes and 37 characters of 2 bytes, 78 in all; seven 32-bit values
// follow, making 106. The last value is the zero that ends the list of pairs.
TEST(ProfileArchive, EmptyProfileLayout) {
  const auto bytes = WriteProfileArchive(0, {});
  ASSERT_EQ(bytes.size(), 106u);
  EXPECT_EQ(ProfileArchiveHeader(), L"Sol-vane (v. 2.3.3.0) command profile");
  const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 6);
  EXPECT_EQ(head, (std::vector<uint8_t>{0xFF, 0xFE, 0xFF, 37, 'S', 0}));
  const std::vector<uint8_t> tail(bytes.begin() + 78, bytes.end());
  EXPECT_EQ(tail, Le32({0x02030300, 0x0203, 0, 0, 0, 0, 0}));
}

TEST(ProfileArchive, RoundTripAndTruncation) {
  const std::vector<std::pair<uint32_t, uint32_t>> counts = {{100, 7}, {0xFFFE, 1}, {42, 0xFFFFFFFD}};
  const auto bytes = WriteProfileArchive(0xFFFFFFFD, counts);
  ASSERT_EQ(bytes.size(), 106u + 24u);
  const auto whole = Read(bytes, bytes.size());
  EXPECT_EQ(whole.result, ProfileArchiveResult::Complete);
  EXPECT_EQ(whole.total, 0xFFFFFFFDu);
  EXPECT_EQ(whole.counts, counts);

  // Every shorter stream stops with Truncated; the total is applied once the fixed part has
  // been read and each complete pair before the cut is handed on.
  for (size_t n = 0; n < bytes.size(); ++n) {
    const auto r = Read(bytes, n);
    ASSERT_EQ(r.result, ProfileArchiveResult::Truncated) << n;
    EXPECT_EQ(r.totalSet, n >= 102) << n;
    const size_t pairs = n < 102 ? 0 : (n - 102) / 8;
    EXPECT_EQ(r.counts.size(), std::min<size_t>(pairs, counts.size())) << n;
  }
}

TEST(ProfileArchive, VersionDecidesNotTheHeader) {
  // Another header text with the right short version is read.
  std::vector<uint8_t> other = {0xFF, 0xFE, 0xFF, 2, 'h', 0, 'i', 0};
  // The second value is the short version that decides; the sixth is the total, then come the pair
  // 5 and 12 and the closing zero. The first value and the 1, 2, 3 have no influence on what is
  // read back.
  auto rest = Le32({0x09090909, 0x0203, 1, 2, 3, 12, 5, 12, 0});
  other.insert(other.end(), rest.begin(), rest.end());
  auto r = Read(other, other.size());
  EXPECT_EQ(r.result, ProfileArchiveResult::Complete);
  EXPECT_EQ(r.total, 12u);
  EXPECT_EQ(r.counts, (std::vector<std::pair<uint32_t, uint32_t>>{{5, 12}}));

  // A narrow header works as well; the class library reads either form.
  std::vector<uint8_t> narrow = {3, 'a', 'b', 'c'};
  rest = Le32({0, 0x0203, 0, 0, 0, 4, 0});
  narrow.insert(narrow.end(), rest.begin(), rest.end());
  EXPECT_EQ(Read(narrow, narrow.size()).result, ProfileArchiveResult::Complete);

  // Short version 0x0204: refused before anything is handed on.
  auto bytes = WriteProfileArchive(9, {{1, 9}});
  // The low byte of the short version, the second value after the 78 header bytes; 0x0203 becomes
  // 0x0204.
  bytes[78 + 4] = 0x04;
  r = Read(bytes, bytes.size());
  EXPECT_EQ(r.result, ProfileArchiveResult::WrongVersion);
  EXPECT_FALSE(r.totalSet);
  EXPECT_TRUE(r.counts.empty());
}

// The inputs stop within or right after a string's length prefix, so the announced text is not
// there. The reader has to report this like any other cut stream, without relying on the announced
// length.
TEST(ProfileArchive, HugeStringLengthsEndTheRead) {
  const std::vector<std::vector<uint8_t>> inputs = {
      {0xFF, 0xFE, 0xFF, 0xFF, 0xFD, 0xFF},
      {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
       0x7F},
  };
  for (const auto& in : inputs) EXPECT_EQ(Read(in, in.size()).result, ProfileArchiveResult::Truncated);
}

}  // namespace
}  // namespace kv::toolkit
