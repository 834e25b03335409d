/*
 * Checks the text rules behind the window helpers on fixed inputs: save filters and names,
 * colours, hex texts, lists and the browser's command line. The cases share only the filter text
 * below, and most tests run a table of inputs, printing the failing input.
 */
#include "shell/WindowHelperRules.h"

#include <gtest/gtest.h>

using namespace kv::app;

namespace {

// Each pair is a label and its patterns, both ended by a bar; the extra bar at the end closes the
// whole filter.
const wchar_t kSaveCopyFilter[] =
    L"All Tavro Reader Files(*.pdf;*.Tavro)|*.pdf;*.Tavro|PDF Files(*.pdf)|*.pdf|Tavro "
    L"Files(*.Tavro)|*.Tavro|"
    L"All Files(*.*)|*.*||";

}  // namespace

TEST(WindowHelperRules, FilterItemsAndIndex) {
  std::vector<std::wstring> items;
  ASSERT_EQ(splitFilterString(kSaveCopyFilter, items), 4u);
  EXPECT_EQ(items[1], L"PDF Files(*.pdf)|*.pdf|");
  EXPECT_EQ(items[3], L"All Files(*.*)|*.*|");
  // Indexes count from 1. The first pair lists *.pdf too, yet pdf gives 2, the pair for it alone;
  // an unknown or empty extension gives the last pair, 4.
  const struct {
    const wchar_t* extension;
    size_t index;
  } cases[] = {{L"pdf", 2},   {L".pdf", 2}, {L"*.pdf", 2}, {L" .PDF|\r\n", 2},
               {L"tavro", 3}, {L"txt", 4},  {L"", 4}};
  for (const auto& c : cases) EXPECT_EQ(findFilterIndex(items, c.extension), c.index) << c.extension;
  // A filter that stops early gives the pairs before it.
  items.clear();
  EXPECT_EQ(splitFilterString(L"A|*.a|B", items), 1u);
}

TEST(WindowHelperRules, DefaultSaveName) {
  // The display name comes first, then the last part of the source address. A slash cuts off what
  // is before it, while a backslash becomes an underscore like the other forbidden characters.
  const struct {
    const wchar_t *display, *source, *ext, *expected;
  } cases[] = {
      {L"Unit 1: Plants.PDF", L"", L".pdf", L"Unit 1_ Plants.pdf"},
      {L"a/b.txt", L"", L".pdf", L"b.txt.pdf"},
      {L"", L"http://h/dir/Book.pdf", L".pdf", L"Book.pdf"},
      {L".pdf", L"", L".pdf", L".pdf.pdf"},  // a dot at the start is no extension
      {L"q?<>|*\"\\x", L"", L".pdf", L"q_______x.pdf"},
      {L"", L"", L".pdf", L"C:\\books\\b.pdf"},  // no name at all: the file path
  };
  for (const auto& c : cases)
    EXPECT_EQ(makeDefaultSaveName(L"C:\\books\\b.pdf", c.display, c.source, c.ext), c.expected) << c.display;
}

TEST(WindowHelperRules, HexColours) {
  // Red ends up in the lowest byte, as in a COLORREF: FF, 80, 00 becomes 0x0080FF.
  EXPECT_EQ(parseHexColor(L"#FF8000"), 0x0080FFu);
  EXPECT_EQ(parseHexColor(L"#ff8000"), 0x0080FFu);
  EXPECT_EQ(parseHexColor(L"#FFF"), 0u);
  EXPECT_EQ(parseHexColor(L"#FF80000"), 0u);
  // The first character is not tested; a stray character is skipped within its byte.
  EXPECT_EQ(parseHexColor(L"x0102g3"), 0x030201u);
}

TEST(WindowHelperRules, HexTexts) {
  EXPECT_EQ(hexDecodeString(L"414243"), L"ABC");
  // A last digit without a partner is dropped.
  EXPECT_EQ(hexDecodeString(L"41424"), L"AB");
  const uint8_t bytes[] = {0x00, 0x7F, 0xAB, 0xFF};
  EXPECT_EQ(bytesToHex(bytes, 4), L"007FABFF");
  auto back = hexToBytes(L"007fABff");
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, std::vector<uint8_t>(bytes, bytes + 4));
  EXPECT_EQ(hexToBytes(L"007FAB").value().size(), 3u);
  EXPECT_EQ(hexToBytes(L"0G").has_value(), false);  // fails: a stored placement is then ignored
  EXPECT_EQ(hexToBytes(L"ABC").value().size(), 1u);
}

TEST(WindowHelperRules, SplitToArray) {
  std::vector<std::wstring> items{L"kept"};
  // The result counts only the items added: empty parts are skipped and "kept" stays in front.
  EXPECT_EQ(splitToArray(L";a;;b c;", L";", items), 2u);
  EXPECT_EQ(items, (std::vector<std::wstring>{L"kept", L"a", L"b c"}));
  EXPECT_EQ(splitToArray(L"", L";", items), 0u);
}

TEST(WindowHelperRules, BrowserCommandKeepsTheAddressOneArgument) {
  // Text after %1 is dropped, and a command without %1 gets the address at its end. Quotes inside
  // become %22, and a final backslash is doubled so that it does not escape the closing quote.
  const struct {
    const wchar_t *command, *address, *expected;
  } cases[] = {
      {L"C:\\b\\browser.exe \"%1\"", L"http://h/a", L"C:\\b\\browser.exe \"http://h/a\""},
      {L"browser.exe %1 -new", L"http://h/a", L"browser.exe \"http://h/a\""},
      {L"\"C:\\Program Files\\b.exe\"", L"http://h/a", L"\"C:\\Program Files\\b.exe\" \"http://h/a\""},
      {L"b.exe \"%1\"", L"http://h/a b?x=\"1\"&y=2", L"b.exe \"http://h/a b?x=%221%22&y=2\""},
      {L"b.exe %1", L"file:\\\\h\\dir\\", L"b.exe \"file:\\\\h\\dir\\\\\""},
  };
  for (const auto& c : cases) EXPECT_EQ(browserCommandLine(c.command, c.address), c.expected) << c.address;
}
