/*
 * Works out the pop-up's window rectangle, the item's place in it and the positions of its
 * decorations. Content mode outlines the whole item and returns early; otherwise the rectangle is
 * treated as an insertion line, vertical if its width is zero. In both modes the window is grown
 * first, because shapes and dots are given relative to its grown top-left corner. Sums are made in
 * 64 bits and clamped to int, so extreme rectangles cannot overflow.
 */
#include "toolkit/grid/rules/ContentExpandGeometry.h"

#include <algorithm>

#include "toolkit/grid/rules/ScrollRules.h"

namespace kv::toolkit {

namespace {

IntRect Inflate(const IntRect& r, int dx, int dy) {
  return {ClampToInt(int64_t(r.left) - dx), ClampToInt(int64_t(r.top) - dy),
          ClampToInt(int64_t(r.right) + dx), ClampToInt(int64_t(r.bottom) + dy)};
}

int64_t ExtentX(const IntRect& r) { return int64_t(r.right) - r.left; }
int64_t ExtentY(const IntRect& r) { return int64_t(r.bottom) - r.top; }

// Offsets first, first + 8, ... below length, bounded by the longest dotted edge.
template <typename F>
void EachDot(int64_t first, int64_t length, F&& f) {
  length = std::min<int64_t>(length, kMaxDottedLength);
  for (int64_t o = first; o < length; o += 8) f(o);
}

}  // namespace

ContentExpandShapes BuildContentExpandShapes(const IntRect& screenRect, uint32_t flags) {
  ContentExpandShapes out;
  const IntRect o = screenRect;
  const int64_t W = ExtentX(o), H = ExtentY(o);
  IntRect& win = out.window;
  win = o;
  // Moves the item inside the pop-up while keeping its size; each growth of the window to the left
  // and top must be matched by such a move.
  auto itemAt = [&](int64_t x, int64_t y) {
    out.item = {ClampToInt(x), ClampToInt(y), ClampToInt(x + W), ClampToInt(y + H)};
  };
  itemAt(0, 0);

  if (flags & kExpandContent) {
    if (flags & kExpandMarks) {
      win = Inflate(win, 12, 12);
      itemAt(12, 12);
      // The window is now W + 24 wide, so the right marks start at W + 12, the item's right edge.
      // The bottom ones are placed likewise.
      const int right = ClampToInt(ExtentX(win) - 12), bottom = ClampToInt(ExtentY(win) - 12);
      out.shapes = {{32, 0, 0}, {33, right, 0}, {31, 0, bottom}, {30, right, bottom}};
    }
    if (flags & kExpandDots) {
      if (!(flags & kExpandMarks)) {
        // Dots reach 2 pixels from their centres, so an outline without marks needs this much
        // room. With marks the 12-pixel border already has it.
        win = Inflate(win, 2, 2);
        itemAt(2, 2);
      }
      if (2 * W + 2 * H > 6) {
        const IntRect& it = out.item;
        // The top edge is dotted from the left and the bottom edge from the right. A width of 20
        // gives offsets 4 and 12.
        EachDot(4, W, [&](int64_t d) {
          out.dots.push_back({ClampToInt(it.left + d), it.top});
          out.dots.push_back({ClampToInt(it.right - d), it.bottom});
        });
        // Half the remainder centres the dots: a height of 20 starts at (20 % 8) / 2 = 2 and gives
        // 2, 10 and 18.
        const int64_t s = (H % 8) / 2;
        EachDot(s, H, [&](int64_t d) {
          out.dots.push_back({it.left, ClampToInt(it.bottom - d)});
          out.dots.push_back({it.right, ClampToInt(it.top + d)});
        });
      }
    }
    out.region = (flags & kExpandHollow) ? ExpandRegion::kHollow : ExpandRegion::kItemAndDecoration;
    return out;
  }

  out.region = ExpandRegion::kDecoration;
  // Only the width decides: a rectangle with any other width is laid out as a horizontal line,
  // whatever its height.
  out.vertical = W == 0;
  if (out.vertical) {
    if (flags & kExpandMarks) {
      win = Inflate(win, 6, 12);
      out.shapes = {{27, 0, 0}, {26, 0, ClampToInt(ExtentY(win) - 11)}};
    }
    if (flags & kExpandDots) {
      if (!(flags & kExpandMarks)) {
        win.left = ClampToInt(int64_t(win.left) - 1);
        win.right = ClampToInt(int64_t(win.right) + 2);
      }
      if (H > 3) {
        // One pixel right of the line in pop-up coordinates: 6 + 1 = 7 with arrow heads, 1 + 1 = 2
        // without.
        const int x = ClampToInt(int64_t(o.left) - win.left + 1);
        const int64_t top = int64_t(o.top) - win.top;
        EachDot((H % 8) / 2, H, [&](int64_t d) { out.dots.push_back({x, ClampToInt(top + d)}); });
      }
    }
  } else {
    if (flags & kExpandMarks) {
      win = Inflate(win, 12, 6);
      out.shapes = {{29, 0, 0}, {28, ClampToInt(ExtentX(win) - 11), 0}};
    }
    if (flags & kExpandDots) {
      if (!(flags & kExpandMarks)) {
        win.top = ClampToInt(int64_t(win.top) - 1);
        win.bottom = ClampToInt(int64_t(win.bottom) + 2);
      }
      // As for the vertical line with the axes swapped; a line of 3 pixels or less gets no dots.
      if (W > 3) {
        const int y = ClampToInt(int64_t(o.top) - win.top + 1);
        const int64_t left = int64_t(o.left) - win.left;
        EachDot((W % 8) / 2, W, [&](int64_t d) { out.dots.push_back({ClampToInt(left + d), y}); });
      }
    }
  }
  return out;
}

}  // namespace kv::toolkit
