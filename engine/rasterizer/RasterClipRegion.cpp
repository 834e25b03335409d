/*
 * Keeps a clip as a real-valued rectangle, its inclusive pixel bounds and a list of path scanners,
 * and cuts drawing to their intersection. Axis-parallel rectangles narrow the bounds alone, while
 * other paths add a scanner as well. Queries look at the bounds first and, apart from testRect,
 * then ask the scanners in turn. With antialias set the scanners use a grid four times finer in
 * each direction, so testPoint and clipSpan multiply pixel coordinates by 4. length has to match
 * the number of scanners in paths.
 */
#include "engine/rasterizer/RasterClipRegion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/rasterizer/RasterPageBudget.h"
#include "engine/rasterizer/RasterSpanScanner.h"
#include "engine/rasterizer/RasterizerImp.h"

// Corners may come in either order. Pixel bounds are inclusive: xMin 2.5 starts at pixel 2, xMax
// 10 ends at pixel 9 and xMax 10.5 at pixel 10.
RasterClipRegion::RasterClipRegion(int antialias, double x0, double y0, double x1, double y1)
    : antialias(antialias), length(0) {
  xMin = std::min(x0, x1);
  xMax = std::max(x0, x1);
  yMin = std::min(y0, y1);
  yMax = std::max(y0, y1);
  xMinI = floorToInt(xMin);
  yMinI = floorToInt(yMin);
  xMaxI = ceilToInt(xMax) - 1;
  yMaxI = ceilToInt(yMax) - 1;
}

RasterClipRegion::RasterClipRegion(const RasterClipRegion& o) = default;

RasterClipRegion::~RasterClipRegion() = default;

// Crossed bounds, minimum above maximum, mark the clip as empty.
void RasterClipRegion::setEmpty() {
  xMin = yMin = 1;
  xMax = yMax = 0;
  xMinI = yMinI = 1;
  xMaxI = yMaxI = -1;
  paths.clear();
  paths.shrink_to_fit();
  length = 0;
}

int RasterClipRegion::clipToRect(double x0, double y0, double x1, double y1) {
  double lo = std::min(x0, x1), hi = std::max(x0, x1);
  if (lo > xMin) {
    xMin = lo;
    xMinI = floorToInt(lo);
  }
  if (hi < xMax) {
    xMax = hi;
    xMaxI = ceilToInt(hi) - 1;
  }
  lo = std::min(y0, y1);
  hi = std::max(y0, y1);
  if (lo > yMin) {
    yMin = lo;
    yMinI = floorToInt(lo);
  }
  if (hi < yMax) {
    yMax = hi;
    yMaxI = ceilToInt(hi) - 1;
  }
  if (isEmpty()) setEmpty();
  return 0;
}

