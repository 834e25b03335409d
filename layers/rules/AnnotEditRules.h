// The plain rules of the annotation layer and its three drag trackers: the corner the rectangle
// tracker reports and the drag thresholds, the move ghost's offset, the anchors of the eight
// resize handles and the rectangle a handle drag makes (Shift keeps the aspect, Ctrl scales about
// the centre), the 45-degree snap of a line end (the line-creation tool shares it), the page-edge
// clamp of a move, and the selection's rules: which press adds, removes or replaces, the values
// the layer notifies, which annotations the highlight commands may edit, the order of the
// property announcement, the cursors of the handles, the arrow-key nudge and the double click.
// Points and rectangles are client pixels unless said otherwise; offsets on a page are points.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "layers/rules/ToolRules.h"

namespace kv::layers {

// --- the trackers ---

// The corner the rectangle tracker reports for a mouse point: each component of the movement at
// least the minimum away from the start, in the direction of the movement (none counts as
// positive). The start itself is reported as it is.
Point TrackedCorner(Point start, Point mouse, int minWidth, int minHeight);
// A drag starts once the point is more than threshold pixels away from its reference point in
// either direction.
bool PassedThreshold(Point reference, Point point, int threshold);

// The move tracker: the ghost's offset follows the reported corner once the drag has started.
struct MoveDrag {
  Point press;
  Point offset;  // the offset of the ghost on screen
  bool started = false;
  // The tracker's minimum size, which is also its threshold.
  static constexpr int kMinimum = 4;
  // One change of the tracked rectangle: true when the ghost is redrawn at the new offset.
  bool Step(Point corner);
};

// The point of a rectangle a handle stands for: 0 top left, 1 top right, 2 bottom right, 3
// bottom left, 4 top, 5 right, 6 bottom, 7 left; middles are integer halves truncated toward 0.
// Any other handle answers the top-left corner.
Point HandleAnchor(const Band& rect, int handle);

// The scale tracker's rectangle for the mouse point: the handle's edges follow the mouse; with
// shift a corner handle keeps the aspect ratio (the axis that changed more leads; an axis of no
// size counts as the ratio 1), with ctrl the opposite edges move the other way by the same
// amount. Sums beyond int are cut.
Band ScaleRect(const Band& initial, int handle, Point mouse, bool shift, bool ctrl);

// The line-end tracker's moving end with Shift: the line from the fixed end kept to a multiple
// of 45 degrees (octants counted clockwise on the screen from the right).
Point SnapLineEnd(Point fixed, Point moving);
// The octant (0 to 7) of a direction that is neither horizontal nor vertical.
int LineOctant(int dx, int dy);

// The line tracker's minimum size (any movement starts it) and the scale tracker's.
constexpr int kLineTrackerMinimum = 0;
constexpr int kScaleTrackerMinimum = 1;

// --- moving on the page ---

// A page offset (points) for a move of the box (x0, y0, x1, y1) cut at the page's edges: a box
// pushed below 0 stops at 0, one pushed beyond the crop box's right (top) edge x2 (y2) stops
// there. A non-finite offset or box gives no move.
struct PageOffset {
  double dx = 0;
  double dy = 0;
};
PageOffset ClampMoveOffset(const double box[4], double cropX2, double cropY2, PageOffset offset);
// The page offset of a client offset: (0, 0) and (dx, dy) taken to page points by toPage (a
// function of a client point giving an object with x and y, the page's zoom and rotation in it).
template <class ToPage>
PageOffset PageOffsetOfMove(ToPage toPage, int dx, int dy) {
  const auto from = toPage(0, 0);
  const auto to = toPage(dx, dy);
  return PageOffset{static_cast<double>(to.x) - from.x, static_cast<double>(to.y) - from.y};
}
// The box a page rectangle from the screen gives: normalised; false when a value is not finite.
bool NormalizePageRect(const double in[4], double out[4]);

// --- the selection ---

enum class SelectStep { kKeep, kAdd, kRemove, kReplace };
// A press on an annotation: with Ctrl a selected one leaves the selection and another joins it;
// without, a selected one changes nothing and another replaces the selection.
SelectStep DecideSelect(bool alreadySelected, bool ctrl);

// The annotation-change kinds of code 11 (high byte) with an id in the low 24 bits.
enum AnnotChangeKind : uint32_t {
  kAnnotOpenedOther = 0x01000000,
  kAnnotDeleted = 0x20000000,
  kAnnotReshaped = 0x30000000,
  kAnnotSelected = 0x50000000,
  kAnnotOpenedFreeText = 0x70000000,
};
// kind + id, 0xFFFFFF standing for a negative id.
int64_t AnnotChangeValue(uint32_t kind, int id);
// The value of code 50 for a file attachment: 0x90000000 + the low 24 bits of the object number.
int64_t AttachmentChosenValue(int objNum);

// What the highlight commands ask of every selected annotation.
struct SelectedFacts {
  int type = 0;
  std::wstring author;
  uint32_t flags = 0;
};
// True when the selection is not empty and each is an unlocked highlight by exactly "KXhighlight".
bool CanEditHighlights(const std::vector<SelectedFacts>& selection);

// The property announcement: the codes that apply to an annotation, in the order sent.
enum PropertyCode {
  kPropTextColor = 0xE01,
  kPropColor = 0xE02,
  kPropFillColor = 0xE03,
  kPropFontSize = 0xE04,
  kPropFontName = 0xE05,
  kPropOpacity = 0xE07,
  kPropFillFlag = 0xE08,
  kPropCleared = 0xE09,
};
struct PropertyFacts {
  int type = 0;
  bool textStyle = false;  // free text
  bool lineStyle = false;
  bool fillColor = false;
};
std::vector<int> PropertyCodes(const PropertyFacts& facts);

// The cursor resource over a handle hit (0 to 7), any other hit the annotation body's (215).
int HandleCursor(int hit);
constexpr int kCursorAnnotBody = 215;
constexpr int kCursorMoveSelection = 139;
constexpr int kCursorLineEnd = 31990;

// The arrow keys' nudge (10 pixels, Shift 1); false for any other key.
bool NudgeOffset(unsigned key, bool shift, Point* offset);

// What a double click on an annotation body posts: the code (0 nothing) and the value.
struct DoubleClickNotice {
  int code = 0;
  int64_t value = 0;
};
DoubleClickNotice DoubleClickOf(int type, bool toggleOrDragDrop, int id, int objNum);

}  // namespace kv::layers
