/*
 * Holds the date picker's calendar arithmetic, month layout, hit testing and keyboard rules, all
 * as calculations on the values passed in. Dates travel as day numbers counted from 1899-12-30,
 * and the month grids, weekdays and key steps work on these numbers. Text measures become metrics
 * first; layoutDatePicker then places the months and buttons with them, and hitTestDatePicker
 * reads that layout back. The same metrics must go to the layout and the hit test, because the
 * parts inside a month are derived again for each hit.
 */
#include "toolkit/controls/rules/DatePickerRules.h"

#include <algorithm>

#include "platform/os/CivilDate.h"

namespace kv::controls {
namespace {

// 1899-12-30 lies this many days before 1970-01-01.
constexpr int64_t kAutomationEpoch = 25569;

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Right and bottom edges are outside, so adjoining months or cells never both claim a point, and
// an empty rectangle holds none.
bool contains(const IntRect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Rounds towards minus infinity for a positive b, where plain division would round towards zero:
// floorDiv(-1, 143) is -1, not 0.
int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

int daysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && isLeap(year) ? 29 : kDays[month - 1];
}

bool validYmd(int year, int month, int day) {
  return year >= kFirstYear && year <= kLastYear && month >= 1 && month <= 12 && day >= 1 &&
         day <= daysInMonth(year, month);
}

DayNumber dayNumberOf(int year, int month, int day) {
  return DayNumber(osDaysFromCivil(year, month, day) + kAutomationEpoch);
}

Ymd ymdOf(DayNumber day) {
  const OsCivilDate date = osCivilFromDays(int64_t(day) - kAutomationEpoch);
  return {int(date.year), date.month, date.day};
}

DayNumber firstValidDay() { return dayNumberOf(kFirstYear, 1, 1); }
DayNumber lastValidDay() { return dayNumberOf(kLastYear, 12, 31); }
bool validDay(DayNumber day) { return day >= firstValidDay() && day <= lastValidDay(); }
DayNumber clampToValidDays(DayNumber day) { return std::clamp(day, firstValidDay(), lastValidDay()); }

// Gives 1 for Sunday to 7 for Saturday. The added 7 keeps day numbers before the epoch
// non-negative; day 2, 1 January 1900, gives 15 % 7 = 1 and so 2, Monday.
int weekdayOf(DayNumber day) {
  // 30 December 1899 was a Saturday.
  const int64_t w = (int64_t(day) % 7 + 7 + 6) % 7;  // 0 Sunday
  return int(w) + 1;
}

// Counts months from year 0, so a shift across a year end needs no special case: January 2024 is
// 24288, one month back is 24287, which is December 2023. extraMonths reserves room for the months
// shown after the result, so that they too stay within kLastYear.
YearMonth shiftMonths(YearMonth ym, int64_t months, int extraMonths) {
  const int64_t first = int64_t(kFirstYear) * 12;
  const int64_t last = int64_t(kLastYear) * 12 + 11 - std::max(0, extraMonths);
  int64_t index = int64_t(ym.year) * 12 + (ym.month - 1) + months;
  // The inner maximum keeps the upper bound from falling below the lower one when extraMonths is
  // very large; std::clamp is undefined for reversed bounds.
  index = std::clamp(index, first, std::max(first, last));
  return {int(index / 12), int(index % 12) + 1};
}

// Turns a locale value of 0 Monday to 6 Sunday into the numbering of weekdayOf; anything out of
// range counts as Sunday.
int libraryFirstWeekday(int localeFirstDay) {
  if (localeFirstDay < 0 || localeFirstDay > 6) localeFirstDay = 6;
  return localeFirstDay == 6 ? 1 : localeFirstDay + 2;
}

DayNumber gridFirstDay(int year, int month, int localeFirstDay) {
  const DayNumber first = dayNumberOf(year, month, 1);
  // With Monday first, a month starting on Wednesday goes back (4 - 2 + 7) % 7 = 2 days. Even with
  // the full 7 days back, a 31-day month ends within 38 of the 42 cells.
  int back = (weekdayOf(first) - libraryFirstWeekday(localeFirstDay) + 7) % 7;
  if (back == 0) back = 7;  // the first row always holds days of the month before
  return first - back;
}

bool MonthGrid::ownMonth(int cell) const {
  const Ymd d = ymdOf(first + cell);
  return d.year == year && d.month == month;
}

OptDay MonthGrid::dayAt(int cell) const {
  if (cell < 0 || cell >= 42 || !present[size_t(cell)]) return std::nullopt;
  return first + cell;
}

MonthGrid buildMonthGrid(int year, int month, int localeFirstDay, uint32_t style, bool firstOfDimension,
                         bool lastOfDimension) {
  MonthGrid g;
  g.year = year;
  g.month = month;
  g.first = gridFirstDay(year, month, localeFirstDay);
  const DayNumber monthFirst = dayNumberOf(year, month, 1);
  const DayNumber monthLast = monthFirst + daysInMonth(year, month) - 1;
  // Without the style flag, neighbouring days show in each month. With it, leading days show only
  // in the first month and trailing days only in the last, so days between two displayed months
  // are not drawn twice.
  const bool everywhere = !(style & kDpNeighbourDaysAtEnds);
  for (int k = 0; k < 42; ++k) {
    const DayNumber d = g.first + k;
    bool show;
    if (d >= monthFirst && d <= monthLast)
      show = true;
    else if (d > monthLast)
      show = everywhere || lastOfDimension;
    else
      show = everywhere || firstOfDimension;
    // Cells outside the valid day range stay blank, as in the leading row of January of
    // kFirstYear.
    g.present[size_t(k)] = show && validDay(d);
  }
  return g;
}

DatePickerMetrics computeDatePickerMetrics(const DatePickerMeasures& in) {
  DatePickerMetrics m;
  m.indent = 11;
  int letterWidth = std::max(10, in.letterWidth + 2);
  const int letterHeight = std::max(10, in.letterHeight + 2);
  m.cellWidth = std::max(17, in.numberWidth + 2);
  m.cellHeight = std::max(15, in.numberHeight + 2);
  // Day names and day numbers share one column width, so the wider of the two decides for both.
  m.cellWidth = letterWidth = std::max(m.cellWidth, letterWidth);
  m.buttonWidth = std::max(47, in.buttonTextWidth + 10);
  m.buttonHeight = std::max(18, in.buttonTextHeight + 6);
  m.arrowWidth = std::max(16, in.arrowGlyphWidth);
  m.arrowHeight = std::max(16, in.arrowGlyphHeight);
  const int nameWidth = std::max(10, in.nameWidth);
  const int nameHeight = std::max(10, in.nameHeight);
  m.captionHeight = std::max({nameHeight, m.arrowHeight + 2, 18});
  m.dayNamesHeight = std::max(letterHeight + 2, 16);
  m.bandHeight = std::max(m.buttonHeight + 10, 30);
  // At the smallest cell width of 17 the columns and indents need 7 * 17 + 22 = 141, so the floor
  // of 143 applies.
  m.monthWidth = std::max(
      std::max({7 * m.cellWidth, 7 * letterWidth, nameWidth + 4 + 2 * m.arrowWidth}) + 2 * m.indent, 143);
  m.monthHeight = std::max(m.dayNamesHeight + 6 * m.cellHeight + m.captionHeight, 125);
  return m;
}

IntSize sizeForDimension(const DatePickerMetrics& m, uint32_t style, Dimension d) {
  const int border = datePickerBorder(style);
  IntSize s{d.columns * m.monthWidth + 2 * border, d.rows * m.monthHeight + 2 * border};
  if (hasButtons(style)) s.cy += m.bandHeight;
  return s;
}

IntRect MonthRects::cell(const DatePickerMetrics& m, int index) const {
  const int r = index / 7, c = index % 7;
  const int left = grid.left + c * m.cellWidth, top = grid.top + r * m.cellHeight;
  return {left, top, left + m.cellWidth, top + m.cellHeight};
}

MonthRects monthRects(const DatePickerMetrics& m, const IntRect& month) {
  MonthRects r;
  r.month = month;
  r.header = {month.left, month.top, month.right, month.top + m.captionHeight};
  r.headerInside = {r.header.left + 1, r.header.top + 1, r.header.right - 1, r.header.bottom - 1};
  const IntRect& hi = r.headerInside;
  r.prevArrow = {hi.left, hi.top, hi.left + m.arrowWidth, hi.top + m.arrowHeight};
  r.nextArrow = {hi.right - m.arrowWidth + 4, hi.top, hi.right, hi.top + m.arrowHeight};
  r.caption = {hi.left + m.arrowWidth, hi.top, hi.right - m.arrowWidth + 4, hi.bottom};
  r.grid = {month.left + m.indent, r.header.bottom, month.right - m.indent - 2, month.bottom};
  r.dayNames = {r.grid.left, r.grid.top, r.grid.right, r.grid.top + m.dayNamesHeight};
  // The grid's top moves down only now, because the day-name row above was cut from the full grid
  // area.
  r.grid.top = r.dayNames.bottom;
  return r;
}

DatePickerLayout layoutDatePicker(const DatePickerMetrics& m, uint32_t style, int clientWidth,
                                  int clientHeight, Dimension minimum, Dimension maximum) {
  DatePickerLayout out;
  const int border = datePickerBorder(style);
  const int band = hasButtons(style) ? m.bandHeight : 0;
  minimum.columns = std::max(1, minimum.columns);
  minimum.rows = std::max(1, minimum.rows);
  out.current = minimum;
  if ((style & kDpFitDimension) && m.monthWidth > 0 && m.monthHeight > 0) {
    int columns = floorDiv(clientWidth - 2 * border, m.monthWidth);
    int rows = floorDiv(clientHeight - 2 * border - band, m.monthHeight);
    // The minimum is applied last, so it wins over a smaller maximum and also lifts the zero or
    // negative count of a client area too small for one month.
    columns = std::max(std::min(columns, maximum.columns), minimum.columns);
    rows = std::max(std::min(rows, maximum.rows), minimum.rows);
    out.current = {columns, rows};
  }
  IntRect content{0, 0, out.current.columns * m.monthWidth + 2 * border,
                  out.current.rows * m.monthHeight + 2 * border};
  if (style & kDpCentreHorizontally) {
    const int shift = (clientWidth - content.width()) / 2;
    // Content larger than the client area gives no positive shift and stays at the origin, so its
    // top left corner remains visible.
    if (shift >= 1) content.left += shift, content.right += shift;
  }
  if (style & kDpCentreVertically) {
    const int shift = (clientHeight - content.height() - band) / 2;
    if (shift >= 1) content.top += shift, content.bottom += shift;
  }
  out.monthsArea = {content.left + border, content.top + border, content.right - border,
                    content.bottom - border};
  // The band is added after monthsArea is taken, so that the months do not reach into the button
  // area.
  content.bottom += band;
  out.content = content;
  if (band > 0) {
    const IntRect bandRect{content.left, out.monthsArea.bottom + border, content.right,
                           content.bottom - border};
    const int top = bandRect.top + (bandRect.height() - m.buttonHeight) / 2;
    auto at = [&](int left) { return IntRect{left, top, left + m.buttonWidth, top + m.buttonHeight}; };
    const bool today = style & kDpTodayButton, none = style & kDpNoneButton;
    if (today && none) {
      const int centre = bandRect.left + bandRect.width() / 2;
      out.today = at(centre - 5 - m.buttonWidth);
      out.none = at(centre + 5);
    } else {
      const IntRect one = at(bandRect.left + (bandRect.width() - m.buttonWidth) / 2);
      (today ? out.today : out.none) = one;
    }
  }
  const int count = out.current.columns * out.current.rows;
  out.months.reserve(size_t(std::max(0, count)));
  for (int i = 0; i < count; ++i) {
    const int row = i / out.current.columns, column = i % out.current.columns;
    const int left = out.monthsArea.left + column * m.monthWidth,
              top = out.monthsArea.top + row * m.monthHeight;
    out.months.push_back({left, top, left + m.monthWidth, top + m.monthHeight});
  }
  return out;
}

DatePickerHitResult hitTestDatePicker(const DatePickerMetrics& m, const DatePickerLayout& layout,
                                      int clientWidth, int clientHeight, int x, int y) {
  DatePickerHitResult hit;
  if (!contains({0, 0, clientWidth, clientHeight}, x, y)) return hit;
  if (contains(layout.none, x, y)) return {kHitNone, -1, -1};
  if (contains(layout.today, x, y)) return {kHitToday, -1, -1};
  if (!contains(layout.monthsArea, x, y)) return hit;
  hit.code = kHitMonths;
  const int columns = layout.current.columns;
  for (size_t i = 0; i < layout.months.size(); ++i) {
    if (!contains(layout.months[i], x, y)) continue;
    const MonthRects r = monthRects(m, layout.months[i]);
    const int row = int(i) / columns, column = int(i) % columns;
    hit.monthIndex = int(i);
    // Only the first month of the top row answers for the previous arrow and only the last one for
    // the next arrow. In other months those corners lie outside the caption and end in the last
    // branch, without a month index.
    if (row == 0 && column == 0 && contains(r.prevArrow, x, y))
      hit.code = kHitPrevArrow;
    else if (row == 0 && column == columns - 1 && contains(r.nextArrow, x, y))
      hit.code = kHitNextArrow;
    else if (contains(r.caption, x, y))
      hit.code = kHitCaption;
    else if (contains(r.dayNames, x, y))
      hit.code = kHitDayNames;
    else if (contains(r.grid, x, y)) {
      hit.code = kHitGrid;
      if (m.cellWidth > 0 && m.cellHeight > 0) {
        const int c = (x - r.grid.left) / m.cellWidth, rr = (y - r.grid.top) / m.cellHeight;
        // The grid can be larger than its cells. At minimum metrics it is 125 - 18 - 16 = 91
        // pixels high for six rows of 15, so its last pixel line gives row 6 and leaves the cell
        // unset.
        if (c < 7 && rr < 6) hit.cell = rr * 7 + c;
      }
    } else
      hit.monthIndex = -1;
    break;
  }
  return hit;
}

DateKeyResult applyDateKey(const DateKeyInput& in) {
  DateKeyResult out;
  OptDay begin = in.begin, end = in.end;
  if (in.inPopup) {
    if (!begin) begin = in.today;
    if (!end) end = in.today;
  }
  // Shift extends a range only when neither Ctrl nor Alt is held; otherwise an arrow key collapses
  // the selection to the single day reached.
  const bool extending = (in.style & kDpRangeSelection) && in.shift && !in.ctrl && !in.alt;
  int step = 0;
  switch (in.key) {
    case DateKey::Tab:
      if (in.tabStop) {
        out.nextDialogControl = true;
        out.previousControl = in.shift;
      }
      return out;
    case DateKey::Left:
      step = -1;
      break;
    case DateKey::Right:
      step = 1;
      break;
    case DateKey::Up:
      step = -7;
      break;
    case DateKey::Down:
      step = 7;
      break;
    case DateKey::Return:
      out.storeExternalPair = in.hasExternalPair;
      out.postCancelToParent = true;
      break;
    case DateKey::Escape:
      if (!in.inPopup) return out;
      out.postCancelToParent = true;
      break;
    case DateKey::Other:
      return out;
  }
  if (step != 0) {
    // With nothing selected the keys start from today, inside a popup or not.
    if (!end) end = begin ? begin : OptDay(in.today);
    // Must come before the step, so that an extended range keeps the starting day as its anchor.
    // Shift with Left from a single day leaves end one day before begin; the pair is not sorted
    // here.
    if (!begin) begin = end;
    end = clampToValidDays(*end + step);
    if (!extending) begin = end;
  }
  out.selectionStep = true;
  out.begin = begin;
  out.end = end;
  // Inside a popup, arrows only move the selection; Return is final there unless an external pair
  // receives the dates.
  out.notifyFinal = !in.inPopup || (in.key == DateKey::Return && !in.hasExternalPair);
  return out;
}

MonthListSize monthListSize(int nameWidth, int nameHeight, bool shadow) {
  MonthListSize s;
  s.itemHeight = nameHeight + 2;
  s.itemWidth = nameWidth + 24;
  s.width = nameWidth + 25 + (shadow ? 3 : 0);
  s.height = kMonthListItems * s.itemHeight + 2 + (shadow ? 3 : 0);
  return s;
}

int monthListItemFromPoint(const MonthListSize& size, int x, int y) {
  for (int i = 0; i < kMonthListItems; ++i)
    if (contains({0, i * size.itemHeight, size.itemWidth, (i + 1) * size.itemHeight}, x, y)) return i;
  return -1;
}

// The farther the distance, the shorter the interval, in steps of 10: 25 gives 200, and 40 or more
// gives 50. Negative distances count as 0.
int monthListScrollInterval(int distance) {
  switch (std::max(0, distance) / 10) {
    case 0:
      return 500;
    case 1:
      return 300;
    case 2:
      return 200;
    case 3:
      return 100;
    default:
      return 50;
  }
}

YearMonth firstMonthForChoice(YearMonth chosen, int index, int monthCount) {
  // Goes back by the chosen month's position, so March 2024 picked at index 2 makes January 2024
  // the first month. Near either end of the valid years the clamp wins, and the chosen month may
  // then appear at another position.
  return shiftMonths(chosen, -int64_t(std::max(0, index)), std::max(1, monthCount) - 1);
}

}  // namespace kv::controls
