#include "panels/PrintDialogRules.h"

#include <gtest/gtest.h>

#include <map>

using namespace kv::panels;

namespace {

struct RangeCase {
  const wchar_t* text;
  int pages;
  PagePairs pairs;
  const wchar_t* normalised;
};

}  // namespace

TEST(PrintDialogRules, PageRangeTextsGivePairsAndTheirNormalisedText) {
  const RangeCase cases[] = {
      {L"3", 10, {3, 3}, L"3"},
      {L"5-2", 10, {5, 5}, L"5"},
      {L"2~4", 10, {2, 4}, L"2-4"},
      {L",1-2,,4-,", 10, {1, 2, 4, 4}, L"1-2,4"},
      {L"1-3,5", 10, {1, 3, 5, 5}, L"1-3,5"},
      {L"7 - 2", 10, {7, 7}, L"7"},
      {L"0", 10, {1, 1}, L"1"},
      {L"8-20", 10, {8, 10}, L"8-10"},
      {L"0-3", 10, {1, 3}, L"1-3"},
      {L"\t1\r\n-\n2 ", 10, {1, 2}, L"1-2"},
      // An end the lookup does not resolve is the start; a start that is neither a page nor a
      // number chooses nothing.
      {L"4-x", 10, {4, 4}, L"4"},
      {L"abc,3", 10, {3, 3}, L"3"},
      // A number too large for an int is cut to the page count, not wrapped.
      {L"99999999999999999999", 10, {10, 10}, L"10"},
  };
  for (const RangeCase& c : cases) {
    PagePairs pairs;
    std::wstring normalised;
    EXPECT_TRUE(parsePageRanges(c.text, c.pages, nullptr, &pairs, &normalised)) << c.text;
    EXPECT_EQ(pairs, c.pairs) << c.text;
    EXPECT_EQ(normalised, c.normalised) << c.text;
    EXPECT_EQ(formatPageRanges(pairs), c.normalised) << c.text;
  }
  for (const wchar_t* none : {L"", L" ", L",,-,", L"-", L"abc", L"x-y"}) {
    PagePairs pairs{9, 9};
    std::wstring normalised = L"old";
    EXPECT_FALSE(parsePageRanges(none, 10, nullptr, &pairs, &normalised)) << none;
    EXPECT_TRUE(pairs.empty());
    EXPECT_TRUE(normalised.empty());
  }
  PagePairs pairs;
  std::wstring normalised;
  EXPECT_FALSE(parsePageRanges(L"1-2", 0, nullptr, &pairs, &normalised));
  EXPECT_TRUE(pairs.empty());
}

TEST(PrintDialogRules, PageTextsGoThroughTheLabelLookup) {
  // Labels iv, v, 1, 2: the lookup answers 0 for a label the document does not hold.
  const std::map<std::wstring, int> labels = {{L"iv", 1}, {L"v", 2}, {L"1", 3}, {L"2", 4}};
  const PageLookup lookup = [&](const std::wstring& key) {
    auto it = labels.find(key);
    return it == labels.end() ? 0 : it->second;
  };
  PagePairs pairs;
  std::wstring normalised;
  ASSERT_TRUE(parsePageRanges(L"v-2,iv,zz", 4, lookup, &pairs, &normalised));
  EXPECT_EQ(pairs, (PagePairs{2, 4, 1, 1}));  // zz is no label of the document
  // The key: blanks and a trailing page number in parentheses or a page count go.
  EXPECT_EQ(pageTextKey(L"  12 (34)"), L"12 ");
  EXPECT_EQ(pageTextKey(L"iv/20"), L"iv");
  EXPECT_EQ(pageTextKey(L"(3)"), L"(3)");
  EXPECT_EQ(pageTextKey(L"/3"), L"/3");
  EXPECT_EQ(leadingPageNumber(pageTextKey(L" 12 (34)")), 12);
}

TEST(PrintDialogRules, TheSequenceWalksThePairsInOrder) {
  const PagePairs pairs = {1, 3, 7, 9};
  EXPECT_EQ(totalSelectedPages(pairs), 6);
  const int expected[] = {0, 1, 2, 3, 7, 8, 9, 0};
  for (int n = 0; n <= 7; ++n) EXPECT_EQ(pageAtSequence(pairs, n), expected[n]) << n;
  EXPECT_EQ(pageAtSequence(pairs, -1), 0);
  EXPECT_EQ(sequenceOfPage(pairs, 8), 5);
  EXPECT_EQ(sequenceOfPage(pairs, 5), 0);
  // A page in two pairs counts in the first.
  EXPECT_EQ(sequenceOfPage(PagePairs{4, 6, 1, 9}, 5), 2);

  PagePairs clipped;
  EXPECT_EQ(clipPageRanges(&clipped, pairs, 4), 4);
  EXPECT_EQ(clipped, (PagePairs{1, 3, 7, 7}));
  EXPECT_EQ(clipPageRanges(&clipped, pairs, 10), 6);
  EXPECT_EQ(clipped, pairs);
  EXPECT_EQ(clipPageRanges(&clipped, pairs, 3), 3);
  EXPECT_EQ(clipped, (PagePairs{1, 3}));
  EXPECT_EQ(clipPageRanges(&clipped, pairs, 0), 0);
  EXPECT_TRUE(clipped.empty());
}

