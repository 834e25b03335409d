#include "app/PrintRules.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace kv::app;

TEST(PrintRules, TheRangeIsClampedAndWalkedEitherWay) {
  const struct {
    int from, to, min, max;
    PrintRange want;
  } cases[] = {
      {1, 3, 1, 3, {1, 3, 1, 4}},                  // the whole document
      {0, 9, 1, 3, {1, 3, 1, 4}},                  // clamped at both ends
      {3, 1, 1, 3, {3, 1, -1, 0}},                 // backwards
      {2, 2, 1, 3, {2, 2, 1, 3}},                  // one page
      {1, 65535, 1, 65535, {1, 65535, 1, 65535}},  // without a page count the end stays
      {5, 7, 1, 0, {1, 1, 1, 2}},                  // a maximum below the minimum counts as the minimum
  };
  for (const auto& c : cases) {
    const PrintRange r = printRange(c.from, c.to, c.min, c.max);
    EXPECT_EQ(r.from, c.want.from) << c.from << "-" << c.to;
    EXPECT_EQ(r.to, c.want.to) << c.from << "-" << c.to;
    EXPECT_EQ(r.step, c.want.step) << c.from << "-" << c.to;
    EXPECT_EQ(r.end, c.want.end) << c.from << "-" << c.to;
  }
}

// The loop of a direct print as the notify window sees it: (page, 0) at the beginning with the
// print's current page, one per printed page, and the end's value.
std::vector<std::pair<int, int>> directNotifications(int currentPage, int pages, int cancelledAt) {
  const PrintRange r = printRange(1, pages, 1, pages);
  std::vector<std::pair<int, int>> seen = {{currentPage, 0}};
  int page = r.from;
  for (; page != r.end; page += r.step) {
    seen.push_back({page, 0});
    if (page == cancelledAt) break;
  }
  seen.push_back({page, printEndNotifyValue(r, page)});
  return seen;
}

TEST(PrintRules, TheNotifyWindowHearsEachPageAndHowThePrintEnded) {
  using Seq = std::vector<std::pair<int, int>>;
  EXPECT_EQ(directNotifications(2, 3, 0), (Seq{{2, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_EQ(directNotifications(2, 3, 2), (Seq{{2, 0}, {1, 0}, {2, 0}, {2, -1}}));
  // A backwards range ends beyond its to-page below it.
  const PrintRange back = printRange(3, 1, 1, 3);
  EXPECT_EQ(printEndNotifyValue(back, 0), 0);
  EXPECT_EQ(printEndNotifyValue(back, 2), -1);
}

TEST(PrintRules, PageTextsForDirectAndDialogPrinting) {
  const PrintRange r = printRange(1, 3, 1, 3);
  EXPECT_EQ(printPageText(true, r, 2, 0, 0), L"2/3");
  EXPECT_EQ(printPageText(false, r, 2, 5, 17), L"2/5 (17)");
}

TEST(PrintRules, TheSpoolerNameIsCutAt259Characters) {
  EXPECT_EQ(truncateDocName(L"book.pdf"), L"book.pdf");
  EXPECT_EQ(truncateDocName(std::wstring(259, L'a')).size(), 259u);
  const std::wstring cut = truncateDocName(std::wstring(300, L'b') + L".pdf");
  EXPECT_EQ(cut, std::wstring(259, L'b'));
}

TEST(PrintRules, ThePrinterTurnsToTheFirstPage) {
  PrinterPaper portrait;
  PrinterPaper landscape;
  landscape.orientation = 2;
  // A user-defined paper decides by its own shape.
  PrinterPaper userWide;
  userWide.userDefinedSize = true;
  userWide.paperWidth = 2970;
  userWide.paperLength = 2100;
  PrinterPaper userWideTurned = userWide;
  userWideTurned.orientation = 2;
  const struct {
    PrinterPaper paper;
    double w, h;
    int rotation;
    bool flip;
  } cases[] = {
      {portrait, 612, 792, 0, false},  {portrait, 792, 612, 0, true},        {portrait, 612, 792, 90, true},
      {portrait, 612, 792, 270, true}, {portrait, 792, 612, 180, true},      {landscape, 792, 612, 0, false},
      {landscape, 612, 792, 0, true},  {landscape, 792, 612, 90, true},      {userWide, 792, 612, 0, false},
      {userWide, 612, 792, 0, true},   {userWideTurned, 612, 792, 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mustFlipOrientation(c.paper, c.w, c.h, c.rotation), c.flip)
        << c.paper.orientation << " " << c.paper.userDefinedSize << " " << c.w << "x" << c.h << " "
        << c.rotation;
}

TEST(PrintRules, ADevModeFileIsUsedOnlyWhenItHoldsTheFieldsThePrintReads) {
  const struct {
    size_t bytes;
    uint16_t size, extra;
    bool usable;
  } cases[] = {
      {220, 220, 0, true},  {220 + 64, 220, 64, true}, {220, 220, 64, false},  // driver data missing
      {100, 220, 0, false}, {60, 0, 0, false},         {84, 84, 0, true},
      {200, 80, 0, false},  // too short to reach the paper fields
  };
  for (const auto& c : cases)
    EXPECT_EQ(usableDevMode(c.bytes, c.size, c.extra), c.usable)
        << c.bytes << " " << c.size << " " << c.extra;
}
