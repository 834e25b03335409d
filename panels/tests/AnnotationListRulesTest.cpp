// The annotation list's sort orders, group labels, item texts and images, tool strip and the
// note window's place beside an item.
#include <gtest/gtest.h>

#include "panels/AnnotationListRules.h"

using namespace kv::panels;

namespace {

std::vector<size_t> Order(int mode, std::vector<AnnotListEntry> entries) {
  for (size_t i = 0; i < entries.size(); ++i) entries[i].index = i;
  sortAnnotEntries(mode, entries);
  std::vector<size_t> out;
  for (const auto& e : entries) out.push_back(e.index);
  return out;
}

}  // namespace

TEST(AnnotationListRules, TypeModeOrdersByTheListedRanks) {
  // Type codes in the order the list shows them, then an unknown code after Redact.
  const int shown[] = {1, 5, 9, 2, 10, 6, 7, 3, 4, 8, 11, 12, 13, 14};
  std::vector<AnnotListEntry> entries;
  for (int i = 13; i >= 0; --i) entries.push_back(AnnotListEntry{1, 0, shown[i], L"", 0});
  const std::vector<size_t> order = Order(kAnnotSortType, entries);
  for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(entries[order[i]].typeCode, shown[i]) << i;
  EXPECT_EQ(annotTypeRank(0), 0);
  EXPECT_EQ(annotTypeRank(16), 16);
  EXPECT_EQ(annotTypeRank(-5), -5);
}

TEST(AnnotationListRules, EachModeSortsByItsKeyThenCreationTime) {
  // page, created, type, label
  const std::vector<AnnotListEntry> entries = {
      {3, 50, 2, L"bob", 0},
      {1, 70, 1, L"amy", 0},
      {3, 10, 1, L"Amy", 0},
      {1, 20, 6, L"bob", 0},
  };
  EXPECT_EQ(Order(kAnnotSortPage, entries), (std::vector<size_t>{3, 1, 2, 0}));
  EXPECT_EQ(Order(kAnnotSortDate, entries), (std::vector<size_t>{2, 3, 0, 1}));
  // Ordinal and case-sensitive: "Amy" < "amy" < "bob".
  EXPECT_EQ(Order(kAnnotSortAuthor, entries), (std::vector<size_t>{2, 1, 3, 0}));
  EXPECT_EQ(Order(kAnnotSortType, entries), (std::vector<size_t>{2, 1, 0, 3}));
}

TEST(AnnotationListRules, GroupLabels) {
  EXPECT_EQ(pageGroupLabel(1), L"1 Page");
  EXPECT_EQ(pageGroupLabel(123), L"123 Page");
  std::tm day{};
  day.tm_year = 126;
  day.tm_mon = 11;
  day.tm_mday = 7;
  EXPECT_EQ(dateGroupLabel(day), L"2026-12-07");
  EXPECT_EQ(typeGroupStringId(1), 3501);
  EXPECT_EQ(typeGroupStringId(13), 3513);
  EXPECT_EQ(typeGroupFallback(10, L"FreeText"), L"Text Box");
  EXPECT_EQ(typeGroupFallback(3, L""), L"Straight Line");
  EXPECT_EQ(typeGroupFallback(4, L""), L"Line");
  // Codes past the strings take the stored subtype text.
  for (int code : {0, 14, 15, 16, 1010}) {
    EXPECT_EQ(typeGroupStringId(code), 0) << code;
    EXPECT_EQ(typeGroupFallback(code, L"Caret"), L"Caret") << code;
  }
  EXPECT_EQ(annotListBuiltInString(3500), L"Annotation Types");
  EXPECT_EQ(annotListBuiltInString(3520), L"Text");
  EXPECT_EQ(annotListBuiltInString(3514), L"");
}

