// Filling and stroking paths: hairlines walked segment by segment, wide strokes and fills
// scan converted and handed to the compositing pipe row by row.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "engine/core/base/ErrorReport.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterFlatPath.h"
#include "engine/rasterizer/RasterPageBudget.h"
#include "engine/rasterizer/RasterSpanScanner.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterizerImp.h"

// Picks between a one-pixel hairline and an outlined stroke from the line width as it appears on
// the device. Widths passed to strokeOutlined are in user space, before the matrix.
RasterErrorCode Rasterizer::stroke(RasterVectorPath* path) {
  RasterDrawState* st = state;
  // This comes before the empty path test, so an invisible stroke of an empty path gives rasterOk
  // and not emptyPath.
  if (roundToInt(st->strokeAlpha * 255) == 0) return rasterOk;
  if (path->length == 0) return emptyPath;
  const double* m = st->matrix;
  double a = std::fabs(m[0]), b = std::fabs(m[1]), c = std::fabs(m[2]), d = std::fabs(m[3]);
  // Estimates the smaller device scale from the dominant pair of matrix terms, so a quarter turn
  // works too. Both 2, 0, 0, 3 and 0, 2, -3, 0 give s = 2.
  double s = a * d >= b * c ? std::fmin(a, d) : std::fmin(b, c);
  double t = s * st->lineWidth;
  // Thin lines are raised to the minimum width, converted back to user space. With s = 2,
  // minLineWidth 1 and lineWidth 0.25, t is 0.5 and the stroke is made 0.5 wide, one device pixel.
  // Testing s > 0 first keeps the division valid.
  if (s > 0 && minLineWidth > t) {
    strokeOutlined(path, minLineWidth / s);
  } else if (bitmap->mode != mono1) {
    if (st->lineWidth == 0) {
      strokeHairline(path);
    } else {
      strokeOutlined(path, st->lineWidth);
    }
  } else if (t < 1.001) {
    strokeHairline(path);
  } else {
    strokeOutlined(path, st->lineWidth);
  }
  return rasterOk;
}

// Returns the path itself when there is no dash pattern, null when nothing is left to draw, or
// else a new path the caller must delete. Callers therefore compare the result with their own path
// before deleting.
RasterVectorPath* Rasterizer::dashForStroke(RasterVectorPath* path) {
  if (state->dashCount <= 0) return path;
  RasterVectorPath* flat = nullptr;
  const RasterVectorPath* src = path;
  // Dashing runs on straight segments, so a path with curves is flattened into a temporary copy
  // first.
  if (path->curveCount > 0) {
    flat = flattenForDash(state->flatness, path, state);
    if (flat->length == 0) {
      delete flat;
      return nullptr;
    }
    src = flat;
  }
  RasterVectorPath* dashed = dashPath(src);
  delete flat;
  if (dashed->length == 0) {
    delete dashed;
    return nullptr;
  }
  return dashed;
}

