/*
 * Plain arithmetic and decisions for selecting, dragging, resizing and nudging annotations, with
 * no window or document access. A mouse point passes through TrackedCorner and then
 * PassedThreshold, MoveDrag, ScaleRect or SnapLineEnd, which turn it into an offset, a rectangle
 * or a line end. Pixel differences are taken in 64 bits and cut back to int only at the end, so
 * extreme coordinates saturate instead of wrapping. MoveDrag alone keeps state between calls; the
 * other functions depend on their arguments only.
 */
#include "layers/rules/AnnotEditRules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace kv::layers {

namespace {

constexpr double kPi = 3.14159265358979323846;

int CutToInt(long long v) {
  return static_cast<int>(std::min<long long>(std::max<long long>(v, INT_MIN), INT_MAX));
}

// Widened before subtracting, because the distance between two ints can need 33 bits.
long long Distance(int from, int to) { return static_cast<long long>(to) - from; }

// The tracker's minimum rule on one axis.
int AtLeastAway(int start, int corner, int minimum) {
  // With start 100 and minimum 4, a corner at 98 becomes 96, one at 100 becomes 104, and one at 93
  // stays.
  const long long d = Distance(start, corner);
  if ((d < 0 ? -d : d) >= minimum) return corner;
  return CutToInt(d < 0 ? static_cast<long long>(start) - minimum : static_cast<long long>(start) + minimum);
}

// A double truncated toward 0 as an int; NaN gives 0.
int TruncDouble(double v) {
  // NaN is the one value unequal to itself. It and the limits are handled first because casting a
  // double that int can't hold is undefined.
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

Point TrackedCorner(Point start, Point mouse, int minWidth, int minHeight) {
  // Without this exit a press with no movement would be reported at start plus the minimum on both
  // axes. When only one axis is still, that axis does get the minimum.
  if (mouse.x == start.x && mouse.y == start.y) return mouse;
  return Point{AtLeastAway(start.x, mouse.x, minWidth), AtLeastAway(start.y, mouse.y, minHeight)};
}

// The comparison is strict: with threshold 4, a distance of 4 does not pass and 5 does.
bool PassedThreshold(Point reference, Point point, int threshold) {
  const long long dx = Distance(reference.x, point.x), dy = Distance(reference.y, point.y);
  return (dx < 0 ? -dx : dx) > threshold || (dy < 0 ? -dy : dy) > threshold;
}

// Once started is set it stays set, so moving back near the press point still redraws the ghost.
// Until then offset is left untouched.
bool MoveDrag::Step(Point corner) {
  if (!started) {
    if (!PassedThreshold(press, corner, kMinimum)) return false;
    started = true;
  }
  // Measured from the press point each time, not added up, so repeated steps cannot drift.
  offset = Point{CutToInt(Distance(press.x, corner.x)), CutToInt(Distance(press.y, corner.y))};
  return true;
}

Point HandleAnchor(const Band& r, int handle) {
  const int midX = CutToInt((static_cast<long long>(r.left) + r.right) / 2);
  const int midY = CutToInt((static_cast<long long>(r.top) + r.bottom) / 2);
  switch (handle) {
    case 1:
      return Point{r.right, r.top};
    case 2:
      return Point{r.right, r.bottom};
    case 3:
      return Point{r.left, r.bottom};
    case 4:
      return Point{midX, r.top};
    case 5:
      return Point{r.right, midY};
    case 6:
      return Point{midX, r.bottom};
    case 7:
      return Point{r.left, midY};
    default:
      return Point{r.left, r.top};
  }
}

Band ScaleRect(const Band& initial, int handle, Point mouse, bool shift, bool ctrl) {
  // Checked here because HandleAnchor would treat an unknown handle as the top-left corner.
  if (handle < 0 || handle > 7) return initial;
  const Point anchor = HandleAnchor(initial, handle);
  long long dx = Distance(anchor.x, mouse.x), dy = Distance(anchor.y, mouse.y);
  long long left = initial.left, top = initial.top, right = initial.right, bottom = initial.bottom;
  // A corner handle sets one horizontal and one vertical flag, an edge handle just one. The edges
  // are not sorted afterwards: dragging the left edge past the right one gives left greater than
  // right.
  const bool movesLeft = handle == 0 || handle == 3 || handle == 7;
  const bool movesRight = handle == 1 || handle == 2 || handle == 5;
  const bool movesTop = handle == 0 || handle == 1 || handle == 4;
  const bool movesBottom = handle == 2 || handle == 3 || handle == 6;
  if (movesLeft) left += dx;
  if (movesRight) right += dx;
  if (movesTop) top += dy;
  if (movesBottom) bottom += dy;
  if (shift && handle <= 3) {
    const double w0 = static_cast<double>(initial.right) - initial.left;
    const double h0 = static_cast<double>(initial.bottom) - initial.top;
    // An axis of no size keeps its ratio at 1 instead of dividing by zero.
    const double sx = w0 != 0 ? static_cast<double>(right - left) / w0 : 1.0;
    const double sy = h0 != 0 ? static_cast<double>(bottom - top) / h0 : 1.0;
    // The larger departure from 1 leads. A band (0, 0, 100, 50) with handle 2 dragged to (150, 60)
    // has sx 1.5 and sy 1.2, so the height grows by 25 and bottom becomes 75, not 60.
    if (std::fabs(sx - 1) > std::fabs(sy - 1)) {
      const long long change = TruncDouble(h0 * sx - h0);
      if (movesTop) {
        top = initial.top - change;
        dy = -change;
      } else {
        bottom = initial.bottom + change;
        dy = change;
      }
    } else {
      const long long change = TruncDouble(w0 * sy - w0);
      if (movesLeft) {
        left = initial.left - change;
        dx = -change;
      } else {
        right = initial.right + change;
        dx = change;
      }
    }
  }
  // Must follow the shift step, which rewrites dx or dy to the corrected movement. In the example
  // above dy is then 25, and ctrl gives (-50, -25, 150, 75).
  if (ctrl) {
    // The opposite edges of the moved ones go the other way: the rectangle keeps its centre.
    if (movesLeft) right -= dx;
    if (movesRight) left -= dx;
    if (movesTop) bottom -= dy;
    if (movesBottom) top -= dy;
  }
  return Band{CutToInt(left), CutToInt(top), CutToInt(right), CutToInt(bottom)};
}

int LineOctant(int dx, int dy) {
  const double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 180.0 / kPi;
  // atan2 gives -180 to 180, which this maps to whole degrees from 0 to 359. Adding 23 before
  // dividing centres the octants: 22 to 66 degrees give 1, and 337 to 21 give 0.
  const int degrees = (static_cast<int>(a + 360) % 360 + 360) % 360;
  return ((degrees + 23) / 45) % 8;
}

Point SnapLineEnd(Point fixed, Point moving) {
  const long long dx = Distance(fixed.x, moving.x), dy = Distance(fixed.y, moving.y);
  // An end already level with or directly above or below the fixed one needs no snapping; this
  // also covers two equal points.
  if (dx == 0 || dy == 0) return moving;
  const int octant =
      LineOctant(static_cast<int>(std::max<long long>(std::min<long long>(dx, INT_MAX), INT_MIN)),
                 static_cast<int>(std::max<long long>(std::min<long long>(dy, INT_MAX), INT_MIN)));
  // Near the axes one coordinate is copied from the fixed end, so the line takes the length of its
  // projection, not its full length.
  switch (octant) {
    case 0:
    case 4:
      return Point{moving.x, fixed.y};
    case 2:
    case 6:
      return Point{fixed.x, moving.y};
    default:
      break;
  }
  // Diagonals keep the full length: from (0, 0) to (100, 60) it is about 116.6, times cos 45 is
  // 82.46, giving (82, 82). The cosine is negative in octants 3 and 5, so the absolute value is
  // taken and the signs are applied separately.
  const double length = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy);
  const long long d =
      std::llabs(static_cast<long long>(TruncDouble(std::cos(octant * 45.0 * kPi / 180.0) * length)));
  const long long sx = octant == 1 || octant == 7 ? 1 : -1;
  const long long sy = octant == 1 || octant == 3 ? 1 : -1;
  return Point{CutToInt(fixed.x + sx * d), CutToInt(fixed.y + sy * d)};
}

PageOffset ClampMoveOffset(const double box[4], double cropX2, double cropY2, PageOffset offset) {
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(box[i])) return PageOffset{};
  if (!std::isfinite(offset.dx) || !std::isfinite(offset.dy)) return PageOffset{};
  const double x0 = box[0] + offset.dx, x1 = box[2] + offset.dx;
  const double y0 = box[1] + offset.dy, y1 = box[3] + offset.dy;
  // The box's corners may come in either order, so the low and high sides are found first.
  const double lowX = std::min(x0, x1), highX = std::max(x0, x1);
  const double lowY = std::min(y0, y1), highY = std::max(y0, y1);
  // The low edge is tested first, so a box overhanging both sides is aligned to 0. For a box from
  // 10 to 60 and a limit of 100, an offset of 70 is cut to 40. A non-finite limit is ignored.
  if (lowX < 0)
    offset.dx += std::fabs(lowX);
  else if (std::isfinite(cropX2) && highX > cropX2)
    offset.dx -= std::fabs(highX) - cropX2;
  if (lowY < 0)
    offset.dy += std::fabs(lowY);
  else if (std::isfinite(cropY2) && highY > cropY2)
    offset.dy -= std::fabs(highY) - cropY2;
  return offset;
}

