// The scroll windows' arithmetic without windows: which bars a content size needs, the wheel
// amount, the steps of the scroll-bar codes, clamped positions, the side a scroll-bar control
// docks to with the corner it yields to its peer and the places of its companion windows,
// items per page, the visible item range and the thumb of a virtual axis.
//
// Totals, pages, line sizes and positions come from derived windows and from the system, so
// everything is computed in 64 bits and clamped back into int: an INT_MAX total plus a bar
// never wraps, an item size of 0 never divides.
#pragma once

#include <cstdint>

#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

// Scroll modes of an item window's axis.
enum ScrollMode : int {
  kScrollNone = 0,
  kScrollPixels = 1,
  kScrollItems = 2,
  kScrollVirtual = 3,
};

// The largest range maximum a bar is given: the system works out max - min + 1 in int, which
// INT_MAX with a minimum of 0 overflows (the page then reads as 0x80000000 and the limit as 0).
constexpr int kMaxBarMaximum = 0x7FFFFFFE;

// The system's "scroll a page per notch" wheel setting.
constexpr int kWheelPageScroll = -1;
constexpr int kWheelDelta = 120;

// The value clamped into int.
int ClampToInt(int64_t value);

// The system's MulDiv on 64-bit intermediates: a × b ÷ c rounded to the nearest, halves away
// from zero; 0 when c is 0 (the system answers -1 there, which would scroll a line).
int64_t MulDivRounded(int64_t a, int64_t b, int64_t c);

// What the bar-state pass decided: which bars are needed, the scroll ranges (total less the
// client, grown by the room the other bar takes) and the positions clamped into them.
struct ScrollBarState {
  bool needH = false;
  bool needV = false;
  IntSize range;
  IntPoint pos;
  bool operator==(const ScrollBarState&) const = default;
};

// The plain scroll window's rule: a horizontal range makes the horizontal bar; when the bars
// take their room inside the client (insideClient) each needed bar grows the other axis's
// range by its thickness, so a horizontal bar can make the vertical one necessary and the
// vertical one the horizontal. thickness.cx is the vertical bar's width, thickness.cy the
// horizontal bar's height.
ScrollBarState CalcScrollBarState(IntSize client, IntSize thickness, IntSize total, IntPoint pos,
                                  bool insideClient);

// The item window's rule: room for the other axis's bar is added only on a pixel-mode axis
// and only while that other bar is visible; an axis in mode 0 never needs a bar, and items and
// virtual axes keep their position as it is (their positions count items, not pixels).
ScrollBarState CalcItemScrollBarState(IntSize client, IntSize thickness, IntSize total, IntPoint pos,
                                      bool insideClient, int hMode, int vMode, bool hBarVisible,
                                      bool vBarVisible);

// The wheel: how far delta (positive: away from the user, towards the start) moves an axis
// with `lines` lines a notch. Only the page-scroll setting (kWheelPageScroll) scrolls a page;
// otherwise MulDiv(-delta, lines, 120) lines of lineSize, nothing when that rounds to 0, and
// never more than pageSize either way. Positive answers move towards the end.
int WheelScrollAmount(int delta, int lines, int lineSize, int pageSize);

// One axis of a scroll-bar code (0 line up, 1 line down, 2 page up, 3 page down, 4 thumb
// position, 5 thumb track, 6 top, 7 bottom).
struct ScrollCodeAxis {
  int64_t oldPos = 0;
  int lineBack = 0, lineForward = 0;  // GetScrollLineSize(-1) and (1) of this axis
  int pageBack = 0, pageForward = 0;  // GetScrollPageSize(-1) and (1)
  bool thumbTrack = true;             // IsThumbTrackEnabled of this axis
  int thumbPos = 0;                   // the track position (32-bit records) or the message's
  int mode = -1;                      // the item window's mode of the axis, -1 for a plain window
};

enum class ScrollStepKind {
  kMove,   // go to pos (not yet clamped)
  kKeep,   // this axis stays
  kAbort,  // the whole call ends with FALSE (an item window's track without live tracking)
};
struct ScrollStep {
  ScrollStepKind kind = ScrollStepKind::kKeep;
  int64_t pos = 0;
  bool operator==(const ScrollStep&) const = default;
};

// A code outside 0 to 7 keeps the axis. The item window's differences: page down on a virtual
// axis stops at INT_MAX, a track without live tracking aborts, and the thumb of a virtual axis
// goes to INT_MAX anywhere but at 0.
ScrollStep ScrollCodeStep(int code, const ScrollCodeAxis& axis);