// Returns 1 when the scanner was stopped or its bytes could not be charged, and 0 otherwise, even
// if the clip ends up empty.
int RasterClipRegion::clipToPath(const RasterVectorPath& path, const double* m, int evenOdd, double flatness,
                                 RasterPageBudget* budget, RenderCancel* cancel) {
  const RasterPathPoint* p = path.points;
  // An axis-parallel rectangle only shrinks the rectangle: no scanner.
  bool rectShape = false;
  if (path.length == 4 ||
      (path.length == 5 && std::fabs(p[4].x - p[0].x) < 0.01 && std::fabs(p[4].y - p[0].y) < 0.01)) {
    rectShape =
        !(path.flags[1] & rasterPathCurve) && !(path.length == 5 && (path.flags[2] & rasterPathCurve));
  }
  if (rectShape) {
    double x[4], y[4];
    for (int i = 0; i < 4; ++i) transformPoint(m, p[i].x, p[i].y, x[i], y[i]);
    // Corners are compared exactly after the transform, for either starting direction. A quarter
    // turn can still pass; a slanted rectangle goes on to the scanner.
    if ((x[0] == x[1] && x[2] == x[3] && y[0] == y[3] && y[1] == y[2]) ||
        (y[0] == y[1] && y[2] == y[3] && x[0] == x[3] && x[1] == x[2])) {
      clipToRect(std::min(std::min(x[0], x[1]), std::min(x[2], x[3])),
                 std::min(std::min(y[0], y[1]), std::min(y[2], y[3])),
                 std::max(std::max(x[0], x[1]), std::max(x[2], x[3])),
                 std::max(std::max(y[0], y[1]), std::max(y[2], y[3])));
      return 0;
    }
  }
  if (path.length == 0) {
    setEmpty();
    return 0;
  }
  if (isEmpty()) return 0;
  RasterSpanScanner* scanner = new RasterSpanScanner(evenOdd, antialias, yMinI, yMaxI, xMinI, xMaxI);
  scanner->cancel = cancel;
  if (budget) scanner->limitToBudget(budget->available());
  scanner->addFilledPath(path, m, flatness);
  if (!scanner->stopped) scanner->finish();
  // Read once, so that the deleter below gives back exactly what is charged here.
  long long bytes = scanner->heldBytes();
  if (scanner->stopped || (budget && !budget->charge(bytes))) {
    // Aborted, or more than the page can hold: an empty clip draws nothing, where dropping
    // the clip would paint over what it was to hide.
    bool aborted = renderAborted(scanner->cancel);
    delete scanner;
    if (!aborted && budget && budget->firstDrop(RasterPageBudget::dropClip))
      reportError(errSyntaxError, -1, "Clip path is beyond the page's memory budget; nothing is drawn in it");
    setEmpty();
    return 1;
  }
  if (budget) {
    // The deleter keeps a plain pointer to the budget, which must outlive every holder of this
    // scanner.
    paths.emplace_back(scanner, [budget, bytes](RasterSpanScanner* s) {
      budget->release(bytes);
      delete s;
    });
  } else {
    paths.emplace_back(scanner);
  }
  ++length;
  int bx0, by0, bx1, by1;
  // An antialiased scanner counts in quarter pixels, so the pixel box comes from getCoverageBox
  // and not from its own bounds.
  if (antialias) {
    scanner->getCoverageBox(bx0, by0, bx1, by1);
  } else {
    bx0 = scanner->xMin;
    by0 = scanner->yMin;
    bx1 = scanner->xMax;
    by1 = scanner->yMax;
  }
  xMinI = std::max(xMinI, bx0);
  yMinI = std::max(yMinI, by0);
  xMaxI = std::min(xMaxI, bx1);
  yMaxI = std::min(yMaxI, by1);
  if (isEmpty()) {
    setEmpty();
    return 0;
  }
  // A box of pixels 10..20 limits the rectangle to 9..21, which still holds the whole of pixel 20.
  clipToRect(bx0 - 1.0, by0 - 1.0, bx1 + 1.0, by1 + 1.0);
  return 0;
}

// Pixel x1 is included, so the right edge is x1 + 1. Scanners are not asked: once there is one, a
// rectangle wholly within the bounds still reports partial.
RasterClipTestResult RasterClipRegion::testRect(int x0, int y0, int x1, int y1) const {
  if (isEmpty() || xMin >= x1 + 1.0 || xMax <= x0 || yMin >= y1 + 1.0 || yMax <= y0) {
    return allOutside;
  }
  if (xMin <= x0 && x1 + 1.0 <= xMax && yMin <= y0 && y1 + 1.0 <= yMax && length == 0) {
    return allInside;
  }
  return partial;
}

bool RasterClipRegion::testPoint(int x, int y) const {
  if (isEmpty() || x < xMinI || x > xMaxI || y < yMinI || y > yMaxI) return false;
  for (int i = 0; i < length; ++i) {
    // With antialias, one sub-sample, the first of four by four, speaks for the whole pixel.
    bool in = antialias ? paths[i]->testPoint(4 * x, 4 * y) : paths[i]->testPoint(x, y);
    if (!in) return false;
  }
  return true;
}

// line is indexed by x itself, not from x0. With bounds 4..7, a span 2..9 has bytes 2, 3, 8 and 9
// zeroed before the scanners are asked; the result tells whether a non-zero byte is left.
bool RasterClipRegion::clipSpan(unsigned char* line, int y, int x0, int x1) {
  if (isEmpty() || y < yMinI || y > yMaxI || x1 < xMinI || x0 > xMaxI) {
    if (x1 >= x0) memset(line + x0, 0, (size_t)(x1 - x0 + 1));
    return false;
  }
  if (xMinI >= x0) {
    memset(line + x0, 0, (size_t)(xMinI - x0));
    x0 = xMinI;
  }
  if (x1 >= xMaxI) {
    memset(line + xMaxI + 1, 0, (size_t)(x1 - xMaxI));
    x1 = xMaxI;
  }
  if (x1 < x0) return false;
  for (int i = 0; i < length; ++i) {
    bool rowIn =
        antialias ? paths[i]->clipSpan(line, 4 * y, 4 * x0, 4 * x1) : paths[i]->clipSpan(line, y, x0, x1);
    if (!rowIn) return false;
  }
  for (int x = x0; x <= x1; ++x) {
    if (line[x]) return true;
  }
  return false;
}

