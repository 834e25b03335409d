// Stroke outlines: each segment of a stroked path becomes a closed polygon (body, join and
// caps) added straight to the scanner. All polygons turn the same way, so under the non-zero
// rule overlaps merge instead of cancelling.

#include <cmath>
#include <initializer_list>

#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/RasterSnapWindow.h"
#include "engine/rasterizer/RasterSpanScanner.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterizerImp.h"

namespace {

// Widens a path in user space and hands the scanner device-space edges. addStrokedPath stores the
// parameters and walks the points; each line, and each chord that addStrokedCurve cuts from a
// curve, goes through addStrokeSegment, which adds the body plus the cap or join at its start.
// Segments know each other only through members: the current point, the end side and direction of
// the previous segment, and the start side of the first. beginSubpathStroke must reset these
// before any segment, and endSubpathStroke needs them to close the ring or draw a dot.
const double bezierCircle = 0.55228475;  // control distance of a quarter circle, per radius

// Line join 0 asks for a miter and 1 for a round join, though either can fall back to a bevel;
// other values are bevels. joinNone leaves a plain start side.
enum JoinKind { joinNone, joinRound, joinBevel, joinMiter };

struct CornerPt {
  double x, y;
};

inline double dist2(CornerPt a, CornerPt b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

}  // namespace

void RasterSpanScanner::addStrokedPath(const RasterVectorPath& path, const RasterDrawState* state,
                                       int lineCap, int lineJoin, int adjust, double flatness, double width,
                                       double miterLimit) {
  strokeState = state;
  strokeLineCap = lineCap;
  strokeLineJoin = lineJoin;
  strokeAdjust = adjust;
  strokeFlatness = flatness;
  strokeWidth = width;
  strokeMiterLimit = miterLimit;
  if (width == 0) {
    reach = 0;
  } else {
    // reach bounds how far the outline can stray from the path, in user space, with the full width
    // as margin. For width 2 and miter limit 10 it is 20, while a miter tip lies at most 10 from
    // its corner. The corner of a projecting cap lies 1.414 half widths out.
    double r = 1;
    if (lineJoin == 0 && miterLimit > 1) r = miterLimit;
    if (lineCap == 2 && r < 1.414) r = 1.414;
    reach = r * width;
  }
  const RasterPathPoint* pts = path.points;
  const unsigned char* flags = path.flags;
  int n = path.length;
  bool closed = false;
  for (int i = 0; i < n; ++i) {
    unsigned char f = flags[i];
    if (f & rasterPathFirst) {
      closed = (f & rasterPathClosed) != 0;
      beginSubpathStroke(pts[i].x, pts[i].y);
    } else if ((f & rasterPathCurve) && i + 2 < n) {
      addStrokedCurve(segmentCount == 0 && !closed, (flags[i + 2] & rasterPathLast) && !closed, pts[i].x,
                      pts[i].y, pts[i + 1].x, pts[i + 1].y, pts[i + 2].x, pts[i + 2].y, flatness * flatness);
      i += 2;
    } else {
      addStrokeSegment(segmentCount == 0 && !closed, (f & rasterPathLast) && !closed, false, pts[i].x,
                       pts[i].y);
    }
    // After a curve, i stands on its third point, so the flag read here is that of the last point
    // consumed.
    if (flags[i] & rasterPathLast) endSubpathStroke(closed);
  }
}

bool RasterSpanScanner::strokeBoxOutside(double x0, double y0, double x1, double y1) const {
  const double* m = strokeState->matrix;
  double bx0 = (x0 < x1 ? x0 : x1) - reach, bx1 = (x0 < x1 ? x1 : x0) + reach;
  double by0 = (y0 < y1 ? y0 : y1) - reach, by1 = (y0 < y1 ? y1 : y0) + reach;
  // All four corners: under a rotation two opposite corners do not bound the device box.
  double xs[4], ys[4];
  transformPoint(m, bx0, by0, xs[0], ys[0]);
  transformPoint(m, bx1, by0, xs[1], ys[1]);
  transformPoint(m, bx0, by1, xs[2], ys[2]);
  transformPoint(m, bx1, by1, xs[3], ys[3]);
  // The comparison is in whole pixels, not scan units, and flooring matters left of zero: -0.2
  // belongs to pixel -1, outside a clip that starts at 0.
  int xMinD = floorToInt(xs[0]), xMaxD = xMinD, yMinD = floorToInt(ys[0]), yMaxD = yMinD;
  for (int k = 1; k < 4; ++k) {
    int fx = floorToInt(xs[k]), fy = floorToInt(ys[k]);
    if (fx < xMinD) xMinD = fx;
    if (fx > xMaxD) xMaxD = fx;
    if (fy < yMinD) yMinD = fy;
    if (fy > yMaxD) yMaxD = fy;
  }
  return xMaxD < clipXMin || xMinD > clipXMax || yMaxD < clipYMin || yMinD > clipYMax;
}

void RasterSpanScanner::beginSubpathStroke(double x, double y) {
  startX = currentX = x;
  startY = currentY = y;
  segmentCount = prevCulled = firstHidden = 0;
  firstBX = firstBY = firstAX = firstAY = 0;
  prevCX = prevCY = prevDX = prevDY = 0;
  prevUX = prevUY = prevWX = prevWY = 0;
  firstUX = firstUY = firstWX = firstWY = 0;
  // With the start point out of reach of the clip, the join that closes the ring there cannot show
  // and is skipped later.
  if (strokeBoxOutside(x, y, x, y)) firstHidden = 1;
}

// Adds the polygon A, B, C, D: A and B at the start, C and D at the end, A and D on the side of
// the direction turned a quarter from x towards y. From (0,0) to (10,0) with width 2 and no
// transform, these are (0,1), (0,-1), (10,-1), (10,1). With joinOnly it adds just the corner
// between the last segment and the first, whose saved start side takes the place of A and B.
void RasterSpanScanner::addStrokeSegment(bool startCap, bool endCap, bool joinOnly, double x, double y) {
  const double* m = strokeState->matrix;
  const double hw = strokeWidth * 0.5;
  const double k = bezierCircle;
  double px = currentX, py = currentY;

  CornerPt A, B, C = {0, 0}, D = {0, 0};
  double ux, uy, wx, wy;
  if (joinOnly) {
    if (firstHidden) return;
    A = {firstAX, firstAY};
    B = {firstBX, firstBY};
    ux = firstUX;
    uy = firstUY;
    wx = firstWX;
    wy = firstWY;
  } else {
    // A zero length would divide by zero below. Not counting it also lets the next real segment
    // take the start cap, and a subpath without any becomes a dot.
    if (x == px && y == py) return;
    if (strokeBoxOutside(px, py, x, y)) {
      // A skipped segment still moves the current point and counts, so the next one is not taken
      // for the first. prevCulled keeps that one from joining to a side that was not computed.
      currentX = x;
      currentY = y;
      prevCulled = 1;
      prevCX = prevCY = prevDX = prevDY = 0;
      prevUX = prevUY = prevWX = prevWY = 0;
      if (segmentCount == 0) firstHidden = 1;
      ++segmentCount;
      return;
    }
    double dx = x - px, dy = y - py;
    // Taking the absolute value on an axis gives a direction of exactly 1 or -1, free of the
    // rounding of a square root.
    double d = dy == 0 ? std::fabs(dx) : (dx == 0 ? std::fabs(dy) : std::sqrt(dx * dx + dy * dy));
    ux = dx / d;
    uy = dy / d;
    wx = hw * ux;
    wy = hw * uy;
    double nx = -wy, ny = wx;
    transformPoint(m, px + nx, py + ny, A.x, A.y);
    transformPoint(m, px - nx, py - ny, B.x, B.y);
    transformPoint(m, x - nx, y - ny, C.x, C.y);
    transformPoint(m, x + nx, y + ny, D.x, D.y);
  }
  // Device vectors of hw·u and of the side offset n.
  CornerPt du = {m[0] * wx + m[2] * wy, m[1] * wx + m[3] * wy};
  CornerPt dn = {m[0] * -wy + m[2] * wx, m[1] * -wy + m[3] * wx};

  bool axisParallel = false, vertical = false;
  if (!joinOnly && strokeAdjust && (B.x == C.x || B.y == C.y)) {
    axisParallel = true;
    vertical = B.x == C.x;
    RasterSnapWindow w1, w2;
    w1.setFromEdge(A.x, A.y, B.x, B.y);
    w2.setFromEdge(C.x, C.y, B.x, B.y);
    // Every corner passes through both windows in the same order, so equal corners stay equal. du
    // and dn keep their unsnapped lengths.
    for (CornerPt* p : {&A, &B, &C, &D}) {
      w1.snapPoint(p->x, p->y);
      w2.snapPoint(p->x, p->y);
    }
  }

  // The join with the previous segment.
  JoinKind join = joinNone;
  double cross = 0, s = 0;
  CornerPt M = {0, 0};
  bool first = joinOnly ? false : segmentCount == 0;
  if (!first && !startCap && !prevCulled) {
    // A positive cross is a turn from x towards y, as from (1,0) to (0,1), with its gap on the
    // side of the previous C and the new B. A negative one opens the gap between the previous D
    // and the new A.
    cross = prevUX * uy - prevUY * ux;
    if (strokeLineJoin == 1) {
      // When the two corners are closer than 0.3 of the stroke width (0.09 is its square), the gap
      // is small enough for a flat bevel.
      join = 0.09 * dist2(B, A) > dist2({prevDX, prevDY}, A) ? joinBevel : joinRound;
    } else if (strokeLineJoin == 0) {
      double c = -(prevUX * ux + prevUY * uy);
      join = joinBevel;
      // c is minus the cosine of the turn, and the root of t is the miter length over the stroke
      // width. A right-angle turn has c = 0, t = 2, ratio 1.414 and s = 1, so the tip lies one
      // half width past the previous end. A full reversal has c = 1, where t would divide by zero,
      // and stays a bevel.
      if (c <= 0.9999) {
        double t = 2 / (1 - c);
        if (t < 1) t = 1;
        if (std::sqrt(t) <= strokeMiterLimit) {
          join = joinMiter;
          s = std::sqrt(t - 1);
        }
      }
    } else {
      join = joinBevel;
    }
    if (join == joinMiter) {
      double npx = -prevWY, npy = prevWX;
      double sign = cross >= 0 ? -1 : 1;
      transformPoint(m, px + sign * npx + s * prevWX, py + sign * npy + s * prevWY, M.x, M.y);
      // M comes from unsnapped points, while the sides around it were snapped. It takes over the
      // coordinate of each axis-parallel outer side, or the tip would miss the body by a fraction
      // of a pixel.
      if (strokeAdjust) {
        CornerPt outerNew = cross >= 0 ? B : A;
        if (A.y == B.y)
          M.x = outerNew.x;
        else if (A.x == B.x)
          M.y = outerNew.y;
        CornerPt outerPrev = cross >= 0 ? CornerPt{prevCX, prevCY} : CornerPt{prevDX, prevDY};
        if (prevCY == prevDY)
          M.x = outerPrev.x;
        else if (prevCX == prevDX)
          M.y = outerPrev.y;
      }
    }
  }
  CornerPt outer = cross >= 0 ? CornerPt{prevCX, prevCY} : CornerPt{prevDX, prevDY};
  // E lies behind the start point, F beyond the end (device).
  CornerPt E = {(A.x + B.x) * 0.5 - du.x, (A.y + B.y) * 0.5 - du.y};
  // A half circle from A through E to B, made of two quarter arcs; it serves both the round cap
  // and the round join.
  auto roundBack = [&]() {
    strokeArc(A.x, A.y, A.x - k * du.x, A.y - k * du.y, E.x + k * dn.x, E.y + k * dn.y, E.x, E.y);
    strokeArc(E.x, E.y, E.x - k * dn.x, E.y - k * dn.y, B.x - k * du.x, B.y - k * du.y, B.x, B.y);
  };
  // A projecting cap over the end side P to Q, pushed out by off (minus du at the start, du
  // at the end). On an axis-parallel stroke the pushed corners keep the side's other
  // coordinate and snap to the pixel grid as the sides do.
  auto squareCap = [&](CornerPt P, CornerPt Q, CornerPt off) {
    CornerPt P2 = {P.x + off.x, P.y + off.y}, Q2 = {Q.x + off.x, Q.y + off.y};
    if (axisParallel) {
      if (vertical) {
        P2.x = P.x;
        Q2.x = Q.x;
      } else {
        P2.y = P.y;
        Q2.y = Q.y;
      }
      RasterSnapWindow w1, w2;
      w1.setFromEdge(P2.x, P2.y, P.x, P.y);
      w2.setFromEdge(Q2.x, Q2.y, P2.x, P2.y);
      for (CornerPt* p : {&P2, &Q2}) {
        w1.snapPoint(p->x, p->y);
        w2.snapPoint(p->x, p->y);
      }
    }
    strokeEdge(P.x, P.y, P2.x, P2.y);
    strokeEdge(P2.x, P2.y, Q2.x, Q2.y);
    strokeEdge(Q2.x, Q2.y, Q.x, Q.y);
  };

  if (joinOnly) {
    // Happens when the segment before the corner was culled: there is no end side to join to.
    if (join == joinNone) return;
    CornerPt P;
    transformPoint(m, px, py, P.x, P.y);
    if (strokeAdjust) {
      if (A.y == B.y)
        P.y = A.y;
      else if (A.x == B.x)
        P.x = A.x;
      if (prevCY == prevDY)
        P.y = prevCY;
      else if (prevCX == prevDX)
        P.x = prevCX;
    }
    if (join == joinBevel) {
      // The side with the gap decides the corner order, so that the wedge turns the same way as
      // the bodies; a wedge turning the other way would cancel coverage where they overlap.
      if (cross < 0) {
        strokeEdge(P.x, P.y, A.x, A.y);
        strokeEdge(A.x, A.y, prevDX, prevDY);
        strokeEdge(prevDX, prevDY, P.x, P.y);
      } else {
        strokeEdge(P.x, P.y, prevCX, prevCY);
        strokeEdge(prevCX, prevCY, B.x, B.y);
        strokeEdge(B.x, B.y, P.x, P.y);
      }
    } else if (join == joinRound) {
      roundBack();
      strokeEdge(B.x, B.y, A.x, A.y);
    } else {
      if (cross < 0) {
        strokeEdge(P.x, P.y, A.x, A.y);
        strokeEdge(A.x, A.y, M.x, M.y);
        strokeEdge(M.x, M.y, prevDX, prevDY);
        strokeEdge(prevDX, prevDY, P.x, P.y);
      } else {
        strokeEdge(P.x, P.y, prevCX, prevCY);
        strokeEdge(prevCX, prevCY, M.x, M.y);
        strokeEdge(M.x, M.y, B.x, B.y);
        strokeEdge(B.x, B.y, P.x, P.y);
      }
    }
    return;
  }

  // Start decoration: A to B.
  if (startCap) {
    if (strokeLineCap == 1) {
      roundBack();
    } else if (strokeLineCap == 2) {
      squareCap(A, B, CornerPt{-du.x, -du.y});
    } else {
      strokeEdge(A.x, A.y, B.x, B.y);
    }
  } else if (join == joinRound) {
    roundBack();
  } else if (join == joinBevel) {
    // The detour through the previous outer corner fills the gap. Its part inside the previous
    // body only overlaps, which the non-zero rule merges.
    strokeEdge(A.x, A.y, outer.x, outer.y);
    strokeEdge(outer.x, outer.y, B.x, B.y);
  } else if (join == joinMiter) {
    if (cross >= 0) {
      strokeEdge(A.x, A.y, prevCX, prevCY);
      strokeEdge(prevCX, prevCY, M.x, M.y);
      strokeEdge(M.x, M.y, B.x, B.y);
    } else {
      strokeEdge(A.x, A.y, M.x, M.y);
      strokeEdge(M.x, M.y, prevDX, prevDY);
      strokeEdge(prevDX, prevDY, B.x, B.y);
    }
  } else {
    // The first segment of a closed subpath, or one after a culled segment, starts with a plain
    // side.
    strokeEdge(A.x, A.y, B.x, B.y);
  }
  strokeEdge(B.x, B.y, C.x, C.y);
  // End decoration: C to D.
  if (endCap && strokeLineCap == 1) {
    CornerPt F = {(C.x + D.x) * 0.5 + du.x, (C.y + D.y) * 0.5 + du.y};
    strokeArc(C.x, C.y, C.x + k * du.x, C.y + k * du.y, F.x - k * dn.x, F.y - k * dn.y, F.x, F.y);
    strokeArc(F.x, F.y, F.x + k * dn.x, F.y + k * dn.y, D.x + k * du.x, D.y + k * du.y, D.x, D.y);
  } else if (endCap && strokeLineCap == 2) {
    squareCap(C, D, du);
  } else {
    strokeEdge(C.x, C.y, D.x, D.y);
  }
  strokeEdge(D.x, D.y, A.x, A.y);

  currentX = x;
  currentY = y;
  // Saved after snapping, so the closing join meets the corners that were really drawn.
  if (segmentCount == 0) {
    firstAX = A.x;
    firstAY = A.y;
    firstBX = B.x;
    firstBY = B.y;
    firstUX = ux;
    firstUY = uy;
    firstWX = wx;
    firstWY = wy;
  }
  prevCX = C.x;
  prevCY = C.y;
  prevDX = D.x;
  prevDY = D.y;
  prevUX = ux;
  prevUY = uy;
  prevWX = wx;
  prevWY = wy;
  prevCulled = 0;
  ++segmentCount;
}

void RasterSpanScanner::endSubpathStroke(bool closed) {
  // No segment had any length. Only round caps with a positive width leave a mark here.
  if (segmentCount == 0) {
    if (strokeLineCap != 1 || strokeWidth <= 0) return;
    // A dot: a full circle around the start, four quarter arcs.
    const double* m = strokeState->matrix;
    double hw = strokeWidth * 0.5, c = bezierCircle * hw;
    double sx = startX, sy = startY;
    const double pts[13][2] = {{sx + hw, sy},     {sx + hw, sy + c}, {sx + c, sy + hw}, {sx, sy + hw},
                               {sx - c, sy + hw}, {sx - hw, sy + c}, {sx - hw, sy},     {sx - hw, sy - c},
                               {sx - c, sy - hw}, {sx, sy - hw},     {sx + c, sy - hw}, {sx + hw, sy - c},
                               {sx + hw, sy}};
    double d[13][2];
    for (int i = 0; i < 13; ++i) transformPoint(m, pts[i][0], pts[i][1], d[i][0], d[i][1]);
    for (int q = 0; q < 4; ++q) {
      int b = 3 * q;
      strokeArc(d[b][0], d[b][1], d[b + 1][0], d[b + 1][1], d[b + 2][0], d[b + 2][1], d[b + 3][0],
                d[b + 3][1]);
    }
    return;
  }
  if (segmentCount == 1 || !closed) return;
  // The closing segment must come before the join: it sets the previous side that the join reads
  // and brings the current point back to the start, the corner's centre.
  if (currentX != startX || currentY != startY) {
    addStrokeSegment(false, false, false, startX, startY);
  }
  addStrokeSegment(false, false, true, startX, startY);
}

void RasterSpanScanner::addStrokedCurve(bool startCap, bool endCap, double x1, double y1, double x2,
                                        double y2, double x3, double y3, double flatnessSquared) {
  double x0 = currentX, y0 = currentY;
  double bx0 = std::fmin(std::fmin(x0, x1), std::fmin(x2, x3));
  double bx1 = std::fmax(std::fmax(x0, x1), std::fmax(x2, x3));
  double by0 = std::fmin(std::fmin(y0, y1), std::fmin(y2, y3));
  double by1 = std::fmax(std::fmax(y0, y1), std::fmax(y2, y3));
  // A cubic stays within the box of its control points, so a box out of reach rules out the whole
  // curve, which then counts as one culled segment.
  if (strokeBoxOutside(bx0, by0, bx1, by1)) {
    currentX = x3;
    currentY = y3;
    prevCulled = 1;
    prevCX = prevCY = prevDX = prevDY = 0;
    prevUX = prevUY = prevWX = prevWY = 0;
    if (segmentCount == 0) firstHidden = 1;
    ++segmentCount;
    return;
  }
  if (!strokeCurveBuffers) strokeCurveBuffers = new RasterCurveBuffers;
  const double* m = strokeState->matrix;
  RasterFlatnessTest flat{flatnessSquared};
  // The first chord meets the preceding segment with the path's own join; flush then switches to
  // bevels, and the saved value must return before the next segment.
  int savedJoin = strokeLineJoin;
  bool firstChord = true;
  bool pending = false;
  double pendX = 0, pendY = 0;
  bool pendStartCap = false;
  // Each chord is added once the next one is known, so that only the chord that really ends
  // the curve gets the end cap.
  auto flush = [&](bool last) {
    addStrokeSegment(pendStartCap, last && endCap, false, pendX, pendY);
    if (strokeLineJoin != 2) strokeLineJoin = 2;  // chords of one curve meet with bevels
  };
  subdivideCurve(
      *strokeCurveBuffers, x0, y0, x1, y1, x2, y2, x3, y3,
      [&](double ax0, double ay0, double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
        // Flatness is judged in device space, but the curve is split in user space, where the
        // stroke width applies.
        double d[8];
        transformPoint(m, ax0, ay0, d[0], d[1]);
        transformPoint(m, ax1, ay1, d[2], d[3]);
        transformPoint(m, ax2, ay2, d[4], d[5]);
        transformPoint(m, ax3, ay3, d[6], d[7]);
        return flat(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
      },
      [&](double, double, double xb, double yb) {
        // With three chords, the second's arrival adds the first with the start cap, the third's
        // adds the second, and the call after the subdivision adds the third with the end cap.
        if (pending) flush(false);
        pendStartCap = firstChord && startCap && segmentCount == 0;
        firstChord = false;
        pendX = xb;
        pendY = yb;
        pending = true;
      });
  if (pending) flush(true);
  strokeLineJoin = savedJoin;
}
