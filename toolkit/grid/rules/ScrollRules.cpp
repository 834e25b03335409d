/*
 * Computes scroll-bar needs, ranges, positions and docking as plain functions of their arguments,
 * with no state kept between calls. The two bar-state passes work in 64 bits and hand their result
 * to Finish, which limits the positions and narrows everything to int. For an item window, the
 * need and range they find go into ItemAxisBarRecord. ScrollCodeStep answers positions that may
 * lie outside the range, which ClampScrollPos brings back. DockScrollBar takes its side from
 * ScrollBarAlignment and its yield from PeerCornerYield.
 */
#include "toolkit/grid/rules/ScrollRules.h"

#include <algorithm>
#include <climits>

namespace kv::toolkit {

int ClampToInt(int64_t value) { return int(std::clamp<int64_t>(value, INT_MIN, INT_MAX)); }

int64_t MulDivRounded(int64_t a, int64_t b, int64_t c) {
  if (c == 0) return 0;
  // Inputs are ints, so a × b fits; halves round away from zero as the system's does.
  const int64_t product = a * b;
  // Rounds on magnitudes and puts the sign back, so both directions behave alike: -60 × 3 ÷ 120
  // gives (180 + 60) / 120 = 2, hence -2.
  const bool negative = (product < 0) != (c < 0);
  const uint64_t p = product < 0 ? uint64_t(-product) : uint64_t(product);
  const uint64_t d = c < 0 ? uint64_t(-c) : uint64_t(c);
  const uint64_t q = (p + d / 2) / d;
  return negative ? -int64_t(q) : int64_t(q);
}

namespace {

struct Wide {
  int64_t x = 0, y = 0;
};

// Only the upper bound is applied: a negative position passes through, and a range below 0 is
// handed out as it is. The callers have already set the position to 0 on an axis without a range.
ScrollBarState Finish(Wide range, Wide pos, bool needH, bool needV) {
  // Step 4: positions beyond a positive range land on it.
  if (range.x > 0 && pos.x >= range.x) pos.x = range.x;
  if (range.y > 0 && pos.y >= range.y) pos.y = range.y;
  ScrollBarState s;
  s.needH = needH;
  s.needV = needV;
  s.range = {ClampToInt(range.x), ClampToInt(range.y)};
  s.pos = {ClampToInt(pos.x), ClampToInt(pos.y)};
  return s;
}

}  // namespace

// The bars depend on each other, so the order matters. With a 100 × 100 client, bars of 16 inside
// it and a 90 × 110 total, the ranges start at -10 and 10; the vertical bar lifts the horizontal
// range to 6, which makes that bar necessary and lifts the vertical range to 26.
ScrollBarState CalcScrollBarState(IntSize client, IntSize thickness, IntSize total, IntPoint pos,
                                  bool insideClient) {
  Wide range{int64_t(total.cx) - client.cx, int64_t(total.cy) - client.cy};
  Wide p{pos.x, pos.y};
  bool needH = range.x > 0;
  if (!needH)
    p.x = 0;
  else if (insideClient)
    range.y += thickness.cy;
  if (range.y > 0) {
    if (insideClient) range.x += thickness.cx;
    // Without needH in the test, a horizontal bar counted above would add its height twice.
    if (!needH && range.x > 0) {
      needH = true;
      range.y += thickness.cy;
    }
  } else {
    p.y = 0;
  }
  return Finish(range, p, needH, range.y > 0);
}

ScrollBarState CalcItemScrollBarState(IntSize client, IntSize thickness, IntSize total, IntPoint pos,
                                      bool insideClient, int hMode, int vMode, bool hBarVisible,
                                      bool vBarVisible) {
  Wide range{int64_t(total.cx) - client.cx, int64_t(total.cy) - client.cy};
  Wide p{pos.x, pos.y};
  bool needH = range.x > 0;
  if (!needH)
    p.x = 0;
  else if (insideClient && vMode == kScrollPixels && hBarVisible)
    range.y += thickness.cy;
  if (range.y > 0) {
    if (insideClient && hMode == kScrollPixels && vBarVisible) range.x += thickness.cx;
    if (!needH && range.x > 0) {
      needH = true;
      // This bar is only now found necessary, so its height is added even though hBarVisible may
      // still be false.
      if (vMode == kScrollPixels) range.y += thickness.cy;
    }
  } else {
    p.y = 0;
  }
  ScrollBarState s = Finish(range, p, needH, range.y > 0);
  // Item and virtual positions count items: the pixel clamp above does not apply to them.
  if (hMode == kScrollItems || hMode == kScrollVirtual) s.pos.x = pos.x;
  if (vMode == kScrollItems || vMode == kScrollVirtual) s.pos.y = pos.y;
  // Mode 0 clears only the need; the range and position stay as computed.
  if (hMode == kScrollNone) s.needH = false;
  if (vMode == kScrollNone) s.needV = false;
  return s;
}

int WheelScrollAmount(int delta, int lines, int lineSize, int pageSize) {
  const int64_t page = std::max(pageSize, 0);
  if (delta == 0) return 0;
  // A page notch uses only the sign of delta, not its size.
  if (lines == kWheelPageScroll) return ClampToInt(delta > 0 ? -page : page);
  if (lines <= 0) return 0;
  // More lines than INT_MAX exceed any page anyway; capped, count × lineSize fits 64 bits.
  const int64_t count =
      std::clamp<int64_t>(MulDivRounded(-int64_t(delta), lines, kWheelDelta), -INT_MAX, INT_MAX);
  // A small delta can round to nothing: with 1 line a notch, 59 gives 0 while 60 gives one line.
  if (count == 0) return 0;
  // With delta 120, 3 lines of 20 give -60; a page of 50 cuts that to -50.
  const int64_t amount = std::clamp<int64_t>(count * std::max(lineSize, 0), -page, page);
  return ClampToInt(amount);
}

ScrollStep ScrollCodeStep(int code, const ScrollCodeAxis& axis) {
  const bool virtualAxis = axis.mode == kScrollVirtual;
  const auto move = [](int64_t pos) { return ScrollStep{ScrollStepKind::kMove, pos}; };
  switch (code) {
    case 0:
      return move(axis.oldPos - axis.lineBack);
    case 1:
      return move(axis.oldPos + axis.lineForward);
    case 2:
      return move(axis.oldPos - axis.pageBack);
    case 3:
      if (virtualAxis) return move(std::min<int64_t>(axis.oldPos + axis.pageForward, INT_MAX));
      return move(axis.oldPos + axis.pageForward);
    case 5:
      // With live tracking on, a track falls through and moves like a thumb position.
      if (!axis.thumbTrack) return {axis.mode >= 0 ? ScrollStepKind::kAbort : ScrollStepKind::kKeep, 0};
      [[fallthrough]];
    case 4:
      if (virtualAxis) return move(axis.thumbPos != 0 ? INT_MAX : 0);
      return move(axis.thumbPos);
    case 6:
      return move(0);
    case 7:
      return move(INT_MAX);
    default:
      return {};
  }
}

int ClampScrollPos(int64_t wanted, int limit) {
  // Raising a negative limit to 0 also keeps the bounds in order, which std::clamp requires.
  return int(std::clamp<int64_t>(wanted, 0, std::max(limit, 0)));
}

int ScrollBarAlignment(int alignment, uint32_t style) {
  // 4 means that no side is set. The order below decides styles that pass two tests: 6 answers 0
  // before 1, and 7 answers 2 before 3.
  if (alignment != 4) return alignment;
  if ((style & 3) == 2) return 0;
  if ((style & 5) == 4) return 1;
  if ((style & 3) == 3) return 2;
  if ((style & 5) == 5) return 3;
  return (style & 1) ? 3 : 1;
}

CornerYield PeerCornerYield(int alignment, int peerAlignment, bool noCornerSharing, bool eitherHidden) {
  CornerYield y;
  if (noCornerSharing || eitherHidden) return y;
  // start is the left or top end of the bar and end the right or bottom one: a bottom bar (1) with
  // a peer at the right (3) yields its end. A peer on the same axis sets neither.
  if (alignment == 0 || alignment == 1) {
    y.start = peerAlignment == 2;
    y.end = peerAlignment == 3;
  } else if (alignment == 2 || alignment == 3) {
    y.start = peerAlignment == 0;
    y.end = peerAlignment == 1;
  }
  return y;
}

namespace {

int SpanX(const IntRect& r) { return ClampToInt(int64_t(r.right) - r.left); }
int SpanY(const IntRect& r) { return ClampToInt(int64_t(r.bottom) - r.top); }

}  // namespace

ScrollBarDockResult DockScrollBar(const ScrollBarDockInput& in) {
  ScrollBarDockResult out;
  IntRect r = in.remaining;
  IntRect bar = r;
  const bool useStart = in.placing && in.start.exists && !in.start.hide;
  const bool useEnd = in.placing && in.end.exists && !in.end.hide;
  IntRect start = in.start.rect, end = in.end.rect;
  bool hideStart = false, hideEnd = false;
  switch (in.side) {
    case 0:
    case 1: {
      if (in.side == 0) {
        bar.bottom = ClampToInt(int64_t(r.top) + in.horzBarHeight);
        out.remaining = r;
        out.remaining.top = bar.bottom;
      } else {
        bar.top = ClampToInt(int64_t(r.bottom) - in.horzBarHeight);
        out.remaining = r;
        out.remaining.bottom = bar.top;
      }
      out.grown = {0, in.horzBarHeight};
      // The corner is cut from the bar only after remaining is fixed, so the whole strip leaves
      // the free rectangle.
      if (in.yield.start) bar.left = ClampToInt(int64_t(bar.left) + in.vertBarWidth);
      if (in.yield.end) bar.right = ClampToInt(int64_t(bar.right) - in.vertBarWidth);
      const int64_t a = in.arrowWidth;
      // The end companion goes first, and the start one is tested against the bar already
      // shortened. With a bar from 0 to 200, arrows of 17 and an end 50 wide, 34 < 150 holds and
      // the bar ends at 150; a start 120 wide then fails 120 < 116 and is hidden.
      if (useEnd) {
        const int w = SpanX(end);
        end = {ClampToInt(int64_t(bar.right) - w), bar.top, bar.right, bar.bottom};
        if (2 * a + bar.left < end.left)
          bar.right = ClampToInt(int64_t(bar.right) - w);
        else
          hideEnd = true;
      }
      if (useStart) {
        const int w = SpanX(start);
        start = {bar.left, bar.top, ClampToInt(int64_t(bar.left) + w), bar.bottom};
        if (start.right < bar.right - 2 * a)
          bar.left = ClampToInt(int64_t(bar.left) + w);
        else
          hideStart = true;
      }
      break;
    }
    case 2:
      bar.right = ClampToInt(int64_t(r.left) + in.vertBarWidth);
      out.remaining = r;
      out.remaining.left = bar.right;
      out.grown = {in.vertBarWidth, 0};
      if (in.yield.start) bar.top = ClampToInt(int64_t(bar.top) + in.horzBarHeight);
      if (in.yield.end) bar.bottom = ClampToInt(int64_t(bar.bottom) - in.horzBarHeight);
      // A bar at the left has no free end for companions: they are hidden, not left behind
      // at a place of an earlier layout.
      hideStart = useStart;
      hideEnd = useEnd;
      break;
    // Any side other than 0, 1 and 2 docks at the right.
    default: {
      bar.left = ClampToInt(int64_t(r.right) - in.vertBarWidth);
      out.remaining = r;
      out.remaining.right = bar.left;
      out.grown = {in.vertBarWidth, 0};
      if (in.yield.start) bar.top = ClampToInt(int64_t(bar.top) + in.horzBarHeight);
      if (in.yield.end) bar.bottom = ClampToInt(int64_t(bar.bottom) - in.horzBarHeight);
      const int64_t a = in.arrowHeight;
      if (useEnd) {
        const int h = SpanY(end);
        end = {bar.left, ClampToInt(int64_t(bar.bottom) - h), bar.right, bar.bottom};
        if (2 * a + bar.top < end.top)
          bar.bottom = ClampToInt(int64_t(bar.bottom) - h);
        else
          hideEnd = true;
      }
      if (useStart) {
        const int h = SpanY(start);
        start = {bar.left, bar.top, bar.right, ClampToInt(int64_t(bar.top) + h)};
        if (start.bottom < bar.bottom - 2 * a)
          bar.top = ClampToInt(int64_t(bar.top) + h);
        else
          hideStart = true;
      }
      break;
    }
  }
  out.bar = bar;
  // Answers an empty place when nothing is being moved or the window does not exist. Hiding wins
  // over placing, and a move is asked for only when the rectangle changes.
  const auto place = [&](const ScrollBarDockCompanion& c, bool use, bool hidden, const IntRect& rect) {
    ScrollBarDockPlace p;
    if (!in.placing || !c.exists) return p;
    if (c.hide || hidden) {
      p.hide = true;
    } else if (use && !(rect == c.rect)) {
      p.place = true;
      p.rect = rect;
    } else {
      p.rect = c.rect;
    }
    return p;
  };
  out.start = place(in.start, useStart, hideStart, start);
  out.end = place(in.end, useEnd, hideEnd, end);
  return out;
}

IntSize ItemsPerPage(IntSize itemSize, IntSize dataSize) {
  const auto axis = [](int item, int data) {
    if (item <= 0) return 0;
    return std::max(std::max(data, 0) / item, 1);
  };
  return {axis(itemSize.cx, dataSize.cx), axis(itemSize.cy, dataSize.cy)};
}

namespace {

// One axis of the visible range: first and last index.
void VisibleAxis(int total, int perPage, int pos, int mode, int& first, int& last) {
  const int64_t count = mode == kScrollNone ? total : std::min(total, perPage);
  int64_t f = pos, l = int64_t(pos) + count;
  // At position 95 of 100 with 10 a page, the last index 105 is cut to 99. An empty axis at 0
  // gives 0 for both, the same as a single item, so the total must be checked separately.
  if (mode == kScrollPixels || mode == kScrollItems) {
    if (l >= total) l = int64_t(total) - 1;
    if (l < f) l = f;
  } else if (mode == kScrollVirtual) {
    l -= f;
    f = 0;
  }
  first = ClampToInt(f);
  last = ClampToInt(l);
}

}  // namespace

IntRect VisibleItemRange(IntSize total, IntSize perPage, IntPoint pos, int hMode, int vMode) {
  IntRect r;
  VisibleAxis(total.cx, perPage.cx, pos.x, hMode, r.left, r.right);
  VisibleAxis(total.cy, perPage.cy, pos.y, vMode, r.top, r.bottom);
  return r;
}

int VirtualThumbPosition(bool atBegin, bool atEnd) {
  if (atBegin && atEnd) return -1;
  if (atBegin) return 0;
  // This equals kMaxBarMaximum, and the middle position below is exactly half of it.
  if (atEnd) return 0x7FFFFFFE;
  return 0x3FFFFFFF;
}

ItemAxisBar ItemAxisBarRecord(int mode, int total, int page, bool needed, int client, int range,
                              int otherBarExtra, bool virtualAtBegin, bool virtualAtEnd) {
  ItemAxisBar bar;
  const int64_t t = total < 0 ? INT_MAX : total;
  switch (mode) {
    case kScrollPixels:
      bar.enable = needed;
      if (needed) {
        bar.write = true;
        // The maximum is the last position, hence one less than the total: 500 pixels and 16 extra
        // give 515. The sum is in 64 bits, so a total of INT_MAX is capped instead of wrapping.
        bar.max = int(std::min<int64_t>(t - 1 + otherBarExtra, kMaxBarMaximum));
        bar.page = std::max(client, 0);
        bar.fallbackMax = range;
      }
      break;
    case kScrollItems:
      // Items ignore needed and compare the page with the total: 50 items at 10 a page give a
      // maximum of 49. When all fit, the bar stays off.
      if (page < t) {
        bar.enable = bar.write = true;
        bar.max = int(std::min<int64_t>(t - 1, kMaxBarMaximum));
        bar.page = std::max(page, 0);
        bar.fallbackMax = ClampToInt(t);
      }
      break;
    case kScrollVirtual: {
      const int thumb = VirtualThumbPosition(virtualAtBegin, virtualAtEnd);
      // A thumb of -1 leaves the default record, a disabled bar that is not written.
      if (thumb >= 0) {
        bar.enable = bar.write = bar.setPos = true;
        bar.max = kMaxBarMaximum;
        bar.page = std::max(page, 0);
        bar.pos = thumb;
        bar.fallbackMax = ClampToInt(t);
      }
      break;
    }
    default:
      break;
  }
  return bar;
}

}  // namespace kv::toolkit
