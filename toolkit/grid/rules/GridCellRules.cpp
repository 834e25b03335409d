/*
 * Computes, without a window, how a grid cell is divided into parts, which part a point hits, how
 * its text is aligned, which buttons it shows, how large its popups are, how its value steps, and
 * how indexes change when outer items are edited or lines are dragged. The layout function cuts
 * one working rectangle down step by step, and the hit test reads the rectangles it leaves.
 * Variant stepping comes as a pair: the limit query has to come first, because the step itself
 * wraps. Nothing is kept between calls, and only the variant step writes to memory the caller
 * passes in.
 */
#include "toolkit/grid/rules/GridCellRules.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <limits>

namespace kv::toolkit {

namespace {

// VARTYPE numbers.
enum : uint16_t {
  kVtI2 = 2,
  kVtI4 = 3,
  kVtR4 = 4,
  kVtR8 = 5,
  kVtCy = 6,
  kVtDate = 7,
  kVtError = 10,
  kVtBool = 11,
  kVtDecimal = 14,
  kVtI1 = 16,
  kVtUi1 = 17,
  kVtUi2 = 18,
  kVtUi4 = 19,
  kVtI8 = 20,
  kVtUi8 = 21,
  kVtInt = 22,
  kVtUint = 23,
  // Flag bits combined with a type number. Both are masked off for text alignment; stepping masks
  // off only kVtByRef and refuses arrays.
  kVtArray = 0x2000,
  kVtByRef = 0x4000,
};

// Hi32 of a DECIMAL record: after the reserved word, the scale and the sign bytes.
constexpr size_t kDecimalHi32Offset = 4;

// Copies bytes instead of casting the pointer, so the data needs no particular alignment; the
// caller must supply at least sizeof(T) readable bytes.
template <typename T>
T Load(const void* data) {
  T v;
  std::memcpy(&v, data, sizeof v);
  return v;
}

template <typename T>
void Store(void* data, T v) {
  std::memcpy(data, &v, sizeof v);
}

// The strict comparison refuses the step exactly at the limit: an int8_t of 127 can't go up and
// -128 can't go down.
template <typename T>
bool CanStepInt(const void* data, bool up) {
  const T v = Load<T>(data);
  return up ? v < std::numeric_limits<T>::max() : v > std::numeric_limits<T>::min();
}

// Integer steps wrap through the unsigned type (the caller asks CanStep first).
template <typename T, typename U>
void StepInt(void* data, bool up) {
  // Signed overflow would be undefined, so the sum is taken unsigned. Small types are promoted to
  // int, hence the cast back to U: an int8_t 127 becomes 128 and is stored as -128.
  const U v = U(Load<T>(data));
  Store<T>(data, T(up ? U(v + 1) : U(v - 1)));
}

// A NaN fails both comparisons and so can't step either way.
template <typename T>
bool CanStepFloat(const void* data, bool up, T max) {
  const T v = Load<T>(data);
  return up ? v < max : v > -max;
}

template <typename T>
void StepFloat(void* data, bool up) {
  Store<T>(data, Load<T>(data) + (up ? T(1) : T(-1)));
}

// Takes each side of `by` as an inset. Nothing is clamped, so insets larger than the rectangle
// invert it.
IntRect Shrink(const IntRect& r, const IntRect& by) {
  return {r.left + by.left, r.top + by.top, r.right - by.right, r.bottom - by.bottom};
}

}  // namespace

// Cuts the parts in a fixed order: a one-pixel border, the focus arrow, the buttons from the
// right, icon and check box, the sort arrow, then the text. Earlier parts therefore win when room
// is short, and the function returns as soon as too little is left for the next one.
GridCellLayout CalcGridCellLayout(const GridCellLayoutInput& in, const IntRect& cell) {
  GridCellLayout out;
  // Zero-size rectangle at the cell's corner; every part starts with it, so an early return leaves
  // none of them unset.
  const IntRect none{cell.left, cell.top, cell.left, cell.top};
  out.text = out.focusArrow = out.icon = out.check = out.sortArrow = none;
  out.spinUp = out.spinDown = out.dropDown = out.ellipsis = out.rest = none;
  const uint32_t s = in.style;
  IntRect r{cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
  // Captures r by reference, so rest is whatever remains uncut at the moment of leaving.
  auto end = [&] {
    out.rest = r;
    return out;
  };
  if (IsEmpty(r)) return end();

  // The focus arrow.
  const bool outer = (in.areaCode & 0x100) != 0;
  // True for row and column headers, but not for corners, which have both sides set, nor for data
  // cells.
  const bool oneSide = (in.colSide != 0) != (in.rowSide != 0);
  // kCellFocusArrowRoom reserves the strip in every such header, which keeps the contents from
  // shifting as the focus moves; kCellFocusArrow alone cuts it only in the focus line.
  if ((s & (kCellFocusArrowRoom | kCellFocusArrow)) && outer && oneSide &&
      ((s & kCellFocusArrowRoom) || in.inFocusLine) && in.focusArrow.cx > 0) {
    const int w = in.focusArrow.cx;
    // A left header puts the arrow at its right end, next to the data; the other sides put it at
    // the left end.
    if (in.colSide < 0) {
      out.focusArrow = {r.right - w, r.top, r.right, r.bottom};
      r.right -= w;
    } else {
      out.focusArrow = {r.left, r.top, r.left + w, r.bottom};
      r.left += w;
    }
    // When only room is reserved, the strip is cut but no glyph is chosen.
    if ((s & kCellFocusArrow) && in.inFocusLine)
      out.focusGlyph = in.colSide < 0 ? 5 : in.colSide > 0 ? 4 : in.rowSide < 0 ? 3 : 2;
    if (IsEmpty(r)) return end();
  }

  // Buttons from the right end.
  auto take = [&](int w, IntRect& part) {
    // A button that doesn't fit whole is skipped, not clipped, and a narrower one after it may
    // still fit. With 20 pixels left, a 16-pixel ellipsis leaves 4, so a 16-pixel drop-down gets
    // nothing.
    if (w <= 0 || r.width() - w < 0) return false;
    part = {r.right - w, r.top, r.right, r.bottom};
    r.right -= w;
    return true;
  };
  take(in.ellipsisWidth, out.ellipsis);
  take(in.dropDownWidth, out.dropDown);
  IntRect strip;
  if (take(in.spinWidth, strip)) {
    // An odd height gives the lower half the extra pixel: from 1 to 20 the middle is 10, so up
    // gets 9 rows and down 10.
    const int mid = strip.top + (strip.bottom - strip.top) / 2;
    out.spinUp = {strip.left, strip.top, strip.right, mid};
    out.spinDown = {strip.left, mid, strip.right, strip.bottom};
  }
  if (IsEmpty(r) || r.width() <= 2) return end();

  // Icon and check box.
  const int iw = std::max(in.icon.cx, 0);
  const int cw = std::max(in.check.cx, 0);
  if (iw > 0 || cw >= 1) {
    r.left += 2;
    const bool both = iw > 0 && cw >= 1;
    // Width of the whole block, with a 2-pixel gap only when both are present: a 16-pixel icon and
    // a 13-pixel check box take 31.
    const int aw = iw + cw + (both ? 2 : 0);
    const int ah = std::max(iw > 0 ? in.icon.cy : 0, cw >= 1 ? in.check.cy : 0);
    IntRect area{r.left, r.top, r.left + aw, r.top + ah};
    switch (s & kCellIconVertMask) {
      case kCellIconTop:
        break;
      case kCellIconBottom:
        area.top = r.bottom - ah;
        break;
      default:
        area.top = r.top + (r.height() - ah) / 2;
        break;
    }
    area.bottom = area.top + ah;
    const uint32_t h = s & kCellIconHorzMask;
    // Centring applies only without text and leaves r uncut, since nothing has to flow beside the
    // icon. With text, a centred icon falls through to the left placement.
    if (h == kCellIconCenter && !in.hasText) {
      area.left = r.left + (r.width() - aw) / 2;
      area.right = area.left + aw;
    } else if (h == kCellIconRight) {
      area.left = r.right - aw;
      area.right = r.right;
      r.right = area.left;
    } else {
      r.left = area.right;
    }
    if (iw > 0) out.icon = {area.left, area.top, area.left + iw, area.bottom};
    // The check box follows the icon after the gap. Both get the height of the taller one, so
    // their hit areas line up.
    if (cw >= 1) out.check = both ? IntRect{out.icon.right + 2, area.top, area.right, area.bottom} : area;
    if (IsEmpty(r)) return end();
  }

  // The sort arrow.
  if (in.sortArrow.cx > 0 && in.sortArrow.cy > 0) {
    const int top = r.top + (r.height() - in.sortArrow.cy) / 2;
    out.sortArrow = {r.right - in.sortArrow.cx, top, r.right, top + in.sortArrow.cy};
    r.right -= in.sortArrow.cx;
    if (IsEmpty(r)) return end();
  }

  // The text.
  if (r.width() <= 4 || r.height() <= 2) return end();
  // Margins shrink the remaining rectangle itself, while padding shrinks only the text. A point in
  // the padding thus misses the text but still hits rest.
  r = Shrink(r, in.textMargins);
  out.text = Shrink(r, in.textPadding);
  return end();
}

// Returns the first rectangle in the table that contains the point, so the table order settles
// overlaps: a centred icon wins over the text around it, and rest comes last because it encloses
// the text. With no match the hit keeps its default values.
GridCellHit HitTestGridCellLayout(const GridCellLayout& layout, int x, int y) {
  const struct {
    const IntRect* rect;
    int part, button;
  } order[] = {
      {&layout.ellipsis, kCellPartButton, kCellButtonEllipsis},
      {&layout.dropDown, kCellPartButton, kCellButtonDropDown},
      {&layout.spinUp, kCellPartButton, kCellButtonSpinUp},
      {&layout.spinDown, kCellPartButton, kCellButtonSpinDown},
      {&layout.sortArrow, kCellPartSortArrow, -1},
      {&layout.check, kCellPartCheck, -1},
      {&layout.icon, kCellPartIcon, -1},
      {&layout.focusArrow, kCellPartFocusArrow, -1},
      {&layout.text, kCellPartText, -1},
      {&layout.rest, kCellPartRest, -1},
  };
  GridCellHit hit;
  for (const auto& o : order) {
    if (!Contains(*o.rect, x, y)) continue;
    hit.part = o.part;
    hit.button = o.button;
    hit.rect = *o.rect;
    break;
  }
  return hit;
}

// horz and vert say whether that axis contributes flags at all. Single-line text also turns prefix
// handling off, so an ampersand is shown literally.
uint32_t GridCellTextFormat(uint32_t style, bool horz, bool vert, bool singleLine) {
  uint32_t f = 0;
  if (singleLine) {
    f |= kDtSingleLine | kDtNoPrefix;
    if (style & kCellEndEllipsis) f |= kDtEndEllipsis;
  }
  if (horz) {
    if ((style & kCellAlignHorzMask) == kCellAlignRight) f |= kDtRight;
    if ((style & kCellAlignHorzMask) == kCellAlignCenter) f |= kDtCenter;
  }
  if (vert) {
    const uint32_t v = style & kCellAlignVertMask;
    if (v == kCellAlignBottom) f |= kDtBottom;
    // Both no vertical bits and all of them mean centred; any remaining value adds no flag, which
    // is top alignment.
    if (v == 0 || v == kCellAlignVertMask) f |= kDtVCenter;
  }
  return f;
}

// Fills in alignment the style leaves open, then lets GridCellTextFormat do the rest. Numbers go
// right, dates and bools to the centre, other types stay left. For example, 0x4003, a 32-bit
// integer by reference, is masked to 3 and goes right.
uint32_t GridVariantTextFormat(uint32_t style, uint16_t vt, bool horz, bool vert, bool singleLine) {
  uint32_t f = 0;
  if (vert && horz && (style & kCellAlignHorzMask) == 0) {
    switch (uint16_t(vt & ~(kVtByRef | kVtArray))) {
      case kVtI2:
      case kVtI4:
      case kVtR4:
      case kVtR8:
      case kVtCy:
      case kVtError:
      case kVtDecimal:
      case kVtI1:
      case kVtUi1:
      case kVtUi2:
      case kVtUi4:
      case kVtI8:
      case kVtUi8:
      case kVtInt:
      case kVtUint:
        f |= kDtRight;
        break;
      case kVtDate:
      case kVtBool:
        f |= kDtCenter;
        break;
      default:
        break;
    }
    // The axis is settled here, so the shared function must not add to it.
    horz = false;
  }
  if (vert && (style & kCellAlignVertMask) == 0) {
    f |= kDtVCenter;
    vert = false;
  }
  return f | GridCellTextFormat(style, horz, vert, singleLine);
}

// One-based number for a header: a left or right one counts rows, any other counts columns, so row
// 4 shows as 5.
long GridCellNumber(int colSide, long column, long row) { return (colSide != 0 ? row : column) + 1; }

// Both spin halves share one style bit, because they exist only together. 0 marks an unknown
// button, and callers test for it.
uint32_t GridCellButtonStyleBit(int button) {
  switch (button) {
    case kCellButtonEllipsis:
      return kCellEllipsis;
    case kCellButtonDropDown:
      return kCellDropDown;
    case kCellButtonSpinUp:
    case kCellButtonSpinDown:
      return kCellSpin;
    default:
      return 0;
  }
}

uint32_t GridCellButtonPressedBit(int button) {
  switch (button) {
    case kCellButtonEllipsis:
      return kCellEllipsisPressed;
    case kCellButtonDropDown:
      return kCellDropDownPressed;
    case kCellButtonSpinUp:
      return kCellSpinUpPressed;
    case kCellButtonSpinDown:
      return kCellSpinDownPressed;
    default:
      return 0;
  }
}

// Needs the button's bit in the cell style and at least one condition in g that holds. Bit 0x80
// holds unconditionally; 0x800 wants paint flags 0x1 and 0x2 together, while 0x2000 and 0x1000
// want one of them each.
bool IsGridCellButtonShown(int button, uint32_t cellStyle, uint32_t g, const GridButtonContext& c) {
  if (!(g & 0x1FF80)) return false;
  const uint32_t need = GridCellButtonStyleBit(button);
  if (!need || !(cellStyle & need)) return false;
  const uint32_t pf = c.paintFlags;
  return (g & 0x80) || ((g & 0x100) && c.focusCell) || ((g & 0x400) && c.focusColumn) ||
         ((g & 0x200) && c.focusRow) || ((g & 0x800) && (pf & 0x3) == 0x3) || ((g & 0x2000) && (pf & 0x1)) ||
         ((g & 0x1000) && (pf & 0x2)) || ((g & 0x4000) && c.selected) || ((g & 0x10000) && (pf & 0x4)) ||
         ((g & 0x8000) && (pf & 0x8));
}

// A button missing from the style returns the default record. Read-only cells keep their buttons
// but disable them, and a spin half is also disabled when the value can't step its way.
GridButtonInfo GridCellButtonInfo(int button, uint32_t style, bool canIncrement, bool canDecrement) {
  GridButtonInfo info;
  const uint32_t need = GridCellButtonStyleBit(button);
  if (!need || !(style & need)) return info;
  const bool writable = !(style & kCellReadOnly);
  info.exists = true;
  info.pressed = (style & GridCellButtonPressedBit(button)) != 0;
  info.pushTracked = button != kCellButtonDropDown;
  info.enabled = writable;
  if (button == kCellButtonSpinUp) info.enabled = writable && canIncrement;
  if (button == kCellButtonSpinDown) info.enabled = writable && canDecrement;
  if (button == kCellButtonSpinUp || button == kCellButtonSpinDown) info.repeatMs = 300;
  return info;
}

// Every item counts towards the width, but heights are added only until 200 is reached, the
// crossing item included: items 18 high stop after twelve, at 216. Sums use 64 bits and are
// clamped; an empty list gives 50 by 15.
IntSize GridComboListSize(const std::vector<GridListItemMeasure>& items, IntSize m) {
  int width = 0;
  int64_t height = 0;
  for (const GridListItemMeasure& item : items) {
    const int64_t w = int64_t(item.indent) + std::max(item.normalImage.cx, item.thirdImage.cx) +
                      2 * int64_t(m.cx) + item.text.cx + 3;
    width = int(std::clamp<int64_t>(std::max<int64_t>(width, w), 0, 0x7FFF));
  }
  for (const GridListItemMeasure& item : items) {
    if (height >= 200) break;
    height += std::max({item.normalImage.cy, item.thirdImage.cy, item.text.cy}) + 2 * int64_t(m.cy);
  }
  return {std::max(width + 30, 50), int(std::clamp<int64_t>(height, 15, 0x7FFF))};
}

// Unlike the list width above, this leaves out the item's indent; without text a fixed 12 by 12 is
// used.
IntSize GridComboListItemSize(const GridListItemMeasure& item, bool hasText, IntSize m) {
  if (!hasText) return {12, 12};
  return {std::max(item.normalImage.cx, item.thirdImage.cx) + item.text.cx + 2 * m.cx,
          std::max({item.normalImage.cy, item.thirdImage.cy, item.text.cy}) + 2 * m.cy};
}

// Measures the two entries with their own margins, stacked: the wider one sets the width, the
// heights add up.
IntSize GridBoolListSize(IntSize t, IntSize f, IntSize m0, IntSize m1) {
  return {std::max({t.cx + 2 * m0.cx, f.cx + 2 * m1.cx, 0}) + 30, t.cy + f.cy + 2 * (m0.cy + m1.cy)};
}

IntSize GridBaseListItemSize(IntSize text, bool hasText, IntSize m) {
  if (!hasText) return {10, 10};
  return {text.cx + 2 * m.cx, text.cy + 2 * m.cy};
}

// The margin comes off both sides, so a cell of 100 with margin 2 gives 96, unless the minimum is
// larger.
int GridDropDownWidth(int minimumWidth, int cellWidth, int popupMargin) {
  return std::max(minimumWidth, cellWidth - 2 * popupMargin);
}

// data must point at the value itself, even with kVtByRef set, since that flag is only stripped.
// Null, arrays and unlisted types answer false. The cases have to stay in step with those of
// StepGridVariant.
bool CanStepGridVariant(uint16_t vt, const void* data, bool up) {
  if (!data || (vt & kVtArray)) return false;
  switch (uint16_t(vt & ~kVtByRef)) {
    case kVtI1:
      return CanStepInt<int8_t>(data, up);
    case kVtUi1:
      return CanStepInt<uint8_t>(data, up);
    case kVtI2:
      return CanStepInt<int16_t>(data, up);
    case kVtUi2:
      return CanStepInt<uint16_t>(data, up);
    case kVtI4:
    case kVtInt:
    case kVtError:
      return CanStepInt<int32_t>(data, up);
    case kVtUi4:
    case kVtUint:
      return CanStepInt<uint32_t>(data, up);
    case kVtI8:
    case kVtCy:
      return CanStepInt<int64_t>(data, up);
    case kVtUi8:
      return CanStepInt<uint64_t>(data, up);
    case kVtR4:
      return CanStepFloat<float>(data, up, FLT_MAX);
    case kVtR8:
    case kVtDate:
      return CanStepFloat<double>(data, up, DBL_MAX);
    case kVtBool:
      // A bool toggles whichever way it is stepped, so it has no limit to reach.
      return true;
    case kVtDecimal:
      return CanStepInt<uint32_t>(static_cast<const uint8_t*>(data) + kDecimalHi32Offset, up);
    default:
      return false;
  }
}

// Changes the value in place and doesn't test limits; true means only that the type was handled,
// not that the value stayed in range.
bool StepGridVariant(uint16_t vt, void* data, bool up) {
  if (!data || (vt & kVtArray)) return false;
  switch (uint16_t(vt & ~kVtByRef)) {
    case kVtI1:
      StepInt<int8_t, uint8_t>(data, up);
      return true;
    case kVtUi1:
      StepInt<uint8_t, uint8_t>(data, up);
      return true;
    case kVtI2:
      StepInt<int16_t, uint16_t>(data, up);
      return true;
    case kVtUi2:
      StepInt<uint16_t, uint16_t>(data, up);
      return true;
    case kVtI4:
    case kVtInt:
    case kVtError:
      StepInt<int32_t, uint32_t>(data, up);
      return true;
    case kVtUi4:
    case kVtUint:
      StepInt<uint32_t, uint32_t>(data, up);
      return true;
    case kVtI8:
    case kVtCy:
      StepInt<int64_t, uint64_t>(data, up);
      return true;
    case kVtUi8:
      StepInt<uint64_t, uint64_t>(data, up);
      return true;
    case kVtR4:
      StepFloat<float>(data, up);
      return true;
    case kVtR8:
    case kVtDate:
      StepFloat<double>(data, up);
      return true;
    case kVtBool:
      Store<int16_t>(data, Load<int16_t>(data) == 0 ? 1 : 0);
      return true;
    case kVtDecimal:
      StepInt<uint32_t, uint32_t>(static_cast<uint8_t*>(data) + kDecimalHi32Offset, up);
      return true;
    default:
      return false;
  }
}

// Provider columns are numbered left outer, right outer, then data. With 2 left and 1 right, left
// column 1 is 1, right column 0 is 2 and data column 0 is 3. Outer columns in a corner give -1.
int GridProviderColumn(const GridReserved& r, int column, int colSide, int rowSide, int dataColumns) {
  if (column < 0) return -1;
  if (colSide < 0) return column < r.left && rowSide == 0 ? column : -1;
  if (colSide > 0) return column < r.right && rowSide == 0 ? column + r.left : -1;
  if (column >= dataColumns) return -1;
  // Summed in 64 bits so that an index near the int limit yields -1 instead of overflowing.
  const int64_t at = int64_t(column) + r.left + r.right;
  return at <= 0x7FFFFFFF ? int(at) : -1;
}

// The same numbering for rows: top, bottom, then data. With one of each, data row 4 is provider
// row 6.
int GridProviderRow(const GridReserved& r, int row, int colSide, int rowSide, int dataRows) {
  if (row < 0) return -1;
  if (rowSide < 0) return row < r.top && colSide == 0 ? row : -1;
  if (rowSide > 0) return row < r.bottom && colSide == 0 ? row + r.top : -1;
  if (row >= dataRows) return -1;
  const int64_t at = int64_t(row) + r.top + r.bottom;
  return at <= 0x7FFFFFFF ? int(at) : -1;
}

// Turns a new outer count into a position and a signed number of items, positive to insert and
// negative to remove, always at the block's end. With 2 left and 1 right, raising right to 3 gives
// position 3 and 2 items; lowering left to 1 gives position 1 and -1. An unknown block, a negative
// or an unchanged count gives an empty edit.
GridOuterEdit GridOuterCountEdit(const GridReserved& r, int block, int newCount) {
  int start = 0, old = 0;
  switch (block) {
    case 0:
      old = r.left;
      break;
    case 1:
      start = r.left, old = r.right;
      break;
    case 2:
      old = r.top;
      break;
    case 3:
      start = r.top, old = r.bottom;
      break;
    default:
      return {};
  }
  if (newCount < 0 || newCount == old) return {};
  if (newCount > old) return {start + old, newCount - old};
  return {start + newCount, -(old - newCount)};
}

// Only headers of a single side can be dragged, and the target must lie on the same side and in
// the same outer line: the same column for left and right headers, the same row for top and
// bottom.
bool IsGridDropTarget(const GridCellRef& source, const GridCellRef& target) {
  if ((source.colSide != 0) == (source.rowSide != 0)) return false;
  if (target.column < 0 || target.row < 0) return false;
  if (target.colSide != source.colSide || target.rowSide != source.rowSide) return false;
  return source.colSide != 0 ? target.column == source.column : target.row == source.row;
}

// The gaps on either side of the dragged item are where it already sits: for item 3 that is the
// far half of 2 and the near half of 4.
bool GridDropMovesNothing(int dragged, int target, bool farHalf) {
  return target == dragged || (target == dragged - 1 && farHalf) || (target == dragged + 1 && !farHalf);
}

// The result counts positions before the dragged item is taken out, and is one past the end for
// the far half of the last item.
int GridDropBefore(int target, bool farHalf) { return target + (farHalf ? 1 : 0); }

// Here `to` is a gap counted before the move, as GridDropBefore returns it. Moving 1 to 4 puts it
// at 3 and shifts 2 and 3 down by one; moving 4 to 1 puts it at 1 and shifts 1 to 3 up by one.
int GridIndexAfterMove(int index, int from, int to) {
  if (to == from || to == from + 1) return index;
  if (from < to) {
    if (index == from) return to - 1;
    if (index > from && index < to) return index - 1;
  } else {
    if (index == from) return to;
    if (index >= to && index < from) return index + 1;
  }
  return index;
}

int GridIndexAfterSwap(int index, int a, int b) { return index == a ? b : index == b ? a : index; }

// Only a release acts. Released without a target, the item is removed if styleEx permits it for
// that axis, 0x800 for rows and 0x400 for columns.
GridDropAction GridDragOutcome(GridDragEnd end, bool target, bool movesNothing, bool rows, uint32_t styleEx) {
  if (end != GridDragEnd::kRelease) return GridDropAction::kNone;
  if (!target) return (styleEx & (rows ? 0x800u : 0x400u)) ? GridDropAction::kRemove : GridDropAction::kNone;
  return movesNothing ? GridDropAction::kNone : GridDropAction::kMove;
}

// Each axis picks its own bit and both must be set in g; 0x10 stands for the middle on either
// axis. A data cell needs just 0x10, a left header 0x4 and 0x10, a top left corner 0x4 and 0x1.
bool GridSidesEditable(int colSide, int rowSide, uint32_t g) {
  const uint32_t h = colSide < 0 ? 0x4 : colSide > 0 ? 0x8 : 0x10;
  const uint32_t v = rowSide < 0 ? 0x1 : rowSide > 0 ? 0x2 : 0x10;
  return (g & h) && (g & v);
}

}  // namespace kv::toolkit
