// The bookmark panel's plain rules: the ten colours of the cycle, the page Add tags, the number
// of a new tag's title, code 7's values and the row of a tag.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "panels/BookmarkPanelRules.h"

using namespace kv::panels;

namespace {
uint32_t rgb(int r, int g, int b) { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16; }
}  // namespace

TEST(BookmarkPanelRules, TheColourCycleGivesTenHuesAndWrapsAround) {
  const uint32_t expected[10] = {rgb(255, 0, 0),   rgb(255, 153, 0), rgb(203, 255, 0), rgb(50, 255, 0),
                                 rgb(0, 255, 102), rgb(0, 254, 255), rgb(0, 101, 255), rgb(50, 0, 255),
                                 rgb(203, 0, 255), rgb(255, 0, 152)};
  for (int n = 0; n < 10; ++n) EXPECT_EQ(tagCycleColor(n), expected[n]) << "n " << n;
  EXPECT_EQ(tagCycleColor(13), expected[3]);
  EXPECT_EQ(tagCycleColor(-1), expected[9]);
  EXPECT_EQ(tagCycleColor(INT_MIN), tagCycleColor(INT_MIN % 10 + 10));

  // The process-wide counter hands them out in turn and starts again after the tenth.
  setTagCyclePosition(8);
  EXPECT_EQ(nextTagCycleColor(), expected[8]);
  EXPECT_EQ(nextTagCycleColor(), expected[9]);
  EXPECT_EQ(tagCyclePosition(), 0);
  EXPECT_EQ(nextTagCycleColor(), expected[0]);
  setTagCyclePosition(-3);
  EXPECT_EQ(tagCyclePosition(), 7);
  setTagCyclePosition(0);
}

TEST(BookmarkPanelRules, AddTagsTheShownPageOrTheSecondOfASpread) {
  struct Case {
    int spreadFirst, mode, pages, page;
  } cases[] = {
      {3, 1, 9, 3},                // single page: the page shown
      {9, 1, 9, 9}, {4, 2, 9, 5},  // two pages: the right-hand page
      {0, 2, 9, 1},                // page 1 alone at the right of the first spread
      {9, 2, 9, 9},                // the last page alone: itself
      {8, 2, 9, 9}, {5, 3, 9, 6},  // the continuous modes count as spreads too
      {5, 4, 9, 6}, {1, 0, 1, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(addTagPage(c.spreadFirst, c.mode, c.pages), c.page)
        << "first " << c.spreadFirst << " mode " << c.mode << " of " << c.pages;

  // The spread's first page from the book's spread pages: page 1 alone in two-page mode stands
  // after the empty slot.
  struct Spread {
    int first, last, mode, pages, spreadFirst;
  } spreads[] = {
      {1, 1, 2, 9, 0}, {1, 2, 2, 9, 1}, {1, 1, 4, 9, 0}, {1, 1, 2, 1, 1},
      {1, 1, 1, 9, 1}, {1, 1, 3, 9, 1}, {8, 9, 2, 9, 8}, {8, 8, 2, 8, 8},
  };
  for (const Spread& s : spreads)
    EXPECT_EQ(shownSpreadFirst(s.first, s.last, s.mode, s.pages), s.spreadFirst)
        << s.first << "-" << s.last << " mode " << s.mode << " of " << s.pages;
}

TEST(BookmarkPanelRules, ANewTitleTakesTheLabelsLeadingNumberOrThePageNumber) {
  struct Case {
    int page, result;
    const wchar_t* label;
    int number;
  } cases[] = {
      {3, 2, L"12", 12}, {3, 3, L"12a", 12},
      {3, 2, L"iv", 0},  // no leading digits
      {3, 3, L"A-3", 0}, {3, -1, L"", 3},
      {3, 0, L"", 3},                                      // no labels, empty label
      {7, -1, L"99", 7}, {3, 9, L"123456789", 123456789},  // a full buffer
      {3, 2, L" 5", 5},  {3, 2, L"-4", -4},
      {3, 1, L"0", 0},
  };
  for (const Case& c : cases) {
    // The lookup's zeroed buffer of ten units.
    wchar_t buffer[10] = {};
    wcsncpy(buffer, c.label, 9);
    EXPECT_EQ(tagTitleNumber(c.page, c.result, buffer, 10), c.number) << "label " << c.result;
  }
  // Only the length given is read: a buffer without its terminator stops there.
  const wchar_t unterminated[4] = {L'4', L'2', L'7', L'1'};
  EXPECT_EQ(tagTitleNumber(1, 4, unterminated, 3), 427);
  EXPECT_EQ(tagTitleNumber(6, 2, nullptr, 10), 6);
  // Digits past int's range never overflow.
  const wchar_t* many = L"99999999999999999999";
  EXPECT_GT(tagTitleNumber(1, 20, many, 20), 0);
}

TEST(BookmarkPanelRules, NotificationValuesCarryTheActionAndTheIndex) {
  EXPECT_EQ(tagNotifyValue(kTagGoTo, 2), 0x100002u);
  EXPECT_EQ(tagNotifyValue(kTagsDeleted, -1), 0x30FFFFu);
  EXPECT_EQ(tagNotifyValue(kTagAdded, 0x12345), 0x20FFFFu);  // no index it could carry
  EXPECT_EQ(tagNotifyAction(0x50FFFF), kTagSelect);
  EXPECT_EQ(tagNotifyIndex(0x50FFFF), -1);
  EXPECT_EQ(tagNotifyIndex(0x500003), 3);
}

TEST(BookmarkPanelRules, TheRowOfATagOrOfTheCurrentPage) {
  int a, b, c, d;
  const std::vector<TagRowInfo> rows = {{&a, 2}, {&b, 5}, {&c, 5}, {&d, -1}};
  EXPECT_EQ(findTagRow(rows, &c, 1), 2);
  EXPECT_EQ(findTagRow(rows, &d, 1), 3);  // found by identity alone
  int other;
  EXPECT_EQ(findTagRow(rows, &other, 5), -1);
  EXPECT_EQ(findTagRow(rows, nullptr, 5), 1);  // the first on the page
  EXPECT_EQ(findTagRow(rows, nullptr, 3), -1);
  EXPECT_EQ(findTagRow(rows, nullptr, -1), -1);  // a stale row is on no page
  EXPECT_EQ(findTagRow({}, nullptr, 1), -1);
}
