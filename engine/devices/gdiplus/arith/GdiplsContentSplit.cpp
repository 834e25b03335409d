/*
 * Cuts a bitmap into rectangles around its visible pixels by looking for fully transparent bands.
 * splitIntoContentRects asks for the longest empty run of columns or rows, cuts there, trims both
 * halves and recurses into each with the other direction first. Rectangles that cannot be cut go
 * to the caller's list. The pixels are only read.
 */
#include "engine/devices/gdiplus/arith/GdiplsContentSplit.h"

namespace {

bool rowHasContent(const GdiplsPixels& px, int y, int x0, int x1) {
  const unsigned char* p = px.row(y);
  for (int x = x0; x < x1; ++x)
    if (p[x * 4 + 3]) return true;
  return false;
}

bool columnHasContent(const GdiplsPixels& px, int x, int y0, int y1) {
  for (int y = y0; y < y1; ++y)
    if (px.row(y)[x * 4 + 3]) return true;
  return false;
}

const int splitMinSize = 600;
const int splitMargin = 200;
const int splitMaxDepth = 4;

}  // namespace

GdiplsRect trimToContent(const GdiplsPixels& px, const GdiplsRect& r) {
  int x1 = r.x + r.w, y1 = r.y + r.h;
  int top = r.y;
  while (top < y1 && !rowHasContent(px, top, r.x, x1)) ++top;
  // Past this test the top row is known to hold content, so the loops below stop at a real pixel.
  if (top == y1) return r;
  int bottom = y1 - 1;
  while (bottom > top && !rowHasContent(px, bottom, r.x, x1)) --bottom;
  int left = r.x;
  while (left < x1 && !columnHasContent(px, left, top, bottom + 1)) ++left;
  int right = x1 - 1;
  while (right > left && !columnHasContent(px, right, top, bottom + 1)) --right;
  return GdiplsRect{left, top, right - left + 1, bottom - top + 1};
}

namespace {

template <typename Empty>
int longestRun(int from, int to, Empty isEmpty) {
  int best = -1, bestLength = 0, start = -1;
  // The loop takes one step past the last index so that a run reaching the end is closed too. The
  // strict comparison below keeps the first of equally long runs.
  for (int i = from; i <= to; ++i) {
    if (i < to && isEmpty(i)) {
      if (start < 0) start = i;
      continue;
    }
    if (start >= 0 && i - start > bestLength) {
      best = start;
      bestLength = i - start;
    }
    start = -1;
  }
  return best;
}

}  // namespace

int findEmptyRowRun(const GdiplsPixels& px, const GdiplsRect& r) {
  if (r.w <= splitMinSize || r.h <= splitMinSize) return -1;
  return longestRun(r.y + splitMargin, r.y + r.h - splitMargin,
                    [&](int y) { return !rowHasContent(px, y, r.x, r.x + r.w); });
}

int findEmptyColumnRun(const GdiplsPixels& px, const GdiplsRect& r) {
  if (r.w <= splitMinSize || r.h <= splitMinSize) return -1;
  return longestRun(r.x + splitMargin, r.x + r.w - splitMargin,
                    [&](int x) { return !columnHasContent(px, x, r.y, r.y + r.h); });
}

int splitIntoContentRects(std::vector<GdiplsRect>& out, const GdiplsRect& r, int depth,
                          const GdiplsPixels& px) {
  if (depth > splitMaxDepth) {
    out.push_back(r);
    return 0;
  }
  // Even attempts look for columns, odd ones for rows. When the first direction has no run the
  // other is tried, and its pieces then start two levels deeper.
  for (int attempt = depth; attempt <= depth + 1; ++attempt) {
    if (attempt % 2 == 0) {
      int g = findEmptyColumnRun(px, r);
      if (g > 0) {
        // The cut falls on the first empty column, and trimming removes the run from the right
        // piece. With x 0, width 1000 and columns 400 to 499 empty, the left piece covers 0 to 399
        // and the right one starts at 400, trimmed to 500.
        splitIntoContentRects(out, trimToContent(px, GdiplsRect{r.x, r.y, g - r.x, r.h}), attempt + 1, px);
        splitIntoContentRects(out, trimToContent(px, GdiplsRect{g, r.y, r.w - (g - r.x), r.h}), attempt + 1,
                              px);
        return 1;
      }
    } else {
      int g = findEmptyRowRun(px, r);
      if (g > 0) {
        splitIntoContentRects(out, trimToContent(px, GdiplsRect{r.x, r.y, r.w, g - r.y}), attempt + 1, px);
        splitIntoContentRects(out, trimToContent(px, GdiplsRect{r.x, g, r.w, r.h - (g - r.y)}), attempt + 1,
                              px);
        return 1;
      }
    }
  }
  out.push_back(r);
  return 0;
}