// Draws each flattened segment as a run of pixels per row, with neighbouring rows meeting without
// overlap so that a translucent line is not painted twice where they join.
void Rasterizer::strokeHairline(RasterVectorPath* path) {
  RasterVectorPath* p = dashForStroke(path);
  if (!p) return;
  std::unique_ptr<RasterFlatPath> flat(new RasterFlatPath(*p, state->matrix, state->flatness));
  if (p != path) delete p;
  RasterCompositePipe pipe;
  preparePipe(&pipe, &state->strokeColor, roundToInt(state->strokeAlpha * 255), true, false);
  RasterClipRegion* clip = state->clip;
  for (int i = 0; i < flat->length; ++i) {
    const RasterFlatSegment& seg = flat->segs[i];
    double xa = seg.x0, ya = seg.y0, xb = seg.x1, yb = seg.y1;
    // Orders the ends from top to bottom so the row loops can count upwards. The slope is the same
    // either way.
    if (seg.y1 < seg.y0) {
      xa = seg.x1;
      ya = seg.y1;
      xb = seg.x0;
      yb = seg.y0;
    }
    int yA = floorToInt(ya), yB = floorToInt(yb);
    int xA = floorToInt(xa), xB = floorToInt(xb);
    RasterClipTestResult r = clip->testRect(xA < xB ? xA : xB, yA, xA < xB ? xB : xA, yB);
    if (r == allOutside) continue;
    bool noClip = r == allInside;
    // A segment within one pixel row is a single span, which also keeps horizontal lines away from
    // the slope arithmetic.
    if (yA == yB) {
      drawHairlineSpan(&pipe, xA < xB ? xA : xB, xA < xB ? xB : xA, yA, noClip);
      continue;
    }
    double x0 = seg.x0, y0 = seg.y0, dxdy = seg.dxdy;
    // Rows above the clip are skipped by moving the start along the line. For a line from (0, 0)
    // with dxdy 2 and yMinI = 5, xA becomes 10.
    if (yA < clip->yMinI) {
      yA = clip->yMinI;
      xA = floorToInt((yA - y0) * dxdy + x0);
    }
    if (yB > clip->yMaxI) {
      yB = clip->yMaxI;
      xB = floorToInt((yB - y0) * dxdy + x0);
    }
    if (xA <= xB) {
      for (int y = yA; y <= yB; ++y) {
        // xN is the column where the line enters the next row, and this row stops just before it.
        // From (0, 0) with dxdy 3, row 0 paints 0 to 2 and row 1 starts at 3. The last row uses xB
        // + 1 so that it ends on xB.
        int xN = y < yB ? floorToInt((y + 1 - y0) * dxdy + x0) : xB + 1;
        // A steep line can stay in the same column; the row then still gets that one pixel instead
        // of an empty span.
        drawHairlineSpan(&pipe, xA, xN == xA ? xA : xN - 1, y, noClip);
        xA = xN;
      }
    } else {
      for (int y = yA; y <= yB; ++y) {
        // Mirror image of the loop above for lines running left: the row ends just right of xN,
        // and xB - 1 makes the last row reach xB.
        int xN = y < yB ? floorToInt((y + 1 - y0) * dxdy + x0) : xB - 1;
        drawHairlineSpan(&pipe, xN == xA ? xA : xN + 1, xA, y, noClip);
        xA = xN;
      }
    }
  }
}

// The column limits are applied even with noClip, which skips just the clip paths. Coverage of 255
// is written first because the pipe was prepared to read it.
void Rasterizer::drawHairlineSpan(const RasterCompositePipe* pipe, int x0, int x1, int y, bool noClip) {
  RasterClipRegion* clip = state->clip;
  if (x1 > clip->xMaxI) x1 = clip->xMaxI;
  if (x0 < clip->xMinI) x0 = clip->xMinI;
  if (x1 < x0) return;
  memset(lineBuffer + x0, 255, (size_t)(x1 - x0 + 1));
  if (noClip || clip->clipSpan(lineBuffer, y, x0, x1)) {
    pipe->runFunction(this, pipe, x0, x1, y, lineBuffer + x0, nullptr);
  }
}

// Turns the stroke into an area and paints it like a fill. The scanner must be limited before the
// path is added and checked for a stop before finish, the same order as in fillWithColor.
void Rasterizer::strokeOutlined(RasterVectorPath* path, double width) {
  RasterVectorPath* p = dashForStroke(path);
  if (!p) return;
  RasterClipRegion* clip = state->clip;
  bool aa = vectorAntialias && !inShading;
  // The 0 stands where a fill passes its even-odd flag, so overlapping parts of the stroke do not
  // cancel out.
  RasterSpanScanner scanner(0, aa, clip->yMinI, clip->yMaxI, clip->xMinI, clip->xMaxI);
  limitScanner(scanner);
  scanner.addStrokedPath(*p, state, state->lineCap, state->lineJoin, state->strokeAdjust, state->flatness,
                         width, state->miterLimit);
  if (p != path) delete p;
  if (droppedScanner(scanner)) return;
  scanner.finish();
  paintScanner(scanner, &state->strokeColor, roundToInt(state->strokeAlpha * 255));
}