// in and out must be different arrays, since out[0] is written before in[0] is read again for
// out[2]. On failure out is unchanged.
bool NormalizePageRect(const double in[4], double out[4]) {
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(in[i])) return false;
  out[0] = std::min(in[0], in[2]);
  out[1] = std::min(in[1], in[3]);
  out[2] = std::max(in[0], in[2]);
  out[3] = std::max(in[1], in[3]);
  return true;
}

SelectStep DecideSelect(bool alreadySelected, bool ctrl) {
  if (ctrl) return alreadySelected ? SelectStep::kRemove : SelectStep::kAdd;
  return alreadySelected ? SelectStep::kKeep : SelectStep::kReplace;
}

int64_t AnnotChangeValue(uint32_t kind, int id) {
  // The mask keeps a large id from spilling into the kind byte: kAnnotDeleted with id 5 gives
  // 0x20000005.
  return static_cast<int64_t>(kind) + (id < 0 ? 0xFFFFFF : (id & 0xFFFFFF));
}

int64_t AttachmentChosenValue(int objNum) {
  // Widened from unsigned, so the value stays positive although bit 31 is set.
  return static_cast<int64_t>(0x90000000u) + (static_cast<uint32_t>(objNum) & 0xFFFFFFu);
}

bool CanEditHighlights(const std::vector<SelectedFacts>& selection) {
  if (selection.empty()) return false;
  // One annotation that fails refuses the whole selection.
  for (const SelectedFacts& s : selection)
    if (s.type != 1 || s.author != L"KXhighlight" || (s.flags & 0x80)) return false;
  return true;
}