TEST(AnnotationListRules, ItemTextsHeightsAndImages) {
  EXPECT_EQ(annotItemText(L"[kim][2026-12-17 10:00]", L""), L"[kim][2026-12-17 10:00]");
  const std::wstring three = annotItemText(L"[kim][2026-12-17 10:00]", L"one\r\ntwo\r\nthree");
  EXPECT_EQ(three, L"[kim][2026-12-17 10:00]\r\none\r\ntwo\r\nthree");
  EXPECT_EQ(itemLineCount(three), 4);
  EXPECT_EQ(itemLineCount(L"caption"), 1);
  EXPECT_EQ(itemLineCount(L""), 1);
  // 18 images: 0 reply, 1-3 the modes, 4-16 the types, 17 the default.
  EXPECT_EQ(annotItemImage(1, 17), 4);
  EXPECT_EQ(annotItemImage(13, 17), 16);
  for (int code : {0, 14, 15, 16, -1, 1010}) EXPECT_EQ(annotItemImage(code, 17), 17) << code;
  EXPECT_EQ(groupImage(kAnnotSortPage, 9), 1);
  EXPECT_EQ(groupImage(kAnnotSortAuthor, 9), 3);
  EXPECT_EQ(groupImage(kAnnotSortType, 9), 9);
  EXPECT_EQ(sortCommandIcon(33164), 554);
  EXPECT_EQ(sortCommandIcon(33165), 0);
  EXPECT_EQ(noticeId(0x60FFFFFFu), -1);
  EXPECT_EQ(noticeId(0x30000012u), 0x12);
  EXPECT_EQ(noticeFlags(0x30000012u), 0x30000000u);
  EXPECT_EQ(noticeValue(0x60000000u, -1), 0x60FFFFFFu);
  EXPECT_EQ(noticeValue(0x60000000u, 0x1234567), 0x60234567u);
}

TEST(AnnotationListRules, ToolStripKeepsAColumnAtAnyWidth) {
  ToolStripLayout wide = toolStripLayout(240, 12, true);  // (240 - 10) / 38 = 6
  EXPECT_EQ(wide.columns, 6);
  ASSERT_EQ(wide.buttons.size(), 12u);
  EXPECT_EQ(wide.buttons[0].left, 10);
  EXPECT_EQ(wide.buttons[0].top, 26);
  EXPECT_EQ(wide.buttons[7].left, 48);
  EXPECT_EQ(wide.buttons[7].top, 64);
  EXPECT_EQ(wide.buttons[7].right - wide.buttons[7].left, 30);
  EXPECT_EQ(wide.bottom, 64 + 30 + 10);
  // Below 48 pixels the division gives no column: one column of twelve rows.
  for (int width : {47, 10, 0, -100}) {
    ToolStripLayout narrow = toolStripLayout(width, 12, true);
    EXPECT_EQ(narrow.columns, 1) << width;
    EXPECT_EQ(narrow.buttons[11].top, 11 * 38 + 26) << width;
    EXPECT_EQ(narrow.bottom, 11 * 38 + 26 + 40) << width;
  }
  ToolStripLayout hidden = toolStripLayout(240, 12, false);
  EXPECT_TRUE(hidden.buttons.empty());
  EXPECT_EQ(hidden.bottom, 6);
}

TEST(AnnotationListRules, NoteOpensBesideTheItem) {
  // Wider than tall: half the width, full height, from the text's right edge, kept inside.
  StripRect tree{100, 200, 500, 400};
  StripRect r = noteBesideItem(tree, StripRect{110, 220, 250, 240});
  EXPECT_EQ(r.left, 250);
  EXPECT_EQ(r.right, 450);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.bottom, 400);
  r = noteBesideItem(tree, StripRect{110, 220, 420, 240});
  EXPECT_EQ(r.right, 500);
  EXPECT_EQ(r.left, 300);
  // Taller than wide: full width, half the height, below the text, moved up to end at the bottom.
  tree = StripRect{0, 0, 200, 600};
  r = noteBesideItem(tree, StripRect{20, 40, 120, 60});
  EXPECT_EQ(r.top, 60);
  EXPECT_EQ(r.bottom, 360);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 200);
  r = noteBesideItem(tree, StripRect{20, 500, 120, 520});
  EXPECT_EQ(r.bottom, 600);
  EXPECT_EQ(r.top, 300);
}
