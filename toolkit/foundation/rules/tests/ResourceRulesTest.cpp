/*
 * Feeds hand-made bytes to the readers of string blocks and accelerator tables, and checks the
 * block numbering and the right-to-left test for language ids.
 */
#include "toolkit/foundation/rules/ResourceRules.h"

#include <gtest/gtest.h>

namespace kv::toolkit {
namespace {

// Builds a string block: each entry is a 16-bit length in UTF-16 units, low byte first, then the
// units. An empty string still takes its two length bytes, so later entries keep their index.
std::vector<uint8_t> Block(std::initializer_list<std::u16string> entries) {
  std::vector<uint8_t> out;
  for (const auto& e : entries) {
    out.push_back(uint8_t(e.size()));
    out.push_back(uint8_t(e.size() >> 8));
    for (char16_t c : e) {
      out.push_back(uint8_t(c));
      out.push_back(uint8_t(c >> 8));
    }
  }
  return out;
}

TEST(ResourceRules, StringBlockAndEntry) {
  // Sixteen ids share a block and blocks count from 1, so id 16 opens block 2. Id 3001 is 187 * 16
  // + 9, entry 9.
  EXPECT_EQ(StringBlockOf(0), 1u);
  EXPECT_EQ(StringBlockOf(15), 1u);
  EXPECT_EQ(StringBlockOf(16), 2u);
  EXPECT_EQ(StringEntryOf(3001), 3001u % 16);

  const auto block = Block({u"zero", u"", u"two", u"\u0416"});
  struct Case {
    uint32_t entry;
    bool found;
    std::u16string text;
  } cases[] = {{0, true, u"zero"}, {1, true, u""}, {2, true, u"two"}, {3, true, u"\u0416"}, {4, false, u""}};
  for (const auto& c : cases) {
    // Shows that a failed read clears the text, as entry 4 expects.
    std::u16string text = u"stale";
    EXPECT_EQ(ReadStringBlockEntry(block.data(), block.size(), c.entry, text), c.found) << c.entry;
    EXPECT_EQ(text, c.text) << c.entry;
  }
  // A length running past the end stops the walk.
  const std::vector<uint8_t> cut = {0, 0, 0xFF, 0x7F, 'a', 0};
  std::u16string text;
  EXPECT_TRUE(ReadStringBlockEntry(cut.data(), cut.size(), 0, text));
  // Entry 1 claims 0x7FFF units with only two bytes left.
  EXPECT_FALSE(ReadStringBlockEntry(cut.data(), cut.size(), 1, text));
  EXPECT_FALSE(ReadStringBlockEntry(cut.data(), 1, 0, text));
}

TEST(ResourceRules, AcceleratorEntries) {
  // Two entries of eight bytes, then three spare bytes that must not become a third.
  const std::vector<uint8_t> data = {0x0B, 0, 'O',  0,    0xE9, 0x03, 0, 0, 0x81, 0,
                                     0x70, 0, 0xEA, 0x03, 0,    0,    1, 2, 3};
  const auto entries = ReadAcceleratorEntries(data.data(), data.size());
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].flags, 0x0B);
  EXPECT_EQ(entries[0].key, 'O');
  EXPECT_EQ(entries[0].command, 1001);
  EXPECT_EQ(entries[1].flags, 0x81);
  EXPECT_EQ(entries[1].key, 0x70);
  EXPECT_EQ(entries[1].command, 1002);
}

TEST(ResourceRules, RightToLeftLanguages) {
  // The low ten bits do not settle it: 0x4001 and 0x4401 share them and differ in the result.
  struct Case {
    uint16_t id;
    bool rtl;
  } cases[] = {{0x0401, true},  {0x040D, true},  {0x0429, true},  {0x4001, true}, {0x0409, false},
               {0x0419, false}, {0x0000, false}, {0x4401, false}, {0x0C0D, false}};
  for (const auto& c : cases) EXPECT_EQ(IsRightToLeftLanguage(c.id), c.rtl) << std::hex << c.id;
}

}  // namespace
}  // namespace kv::toolkit