std::vector<int> PropertyCodes(const PropertyFacts& f) {
  std::vector<int> codes;
  if (f.textStyle) codes.insert(codes.end(), {kPropTextColor, kPropFontSize, kPropFontName});
  if (f.lineStyle || f.type == 1 || f.type == 5 || f.type == 9 || f.type == 12) codes.push_back(kPropColor);
  if (f.fillColor) codes.push_back(kPropFillColor);
  // Added for every annotation, so the list is never empty.
  codes.insert(codes.end(), {kPropOpacity, kPropFillFlag});
  return codes;
}

int HandleCursor(int hit) {
  // Opposite handles resize along the same line and share a cursor.
  switch (hit) {
    case 0:
    case 2:
      return 30983;
    case 1:
    case 3:
      return 30984;
    case 4:
    case 6:
      return 30985;
    case 5:
    case 7:
      return 30986;
    default:
      return kCursorAnnotBody;
  }
}

// For other keys offset is not written.
bool NudgeOffset(unsigned key, bool shift, Point* offset) {
  const int step = shift ? 1 : 10;
  switch (key) {
    case 0x25:  // left
      *offset = Point{-step, 0};
      return true;
    case 0x26:  // up
      *offset = Point{0, -step};
      return true;
    case 0x27:  // right
      *offset = Point{step, 0};
      return true;
    case 0x28:  // down
      *offset = Point{0, step};
      return true;
    default:
      return false;
  }
}

DoubleClickNotice DoubleClickOf(int type, bool toggleOrDragDrop, int id, int objNum) {
  // Tested before the type, so the default notice with code 0 wins for attachments and free text
  // too.
  if (toggleOrDragDrop) return DoubleClickNotice{};
  if (type == 10) return DoubleClickNotice{11, AnnotChangeValue(kAnnotOpenedFreeText, id)};
  if (type == 12) return DoubleClickNotice{50, AttachmentChosenValue(objNum)};
  return DoubleClickNotice{11, AnnotChangeValue(kAnnotOpenedOther, id)};
}

}  // namespace kv::layers
