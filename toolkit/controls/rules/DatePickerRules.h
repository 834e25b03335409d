// The date picker's window-free arithmetic: whole days as automation day numbers, the
// month grids, the metrics from measured texts, the layout of months and buttons, hit tests,
// the keyboard's selection rules and the month list's sizes and scroll intervals. The
// window code feeds it measured text sizes and the client size and paints what it returns.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::controls {

using kv::toolkit::IntRect;

// A whole day: days since 30 December 1899, the day number of an automation date.
using DayNumber = int32_t;
// A day that may be absent (the null date of an empty selection).
using OptDay = std::optional<DayNumber>;

struct Ymd {
  int year = 0, month = 0, day = 0;
  bool operator==(const Ymd&) const = default;
};

// The picker keeps dates in years 100..9999; a date outside them is invalid.
constexpr int kFirstYear = 100, kLastYear = 9999;
bool validYmd(int year, int month, int day);
int daysInMonth(int year, int month);
// Assumes a calendar-valid date (any year); validity of the range is validYmd's business.
DayNumber dayNumberOf(int year, int month, int day);
Ymd ymdOf(DayNumber day);
DayNumber firstValidDay();
DayNumber lastValidDay();
bool validDay(DayNumber day);
DayNumber clampToValidDays(DayNumber day);
// 1 Sunday .. 7 Saturday, the date library's numbering.
int weekdayOf(DayNumber day);

// A month (1..12) and year moved by a count of months and kept within the valid range,
// so that the month of `extraMonths` months later is still valid too (the last month of a
// dimension of several months).
struct YearMonth {
  int year = 0, month = 0;
  bool operator==(const YearMonth&) const = default;
};
YearMonth shiftMonths(YearMonth ym, int64_t months, int extraMonths = 0);

// The locale's first day of the week (0 Monday .. 6 Sunday) in the date library's numbering.
int libraryFirstWeekday(int localeFirstDay);

// Picker style bits that the rules read.
enum DatePickerStyle : uint32_t {
  kDpBorder = 0x0001,
  kDpPaintBorder = 0x0002,
  kDpTodayButton = 0x0004,
  kDpNoneButton = 0x0008,
  kDpSeparator = 0x0010,
  kDpBoldCaption = 0x0020,
  kDpBoldMeasuredNames = 0x0040,
  kDpBoldDayNames = 0x0080,
  kDpBoldDays = 0x0100,
  kDpNeighbourDays = 0x0200,
  kDpNeighbourDaysAtEnds = 0x0400,
  kDpFrameToday = 0x0800,
  kDpListShadow = 0x1000,
  kDpRangeSelection = 0x2000,
  kDpFitDimension = 0x4000,
  kDpNoHeaderBackground = 0x8000,
  kDpCentreHorizontally = 0x10000,
  kDpCentreVertically = 0x20000,
  kDpDefaultStyle = 0x1E17,
  kDpMetricStyles = 0x05E1,
};

// One month's 42 cells: the grid's first day, then cell k holds first + k when present.
// A cell of a neighbouring month is absent unless the style shows such days there, and a
// cell outside the valid years is always absent.
struct MonthGrid {
  int year = 0, month = 0;
  DayNumber first = 0;
  std::array<bool, 42> present{};
  bool ownMonth(int cell) const;
  OptDay dayAt(int cell) const;
};
DayNumber gridFirstDay(int year, int month, int localeFirstDay);
MonthGrid buildMonthGrid(int year, int month, int localeFirstDay, uint32_t style, bool firstOfDimension,
                         bool lastOfDimension);

// Sizes measured in the picker's fonts (each the largest of its set).
struct DatePickerMeasures {
  int letterWidth = 0, letterHeight = 0;          // day letters
  int numberWidth = 0, numberHeight = 0;          // "01".."31"
  int buttonTextWidth = 0, buttonTextHeight = 0;  // the Today and None texts
  int arrowGlyphWidth = 0, arrowGlyphHeight = 0;  // the two arrow glyphs
  int nameWidth = 0, nameHeight = 0;              // "<month name> 0000"
};
struct DatePickerMetrics {
  int monthWidth = 143, monthHeight = 125;
  int cellWidth = 17, cellHeight = 15;
  int buttonWidth = 47, buttonHeight = 18;
  int arrowWidth = 16, arrowHeight = 16;
  int captionHeight = 18, bandHeight = 30, dayNamesHeight = 16, indent = 11;
};
DatePickerMetrics computeDatePickerMetrics(const DatePickerMeasures& m);