TEST(PrintDialogRules, PrinterStatusTextsFollowTheFlagTable) {
  const std::map<int, std::wstring> table = {
      {4000, L"Ready"}, {4009, L"Offline"}, {4016, L"Paused"}, {4099, L"%d Documents"}};
  const StringLookup strings = [&](int id) {
    auto it = table.find(id);
    return it == table.end() ? std::wstring() : it->second;
  };
  EXPECT_EQ(printerStatusLine(0, 5, strings), L"Ready");
  // Offline comes before Paused in the table although its flag is larger.
  EXPECT_EQ(printerStatusLine(0x81, 3, strings), L"Offline;Paused; 3 Documents");
  // Without the string table: the built-in texts.
  EXPECT_EQ(printerStatusText(0, nullptr), L"준비됨");
  EXPECT_EQ(printerStatusText(0x8 | 0x10, nullptr), L"용지 걸림;용지 부족");
  // Flags outside the table give no text; the job count still follows.
  EXPECT_EQ(printerStatusLine(0x80000000u, 2, strings), L"2 Documents");
}

TEST(PrintDialogRules, DevNamesBlockHoldsTheThreeNamesAfterTheirOffsets) {
  const std::vector<uint8_t> b = buildDevNames(L"wineps", L"Kaviro Test", L"FILE:");
  ASSERT_EQ(b.size(), (6u + 11u + 5u) * 2 + 14);
  auto word = [&](size_t i) { return b[2 * i] | (b[2 * i + 1] << 8); };
  EXPECT_EQ(word(0), 4);
  EXPECT_EQ(word(1), 11);
  EXPECT_EQ(word(2), 23);
  EXPECT_EQ(word(3), 0);
  auto text = [&](size_t at) {
    std::wstring s;
    while (word(at)) s += static_cast<wchar_t>(word(at++));
    return s;
  };
  EXPECT_EQ(text(4), L"wineps");
  EXPECT_EQ(text(11), L"Kaviro Test");
  EXPECT_EQ(text(23), L"FILE:");
  EXPECT_EQ(word(b.size() / 2 - 1), 0);
}

TEST(PrintDialogRules, SkinValuesAndTheInformationMessage) {
  EXPECT_EQ(duplexDirection(5), 2);
  EXPECT_EQ(duplexDirection(3), 3);
  EXPECT_EQ(duplexDirection(0), 2);
  const std::wstring message = infoMessageText(L"Ask your teacher\\nbefore printing\\");
  EXPECT_EQ(message, L"Ask your teacher\nbefore printing\\");
  EXPECT_EQ(infoMessageLines(message), 2);
  EXPECT_EQ(infoMessageLines(L""), 1);
}

TEST(PrintDialogRules, PreviewPlacesTheSheetAndThePage) {
  // A4 portrait at 300 dpi with 1/6-inch margins, in a 260 x 340 preview.
  PreviewInput in;
  in.clientWidth = 260;
  in.clientHeight = 340;
  in.physicalWidth = 2480;
  in.physicalHeight = 3508;
  in.printableLeft = 50;
  in.printableTop = 50;
  in.printableRight = 2430;
  in.printableBottom = 3458;
  in.dpiX = in.dpiY = 300;
  in.pageWidth = 792;  // a landscape letter page
  in.pageHeight = 612;

  PreviewLayout plain = layoutPreview(in);
  ASSERT_TRUE(plain.valid);
  EXPECT_EQ(plain.paper.Height(), 300);  // height decides: 3508 / 300 per pixel
  EXPECT_EQ(plain.paper.left, (260 - plain.paper.Width()) / 2);
  EXPECT_EQ(plain.paper.top, 20);
  EXPECT_FALSE(plain.rotated);
  // Without fit or rotation the page sits at the sheet's corner, wider than the printable area.
  EXPECT_EQ(plain.page.left, plain.paper.left);
  EXPECT_EQ(plain.page.top, plain.paper.top);
  EXPECT_GT(plain.page.Width(), plain.printable.Width());
  EXPECT_FALSE(plain.overflow.Empty());
  EXPECT_DOUBLE_EQ(plain.printScale, 1.0);

  in.autoRotate = in.autoFit = true;
  PreviewLayout fitted = layoutPreview(in);
  ASSERT_TRUE(fitted.valid);
  EXPECT_TRUE(fitted.rotated);
  EXPECT_LT(fitted.page.Width(), fitted.page.Height());
  EXPECT_LE(fitted.page.Width(), fitted.printable.Width());
  EXPECT_LE(fitted.page.Height(), fitted.printable.Height());
  EXPECT_TRUE(fitted.overflow.Empty());
  // Centred on the sheet within half a pixel.
  EXPECT_LE(std::abs((fitted.page.left - fitted.paper.left) - (fitted.paper.right - fitted.page.right)), 1);
  // Turned, the page's 612 points go across the 2380 printable pixels (571.2 points).
  EXPECT_NEAR(fitted.printScale, 2380 * 72.0 / 300 / 612, 1e-9);

  PreviewInput noPaper = in, tooSmall = in, noResolution = in;
  noPaper.physicalWidth = 0;
  tooSmall.clientWidth = 40;
  noResolution.dpiY = 0;
  for (const PreviewInput& bad : {noPaper, tooSmall, noResolution}) EXPECT_FALSE(layoutPreview(bad).valid);
}