RasterErrorCode Rasterizer::fill(RasterVectorPath* path, bool eo) {
  if (roundToInt(state->fillAlpha * 255) == 0) return rasterOk;
  return fillWithColor(path, eo, &state->fillColor, state->fillAlpha);
}

// Fills with a given colour and alpha, leaving early for fills that would show nothing before the
// cost of scan conversion is paid. The scanner holds the geometry, paintScanner the painting.
RasterErrorCode Rasterizer::fillWithColor(RasterVectorPath* path, bool eo, const RasterPixelColor* color,
                                          double alpha) {
  if (roundToInt(alpha * 255) == 0) return rasterOk;
  RasterBlendFunction blend = state->blendFunction;
  // The shortcut needs full alpha and a blend function, and looks at the colour on mono8 and rgb8
  // targets; other cases take the normal route.
  if (blend && alpha == 1.0) {
    const unsigned char* c = *color;
    // Blends that cannot change the target: darkening with white, lightening with black.
    if (blend == rasterBlendDarken || blend == rasterBlendMultiply) {
      if ((bitmap->mode == mono8 && c[0] > 253) ||
          (bitmap->mode == rgb8 && c[0] > 253 && c[1] > 253 && c[2] > 253)) {
        return rasterOk;
      }
    } else if (blend == rasterBlendLighten) {
      if ((bitmap->mode == mono8 && c[0] == 0) ||
          (bitmap->mode == rgb8 && c[0] == 0 && c[1] == 0 && c[2] == 0)) {
        return rasterOk;
      }
    }
  }
  if (path->length == 0) return emptyPath;
  if (isPathOutsideClip(path)) return rasterOk;
  // The result may be the same path with hints added, or a new thin bar. The latter belongs to
  // this method and is deleted once the scanner has taken it in.
  RasterVectorPath* p = adjustThinFill(path);
  RasterClipRegion* clip = state->clip;
  bool aa = vectorAntialias && !inShading;
  RasterSpanScanner scanner(eo, aa, clip->yMinI, clip->yMaxI, clip->xMinI, clip->xMaxI);
  limitScanner(scanner);
  scanner.addFilledPath(*p, state->matrix, state->flatness);
  if (p != path) delete p;
  if (droppedScanner(scanner)) return rasterOk;
  scanner.finish();
  paintScanner(scanner, color, roundToInt(alpha * 255));
  return rasterOk;
}

// Must run before a path is added, since it gives the scanner the cancel signal and the memory
// limit that can stop it while it collects crossings.
void Rasterizer::limitScanner(RasterSpanScanner& scanner) {
  scanner.cancel = cancel;
  // The crossings are held only while the path is painted: what the page holds at the
  // moment leaves the rest to them.
  if (budget) scanner.limitToBudget(budget->available());
}

// Tells the caller to give up on a stopped scanner. A cancelled draw is left unreported, and the
// budget is asked about a first drop just when the draw was not cancelled.
bool Rasterizer::droppedScanner(const RasterSpanScanner& scanner) {
  if (!scanner.stopped) return false;
  if (!renderAborted(cancel) && budget && budget->firstDrop(RasterPageBudget::dropPath))
    reportError(errSyntaxError, -1, "Path is beyond the page's memory budget; not drawn");
  return true;
}

