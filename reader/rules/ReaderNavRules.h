// The reader's ways around a book without windows: the skinned scroll bar's geometry (thumb travel,
// thumb length, line step, position and thumb pixel both ways, the tracking modes, the wheel, the
// page repeat) and the slices its thumb and channel are cut from one picture with; the quick bar's
// columns and window sizes by course kind and open groups, where it moves when it folds or
// unfolds, the margins it keeps from the page window, its see-through runs and its click window.
// Every product is taken in 64 bits: a layout of many pages at a high zoom is far taller than 2^31
// divided by the track length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv::reader {

// ---- The scroll bar

// The line size in scroll units.
constexpr int kScrollBarLineSize = 20;
// The thumb never gets shorter than this (no picture 0 pixels high).
constexpr int kScrollBarMinThumb = 8;

// What SetRange does with a new range against the stored one.
enum class ScrollRangeAction { kUnchanged, kDisable, kApply };
ScrollRangeAction ScrollRangeActionFor(int oldTotal, int oldPage, int total, int page);

// The bar's geometry for a range over a track of `trackLength` pixels.
struct ScrollBarGeometry {
  int total = 0, page = 0, maximum = 0;
  int trackLength = 0;
  int travel = 0, thumbLength = 0, lineStep = 0;
  // The thumb was made longer than its share: thumb pixels map onto the travel left.
  bool thumbRaised = false;
};
ScrollBarGeometry ScrollBarGeometryFor(int total, int page, int trackLength);

// The thumb's pixel for a position kept within 0 and the maximum; 0 without a range.
int ScrollThumbFor(const ScrollBarGeometry& g, int position);
// The position of a thumb pixel: the maximum at the end of travel, else its share, within range.
int ScrollPositionFor(const ScrollBarGeometry& g, int thumb);
// The position kept within 0 and the maximum.
int ScrollClampPosition(const ScrollBarGeometry& g, int position);

enum class ScrollTrackMode {
  kNone = -1,
  kLineUp = 0,
  kLineDown = 1,
  kPageUp = 2,
  kPageDown = 3,
  kDrag = 5,
  kTop = 6,
  kBottom = 7
};
// The thumb pixel a tracking step asks for (not yet kept in range).
int64_t ScrollTrackThumb(const ScrollBarGeometry& g, ScrollTrackMode mode, int thumb, int cursor,
                         int dragStartThumb, int dragStartCursor);
// The position a tracking step leads to.
int ScrollTrackPosition(const ScrollBarGeometry& g, ScrollTrackMode mode, int thumb, int cursor,
                        int dragStartThumb, int dragStartCursor);
// What a press at `cursor` along the bar starts: page up before the thumb, page down after its end,
// a drag on it.
ScrollTrackMode ScrollPressMode(const ScrollBarGeometry& g, int thumb, int cursor);
// The repeat timer's tick: whether it steps, and whether it stops (after the step when both).
struct ScrollRepeat {
  bool step = false;
  bool stop = false;
};
ScrollRepeat ScrollRepeatTick(const ScrollBarGeometry& g, ScrollTrackMode mode, int thumb, int cursor);
// After a repeat step: whether the thumb met the top or the end of travel.
bool ScrollRepeatAtEnd(const ScrollBarGeometry& g, ScrollTrackMode mode, int position);
// The wheel: the position after `delta` with `wheelLines` lines a notch; nullopt when the wheel
// does nothing (no delta, no travel).
std::optional<int> ScrollWheelPosition(const ScrollBarGeometry& g, int thumb, int delta, int wheelLines);

// One piece of the bar's picture: rows [srcY, srcY + srcHeight) drawn (flipped upside down when
// `flip`) over rows [dstY, dstY + dstHeight) of the thumb or channel image, the whole width.
struct ScrollSlice {
  int srcY = 0, srcHeight = 0;
  bool flip = false;
  int dstY = 0, dstHeight = 0;
  bool operator==(const ScrollSlice& o) const {
    return srcY == o.srcY && srcHeight == o.srcHeight && flip == o.flip && dstY == o.dstY &&
           dstHeight == o.dstHeight;
  }
};
// Whether a picture of that size holds every piece (width w, height H >= 2w + 1).
bool ScrollPictureUsable(int width, int height);
// The thumb's pieces for a picture of width w and a thumb that long, in drawing order.
std::vector<ScrollSlice> ScrollThumbSlices(int width, int thumbLength);
// The channel's pieces for a picture w x H and a track that long, with or without round ends.
std::vector<ScrollSlice> ScrollChannelSlices(int width, int height, int trackLength, bool caps);

