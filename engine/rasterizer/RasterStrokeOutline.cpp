// The outline of a stroke as a path to fill with the non-zero rule: one closed quadrilateral
// per segment with its caps, one polygon or circle per join, a circle for a lone point with
// round caps. The pieces overlap; non-zero filling merges them. With stroke adjustment the
// outline carries hints that keep the sides of axis-parallel segments on pixel boundaries.

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterizerImp.h"

namespace {

const double kappa = 0.55228475;  // cubic quarter circle

struct Pt {
  double x, y;
};
inline Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
inline Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
inline Pt operator*(double k, Pt a) { return {k * a.x, k * a.y}; }

struct Outliner {
  RasterVectorPath* out;
  double hw, k;  // half width; half width times kappa

  void moveTo(Pt p) { out->moveTo(p.x, p.y); }
  void lineTo(Pt p) { out->lineTo(p.x, p.y); }
  void curveTo(Pt a, Pt b, Pt c) { out->curveTo(a.x, a.y, b.x, b.y, c.x, c.y); }
  int last() const { return out->length - 1; }

  // A circle of radius hw around p from four curves, closed without forcing.
  void circle(Pt p) {
    out->moveTo(p.x + hw, p.y);
    out->curveTo(p.x + hw, p.y + k, p.x + k, p.y + hw, p.x, p.y + hw);
    out->curveTo(p.x - k, p.y + hw, p.x - hw, p.y + k, p.x - hw, p.y);
    out->curveTo(p.x - hw, p.y - k, p.x - k, p.y - hw, p.x, p.y - hw);
    out->curveTo(p.x + k, p.y - hw, p.x + hw, p.y - k, p.x + hw, p.y);
    out->close(false);
  }
};

// Direction of p -> q as a unit vector.
Pt unitDirection(Pt p, Pt q) {
  double dx = q.x - p.x, dy = q.y - p.y;
  // The two points must differ, or the length is zero and the division below fails;
  // buildStrokeOutline steps over coincident points before it calls this.
  double d = dy == 0 ? std::fabs(dx) : pointDistance(dx, dy);
  double inv = 1.0 / d;
  return {dx * inv, dy * inv};
}

inline bool samePoint(const RasterPathPoint& a, const RasterPathPoint& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

// The caller owns the returned path, which is never null and is empty when nothing is left to
// stroke. Curves are flattened first and dashes cut second; one walk over the remaining points
// then emits each segment, the join after it and the hints that tie them together.
RasterVectorPath* Rasterizer::buildStrokeOutline(const RasterVectorPath* path, double w) {
  RasterVectorPath* outline = new RasterVectorPath();
  if (path->length == 0) return outline;
  const RasterDrawState* st = state;
  const RasterVectorPath* work = path;
  std::unique_ptr<RasterVectorPath> owned;
  if (path->curveCount > 0) {
    owned.reset(flattenForDash(st->flatness, path, st));
    if (owned->length == 0) return outline;
    work = owned.get();
  }
  if (st->dashCount > 0) {
    // dashPath still reads the flattened path that owned may hold, so its result waits in a
    // pointer of its own until that path can be freed.
    std::unique_ptr<RasterVectorPath> dashed(dashPath(work));
    owned = std::move(dashed);
    if (owned->length == 0) return outline;
    work = owned.get();
  }

  const RasterPathPoint* pts = work->points;
  const unsigned char* fl = work->flags;
  const int n = work->length;
  const int cap = st->lineCap, join = st->lineJoin;
  const double miterLimit = st->miterLimit;
  const bool adjust = st->strokeAdjust != 0;
  Outliner o{outline, w / 2, w * 0.276142375};
  const double hw = o.hw;

  double reach = 0;
  // How far the stroke may extend from a segment, in user space. It is generous, as it scales the
  // full width: with width 2 and miter limit 10 the reach is 20, while a miter tip lies at most 10
  // from its corner.
  if (st->lineWidth != 0) {
    double r = 1;
    if (join == 0 && miterLimit > 1) r = miterLimit;
    if (cap == 2 && r < 1.414) r = 1.414;
    reach = st->lineWidth * r;
  }

  int i0 = 0;
  while (i0 + 1 < n && !(fl[i0] & rasterPathLast) && samePoint(pts[i0 + 1], pts[i0])) ++i0;
  int off = 0;
  int segCount = 0, start = 0, an = 0;
  bool closed = false;
  int iA = 0;
  int prevB = 0, prevD = 0, prevJoin = 0, prev2B = 0, prev2D = 0, prev2Join = 0;
  int firstB = 0, firstD = 0;
  // off is the first and i0 the last of a run of coincident points. The start flag is therefore
  // read at off and the end flag at i0, and the segment from off to i0 + 1 has a length above
  // zero.
  while (i0 < n) {
    if (fl[off] & rasterPathFirst) {
      segCount = 0;
      closed = (fl[off] & rasterPathClosed) != 0;
      start = off;
      // The last point that coincides with the start, so an + 1 gives the direction of the first
      // real segment when a closed subpath is joined back to it.
      an = i0;
    }
    const int i1 = i0 + 1;
    int j = i1;
    if (i1 < n && !(fl[i1] & rasterPathLast)) {
      while (j + 1 < n && !(fl[j] & rasterPathLast) && samePoint(pts[j + 1], pts[j])) ++j;
    }
    const Pt P = {pts[off].x, pts[off].y};
    // Either the end of a subpath whose segments are done, or a subpath that collapses to one
    // point. Only the latter still has the start flag at off and gets a dot.
    if (fl[i0] & rasterPathLast) {
      if ((fl[off] & rasterPathFirst) && cap == 1) o.circle(P);
      off = i1;
      i0 = j;
      continue;
    }
    const Pt Q = {pts[i1].x, pts[i1].y};

    // Cull segments whose widened box cannot reach the clip (all four corners mapped, so
    // that a rotation cannot hide part of the box).
    {
      double bx0 = std::min(P.x, Q.x) - reach, by0 = std::min(P.y, Q.y) - reach;
      double bx1 = std::max(P.x, Q.x) + reach, by1 = std::max(P.y, Q.y) + reach;
      double dx[4], dy[4];
      transformPoint(st->matrix, bx0, by0, dx[0], dy[0]);
      transformPoint(st->matrix, bx1, by0, dx[1], dy[1]);
      transformPoint(st->matrix, bx0, by1, dx[2], dy[2]);
      transformPoint(st->matrix, bx1, by1, dx[3], dy[3]);
      double x0 = *std::min_element(dx, dx + 4), x1 = *std::max_element(dx, dx + 4);
      double y0 = *std::min_element(dy, dy + 4), y1 = *std::max_element(dy, dy + 4);
      if (st->clip->testRect(floorToInt(x0), floorToInt(y0), floorToInt(x1), floorToInt(y1)) == allOutside) {
        off = i1;
        i0 = j;
        continue;
      }
    }

    const Pt u = unitDirection(P, Q);
    const Pt hu = hw * u;
    // The normal scaled to the half width. From (0,0) to (10,0) with width 2 it is (0,1), so A =
    // (0,1), B = (0,-1), C = (10,-1) and D = (10,1).
    const Pt nv = {-hw * u.y, hw * u.x};
    const Pt A = P + nv, B = P - nv, C = Q - nv, D = Q + nv;
    const bool lastSeg = (fl[j] & rasterPathLast) != 0;
    const bool startCap = (fl[off] & rasterPathFirst) && !closed;
    const bool endCap = lastSeg && !closed;

    o.moveTo(A);
    // The first outlined segment of a subpath anchors its hints (it starts the subpath
    // unless the segments before it were culled).
    if (off == start || segCount == 0) iA = o.last();
    if (startCap && cap == 1) {
      o.curveTo(A - kappa * hu, P - hu + kappa * nv, P - hu);
      o.curveTo(P - hu - kappa * nv, B - kappa * hu, B);
    } else if (startCap && cap == 2) {
      o.lineTo(A - hu);
      o.lineTo(B - hu);
      o.lineTo(B);
    } else {
      o.lineTo(B);
    }
    // B's index depends on the cap: iA + 1 without one, iA + 3 for a projecting cap, iA + 6 for a
    // round one. The hints below count from iB and iD for this reason.
    const int iB = o.last();
    o.lineTo(C);
    if (endCap && cap == 1) {
      o.curveTo(C + kappa * hu, Q + hu - kappa * nv, Q + hu);
      o.curveTo(Q + hu + kappa * nv, D + kappa * hu, D);
    } else if (endCap && cap == 2) {
      o.lineTo(C + hu);
      o.lineTo(D + hu);
      o.lineTo(D);
    } else {
      o.lineTo(D);
    }
    const int iD = o.last();
    // Closing adds a copy of A at iD + 1, a point the hints address by that index.
    outline->close(adjust);
    const int joinStart = outline->length;

    if (!(lastSeg && !closed)) {
      const int k2 = lastSeg ? an + 1 : j + 1;
      if (k2 < n && !samePoint(pts[j], pts[k2])) {
        const Pt Qn = {pts[j].x, pts[j].y};
        const Pt v = unitDirection(Qn, {pts[k2].x, pts[k2].y});
        const Pt mv = {-hw * v.y, hw * v.x};
        double cross = u.x * v.y - u.y * v.x;
        // The negated cosine of the turn: -1 straight on, 0 at a right angle, 1 when the path
        // doubles back. T is the squared ratio of miter length to width and s the tangent of half
        // the turn. A right angle gives T = 2 and s = 1, which puts the tip one half width beyond
        // the corner along hu.
        double c = -(u.x * v.x + u.y * v.y);
        double T, s;
        if (c > 0.9999) {
          // Doubling back would divide by almost zero; this T lies beyond the limit and so selects
          // a bevel.
          T = (miterLimit + 1) * (miterLimit + 1);
          s = 0;
        } else {
          T = 2 / (1 - c);
          // Rounding can take c just below -1 on a straight run, which would put a negative number
          // under the root.
          if (T < 1) T = 1;
          s = std::sqrt(T - 1);
        }
        const bool miter = join == 0 && std::sqrt(T) <= miterLimit;
        if (join == 1) {
          o.circle(Q);
        } else {
          o.moveTo(Q);
          // The wedge goes on the outer side of the turn. Both orders of points wind the same way
          // as the segment quadrilaterals, so overlaps add up under the non-zero rule and do not
          // cancel.
          if (cross < 0) {
            o.lineTo(Q + mv);
            if (miter) o.lineTo(Q + nv + s * hu);
            o.lineTo(D);
          } else {
            o.lineTo(C);
            if (miter) o.lineTo(Q - nv + s * hu);
            o.lineTo(Q - mv);
          }
          outline->close(false);
        }
      }
    }

    if (adjust) {
      const int L = outline->length;
      if (segCount == 0 && !closed) {
        if (cap != 1) {
          // The edges across the two ends. A projecting cap moves them outwards, from A-B to the
          // edge starting one point later, and from C-D to the one starting at iB + 2.
          int sE = startCap && cap == 2 ? iA + 1 : iA;
          int eE = endCap && cap == 2 ? iB + 2 : iB + 1;
          outline->addStrokeAdjustHint(sE, eE, sE, sE + 1);
          if (lastSeg) outline->addStrokeAdjustHint(sE, eE, eE, eE + 1);
        }
      } else if (segCount >= 1) {
        // The previous segment's hints had to wait until now, because they also cover the start of
        // this segment, which shares the corner. Its long sides begin at prevB and prevD.
        if (segCount == 1) {
          outline->addStrokeAdjustHint(prevB, prevD, iA, iB);
        } else {
          outline->addStrokeAdjustHint(prevB, prevD, prev2B + 1, prev2D);
          outline->addStrokeAdjustHint(prevB, prevD, prev2Join, iB);
        }
        outline->addStrokeAdjustHint(prevB, prevD, iD + 1, iD + 1);
      }
      prev2B = prevB;
      prev2D = prevD;
      prev2Join = prevJoin;
      prevB = iB;
      prevD = iD;
      prevJoin = joinStart;
      if (segCount == 0) {
        firstB = iB;
        firstD = iD;
      }
      if (lastSeg) {
        if (segCount >= 2) {
          outline->addStrokeAdjustHint(iB, iD, prev2B + 1, prev2D);
          outline->addStrokeAdjustHint(iB, iD, prev2Join, L - 1);
        } else {
          outline->addStrokeAdjustHint(iB, iD, iA, L - 1);
        }
        // The last and first segments meet at the closing corner, so each one's sides also take in
        // the other's points there, and the first takes in the closing join.
        if (closed) {
          outline->addStrokeAdjustHint(iB, iD, iA, firstB);
          outline->addStrokeAdjustHint(iB, iD, firstD + 1, firstD + 1);
          outline->addStrokeAdjustHint(firstB, firstD, iB + 1, iD);
          outline->addStrokeAdjustHint(firstB, firstD, joinStart, L - 1);
        } else if (segCount >= 1 && cap != 1) {
          if (cap == 0) {
            outline->addStrokeAdjustHint(iB - 1, iB + 1, iB + 1, iB + 2);
          } else {
            outline->addStrokeAdjustHint(iB - 1, iB + 2, iB + 2, iB + 3);
          }
        }
      }
    }
    // Culled segments leave the loop body earlier and are not counted, so the indices kept for
    // hints refer to outlined segments only.
    ++segCount;
    off = i1;
    i0 = j;
  }
  return outline;
}