// A wanted position clamped to 0 … limit (a negative limit counts as 0).
int ClampScrollPos(int64_t wanted, int limit);

// Where a scroll-bar control docks: its alignment when set (0 top, 1 bottom, 2 left, 3 right),
// else by the control style in this order: (s & 3) = 2 top; (s & 5) = 4 bottom; (s & 3) = 3
// left; (s & 5) = 5 right; otherwise a vertical bar (bit 0) right and a horizontal one bottom.
int ScrollBarAlignment(int alignment, uint32_t style);

// Which corner a bar yields to its peer of the other axis: the corner square belongs to the
// peer. Nothing when corner sharing is off or either bar is hidden.
struct CornerYield {
  bool start = false;
  bool end = false;
  bool operator==(const CornerYield&) const = default;
};
CornerYield PeerCornerYield(int alignment, int peerAlignment, bool noCornerSharing, bool eitherHidden);

// The bar's share of its parent's layout pass.
struct ScrollBarDockCompanion {
  bool exists = false;  // a live window
  bool hide = false;    // the bar's Hide switch for this companion
  IntRect rect;         // its window rectangle in the parent's client coordinates
};
struct ScrollBarDockInput {
  IntRect remaining;  // the layout's free rectangle
  int side = 1;       // ScrollBarAlignment
  int horzBarHeight = 0, vertBarWidth = 0;
  CornerYield yield;
  int arrowWidth = 0;    // SM_CXHSCROLL: a horizontal bar keeps two arrows' room besides companions
  int arrowHeight = 0;   // SM_CYVSCROLL, the same for a vertical bar
  bool placing = false;  // the layout moves windows (it carries a deferred-position handle)
  ScrollBarDockCompanion start, end;
};
struct ScrollBarDockPlace {
  bool place = false;  // move it to rect
  bool hide = false;   // hide it
  IntRect rect;
  bool operator==(const ScrollBarDockPlace&) const = default;
};
struct ScrollBarDockResult {
  IntRect bar;
  IntRect remaining;
  IntSize grown;  // what the layout's accumulated size grows by
  ScrollBarDockPlace start, end;
};
// A companion is placed only while the layout moves windows; one that would leave the bar less
// than two arrows is hidden, and so is every companion of a left-docked bar, which has no end
// to put them at.
ScrollBarDockResult DockScrollBar(const ScrollBarDockInput& in);

// Items per page on each axis: the data area (negatives as 0) divided by the item size; an
// axis whose item size is not positive has 0, any other at least 1.
IntSize ItemsPerPage(IntSize itemSize, IntSize dataSize);

// The visible item range (first column, first row, last column, last row): the last column
// and row are the first ones past a whole page. In modes 1 and 2 the last index is clamped to
// the total less one and never before the first; a virtual axis is numbered from the top of
// the window, so its range starts at 0.
IntRect VisibleItemRange(IntSize total, IntSize perPage, IntPoint pos, int hMode, int vMode);

// The thumb of a virtual axis: -1 when the data is both at its beginning and its end (no bar),
// else 0 at the beginning, 0x7FFFFFFE at the end and 0x3FFFFFFF in between.
int VirtualThumbPosition(bool atBegin, bool atEnd);

// What the item window writes into one axis's bar after the bar-state pass.
struct ItemAxisBar {
  bool enable = false;
  bool write = false;  // write a record with range 0 … max and page
  int max = 0;
  int page = 0;
  bool setPos = false;  // the record sets the position too (virtual axes)
  int pos = 0;
  int fallbackMax = 0;  // the range maximum when the record cannot be written
  bool operator==(const ItemAxisBar&) const = default;
};
// total: GetScrollTotalSize of the axis (negative counts as INT_MAX); page: GetScrollPageSize;
// needed: the bar-state pass's answer; client: the client extent on this axis; range: the
// pass's range; otherBarExtra: the other bar's thickness when that bar was visible before
// (pixel mode only). Maximums stop at kMaxBarMaximum.
ItemAxisBar ItemAxisBarRecord(int mode, int total, int page, bool needed, int client, int range,
                              int otherBarExtra, bool virtualAtBegin, bool virtualAtEnd);

// A pixel or item axis's begin and end flags for a position and limit.
inline bool AxisAtBegin(int pos) { return pos == 0; }
inline bool AxisAtEnd(int pos, int limit) { return limit >= 1 && pos == limit; }

}  // namespace kv::toolkit