// Sends a finished scanner to the pipe row by row. Solid spans without clip paths go out with no
// coverage pointer; antialiased rows pass through aaBuffer and clipped solid spans through
// lineBuffer.
void Rasterizer::paintScanner(RasterSpanScanner& scanner, const RasterPixelColor* color, int alphaIn) {
  RasterClipRegion* clip = state->clip;
  bool aa = scanner.antialias != 0;
  int bx0, by0, bx1, by1;
  // An antialiased scanner counts four scan rows to a pixel row, as rowWork shows, so its own
  // limits are not pixels and the pixel box is asked for instead.
  if (aa) {
    scanner.getCoverageBox(bx0, by0, bx1, by1);
  } else {
    bx0 = scanner.xMin;
    by0 = scanner.yMin;
    bx1 = scanner.xMax;
    by1 = scanner.yMax;
  }
  if (bx0 > bx1 || by0 > by1) return;
  RasterClipTestResult r = clip->testRect(bx0, by0, bx1, by1);
  if (r == allOutside) return;
  RasterCompositePipe pipe;
  long long work = 0;
  if (r == partial) {
    int ya = by0 > clip->yMinI ? by0 : clip->yMinI, yb = by1 < clip->yMaxI ? by1 : clip->yMaxI;
    int xa = bx0 > clip->xMinI ? bx0 : clip->xMinI, xb = bx1 < clip->xMaxI ? bx1 : clip->xMaxI;
    bool paths = clip->length > 0;
    // The coverage flag has to agree with the runs below: it is false just when spans are sent
    // with a null coverage pointer.
    preparePipe(&pipe, color, alphaIn, aa || paths, false);
    for (int y = ya; y <= yb; ++y) {
      // The poll can end the painting between rows; rows already painted stay on the bitmap.
      if (pollRowWork(&work, rowWork(scanner, y, xa, xb))) break;
      if (!aa) {
        int x0, x1;
        // The scanner hands out the spans of a row one after another, and a span wholly outside
        // the clip columns is skipped without ending the row.
        while (scanner.nextSpan(y, x0, x1)) {
          if (x0 < xa) x0 = xa;
          if (x1 > xb) x1 = xb;
          if (x0 > x1) continue;
          if (paths) {
            memset(lineBuffer + x0, 255, (size_t)(x1 - x0 + 1));
            if (clip->clipSpan(lineBuffer, y, x0, x1)) {
              pipe.runFunction(this, &pipe, x0, x1, y, lineBuffer + x0, nullptr);
            }
          } else {
            pipe.runFunction(this, &pipe, x0, x1, y, nullptr, nullptr);
          }
        }
      } else {
        int x0, x1;
        scanner.renderAARow(aaBuffer, x0, x1, y);
        // With clip paths, clipAARow applies the clip to the row; with a bare rectangle, narrowing
        // the columns is enough.
        if (paths) {
          clip->clipAARow(aaBuffer, x0, x1, y);
        } else {
          if (x0 < xa) x0 = xa;
          if (x1 > xb) x1 = xb;
        }
        if (x0 <= x1) emitCoverageRow(&pipe, x0, x1, y);
      }
    }
  } else {
    // The area lies wholly inside the clip, so spans go out uncut and solid ones need no coverage.
    preparePipe(&pipe, color, alphaIn, aa, false);
    for (int y = by0; y <= by1; ++y) {
      if (pollRowWork(&work, rowWork(scanner, y, bx0, bx1))) break;
      int x0, x1;
      if (!aa) {
        while (scanner.nextSpan(y, x0, x1)) pipe.runFunction(this, &pipe, x0, x1, y, nullptr, nullptr);
      } else {
        scanner.renderAARow(aaBuffer, x0, x1, y);
        if (x0 <= x1) emitCoverageRow(&pipe, x0, x1, y);
      }
    }
  }
}

// Estimates the cost of one pixel row for pollRowWork, so that a narrow row with many crossings
// counts as much as a wide one.
long long Rasterizer::rowWork(const RasterSpanScanner& scanner, int y, int x0, int x1) {
  // The crossings of the scan rows of pixel row y, walked once each, and its pixels.
  int first = scanner.antialias ? 4 * y : y, last = scanner.antialias ? 4 * y + 3 : y;
  first = std::max(first, scanner.yMin);
  last = std::min(last, scanner.yMax);
  long long crossings = 0;
  // rowIndex holds running offsets, so a difference gives the crossings in a range. With yMin = 40
  // and rows 40 to 43 that is rowIndex[4] - rowIndex[0].
  if (scanner.rowIndex && first <= last)
    crossings = scanner.rowIndex[last - scanner.yMin + 1] - scanner.rowIndex[first - scanner.yMin];
  return crossings + (x1 >= x0 ? (long long)x1 - x0 + 1 : 0);
}

