/*
 * Checks the grid's cell rules on fixed numbers, with no window or control behind them. The layout
 * tests fill a GridCellLayoutInput, pass it with a cell rectangle to CalcGridCellLayout, compare
 * the part rectangles and often feed the same layout to HitTestGridCellLayout, so drawing and
 * mouse hits are held to one geometry. The rest covers text alignment, button visibility,
 * drop-down sizes, stepping of raw variant bytes, the mapping of cells to provider indexes, header
 * drag and drop, and editing rights. Many tests walk a table of cases and print the case name on
 * failure; no state passes from one test to another.
 */
#include "toolkit/grid/rules/GridCellRules.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>

namespace kv::toolkit {
namespace {

constexpr int kScroll = 16;  // the vertical scroll bar's width the tests lay buttons out with

// Sets the style and leaves the other inputs at their defaults, so a test lists just the sizes and
// sides it depends on.
GridCellLayoutInput DataCell(uint32_t style) {
  GridCellLayoutInput in;
  in.style = style;
  return in;
}

// The layout keeps one pixel clear on each side, so a cell 2 wide, 10..12, has nothing left
// between 11 and 11. Parts must come back empty even though a check box and a drop-down were asked
// for.
TEST(GridCellLayout, ANarrowCellHasNoParts) {
  GridCellLayoutInput in = DataCell(0x10000 | kCellDropDown);
  in.check = {13, 13};
  in.dropDownWidth = kScroll;
  const GridCellLayout l = CalcGridCellLayout(in, {10, 10, 12, 30});
  for (const IntRect* part : {&l.text, &l.check, &l.icon, &l.dropDown, &l.rest}) EXPECT_TRUE(IsEmpty(*part));
  // The loop runs one pixel past the cell on each side. Part 0 means no hit, so even points inside
  // the rectangle must report nothing.
  for (int x = 9; x <= 13; ++x)
    for (int y = 9; y <= 31; ++y) EXPECT_EQ(HitTestGridCellLayout(l, x, y).part, 0) << x << "," << y;
}

TEST(GridCellLayout, CheckBoxWithoutIconSitsThreePixelsInAndTheTextTwoAfterIt) {
  GridCellLayoutInput in = DataCell(0x10000);
  in.check = {13, 13};
  in.hasText = true;
  const GridCellLayout l = CalcGridCellLayout(in, {100, 50, 200, 71});
  // The inner height is 70 - 51 = 19, and (19 - 13) / 2 = 3 puts the box's top at 54.
  EXPECT_EQ(l.check, (IntRect{103, 54, 116, 67}));  // 1 + 2 in, centred in 51..70
  EXPECT_TRUE(IsEmpty(l.icon));
  EXPECT_EQ(l.text.left, 118);
  // The right side mirrors the left: 200 - 1 - 2 = 197. Vertically the text keeps one more pixel
  // than the inner area 51..70, which gives 52..69.
  EXPECT_EQ(l.text.right, 197);
  EXPECT_EQ(l.text.top, 52);
  EXPECT_EQ(l.text.bottom, 69);

  const GridCellHit onCheck = HitTestGridCellLayout(l, 105, 60);
  EXPECT_EQ(onCheck.part, kCellPartCheck);
  EXPECT_EQ(onCheck.rect, l.check);
  EXPECT_EQ(HitTestGridCellLayout(l, 150, 60).part, kCellPartText);
  // The box ends before 116 and the text begins at 118, so x = 117 belongs to neither and falls to
  // the rest of the cell.
  EXPECT_EQ(HitTestGridCellLayout(l, 117, 60).part, kCellPartRest);  // the padding
}

// The icon comes first and the check box follows after a gap of 2: 19 + 2 = 21. The check
// rectangle takes the 16 pixel height of the icon, not its own 13, so the two line up along the
// top.
TEST(GridCellLayout, IconAndCheckShareOneArea) {
  GridCellLayoutInput in = DataCell(0x10000 | kCellIconTop);
  in.icon = {16, 16};
  in.check = {13, 13};
  in.textMargins = {2, 0, 0, 0};
  const GridCellLayout l = CalcGridCellLayout(in, {0, 0, 100, 30});
  EXPECT_EQ(l.icon, (IntRect{3, 1, 19, 17}));
  EXPECT_EQ(l.check, (IntRect{21, 1, 34, 17}));
  // The check's right edge, the usual gap of 2, then the left text margin of 2.
  EXPECT_EQ(l.text.left, 34 + 2 + 2);
}

// The check box stands in for the icon here. On the left it begins at 1 + 2 = 3, but on the right
// it touches the inner edge, 99 - 13 = 86, and the text ends 2 before it at 84. Centring applies
// just when the cell has no text: 3 + (96 - 13) / 2 = 44. With text the same style falls back to
// the left place.
TEST(GridCellLayout, IconPlaces) {
  struct Case {
    const char* name;
    uint32_t style;
    bool hasText;
    IntRect check;
    int textLeft, textRight;
  } cases[] = {
      {"left", 0x10000, true, {3, 8, 16, 21}, 18, 97},
      {"right", 0x10000 | kCellIconRight, true, {86, 8, 99, 21}, 5, 84},
      {"bottom right", 0x10000 | kCellIconRight | kCellIconBottom, true, {86, 16, 99, 29}, 5, 84},
      {"centred without text", 0x10000 | kCellIconCenter, false, {44, 8, 57, 21}, 5, 97},
      {"left with text although centred", 0x10000 | kCellIconCenter, true, {3, 8, 16, 21}, 18, 97},
  };
  for (const Case& c : cases) {
    GridCellLayoutInput in = DataCell(c.style);
    in.check = {13, 13};
    in.hasText = c.hasText;
    const GridCellLayout l = CalcGridCellLayout(in, {0, 0, 100, 30});
    EXPECT_EQ(l.check, c.check) << c.name;
    EXPECT_EQ(l.text.left, c.textLeft) << c.name;
    EXPECT_EQ(l.text.right, c.textRight) << c.name;
  }
}

// The arrow's strip is as wide as the arrow, 12, and as high as the inner cell, 1..19. In a left
// outer column it lies at the right end, 87..99, next to the data; in the other outer cells tested
// it lies at the left, 1..13. Reserving the room and drawing the glyph are separate: the room
// style alone keeps the strip but leaves the glyph at -1.
TEST(GridCellLayout, FocusArrowRoomOnlyInTheFocusLineOrWhenReserved) {
  struct Case {
    const char* name;
    uint32_t style;
    int colSide, rowSide;
    bool inFocusLine;
    IntRect arrow;
    int glyph;
  } cases[] = {
      {"0x8000 off the focus row", kCellFocusArrow, -1, 0, false, {}, -1},
      {"0x8000 and 0x800 off the focus row",
       kCellFocusArrow | kCellFocusArrowRoom,
       -1,
       0,
       false,
       {87, 1, 99, 19},
       -1},
      {"left column on the focus row", kCellFocusArrow, -1, 0, true, {87, 1, 99, 19}, 5},
      {"right column on the focus row", kCellFocusArrow, 1, 0, true, {1, 1, 13, 19}, 4},
      {"top row on the focus column", kCellFocusArrow, 0, -1, true, {1, 1, 13, 19}, 3},
      {"bottom row on the focus column", kCellFocusArrow, 0, 1, true, {1, 1, 13, 19}, 2},
      {"room only draws no glyph", kCellFocusArrowRoom, 0, 1, true, {1, 1, 13, 19}, -1},
      {"a corner takes no arrow", kCellFocusArrow | kCellFocusArrowRoom, -1, -1, true, {}, -1},
  };
  for (const Case& c : cases) {
    GridCellLayoutInput in = DataCell(c.style);
    in.colSide = c.colSide;
    in.rowSide = c.rowSide;
    // The area code has to agree with the two sides: 4 and 8 for left and right, 1 and 2 for top
    // and bottom, on top of 0x100. A left column gives 0x104 and the top left corner 0x105.
    in.areaCode = 0x100 |
                  (c.colSide < 0   ? 4
                   : c.colSide > 0 ? 8
                                   : 0) |
                  (c.rowSide < 0   ? 1
                   : c.rowSide > 0 ? 2
                                   : 0);
    in.inFocusLine = c.inFocusLine;
    in.focusArrow = {12, 12};
    const GridCellLayout l = CalcGridCellLayout(in, {0, 0, 100, 20});
    // An empty expectation accepts whatever coordinates an empty rectangle has, so such cases
    // don't pin down unused numbers.
    if (IsEmpty(c.arrow))
      EXPECT_TRUE(IsEmpty(l.focusArrow)) << c.name;
    else
      EXPECT_EQ(l.focusArrow, c.arrow) << c.name;
    EXPECT_EQ(l.focusGlyph, c.glyph) << c.name;
  }
}

// Buttons are taken off the right inner edge, 199, in steps of 16: 183, 167, 151. The spin
// button's 19 pixels of height don't halve evenly, so the upper half gets 1..10 and the lower one
// 10..20. The text ends 2 before the last button, at 149.
TEST(GridCellLayout, ButtonsFromTheRightEllipsisDropDownThenTheSpinHalves) {
  GridCellLayoutInput in = DataCell(kCellEllipsis | kCellDropDown | kCellSpin);
  in.ellipsisWidth = in.dropDownWidth = in.spinWidth = kScroll;
  const GridCellLayout l = CalcGridCellLayout(in, {0, 0, 200, 21});
  EXPECT_EQ(l.ellipsis, (IntRect{183, 1, 199, 20}));
  EXPECT_EQ(l.dropDown, (IntRect{167, 1, 183, 20}));
  EXPECT_EQ(l.spinUp, (IntRect{151, 1, 167, 10}));
  EXPECT_EQ(l.spinDown, (IntRect{151, 10, 167, 20}));
  EXPECT_EQ(l.text.right, 149);

  // Hits carry the button's number as well as the part: 0 ellipsis, 1 drop-down, 2 spin up, 3 spin
  // down. The points at x = 160 differ just in y, on either side of the split at 10.
  const struct { int x, y, button; } hits[] = {{190, 5, 0}, {170, 5, 1}, {160, 3, 2}, {160, 15, 3}};
  for (const auto& h : hits) {
    const GridCellHit hit = HitTestGridCellLayout(l, h.x, h.y);
    EXPECT_EQ(hit.part, kCellPartButton);
    EXPECT_EQ(hit.button, h.button);
  }
  // A button that does not fit is left out and the rest still lays out.
  in.ellipsisWidth = 300;
  const GridCellLayout narrow = CalcGridCellLayout(in, {0, 0, 200, 21});
  EXPECT_TRUE(IsEmpty(narrow.ellipsis));
  // The drop-down moves into the place the ellipsis had, so a dropped button leaves no gap.
  EXPECT_EQ(narrow.dropDown, (IntRect{183, 1, 199, 20}));
}

TEST(GridCellLayout, SortArrowCentredAtTheRightAndTextDroppedWhenTooSmall) {
  GridCellLayoutInput in = DataCell(kCellSortArrow);
  in.colSide = 0, in.rowSide = -1, in.areaCode = 0x101;
  in.sortArrow = {14, 14};
  const GridCellLayout l = CalcGridCellLayout(in, {0, 0, 60, 24});
  // The arrow is 14 wide against the inner edge, 59 - 14 = 45, and centred in the inner height: 1
  // + (22 - 14) / 2 = 5.
  EXPECT_EQ(l.sortArrow, (IntRect{45, 5, 59, 19}));
  EXPECT_EQ(HitTestGridCellLayout(l, 50, 10).part, kCellPartSortArrow);
  EXPECT_EQ(l.text.right, 43);

  // At a width of 20 the arrow would span 5..19 and the text would have to end at 3, which leaves
  // it no width. The empty text takes no hits, so x = 3 counts as the rest.
  const GridCellLayout small = CalcGridCellLayout(in, {0, 0, 20, 24});
  EXPECT_TRUE(IsEmpty(small.text));
  EXPECT_EQ(HitTestGridCellLayout(small, 3, 10).part, kCellPartRest);
}

// The low two style bits choose the horizontal place (1 left, 2 right, 3 centre), and 0x30 the
// vertical one (0 or 0x30 centre, 0x10 top, 0x20 bottom); 0x08 adds the end ellipsis. So 0x0B is 8
// + 3: ellipsis and centre, with the vertical centre from its zero bits. The three booleans switch
// the groups on, and with all of them off the result is 0 whatever the style.
TEST(GridCellFormat, TextFormats) {
  struct Case {
    uint32_t style;
    bool horz, vert, single;
    uint32_t want;
  } cases[] = {
      {0x0B, true, true, true, kDtSingleLine | kDtNoPrefix | kDtEndEllipsis | kDtCenter | kDtVCenter},
      {0x02, true, true, false, kDtRight | kDtVCenter},
      {0x11, true, true, true, kDtSingleLine | kDtNoPrefix},
      {0x20, false, true, false, kDtBottom},
      {0x30, false, true, false, kDtVCenter},
      {0x0B, false, false, false, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GridCellTextFormat(c.style, c.horz, c.vert, c.single), c.want) << std::hex << c.style;
  EXPECT_EQ(GridCellNumber(-1, 7, 0), 1);  // left outer cell of data row 0
  EXPECT_EQ(GridCellNumber(0, 4, 0), 5);   // top outer cell of data column 4
}

// With no horizontal bits in the style the value's type chooses: numbers go right, dates and
// booleans to the centre, strings left. The 0x4000 and 0x2000 marks are ignored for this, so a
// reference or an array aligns as its element type does.
TEST(GridCellFormat, VariantAlignmentFollowsTheType) {
  const uint32_t single = kDtSingleLine | kDtNoPrefix;
  struct Case {
    uint16_t vt;
    uint32_t style;
    uint32_t want;
  } cases[] = {
      {3, 0, single | kDtRight | kDtVCenter},           // VT_I4
      {3 | 0x4000, 0, single | kDtRight | kDtVCenter},  // by reference
      {5 | 0x2000, 0, single | kDtRight | kDtVCenter},  // an array of VT_R8
      {7, 0, single | kDtCenter | kDtVCenter},          // VT_DATE
      {11, 0, single | kDtCenter | kDtVCenter},         // VT_BOOL
      {8, 0, single | kDtVCenter},                      // VT_BSTR
      {3, 0x1, single | kDtVCenter},                    // explicit left wins
      {3, 0x13, single | kDtCenter},                    // centre and top as the style says
  };
  for (const Case& c : cases)
    EXPECT_EQ(GridVariantTextFormat(c.style, c.vt, true, true, true), c.want) << c.vt << " " << c.style;
  // Without the vertical flag the type does not choose.
  EXPECT_EQ(GridVariantTextFormat(0, 3, true, false, false), 0u);
}

// Each grid style bit opens one condition, and a condition that holds in the context counts for
// nothing without its bit. 0x100 wants the focus cell itself, so focusColumn and focusRow together
// don't satisfy it. 0x800 wants both low paint flags at once, while 0x2000 and 0x1000 take one
// each.
TEST(GridCellButtons, ShownByTheGridStyle) {
  const uint32_t all = kCellEllipsis | kCellDropDown | kCellSpin;
  struct Case {
    const char* name;
    uint32_t gridStyle;
    GridButtonContext ctx;
    bool shown;
  } cases[] = {
      {"no button bit", 0x10, {}, false},
      {"always", 0x80, {}, true},
      {"focus cell", 0x100, {.focusCell = true}, true},
      {"not the focus cell", 0x100, {.focusColumn = true, .focusRow = true}, false},
      {"focus row", 0x200, {.focusRow = true}, true},
      {"focus column", 0x400, {.focusColumn = true}, true},
      {"selected and focused flags", 0x800, {.paintFlags = 0x3}, true},
      {"only one of them", 0x800, {.paintFlags = 0x1}, false},
      {"selected flag", 0x2000, {.paintFlags = 0x1}, true},
      {"focus flag", 0x1000, {.paintFlags = 0x2}, true},
      {"reported selected", 0x4000, {.selected = true}, true},
      {"selected column flag", 0x10000, {.paintFlags = 0x4}, true},
      {"selected row flag", 0x8000, {.paintFlags = 0x8}, true},
  };
  for (const Case& c : cases)
    for (int button = 0; button < 4; ++button)
      EXPECT_EQ(IsGridCellButtonShown(button, all, c.gridStyle, c.ctx), c.shown) << c.name << " " << button;
  // The cell's own style comes first: a button the cell lacks stays hidden even under 0x80. The
  // next line finds the 0x80 bit inside the larger style 0x1E0090.
  EXPECT_FALSE(IsGridCellButtonShown(kCellButtonSpinUp, kCellDropDown, 0x80, {}));
  EXPECT_TRUE(IsGridCellButtonShown(kCellButtonDropDown, kCellDropDown, 0x1E0090, {}));
}

// The last two arguments say whether the value can step up and down, and they matter to the spin
// halves alone: the drop-down stays enabled with both false. The spin half checked repeats every
// 300 ms, the drop-down not at all. Read-only disables a button without making it disappear, and
// number 4, past the last button, doesn't exist.
TEST(GridCellButtons, Info) {
  const uint32_t all = kCellEllipsis | kCellDropDown | kCellSpin;
  const GridButtonInfo up = GridCellButtonInfo(kCellButtonSpinUp, all | kCellSpinUpPressed, true, false);
  EXPECT_TRUE(up.exists && up.enabled && up.pressed && up.pushTracked);
  EXPECT_EQ(up.repeatMs, 300u);
  const GridButtonInfo down = GridCellButtonInfo(kCellButtonSpinDown, all, true, false);
  EXPECT_TRUE(down.exists && !down.enabled && !down.pressed);
  const GridButtonInfo drop = GridCellButtonInfo(kCellButtonDropDown, all, false, false);
  EXPECT_TRUE(drop.exists && drop.enabled && !drop.pushTracked);
  EXPECT_EQ(drop.repeatMs, 0u);
  EXPECT_FALSE(GridCellButtonInfo(kCellButtonEllipsis, all | kCellReadOnly, true, true).enabled);
  EXPECT_FALSE(GridCellButtonInfo(kCellButtonEllipsis, kCellDropDown, true, true).exists);
  EXPECT_FALSE(GridCellButtonInfo(4, all, true, true).exists);
}

TEST(GridDropDownList, Sizes) {
  EXPECT_EQ(GridDropDownWidth(150, 100, 3), 150);
  // The wider of the two wins after the border is taken off both sides: 300 - 2 * 3 = 294. In the
  // line above, 100 is too narrow and 150 stays.
  EXPECT_EQ(GridDropDownWidth(150, 300, 3), 294);
  // A list without items still gets a usable size.
  EXPECT_EQ(GridComboListSize({}, {2, 1}), (IntSize{50, 15}));

  GridListItemMeasure item;
  item.text = {40, 13};
  item.normalImage = {16, 16};
  item.indent = 20;
  // 20 + 16 + 4 + 40 + 3 = 83, + 30; 16 + 2 a line.
  EXPECT_EQ(GridComboListSize({item}, {2, 1}), (IntSize{113, 18}));
  // Heights are added while the sum is below 200: 11 lines of 18 make 198, the 12th is added,
  // the rest not.
  EXPECT_EQ(GridComboListSize(std::vector<GridListItemMeasure>(20, item), {2, 1}).cy, 216);
  // The single item's size leaves out the indent and the 30 that the whole list adds: 16 + 40 + 2
  // * 2 = 60.
  EXPECT_EQ(GridComboListItemSize(item, true, {2, 1}), (IntSize{60, 18}));
  EXPECT_EQ(GridComboListItemSize(item, false, {2, 1}), (IntSize{12, 12}));
  // Two lines, each 13 + 2 high, make 30. The wider text sets the width: 35 + 4 + 30 = 69.
  EXPECT_EQ(GridBoolListSize({30, 13}, {35, 13}, {2, 1}, {2, 1}), (IntSize{69, 30}));
  EXPECT_EQ(GridBaseListItemSize({30, 13}, true, {2, 1}), (IntSize{34, 15}));
  EXPECT_EQ(GridBaseListItemSize({}, false, {2, 1}), (IntSize{10, 10}));
}

// Sixteen zeroed bytes with a value copied to the front, standing for a variant's data. Copying
// with memcpy avoids reading the buffer through a pointer of the wrong type. T must be trivially
// copyable and no larger than the buffer.
template <typename T>
struct Raw {
  uint8_t bytes[16] = {};
  explicit Raw(T v) { std::memcpy(bytes, &v, sizeof v); }
  T get() const {
    T v;
    std::memcpy(&v, bytes, sizeof v);
    return v;
  }
};

// Values are written as 64 bits and read back at the width of the type, which relies on a
// little-endian machine: 0x80 puts that byte first, and I1 reads it as -128. In the same way -1 is
// all ones, the largest UI8. At a limit just the step beyond it is refused; strings and arrays
// refuse both.
TEST(GridVariantSteps, LimitsPerType) {
  struct Case {
    const char* name;
    uint16_t vt;
    Raw<int64_t> value;
    bool up, down;
  } cases[] = {
      {"UI1 255", 17, Raw<int64_t>(255), false, true},
      {"UI1 0", 17, Raw<int64_t>(0), true, false},
      {"I1 127", 16, Raw<int64_t>(127), false, true},
      {"I1 -128", 16, Raw<int64_t>(0x80), true, false},
      {"I2 max", 2, Raw<int64_t>(32767), false, true},
      {"UI2 max", 18, Raw<int64_t>(65535), false, true},
      {"I4 min", 3, Raw<int64_t>(0x80000000), true, false},
      {"INT max", 22, Raw<int64_t>(0x7FFFFFFF), false, true},
      {"UI4 max", 19, Raw<int64_t>(0xFFFFFFFF), false, true},
      {"I8 max", 20, Raw<int64_t>(INT64_MAX), false, true},
      {"CY min", 6, Raw<int64_t>(INT64_MIN), true, false},
      {"UI8 max", 21, Raw<int64_t>(-1), false, true},
      {"BOOL", 11, Raw<int64_t>(0), true, true},
      {"BSTR", 8, Raw<int64_t>(0), false, false},
      {"array of I4", 3 | 0x2000, Raw<int64_t>(5), false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CanStepGridVariant(c.vt, c.value.bytes, true), c.up) << c.name;
    EXPECT_EQ(CanStepGridVariant(c.vt, c.value.bytes, false), c.down) << c.name;
  }
  Raw<double> huge(DBL_MAX);
  EXPECT_FALSE(CanStepGridVariant(5, huge.bytes, true));
  EXPECT_TRUE(CanStepGridVariant(7, huge.bytes, false));
  Raw<float> big(FLT_MAX);
  EXPECT_FALSE(CanStepGridVariant(4, big.bytes, true));
  // Null data is answered with false rather than read.
  EXPECT_FALSE(CanStepGridVariant(3, nullptr, true));
}

TEST(GridVariantSteps, Steps) {
  Raw<int32_t> i4(7);
  // The by-reference mark is accepted, and the pointer is taken to lead straight to the value.
  EXPECT_TRUE(StepGridVariant(3 | 0x4000, i4.bytes, true));
  EXPECT_EQ(i4.get(), 8);
  // The step has to carry from the low 32 bits into the high ones.
  Raw<uint64_t> carry(0xFFFFFFFFull);
  EXPECT_TRUE(StepGridVariant(21, carry.bytes, true));
  EXPECT_EQ(carry.get(), 0x100000000ull);
  // A date steps by a whole day, so the half that stands for noon stays.
  Raw<double> date(45000.5);
  EXPECT_TRUE(StepGridVariant(7, date.bytes, false));
  EXPECT_EQ(date.get(), 44999.5);
  Raw<int16_t> boolean(-1);
  EXPECT_TRUE(StepGridVariant(11, boolean.bytes, true));
  EXPECT_EQ(boolean.get(), 0);
  // Stepping down from 0 gives 1, where plain subtraction would give -1: a boolean flips instead
  // of counting.
  EXPECT_TRUE(StepGridVariant(11, boolean.bytes, false));
  EXPECT_EQ(boolean.get(), 1);
  // A DECIMAL steps its high 32 mantissa bits only.
  uint8_t decimal[16] = {14, 0, 2, 0x80, 0xFE, 0xFF, 0xFF, 0xFF, 9, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(CanStepGridVariant(14, decimal, true));
  EXPECT_TRUE(StepGridVariant(14, decimal, true));
  EXPECT_FALSE(CanStepGridVariant(14, decimal, true));
  EXPECT_EQ(decimal[2], 2);
  EXPECT_EQ(decimal[3], 0x80);
  EXPECT_EQ(decimal[8], 9);
  Raw<int32_t> text(0);
  EXPECT_FALSE(StepGridVariant(8, text.bytes, true));
}

// The reserve is 2 left, 1 right, 1 top, 2 bottom. Provider columns therefore run left 0..1, right
// 2, data from 3, and data column 1 becomes 2 + 1 + 1 = 4. An index outside its own block gives -1
// instead of running into the next block.
TEST(GridProviderMapping, ReservedColumnsAndRowsLieAheadOfTheData) {
  const GridReserved r{2, 1, 1, 2};
  struct Case {
    const char* name;
    int index, colSide, rowSide;
    int column;
  } cases[] = {
      {"data", 0, 0, 0, 3},
      {"data column of a header row", 1, 0, -1, 4},
      {"left outer, data row", 1, -1, 0, 1},
      {"left outer past the count", 2, -1, 0, -1},
      {"right outer", 0, 1, 0, 2},
      {"a corner names nothing", 0, -1, -1, -1},
      {"negative", -1, 0, 0, -1},
      {"past the data", 3, 0, 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GridProviderColumn(r, c.index, c.colSide, c.rowSide, 3), c.column) << c.name;
  // Rows: top outer row 0 is provider row 0, bottom outer row 1 provider row 2, data row 0 row 3.
  EXPECT_EQ(GridProviderRow(r, 0, 0, -1, 5), 0);
  EXPECT_EQ(GridProviderRow(r, 1, 0, 1, 5), 2);
  EXPECT_EQ(GridProviderRow(r, 0, 0, 0, 5), 3);
  EXPECT_EQ(GridProviderRow(r, 0, -1, -1, 5), -1);
  // The index is below the count, but adding the 3 reserved columns would overflow 32 bits, so the
  // answer is -1.
  EXPECT_EQ(GridProviderColumn(r, 0x7FFFFFFE, 0, 0, 0x7FFFFFFF), -1);
}

// Blocks are numbered 0 left, 1 right, 2 top, 3 bottom. A positive count inserts, a negative one
// removes, and the change happens at the end of the block so that the outer cells that stay keep
// their indexes. Bottom 3 -> 1 with 2 rows on top keeps row 2 and removes two from 2 + 1 = 3. A
// negative or unchanged count gives no edit.
TEST(GridProviderMapping, OuterCountEditsTheirBlock) {
  const GridReserved r{2, 1, 2, 3};
  struct Case {
    const char* name;
    int block, count;
    GridOuterEdit want;
  } cases[] = {
      {"top 2 -> 1 removes provider row 1", 2, 1, {1, -1}},
      {"top 2 -> 4 inserts at 2", 2, 4, {2, 2}},
      {"bottom 3 -> 1 removes from T + 1", 3, 1, {3, -2}},
      {"bottom 3 -> 4 inserts at T + B", 3, 4, {5, 1}},
      {"left 2 -> 0", 0, 0, {0, -2}},
      {"right 1 -> 3 inserts at L + R", 1, 3, {3, 2}},
      {"unchanged", 1, 1, {0, 0}},
      {"negative", 0, -1, {0, 0}},
  };
  for (const Case& c : cases) {
    const GridOuterEdit e = GridOuterCountEdit(r, c.block, c.count);
    EXPECT_EQ(e.position, c.want.position) << c.name;
    EXPECT_EQ(e.count, c.want.count) << c.name;
  }
}

// A reference reads column, row, column side, row side. A header can be dropped on one of the same
// side and the same header line: column headers must share the row, row headers the column.
TEST(GridHeaderDrop, Targets) {
  const GridCellRef column2{2, 0, 0, -1};
  EXPECT_TRUE(IsGridDropTarget(column2, {5, 0, 0, -1}));
  EXPECT_FALSE(IsGridDropTarget(column2, {5, 1, 0, -1}));  // another header row
  EXPECT_FALSE(IsGridDropTarget(column2, {5, 0, 0, 1}));   // the bottom headers
  EXPECT_FALSE(IsGridDropTarget(column2, {5, 0, 0, 0}));   // a data cell
  EXPECT_TRUE(IsGridDropTarget({0, 3, -1, 0}, {0, 7, -1, 0}));
  EXPECT_FALSE(IsGridDropTarget({0, 3, -1, 0}, {1, 7, -1, 0}));
  EXPECT_FALSE(IsGridDropTarget({0, 0, -1, -1}, {0, 0, -1, -1}));  // corners never drag
}

// The source leaves a gap that closes, so a forward move lands one short of its target: 0 before 3
// ends at 2, while 1 and 2 each go down by one. A backward move lands on the target itself and
// pushes the items between up by one.
TEST(GridHeaderDrop, MovesAndRenumbering) {
  // Column 0 dropped on the far half of column 2 moves before 3.
  EXPECT_FALSE(GridDropMovesNothing(0, 2, true));
  EXPECT_EQ(GridDropBefore(2, true), 3);
  EXPECT_EQ(GridIndexAfterMove(1, 0, 3), 0);  // the focus on column 1
  EXPECT_EQ(GridIndexAfterMove(0, 0, 3), 2);  // a range on column 0
  EXPECT_EQ(GridIndexAfterMove(3, 0, 3), 3);
  // Moving back: 3 before 1.
  EXPECT_EQ(GridIndexAfterMove(3, 3, 1), 1);
  EXPECT_EQ(GridIndexAfterMove(1, 3, 1), 2);
  EXPECT_EQ(GridIndexAfterMove(0, 3, 1), 0);
  // A move onto itself or just after renumbers nothing.
  EXPECT_EQ(GridIndexAfterMove(2, 2, 3), 2);
  EXPECT_EQ(GridIndexAfterMove(2, 2, 2), 2);

  // The far half of the header before and the near half of the one after move nothing.
  EXPECT_TRUE(GridDropMovesNothing(2, 1, true));
  EXPECT_TRUE(GridDropMovesNothing(2, 3, false));
  EXPECT_TRUE(GridDropMovesNothing(2, 2, true));
  EXPECT_FALSE(GridDropMovesNothing(2, 1, false));
  EXPECT_FALSE(GridDropMovesNothing(2, 3, true));

  EXPECT_EQ(GridIndexAfterSwap(1, 1, 4), 4);
  EXPECT_EQ(GridIndexAfterSwap(4, 1, 4), 1);
  EXPECT_EQ(GridIndexAfterSwap(2, 1, 4), 2);
}

// Removal needs a release off target and the bit for the dragged kind: 0x400 for columns, 0x800
// for rows. A column released outside under 0x800 therefore stays. The other ways a drag can end
// give no action, even with a valid target or a removal bit.
TEST(GridHeaderDrop, OnlyTheReleaseApplies) {
  struct Case {
    const char* name;
    GridDragEnd end;
    bool target, nothing, rows;
    uint32_t styleEx;
    GridDropAction want;
  } cases[] = {
      {"release on a target", GridDragEnd::kRelease, true, false, false, 0, GridDropAction::kMove},
      {"release where nothing moves", GridDragEnd::kRelease, true, true, false, 0, GridDropAction::kNone},
      {"release outside, 0x400", GridDragEnd::kRelease, false, false, false, 0x400, GridDropAction::kRemove},
      {"release outside, no removal", GridDragEnd::kRelease, false, false, false, 0x800,
       GridDropAction::kNone},
      {"row outside, 0x800", GridDragEnd::kRelease, false, false, true, 0x800, GridDropAction::kRemove},
      {"Escape on a target", GridDragEnd::kEscape, true, false, false, 0, GridDropAction::kNone},
      {"Escape outside, 0x400", GridDragEnd::kEscape, false, false, false, 0x400, GridDropAction::kNone},
      {"another key", GridDragEnd::kOtherKey, true, false, false, 0, GridDropAction::kNone},
      {"cancel mode", GridDragEnd::kCancelMode, false, false, true, 0x800, GridDropAction::kNone},
      {"deactivation", GridDragEnd::kDeactivate, true, false, false, 0, GridDropAction::kNone},
      {"focus loss", GridDragEnd::kFocusLoss, false, false, false, 0x400, GridDropAction::kNone},
      {"grid gone", GridDragEnd::kGridGone, true, false, false, 0, GridDropAction::kNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GridDragOutcome(c.end, c.target, c.nothing, c.rows, c.styleEx), c.want) << c.name;
}

// Data cells need 0x10, and an outer cell needs the bit of its side as well: 0x1 top, 0x2 bottom,
// 0x8 right. 0x1E0090 contains 0x10 but none of the side bits, so its data can be edited and its
// top headers can't.
TEST(GridEditing, SidesAllowedByTheGridStyle) {
  EXPECT_TRUE(GridSidesEditable(0, 0, 0x1E0090));
  EXPECT_FALSE(GridSidesEditable(0, -1, 0x1E0090));
  EXPECT_TRUE(GridSidesEditable(0, -1, 0x11));
  EXPECT_FALSE(GridSidesEditable(0, -1, 0x1));  // the data axis needs 0x10 too
  EXPECT_TRUE(GridSidesEditable(1, 0, 0x18));
  EXPECT_FALSE(GridSidesEditable(-1, 0, 0x18));
  EXPECT_TRUE(GridSidesEditable(0, 1, 0x12));
}

}  // namespace
}  // namespace kv::toolkit