// Compares in quarter pixels, counting a sub-sample the edge touches as covered: xMax 9.75 gives
// 39 + 1 = 40, enough for pixel 9. Neither this nor clipAARow compares y with the bounds;
// clipAlphaRow does so before it calls.
bool RasterClipRegion::coversAARow(int x0, int x1, int y) const {
  if (4 * x0 < floorToInt(4 * xMin) || floorToInt(4 * xMax) + 1 < 4 * x1 + 4) return false;
  for (int i = 0; i < length; ++i) {
    if (!paths[i]->coversAARow(x0, x1, y)) return false;
  }
  return true;
}

// aaBuf holds four rows with four bits to a pixel. With xMin 2.5, e is 10: the bits before it are
// cleared and pixel 2 keeps its last two.
void RasterClipRegion::clipAARow(RasterBitmap* aaBuf, int& x0, int& x1, int y) {
  int width = aaBuf->width;
  int e = floorToInt(4 * xMin);
  if (e > width) e = width;
  if (4 * x0 < e) {
    for (int i = 0; i < 4; ++i) clearRowBits(aaBuf->row(i), width, (4 * x0) & ~7, e);
    x0 = floorToInt(xMin);
  }
  int c = floorToInt(4 * xMax) + 1;
  if (c < 0) c = 0;
  if (c < 4 * x1 + 4) {
    for (int i = 0; i < 4; ++i) clearRowBits(aaBuf->row(i), width, c, ((4 * x1 + 3) | 7) + 1);
    x1 = floorToInt(xMax);
  }
  for (int i = 0; i < length; ++i) paths[i]->clipAARow(aaBuf, x0, x1, y);
}

// Unlike clipSpan, this lets fractional edges weaken a byte: the clip is cut out of a full mask in
// aaBuf, whose coverage then scales line.
bool RasterClipRegion::clipAlphaRow(RasterBitmap* aaBuf, const unsigned char* aaAlphaTable,
                                    unsigned char* line, int y, int x0, int x1) {
  if (isEmpty() || y < yMinI || y > yMaxI || x1 < xMinI || x0 > xMaxI) {
    if (x1 >= x0) memset(line + x0, 0, (size_t)(x1 - x0 + 1));
    return false;
  }
  for (int i = 0; i < 4; ++i) memset(aaBuf->row(i), 0xFF, (size_t)std::abs(aaBuf->rowSize));
  int a = x0, b = x1;
  clipAARow(aaBuf, a, b, y);
  // The clip may begin beyond the span; std::min keeps the clearing from running past x1.
  if (a > x0) memset(line + x0, 0, (size_t)(std::min(a, x1 + 1) - x0));
  if (b < x1) {
    int from = std::max(b + 1, x0);
    memset(line + from, 0, (size_t)(x1 - from + 1));
  }
  bool any = false;
  // One pixel: its bytes scaled by the share of its sub-samples the clip leaves.
  auto scale = [&](int x) {
    int n = aaCoverage(aaBuf, x);
    if (n == 0) {
      line[x] = 0;
      return;
    }
    // Depends on coverage alone, so the result can be true although the bytes are zero.
    any = true;
    int g = aaAlphaTable[n];
    if (g < 255) {
      int v = line[x];
      line[x] = (unsigned char)(v == 255 ? g : divideBy255(v * g));
    }
  };
  const int last = std::min(b, x1);
  int x = std::max(a, x0);
  // Two pixels share a mask byte, so an odd x is done singly to let the blocks start on a whole
  // byte.
  if ((x & 1) && x <= last) scale(x++);
  // Sixteen pixels at once (eight bytes of each sub-sample row) where the clip covers them
  // wholly, leaving their bytes, or not at all.
  const int rs = aaBuf->rowSize;
  for (; x + 15 <= last; x += 16) {
    const unsigned char* p = aaBuf->data + (x >> 1);
    unsigned long long w0, w1, w2, w3;
    memcpy(&w0, p, 8);
    memcpy(&w1, p + rs, 8);
    memcpy(&w2, p + 2 * rs, 8);
    memcpy(&w3, p + 3 * rs, 8);
    // Full coverage leaves the bytes alone just when the table maps 16 to 255; otherwise they
    // still need scaling.
    if ((w0 & w1 & w2 & w3) == ~0ULL && aaAlphaTable[16] == 255) {
      any = true;
    } else if ((w0 | w1 | w2 | w3) == 0) {
      memset(line + x, 0, 16);
    } else {
      for (int k = 0; k < 16; ++k) scale(x + k);
    }
  }
  for (; x <= last; ++x) scale(x);
  return any;
}