constexpr int datePickerBorder(uint32_t style) { return (style & kDpBorder) ? 4 : 0; }
constexpr bool hasButtons(uint32_t style) { return (style & (kDpTodayButton | kDpNoneButton)) != 0; }

struct Dimension {
  int columns = 1, rows = 1;
  bool operator==(const Dimension&) const = default;
};
// The window size a dimension needs (border and button band included).
using kv::toolkit::IntSize;
IntSize sizeForDimension(const DatePickerMetrics& m, uint32_t style, Dimension d);

// One month's rectangles inside its month rectangle.
struct MonthRects {
  IntRect month, header, headerInside, prevArrow, nextArrow, caption, grid, dayNames;
  IntRect cell(const DatePickerMetrics& m, int index) const;
};
MonthRects monthRects(const DatePickerMetrics& m, const IntRect& month);

struct DatePickerLayout {
  Dimension current;
  IntRect content, monthsArea, today, none;
  std::vector<IntRect> months;  // row-major
};
DatePickerLayout layoutDatePicker(const DatePickerMetrics& m, uint32_t style, int clientWidth,
                                  int clientHeight, Dimension minimum, Dimension maximum);

// Hit codes of HitTest.
enum DatePickerHit : int {
  kHitNothing = 0,
  kHitNone = 1,
  kHitToday = 2,
  kHitMonths = 3,
  kHitPrevArrow = 4,
  kHitNextArrow = 5,
  kHitCaption = 6,
  kHitDayNames = 7,
  kHitGrid = 8,
};
struct DatePickerHitResult {
  int code = kHitNothing;
  int monthIndex = -1;  // for codes 4..8
  int cell = -1;        // for code 8: the cell under the point, -1 between cells
};
DatePickerHitResult hitTestDatePicker(const DatePickerMetrics& m, const DatePickerLayout& layout,
                                      int clientWidth, int clientHeight, int x, int y);

// The keyboard's selection rule.
enum class DateKey { Left, Right, Up, Down, Return, Escape, Tab, Other };
struct DateKeyInput {
  DateKey key = DateKey::Other;
  bool shift = false, ctrl = false, alt = false;
  uint32_t style = kDpDefaultStyle;
  bool inPopup = false, hasExternalPair = false, tabStop = false;
  OptDay begin, end;
  DayNumber today = 0;
};
struct DateKeyResult {
  bool selectionStep = false;  // SetSelection, current date and EnsureVisible, then notify
  OptDay begin, end;
  bool notifyFinal = false;         // with the close flag always set when notifying
  bool postCancelToParent = false;  // Enter, and Escape in a popup
  bool storeExternalPair = false;   // Enter with a pair: it receives the selection
  bool nextDialogControl = false;   // Tab with WS_TABSTOP
  bool previousControl = false;     // ... backwards (Shift)
};
DateKeyResult applyDateKey(const DateKeyInput& in);

// The month list: its sizes from the largest "<name> 0000" text, and scrolling.
struct MonthListSize {
  int itemWidth = 0, itemHeight = 0, width = 0, height = 0;
};
constexpr int kMonthListItems = 7;
MonthListSize monthListSize(int nameWidth, int nameHeight, bool shadow);
// The item under a client point, -1 outside the items.
int monthListItemFromPoint(const MonthListSize& size, int x, int y);
// The auto-scroll interval in milliseconds for a pointer that far above or below the list.
int monthListScrollInterval(int distance);
// The month that appears at dimension index `index` (row × columns + column) when the list
// chose `chosen`: the first month of the picker, kept so that every month shown is valid.
YearMonth firstMonthForChoice(YearMonth chosen, int index, int monthCount);

}  // namespace kv::controls