// ---- The quick bar

constexpr int kQuickWidth = 174;
constexpr int kQuickCollapsedSize = 64;
// Where the unfolded column starts: below the plus button (downward) or at the top (upward).
constexpr int kQuickColumnTopDown = 79;
constexpr int kQuickColumnTopUp = 2;
// Group A takes 84 rows of the picture, group B 140.
constexpr int kQuickGroupARows = 84;
constexpr int kQuickGroupBRows = 140;

enum class QuickPlace { kMain, kGroupA, kGroupB };
struct QuickButtonInfo {
  int id = 0;
  const wchar_t* image = nullptr;  // below the resources folder
  int height = 0;
};
// The twenty buttons in the order the bar keeps them.
const std::vector<QuickButtonInfo>& QuickButtons();
const QuickButtonInfo* FindQuickButton(int id);

struct QuickColumnEntry {
  int id = 0;
  QuickPlace place = QuickPlace::kMain;
  bool operator==(const QuickColumnEntry& o) const { return id == o.id && place == o.place; }
};
// The course kind's column top to bottom; nullopt for a kind outside the table.
std::optional<std::vector<QuickColumnEntry>> QuickColumn(int courseKind);
// The unfolded background's height (505, 544, 585 or 624) and picture family; 0 and empty outside
// the table.
int QuickBackgroundHeight(int courseKind);
std::wstring QuickFamily(int courseKind);
// The background picture for that state; empty for a kind outside the table.
std::wstring QuickBackgroundImage(int courseKind, bool collapsed, bool downward);

struct QuickButtonPlace {
  int id = 0;
  bool visible = false;
  int y = 0, height = 0;
};
struct QuickLayoutResult {
  bool valid = false;  // false: the kind is outside the table, the bar closes
  int width = 0, height = 0;
  int firstImageRow = 0;
  std::wstring background;
  // Every one of the twenty buttons, in QuickButtons order: shown or hidden, and where.
  std::vector<QuickButtonPlace> buttons;
};
QuickLayoutResult QuickLayout(int courseKind, bool collapsed, bool downward, bool groupA, bool groupB);

struct QuickRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const QuickRect& o) const {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
};
// The window's new rectangle after a layout from `old`: 55 pixels right when it folds, 55 left when
// it unfolds (keepHorizontal false), the top kept when it opens downward and else the bottom.
QuickRect QuickWindowRect(const QuickRect& old, const QuickLayoutResult& layout, bool collapsed,
                          bool downward, bool keepHorizontal);
// Whether a folded bar at `top` unfolds downward on a desktop that high.
bool QuickOpensDownward(int top, int desktopHeight);
// A moving rectangle pushed inside the page window's rectangle with the bar's margins.
QuickRect QuickClampMoving(const QuickRect& proposed, const QuickRect& parent, bool collapsed);
// Whether a press that ended after that many counter ticks is a click (the window is 400 s).
bool QuickPressIsClick(int64_t ticks, int64_t frequency);

// The see-through colour: pure green in a 0x00RRGGBB pixel.
inline bool QuickTransparent(uint32_t pixel) { return (pixel & 0xFFFFFFu) == 0x00FF00u; }
// The runs of pixels that are not see-through of a top-down 32-bit picture from `firstRow` down,
// as one-row rectangles at (run start, row - firstRow); `firstRow` is kept within the picture.
std::vector<QuickRect> QuickOpaqueRuns(const uint32_t* pixels, int width, int height, int firstRow);
// The same area with the runs that repeat from one row to the next joined into taller rectangles
// (a window region is made from far fewer of them).
std::vector<QuickRect> QuickJoinRows(const std::vector<QuickRect>& runs);
// The block size region data is built in.
constexpr int kQuickRegionBlock = 2000;

}  // namespace kv::reader