// Recognises simple shapes of two to five points when stroke adjustment is on. A shape collapsed
// to a line becomes a thin bar in a new path, a real four-sided one gets adjustment hints on the
// caller's own path, and the rest come back unchanged.
RasterVectorPath* Rasterizer::adjustThinFill(RasterVectorPath* path) {
  if (!state->strokeAdjust || path->hintCount > 0) return path;
  const int n = path->length;
  const unsigned char* f = path->flags;
  const RasterPathPoint* p = path->points;
  if (!((n == 2) || (n == 3 && f[1] == 0) || (n == 4 && f[1] == 0 && f[2] == 0) ||
        (n == 5 && f[1] == 0 && f[2] == 0 && f[3] == 0))) {
    return path;
  }
  auto eq = [&](int i, int j) {
    return std::fabs(p[i].x - p[j].x) < 0.001 && std::fabs(p[i].y - p[j].y) < 0.001;
  };
  bool closedFirst = (f[0] & rasterPathClosed) != 0;
  // Line shapes are two points, three that return to the start, or a four-sided shape with a pair
  // of opposite sides of no length, such as (0,0), (0,0), (9,0), (9,0).
  bool line = n == 2 || (n == 3 && (closedFirst || eq(0, 2))) ||
              ((n == 4 || (n == 5 && closedFirst)) && ((eq(0, 1) && eq(2, 3)) || (eq(0, 3) && eq(1, 2))));
  if (!line) {
    if (n == 4 && !closedFirst) {
      // An open four-point shape is closed in place, so the caller's path changes. Triangles and
      // unclosed five-point shapes are returned as they are.
      path->close(false);
    } else if (!(n == 5 && closedFirst)) {
      return path;
    }
    // The hints pair opposite sides: 0 with 2, and 1 with 3.
    path->addStrokeAdjustHint(0, 2, 0, 4);
    path->addStrokeAdjustHint(1, 3, 0, 4);
    return path;
  }
  const double* m = state->matrix;
  // d is the device length of the user vector (1, 1), used to size the bar in user space. The
  // identity gives d = 1.414 and a half width h of 0.1; a scale of 2 halves h to 0.05, the same
  // width on the device.
  double d = std::sqrt((m[2] + m[0]) * (m[2] + m[0]) + (m[3] + m[1]) * (m[3] + m[1]));
  double h = d < 0.001 ? 0 : 0.1414 / d;
  // In a collapsed four-sided shape point 2 is the far end whichever pair of sides vanished, while
  // point 1 may coincide with point 0.
  RasterPathPoint P = p[0], Q = n <= 3 ? p[1] : p[2];
  double L = pointDistance(Q.x - P.x, Q.y - P.y);
  // The offset is the line's direction turned by a right angle and scaled to length h. From (0, 0)
  // to (10, 0) with h = 0.1, k is 0.01, ox 0 and oy 0.1, so the bar spans y from -0.1 to 0.1. A
  // line of almost no length gets no offset, which avoids dividing by zero.
  double k = L < 0.001 ? 0 : h / L;
  double ox = k * (Q.y - P.y), oy = k * (Q.x - P.x);
  RasterVectorPath* bar = new RasterVectorPath();
  bar->moveTo(P.x + ox, P.y - oy);
  bar->lineTo(Q.x + ox, Q.y - oy);
  bar->lineTo(Q.x - ox, Q.y + oy);
  bar->lineTo(P.x - ox, P.y + oy);
  bar->close(true);
  bar->addStrokeAdjustHint(0, 2, 0, 4);
  bar->addStrokeAdjustHint(1, 3, 0, 4);
  return bar;
}

