/*
 * Checks the date arithmetic, layout, hit testing and keyboard rules of a month calendar as plain
 * functions, without a window. Dates travel as day numbers counted from 30 December 1899, which
 * the grid tests turn back into year, month and day. Measured text sizes become metrics, metrics
 * and a client size become a layout, and the hit test reads both, so those tests build their
 * inputs in that order. The month grids are compared with output from a Python script, while the
 * other tests use small tables of worked cases.
 */
#include "toolkit/controls/rules/DatePickerRules.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

namespace kv::controls {
namespace {

// Every month from 1900 to 2100 and every first day of the week, against the grids made
// from Python's calendar (the week that holds the 1st) and datetime (the 42 dates).
TEST(DatePickerRules, MonthGridsMatchPythonCalendar) {
  if (!haveTool("python3")) GTEST_SKIP() << "python3 is not installed";
  TestTempDir dir;
  // Each output line holds year, month, first weekday, the day number of the first cell and then
  // 42 dates. Python counts weekdays from 0 for Monday, as buildMonthGrid must. When the 1st opens
  // its own week the script goes back seven days, so the first cell lies in the previous month:
  // January 1900 with Monday first starts on 25 December 1899, day number -5.
  const std::string script =
      dir.write("grids.py",
                "import calendar, datetime\n"
                "epoch = datetime.date(1899, 12, 30)\n"
                "for y in range(1900, 2101):\n"
                "  for m in range(1, 13):\n"
                "    for fd in range(7):\n"
                "      start = calendar.Calendar(fd).monthdatescalendar(y, m)[0][0]\n"
                "      if start == datetime.date(y, m, 1): start -= datetime.timedelta(days=7)\n"
                "      days = [start + datetime.timedelta(days=k) for k in range(42)]\n"
                "      print(y, m, fd, (start - epoch).days, ' '.join('%d %d %d' % (d.year, d.month, d.day) "
                "for d in days))\n");
  std::string out;
  ASSERT_TRUE(runCommand("python3 " + shellQuote(script), &out));
  std::istringstream in(out);
  int y, m, fd, grids = 0;
  DayNumber first;
  // The loop head takes the four leading numbers and the inner loop must take exactly 42 dates, or
  // the next round would read a date as a year. The ASSERT macros leave the test at the first
  // mismatch, so one wrong rule does not flood the log.
  while (in >> y >> m >> fd >> first) {
    // Without kDpNeighbourDaysAtEnds a month shows its neighbours' days even when it is neither
    // first nor last, so all 42 cells can be compared.
    const MonthGrid g = buildMonthGrid(y, m, fd, kDpDefaultStyle & ~kDpNeighbourDaysAtEnds, false, false);
    ASSERT_EQ(g.first, first) << y << "-" << m << " first day " << fd;
    for (int k = 0; k < 42; ++k) {
      Ymd want;
      in >> want.year >> want.month >> want.day;
      ASSERT_EQ(g.dayAt(k), OptDay(first + k)) << y << "-" << m << " cell " << k;
      ASSERT_EQ(ymdOf(first + k), want) << y << "-" << m << " cell " << k;
      ASSERT_EQ(g.ownMonth(k), want.year == y && want.month == m);
    }
    ++grids;
  }
  // Empty or shortened script output would end the loop early without a failed comparison. The
  // count of 201 × 12 × 7 = 16884 grids catches that.
  EXPECT_EQ(grids, 201 * 12 * 7);
}

// The firstDay argument runs from 0 for Monday to 6 for Sunday. A month that opens on that weekday
// gets a full extra week in front; otherwise the grid starts on the last such weekday before the
// 1st, as on 31 December 2023 for a Monday 1st with Sunday first.
TEST(DatePickerRules, MonthStartingOnTheFirstWeekdayBeginsAWeekEarlier) {
  struct Case {
    int year, month, firstDay;
    Ymd gridStart;
  } cases[] = {
      {2023, 1, 6, {2022, 12, 25}},  // 1 January 2023 is a Sunday
      {2023, 1, 0, {2022, 12, 26}},  // Monday first: the Monday before
      {2024, 1, 0, {2023, 12, 25}},  // 1 January 2024 is a Monday
      {2024, 1, 6, {2023, 12, 31}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ymdOf(gridFirstDay(c.year, c.month, c.firstDay)), c.gridStart) << c.year << "-" << c.month;
}

// The default style shows neighbouring days only before the first month and after the last.
TEST(DatePickerRules, NeighbourDaysOnlyAtTheEndsOfTheDimension) {
  // The last two arguments say whether the month is the first and the last of those shown, here
  // March and April side by side.
  const MonthGrid first = buildMonthGrid(2026, 3, 6, kDpDefaultStyle, true, false);
  const MonthGrid second = buildMonthGrid(2026, 4, 6, kDpDefaultStyle, false, true);
  // Counts the filled cells of other months on one side of the month. Own days are already
  // excluded, so a day later than the 1st must lie after the month's end.
  auto count = [](const MonthGrid& g, bool after) {
    int n = 0;
    const DayNumber monthFirst = dayNumberOf(g.year, g.month, 1);
    for (int k = 0; k < 42; ++k)
      if (g.present[size_t(k)] && !g.ownMonth(k) && ((g.first + k > monthFirst) == after)) ++n;
    return n;
  };
  EXPECT_EQ(count(first, true), 0);   // no April days after March
  EXPECT_GT(count(first, false), 0);  // February's days before March
  EXPECT_GT(count(second, true), 0);  // May's days after April
  EXPECT_EQ(count(second, false), 0);
  const MonthGrid everywhere =
      buildMonthGrid(2026, 3, 6, kDpDefaultStyle & ~kDpNeighbourDaysAtEnds, false, false);
  EXPECT_GT(count(everywhere, true), 0);
  EXPECT_GT(count(everywhere, false), 0);
  // Days before year 100 never fill a cell.
  const MonthGrid earliest = buildMonthGrid(100, 1, 6, 0, true, true);
  // The grid for January 100 starts in December 99, before the valid range, so its first cell is
  // empty. The field first still holds that day's number, and later cells are counted from it.
  EXPECT_FALSE(earliest.dayAt(0).has_value());
  EXPECT_EQ(earliest.dayAt(41), OptDay(earliest.first + 41));
}

TEST(DatePickerRules, DatesStayInTheValidYears) {
  EXPECT_FALSE(validYmd(99, 12, 31));
  EXPECT_TRUE(validYmd(100, 1, 1));
  EXPECT_TRUE(validYmd(9999, 12, 31));
  EXPECT_FALSE(validYmd(10000, 1, 1));
  EXPECT_FALSE(validYmd(2023, 2, 29));
  EXPECT_TRUE(validYmd(2024, 2, 29));
  EXPECT_EQ(dayNumberOf(1899, 12, 30), 0);
  // Here Sunday is 1, unlike the firstDay argument of the grids, where Sunday is 6. The two
  // numberings must not be mixed.
  EXPECT_EQ(weekdayOf(dayNumberOf(2026, 12, 13)), 1);  // a Sunday
  struct Case {
    YearMonth from;
    // The shift is 64 bits wide and must be clamped before any narrowing. The low 32 bits of 1 <<
    // 40 are zero, so a cut to int would leave May 2026 where it is instead of stopping at
    // December 9999.
    int64_t months;
    // Months shown after the first one. With 5 of them the latest possible start is July 9999,
    // even for a shift of 0.
    int extra;
    YearMonth want;
  } cases[] = {
      {{2026, 12}, 1, 0, {2027, 1}},
      {{2026, 1}, -1, 0, {2025, 12}},
      {{100, 1}, -1, 0, {100, 1}},     // scrolling stops at the first month
      {{9999, 12}, 1, 0, {9999, 12}},  // and at the last
      {{9999, 10}, 0, 5, {9999, 7}},   // six months shown end in December 9999
      {{2026, 5}, INT64_C(1) << 40, 0, {9999, 12}},
  };
  for (const Case& c : cases) EXPECT_EQ(shiftMonths(c.from, c.months, c.extra), c.want);
}

TEST(DatePickerRules, MetricsFromMeasuredTexts) {
  // Small texts keep the floors of every metric.
  const DatePickerMetrics floors = computeDatePickerMetrics({});
  EXPECT_EQ(floors.monthWidth, 143);
  // This floor stands on its own: the smallest parts add up to 16 + 6 × 15 + 18 = 124, one less
  // than 125.
  EXPECT_EQ(floors.monthHeight, 125);
  EXPECT_EQ(floors.cellWidth, 17);
  EXPECT_EQ(floors.cellHeight, 15);
  EXPECT_EQ(floors.captionHeight, 18);
  EXPECT_EQ(floors.dayNamesHeight, 16);
  EXPECT_EQ(floors.bandHeight, 30);
  EXPECT_EQ(floors.buttonWidth, 47);
  // A typical 8-point face: numbers 14 x 13, letters 7 x 13, names 90 x 13.
  DatePickerMeasures m;
  m.letterWidth = 7, m.letterHeight = 13;
  m.numberWidth = 14, m.numberHeight = 13;
  m.buttonTextWidth = 30, m.buttonTextHeight = 13;
  m.arrowGlyphWidth = 12, m.arrowGlyphHeight = 12;
  m.nameWidth = 90, m.nameHeight = 13;
  const DatePickerMetrics typical = computeDatePickerMetrics(m);
  EXPECT_EQ(typical.cellWidth, 17);
  EXPECT_EQ(typical.cellHeight, 15);
  EXPECT_EQ(typical.dayNamesHeight, 17);  // letters 15 high, plus 2
  EXPECT_EQ(typical.captionHeight, 18);
  EXPECT_EQ(typical.buttonHeight, 19);
  EXPECT_EQ(typical.bandHeight, 30);
  // The name sets the width here, since 148 exceeds the floor of 143.
  EXPECT_EQ(typical.monthWidth, 148);                // the name: 90 + 4 + 2 × 16 + 22
  EXPECT_EQ(typical.monthHeight, 17 + 6 * 15 + 18);  // 125
  // A long month name widens the month: 150 + 4 + 32 + 22.
  m.nameWidth = 150;
  EXPECT_EQ(computeDatePickerMetrics(m).monthWidth, 208);
  // Wide letters widen the cells too.
  m.letterWidth = 20;
  // 20 + 2 = 22 passes the floor of 17, whereas the letters of width 7 above did not.
  EXPECT_EQ(computeDatePickerMetrics(m).cellWidth, 22);
}

TEST(DatePickerRules, LayoutOfMonthsAndButtons) {
  const DatePickerMetrics m = computeDatePickerMetrics({});
  const uint32_t bothButtons = kDpDefaultStyle | kDpNoneButton;
  // The client size is followed by the smallest and the largest dimension. Both are 3 by 1 here,
  // which leaves the layout no choice.
  const DatePickerLayout l = layoutDatePicker(m, bothButtons, 500, 400, {3, 1}, {3, 1});
  EXPECT_EQ(l.current, (Dimension{3, 1}));
  EXPECT_EQ(l.monthsArea, (IntRect{4, 4, 4 + 3 * 143, 4 + 125}));
  EXPECT_EQ(l.content, (IntRect{0, 0, 3 * 143 + 8, 125 + 8 + 30}));
  // The size computed without a client area must agree with the content that the layout produces.
  const IntSize size = sizeForDimension(m, bothButtons, {3, 1});
  EXPECT_EQ(size, (IntSize{l.content.width(), l.content.height()}));
  // Both buttons 10 pixels apart around the band's centre, centred vertically in the band.
  EXPECT_EQ(l.today.right + 10, l.none.left);
  EXPECT_EQ((l.today.left + l.none.right) / 2, l.content.width() / 2);
  // The band starts at 4 + 125 + 4 = 133, under the months and their margins, and (30 - 4 - 18) /
  // 2 = 4 puts the button at 137.
  EXPECT_EQ(l.today.top, 133 + (30 - 4 - 18) / 2);
  ASSERT_EQ(l.months.size(), 3u);
  EXPECT_EQ(l.months[2], (IntRect{4 + 286, 4, 4 + 429, 129}));
  // One button is centred.
  const DatePickerLayout one = layoutDatePicker(m, kDpDefaultStyle, 500, 400, {1, 1}, {1, 1});
  EXPECT_TRUE(one.none.width() == 0);
  // The content is 143 + 8 = 151 pixels wide, so the 47-pixel button starts at 52. The absent
  // button has an empty rectangle.
  EXPECT_EQ(one.today.left, (151 - 47) / 2);
  // Fitting takes as many months as fit, within the limits; centring shifts the content.
  const uint32_t fit = kDpDefaultStyle | kDpFitDimension | kDpCentreHorizontally | kDpCentreVertically;
  const DatePickerLayout fitted =
      layoutDatePicker(m, fit, 2 * 143 + 8 + 50, 3 * 125 + 8 + 30 + 9, {1, 1}, {4, 2});
  // The width of 344 holds two months. The height of 422 would hold three rows, as 3 × 125 + 8 +
  // 30 = 413, but the maximum of 2 cuts that down.
  EXPECT_EQ(fitted.current, (Dimension{2, 2}));
  EXPECT_EQ(fitted.content.left, 25);
  // (422 - 258 - 30) / 2 = 67 pixels: the button band counts as part of the height to be centred.
  EXPECT_EQ(fitted.content.top, (3 * 125 + 8 + 30 + 9 - (2 * 125 + 8) - 30) / 2);
  const DatePickerLayout tiny = layoutDatePicker(m, fit, 3, 3, {1, 1}, {4, 2});
  EXPECT_EQ(tiny.current, (Dimension{1, 1}));  // never below the minimum
  EXPECT_EQ(tiny.content.left, 0);             // no negative shifts
}

TEST(DatePickerRules, HitTestsNameEveryPart) {
  const DatePickerMetrics m = computeDatePickerMetrics({});
  const uint32_t style = kDpDefaultStyle | kDpNoneButton;
  const DatePickerLayout l = layoutDatePicker(m, style, 600, 400, {2, 1}, {2, 1});
  // The points below are taken from the computed rectangles, so the table survives a change of
  // metrics.
  const MonthRects first = monthRects(m, l.months[0]), second = monthRects(m, l.months[1]);
  const IntRect c9 = first.cell(m, 9);
  // A hit carries a month index only for a part inside a month, and a cell index only in the grid;
  // otherwise they are -1. With two months shown, the left arrow works in the first and the right
  // arrow in the second. The same spots in the other month count as the plain months area.
  struct Case {
    int x, y, code, month, cell;
  } cases[] = {
      {-1, 5, kHitNothing, -1, -1},
      {599, 399, kHitNothing, -1, -1},  // inside the client, outside everything
      {l.none.left + 1, l.none.top + 1, kHitNone, -1, -1},
      {l.today.left + 1, l.today.top + 1, kHitToday, -1, -1},
      {first.prevArrow.left + 2, first.prevArrow.top + 2, kHitPrevArrow, 0, -1},
      {second.prevArrow.left + 2, second.prevArrow.top + 2, kHitMonths, -1, -1},  // no arrow inside
      {second.nextArrow.right - 2, second.nextArrow.top + 2, kHitNextArrow, 1, -1},
      {first.nextArrow.right - 2, first.nextArrow.top + 2, kHitMonths, -1, -1},  // between caption and edge
      {(first.caption.left + first.caption.right) / 2, first.caption.top + 3, kHitCaption, 0, -1},
      {first.dayNames.left + 1, first.dayNames.top + 1, kHitDayNames, 0, -1},
      {c9.left + 1, c9.top + 1, kHitGrid, 0, 9},
      {first.month.left + 2, first.grid.top + 2, kHitMonths, -1, -1},  // the indent
  };
  for (const Case& c : cases) {
    const DatePickerHitResult h = hitTestDatePicker(m, l, 600, 400, c.x, c.y);
    EXPECT_EQ(h.code, c.code) << c.x << "," << c.y;
    EXPECT_EQ(h.monthIndex, c.month) << c.x << "," << c.y;
    EXPECT_EQ(h.cell, c.cell) << c.x << "," << c.y;
  }
}

TEST(DatePickerRules, KeysMoveAndExtendTheSelection) {
  const DayNumber today = dayNumberOf(2026, 12, 13), d10 = dayNumberOf(2026, 12, 10);
  // The inputs are positional: key, shift, ctrl, a flag that stays false here, style, in a popup,
  // has an outside pair, tab stop, begin, end and today. With the range style, shift keeps begin
  // and moves end, which may then lie before begin: Up from the 10th gives the 10th and the 3rd.
  // Ctrl overrides shift.
  struct Case {
    const char* what;
    DateKeyInput in;
    bool step;
    OptDay begin, end;
    // In a popup an arrow is only a preview, so it is not final. Enter closes the popup and is
    // final unless an outside pair exists, which is stored instead. Escape closes it without a
    // final notice.
    bool final, cancel, pair;
  } cases[] = {
      {"right moves both",
       {DateKey::Right, false, false, false, kDpDefaultStyle, false, false, false, d10, d10, today},
       true,
       d10 + 1,
       d10 + 1,
       true,
       false,
       false},
      {"shift without range style moves both",
       {DateKey::Down, true, false, false, kDpDefaultStyle, false, false, false, d10, d10, today},
       true,
       d10 + 7,
       d10 + 7,
       true,
       false,
       false},
      {"shift with range extends",
       {DateKey::Up, true, false, false, kDpDefaultStyle | kDpRangeSelection, false, false, false, d10, d10,
        today},
       true,
       d10,
       d10 - 7,
       true,
       false,
       false},
      {"ctrl stops extending",
       {DateKey::Left, true, true, false, kDpDefaultStyle | kDpRangeSelection, false, false, false, d10, d10,
        today},
       true,
       d10 - 1,
       d10 - 1,
       true,
       false,
       false},
      {"nothing selected starts from today",
       {DateKey::Right, false, false, false, kDpDefaultStyle, false, false, false, std::nullopt, std::nullopt,
        today},
       true,
       today + 1,
       today + 1,
       true,
       false,
       false},
      {"popup arrow is not final",
       {DateKey::Left, false, false, false, kDpDefaultStyle, true, false, false, std::nullopt, std::nullopt,
        today},
       true,
       today - 1,
       today - 1,
       false,
       false,
       false},
      {"popup enter without a pair is final",
       {DateKey::Return, false, false, false, kDpDefaultStyle, true, false, false, d10, d10, today},
       true,
       d10,
       d10,
       true,
       true,
       false},
      {"popup enter with a pair is not final",
       {DateKey::Return, false, false, false, kDpDefaultStyle, true, true, false, d10, d10, today},
       true,
       d10,
       d10,
       false,
       true,
       true},
      {"escape outside a popup does nothing",
       {DateKey::Escape, false, false, false, kDpDefaultStyle, false, false, false, d10, d10, today},
       false,
       std::nullopt,
       std::nullopt,
       false,
       false,
       false},
      {"escape in a popup closes",
       {DateKey::Escape, false, false, false, kDpDefaultStyle, true, false, false, d10, d10, today},
       true,
       d10,
       d10,
       false,
       true,
       false},
      {"the last day stops",
       {DateKey::Down, false, false, false, kDpDefaultStyle, false, false, false, lastValidDay(),
        lastValidDay(), today},
       true,
       lastValidDay(),
       lastValidDay(),
       true,
       false,
       false},
      {"other keys do nothing",
       {DateKey::Other, false, false, false, kDpDefaultStyle, false, false, false, d10, d10, today},
       false,
       std::nullopt,
       std::nullopt,
       false,
       false,
       false},
  };
  // Keys that do nothing must leave begin and end empty, not equal to the old selection. Down on
  // the last valid day still counts as a step, though the date stays the same.
  for (const Case& c : cases) {
    const DateKeyResult r = applyDateKey(c.in);
    EXPECT_EQ(r.selectionStep, c.step) << c.what;
    EXPECT_EQ(r.begin, c.begin) << c.what;
    EXPECT_EQ(r.end, c.end) << c.what;
    EXPECT_EQ(r.notifyFinal, c.final) << c.what;
    EXPECT_EQ(r.postCancelToParent, c.cancel) << c.what;
    EXPECT_EQ(r.storeExternalPair, c.pair) << c.what;
  }
  // Shift with Tab asks the dialog for the previous control and leaves the selection alone.
  // Without the tab stop flag the request disappears.
  DateKeyInput tab{DateKey::Tab, true, false, false, kDpDefaultStyle, false, false, true, d10, d10, today};
  const DateKeyResult t = applyDateKey(tab);
  EXPECT_TRUE(t.nextDialogControl && t.previousControl && !t.selectionStep);
  tab.tabStop = false;
  EXPECT_FALSE(applyDateKey(tab).nextDialogControl);
}

TEST(DatePickerRules, MonthListSizesIntervalsAndChoice) {
  // The item is 80 + 24 wide and 13 + 2 high. The list adds 4 pixels to the width and 5 to the
  // height of its seven rows.
  const MonthListSize s = monthListSize(80, 13, true);
  EXPECT_EQ(s.itemWidth, 104);
  EXPECT_EQ(s.itemHeight, 15);
  EXPECT_EQ(s.width, 108);
  EXPECT_EQ(s.height, 7 * 15 + 5);
  EXPECT_EQ(monthListItemFromPoint(s, 5, 0), 0);
  // y = 104 is the last pixel of row 6 and 105 lies below the list. Likewise x = 104 equals the
  // item width and is already outside.
  EXPECT_EQ(monthListItemFromPoint(s, 5, 15 * 6 + 14), 6);
  EXPECT_EQ(monthListItemFromPoint(s, 5, 15 * 7), -1);
  EXPECT_EQ(monthListItemFromPoint(s, 104, 5), -1);
  // The values sit around the steps at 10, 20, 30 and 40. A larger first number gives a shorter
  // interval, down to 50.
  const int steps[][2] = {{0, 500},  {9, 500},  {10, 300}, {19, 300}, {20, 200},
                          {30, 100}, {35, 100}, {39, 100}, {40, 50},  {400, 50}};
  for (const auto& st : steps) EXPECT_EQ(monthListScrollInterval(st[0]), st[1]) << st[0];
  // Row 1, column 2 of three columns: the first month lies five months earlier.
  EXPECT_EQ(firstMonthForChoice({2026, 3}, 1 * 3 + 2, 6), (YearMonth{2025, 10}));
  // Five months before February 100 would leave the valid years, so the result stops at January
  // 100. At the other end six shown months must finish by December 9999, which makes July the
  // latest start.
  EXPECT_EQ(firstMonthForChoice({100, 2}, 5, 6), (YearMonth{100, 1}));
  EXPECT_EQ(firstMonthForChoice({9999, 12}, 0, 6), (YearMonth{9999, 7}));
}

}  // namespace
}  // namespace kv::controls