// A cheap test on the bounding box of the path's points. It may answer false for a path that
// misses the clip, which costs time but loses no paint. An empty path is not called outside.
bool Rasterizer::isPathOutsideClip(RasterVectorPath* path) {
  if (path->length == 0) return false;
  double x0 = path->points[0].x, x1 = x0, y0 = path->points[0].y, y1 = y0;
  for (int i = 1; i < path->length; ++i) {
    x0 = std::fmin(x0, path->points[i].x);
    x1 = std::fmax(x1, path->points[i].x);
    y0 = std::fmin(y0, path->points[i].y);
    y1 = std::fmax(y1, path->points[i].y);
  }
  const double* m = state->matrix;
  double xs[4], ys[4];
  // The four corners are mapped because rotation or skew can make any of them the extreme one.
  transformPoint(m, x0, y0, xs[0], ys[0]);
  transformPoint(m, x1, y0, xs[1], ys[1]);
  transformPoint(m, x0, y1, xs[2], ys[2]);
  transformPoint(m, x1, y1, xs[3], ys[3]);
  double dx0 = xs[0], dx1 = xs[0], dy0 = ys[0], dy1 = ys[0];
  for (int i = 1; i < 4; ++i) {
    dx0 = std::fmin(dx0, xs[i]);
    dx1 = std::fmax(dx1, xs[i]);
    dy0 = std::fmin(dy0, ys[i]);
    dy1 = std::fmax(dy1, ys[i]);
  }
  return state->clip->testRect(floorToInt(dx0), floorToInt(dy0), floorToInt(dx1), floorToInt(dy1)) ==
         allOutside;
}

// Tells whether a box could leave a mark, given the clip and the bitmap. The optional matrix is
// applied before the state's own; without it the box is taken as user space.
bool Rasterizer::isBoxVisible(bool forStroke, const double* matrix, double x0, double y0, double x1,
                              double y1) {
  RasterDrawState* st = state;
  if (st->clip->isEmpty()) return false;
  if (forStroke && st->lineWidth != 0) {
    // Finds how far a stroke can reach beyond the box, as a multiple of the line width: half for
    // the sides, 0.707 for the corner of a projecting cap, and half the miter limit for a mitred
    // join. Width 4 with miter limit 10 gives f = 5 and a margin e of 21.
    double f = st->lineCap == 2 ? 0.707 : 0.5;
    if (st->lineJoin == 0) f = std::fmax(f, st->miterLimit * 0.5);
    double e = st->lineWidth * f + 1;
    // The corners may come in either order, so the box is grown outwards according to which side
    // is larger.
    if (x0 <= x1) {
      x0 -= e;
      x1 += e;
    } else {
      x0 += e;
      x1 -= e;
    }
    if (y0 <= y1) {
      y0 -= e;
      y1 += e;
    } else {
      y0 += e;
      y1 -= e;
    }
  }
  double m[6];
  const double* s = st->matrix;
  if (matrix) {
    const double* a = matrix;
    // Multiplies the two matrices so that a point goes through the given one first and the state's
    // second.
    m[0] = a[0] * s[0] + a[1] * s[2];
    m[1] = a[0] * s[1] + a[1] * s[3];
    m[2] = a[2] * s[0] + a[3] * s[2];
    m[3] = a[2] * s[1] + a[3] * s[3];
    m[4] = a[4] * s[0] + a[5] * s[2] + s[4];
    m[5] = a[4] * s[1] + a[5] * s[3] + s[5];
    // Holds extreme products within a fixed range before corners are computed from them.
    for (double& v : m) v = v < -1e10 ? -1e10 : (v > 1e10 ? 1e10 : v);
  } else {
    memcpy(m, s, sizeof(m));
  }
  double xs[4], ys[4];
  transformPoint(m, x0, y0, xs[0], ys[0]);
  transformPoint(m, x1, y0, xs[1], ys[1]);
  transformPoint(m, x0, y1, xs[2], ys[2]);
  transformPoint(m, x1, y1, xs[3], ys[3]);
  double dx0 = xs[0], dx1 = xs[0], dy0 = ys[0], dy1 = ys[0];
  for (int i = 1; i < 4; ++i) {
    dx0 = std::fmin(dx0, xs[i]);
    dx1 = std::fmax(dx1, xs[i]);
    dy0 = std::fmin(dy0, ys[i]);
    dy1 = std::fmax(dy1, ys[i]);
  }
  if (st->clip->testRect(floorToInt(dx0), floorToInt(dy0), floorToInt(dx1), floorToInt(dy1)) == allOutside) {
    return false;
  }
  // The clip test alone does not settle it; the box must also reach the bitmap. Touching an edge
  // counts as visible, so dx0 equal to the width still passes.
  if (dx1 < 0 || dx0 > bitmap->width || dy1 < 0) return false;
  return dy0 <= bitmap->height;
}
