/*
 * Builds a path from subpaths and converts between positions, points, tangents and distances along
 * it. A position packs a subpath number and a point number into one index, with t as the place
 * inside the segment ending at that point. Point and tangent queries decode it with locate, move
 * along the subpath with walkFrom and evaluate the segment that segmentAt builds. The path owns
 * its subpaths and keeps merged bounds, which FindNearestPosition relies on to reject far points,
 * so they must be current before a search.
 */
#include "engine/document/geometry/TPath.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/document/geometry/BezierSegment.h"

namespace {

// Subpaths this close to a point are invisible and dropped when bounds are computed.
const double invisibleSize = 0.02;

// locate rejects a negative index, so this value can also be passed as a search start, meaning
// from the beginning.
const TPathPosition noPosition = {-1, 0};

// A segment's length as a walk uses it: zero-length and unmeasurable segments are passed over.
double walkLength(const TSubpath& sub, int end) {
  // Turning NaN and infinite lengths into 0 keeps them out of every sum and division below.
  double length = sub.SegmentLength(end);
  return std::isfinite(length) && length > 0 ? length : 0;
}

// The indices of the points that end a segment, in order.
std::vector<int> segmentEnds(const TSubpath& sub) {
  std::vector<int> ends;
  for (int i = 1; i < sub.count; ++i) {
    int kind = sub.points[i].kind();
    // A curve end needs the three points before it. A move-to, a line and a curve occupy points 0
    // to 4 and give the ends 1 and 4.
    if (kind == kindLineTo || (kind == kindCurveEnd && i >= 3)) ends.push_back(i);
  }
  return ends;
}

// The end must come from segmentEnds, since the points before it are read without a check.
BezierSegment segmentAt(const TSubpath& sub, int end) {
  const TPathPoint* p = sub.points;
  BezierSegment s;
  if (p[end].kind() == kindCurveEnd) {
    s.Set(p[end - 3].x, p[end - 3].y, p[end - 2].x, p[end - 2].y, p[end - 1].x, p[end - 1].y, p[end].x,
          p[end].y);
  } else {
    s.SetLine(p[end - 1].x, p[end - 1].y, p[end].x, p[end].y);
  }
  return s;
}

// A position taken apart and checked against the path.
struct Place {
  int subpath = -1;
  int point = 0;
  double t = 0;
  bool valid() const { return subpath >= 0; }
};

Place locate(const TPath& path, TPathPosition position) {
  Place place;
  double index = position.index;
  // The negated test also rejects NaN, and the upper bound is checked while the index is still a
  // double, so the cast below stays in range.
  if (!(index >= 0) || index >= (double)path.SubpathCount() * TPath::subpathFactor) return place;
  long long whole = (long long)index;
  int sub = (int)(whole / TPath::subpathFactor);
  // Index 2 * subpathFactor + 4 is point 4 of subpath 2, counted from 0; a fraction in the index
  // is dropped.
  int point = (int)(whole % TPath::subpathFactor);
  const TSubpath& s = *path.Subpath(sub);
  if (point >= s.count) return place;
  // A control point stands for the curve it belongs to, at its start.
  if (s.points[point].kind() == kindControl1 && point + 2 < s.count) {
    point += 2;
    position.t = 0;
  } else if (s.points[point].kind() == kindControl2 && point + 1 < s.count) {
    point += 1;
    position.t = 0;
  }
  place.subpath = sub;
  place.point = point;
  place.t = std::isnan(position.t) ? 0 : std::clamp(position.t, 0.0, 1.0);
  return place;
}

struct SegmentSpot {
  int k;  // index into the segment ends
  double t;
};

// Walks distance along the subpath from segment k at t.
SegmentSpot walk(const TSubpath& sub, const std::vector<int>& ends, int k, double t, double distance) {
  // Needs at least one segment and a valid k. Within a segment, t is treated as proportional to
  // length.
  const int n = (int)ends.size();
  // An endless walk round a closed subpath has no final place, so it stays put; on an open one it
  // runs on to the end.
  if (std::isnan(distance) || (sub.closed && !std::isfinite(distance))) return {k, t};
  // Curve lengths are measured only when the walk reaches them.
  std::vector<double> lengths(n, -1);
  auto lengthOf = [&](int i) {
    // -1 marks a length not yet measured, which is unambiguous because walkLength never returns a
    // negative value.
    if (lengths[i] < 0) lengths[i] = walkLength(sub, ends[i]);
    return lengths[i];
  };
  auto loopLength = [&]() {
    double total = 0;
    for (int i = 0; i < n; ++i) total += lengthOf(i);
    return total;
  };
  if (distance > 0) {
    double length = lengthOf(k);
    // With length 10, t = 0.2 and distance 3 the walk ends at 0.5. A zero length fails this test,
    // so it is never divided by.
    if (distance < (1 - t) * length) return {k, t + distance / length};
    distance -= (1 - t) * length;
    if (sub.closed) {
      double total = loopLength();
      if (total <= 0) return {k, 1};
      // Whole rounds are dropped: 70 left on a loop of 30 becomes 10.
      distance = std::fmod(distance, total);
    }
    // A closed subpath is walked round at most once more; the bound covers rounding.
    for (int steps = 0; steps <= 2 * n; ++steps) {
      if (k == n - 1 && !sub.closed) return {k, 1};
      k = (k + 1) % n;
      // The strict comparison passes over zero-length segments and puts a walk that ends exactly
      // on a joint at the start of the next segment.
      if (distance < lengthOf(k)) return {k, distance / lengthOf(k)};
      distance -= lengthOf(k);
    }
    return {k, 1};
  }
  if (distance < 0) {
    double back = -distance;
    double length = lengthOf(k);
    // The mirror image of the forward walk: going back 4 into a preceding segment of length 20
    // lands at t = 0.8.
    if (back < t * length) return {k, t - back / length};
    back -= t * length;
    if (sub.closed) {
      double total = loopLength();
      if (total <= 0) return {k, 0};
      back = std::fmod(back, total);
    }
    for (int steps = 0; steps <= 2 * n; ++steps) {
      if (k == 0 && !sub.closed) return {0, 0};
      k = (k + n - 1) % n;
      if (back < lengthOf(k)) return {k, 1 - back / lengthOf(k)};
      back -= lengthOf(k);
    }
    return {k, 0};
  }
  return {k, t};
}

// Where a walk from the place ends, as a segment of the subpath; false when the place is a
// move-to (or the subpath has no segment), which no walk leaves.
bool walkFrom(const TSubpath& sub, const Place& place, double distance, int& end, double& t) {
  std::vector<int> ends = segmentEnds(sub);
  auto at = std::find(ends.begin(), ends.end(), place.point);
  // end and t are left unset here, so callers must test the result before using them.
  if (at == ends.end()) return false;
  SegmentSpot spot = walk(sub, ends, (int)(at - ends.begin()), place.t, distance);
  end = ends[spot.k];
  t = spot.t;
  return true;
}

// The length along one subpath from (i, ti) to (j, tj); 0 when j lies before i.
double lengthWithin(const TSubpath& sub, int i, double ti, int j, double tj) {
  std::vector<int> ends = segmentEnds(sub);
  if (ends.empty()) return 0;
  // Point 0 is the move-to and ends no segment, so the first segment stands in for it.
  if (i == 0) i = ends.front();
  if (j == 0) j = ends.front();
  auto ki = std::find(ends.begin(), ends.end(), i), kj = std::find(ends.begin(), ends.end(), j);
  if (ki == ends.end() || kj == ends.end() || ki > kj) return 0;
  // Within one segment the result is negative when tj is smaller than ti.
  if (ki == kj) return (tj - ti) * walkLength(sub, i);
  // With lengths 10, 20 and 30, going from 0.5 in the first to 0.1 in the third gives 5 + 20 + 3 =
  // 28.
  double sum = (1 - ti) * walkLength(sub, i) + tj * walkLength(sub, j);
  for (auto k = ki + 1; k < kj; ++k) sum += walkLength(sub, *k);
  return sum;
}

double subpathLength(const TSubpath& sub) {
  double sum = 0;
  for (int end : segmentEnds(sub)) sum += walkLength(sub, end);
  return sum;
}

bool overlapsSquare(const TBox& box, double x, double y, double tolerance) {
  return box.x0 < x + tolerance && box.x1 > x - tolerance && box.y0 < y + tolerance && box.y1 > y - tolerance;
}

// The matrix has no translation, so the caller's (x, y) must be relative to the path's own origin.
TPoint mapped(const double* m, double x, double y) { return {m[0] * x + m[2] * y, m[1] * x + m[3] * y}; }

// The nearest segment place of one subpath at or after (startPoint, startT); point -1 for none.
Place nearestInSubpath(const TSubpath& sub, const double* m, double x, double y, double tolerance,
                       int startPoint, double startT) {
  Place best;
  best.point = -1;
  TBox bounds = TransformBox({sub.xMin, sub.yMin, sub.xMax, sub.yMax}, m);
  if (!overlapsSquare(bounds, x, y, tolerance)) return best;
  // Starting at the tolerance means a hit must be strictly closer than it; among equal distances
  // the earlier segment stays.
  double bestDistance = tolerance;
  for (int end : segmentEnds(sub)) {
    if (end < startPoint) continue;
    // In the start's own segment only places beyond startT count, so passing the last hit back in
    // continues the search after it. Point 0 ends no segment, so a start there searches the whole
    // subpath.
    bool onStart = end == startPoint;
    const TPathPoint* p = sub.points;
    double t, d;
    if (p[end].kind() == kindCurveEnd) {
      TPoint q[4];
      // The points are mapped before the search, so tolerance is in the units of (x, y). A linear
      // map keeps the curve's parameter, so t also holds for the unmapped curve.
      for (int i = 0; i < 4; ++i) q[i] = mapped(m, p[end - 3 + i].x, p[end - 3 + i].y);
      BezierSegment curve;
      curve.Set(q[0].x, q[0].y, q[1].x, q[1].y, q[2].x, q[2].y, q[3].x, q[3].y);
      t = curve.NearestT(x, y, tolerance);
      if ((onStart && t <= startT) || t < 0) continue;
      TPoint on = curve.PointAt(t);
      d = PointDistance((float)on.x, (float)on.y, x, y);
      if (!(d < bestDistance)) continue;
    } else {
      TPoint a = mapped(m, p[end - 1].x, p[end - 1].y), b = mapped(m, p[end].x, p[end].y);
      TLineSeg seg(a.x, a.y, b.x, b.y);
      d = seg.DistanceTo(x, y);
      if (!(d < bestDistance)) continue;
      TPoint foot = seg.ProjectPoint(x, y);
      double length = PointDistance(a.x, a.y, b.x, b.y);
      bool between = foot.x >= std::fmin(a.x, b.x) && foot.x <= std::fmax(a.x, b.x) &&
                     foot.y >= std::fmin(a.y, b.y) && foot.y <= std::fmax(a.y, b.y);
      if (between && length > 0) {
        t = std::clamp(PointDistance(a.x, a.y, foot.x, foot.y) / length, 0.0, 1.0);
      } else {
        t = PointDistance(x, y, a.x, a.y) <= PointDistance(x, y, b.x, b.y) ? 0 : 1;
      }
      if (onStart && !(t > startT)) continue;
    }
    bestDistance = d;
    best.point = end;
    best.t = t;
  }
  return best;
}

// Merges a box into another; a box that is still a single point (or the first) is replaced.
void mergeBox(double& x0, double& y0, double& x1, double& y1, double sx0, double sy0, double sx1, double sy1,
              bool first) {
  // A first box that is only the point (3, 3) disappears when 5 to 9 is merged: the result is 5 to
  // 9, not 3 to 9.
  if (first || (x0 == x1 && y0 == y1)) {
    x0 = sx0;
    y0 = sy0;
    x1 = sx1;
    y1 = sy1;
  } else {
    x0 = std::min(x0, sx0);
    y0 = std::min(y0, sy0);
    x1 = std::max(x1, sx1);
    y1 = std::max(y1, sy1);
  }
}

// Merges one subpath's stored bounds into the path's; first says whether it is the first.
void mergeBounds(TPath& path, const TSubpath& sub, bool first) {
  mergeBox(path.xMin, path.yMin, path.xMax, path.yMax, sub.xMin, sub.yMin, sub.xMax, sub.yMax, first);
  mergeBox(path.ctrlXMin, path.ctrlYMin, path.ctrlXMax, path.ctrlYMax, sub.ctrlXMin, sub.ctrlYMin,
           sub.ctrlXMax, sub.ctrlYMax, first);
  // This can only clear the flag, so resetBounds has to set it before a round of merging; a path
  // without subpaths stays all closed.
  if (!sub.closed) path.allClosed = false;
}

void resetBounds(TPath& path) {
  path.allClosed = true;
  path.xMin = path.yMin = path.xMax = path.yMax = 0;
  path.ctrlXMin = path.ctrlYMin = path.ctrlXMax = path.ctrlYMax = 0;
}

}  // namespace

TPath::~TPath() {
  for (int i = 0; i < subpaths.length; ++i) delete Subpath(i);
}

bool TPath::IsEmpty() const {
  for (int i = 0; i < subpaths.length; ++i) {
    if (Subpath(i)->count > 0) return false;
  }
  return true;
}

TSubpath* TPath::lastSubpath() { return subpaths.length > 0 ? Subpath(subpaths.length - 1) : nullptr; }

void TPath::MoveTo(double x, double y) {
  TSubpath* sub = new TSubpath;
  sub->MoveTo(x, y);
  subpaths.append(sub);
}

void TPath::LineTo(double x, double y) {
  TSubpath* sub = lastSubpath();
  // A line with nothing before it only places the starting point; no segment is drawn.
  if (!sub) {
    MoveTo(x, y);
    return;
  }
  sub->LineTo(x, y);
}

void TPath::CurveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  TSubpath* sub = lastSubpath();
  if (!sub) {
    sub = new TSubpath;
    subpaths.append(sub);
  }
  sub->CurveTo(x1, y1, x2, y2, x3, y3);
}

void TPath::AddSubpathCopy(const TSubpath& subpath) {
  TSubpath* sub = new TSubpath;
  // The path owns the copy; the argument remains the caller's.
  sub->CopyFrom(subpath);
  subpaths.append(sub);
}

TBox TPath::GetBoundingBox() {
  resetBounds(*this);
  bool first = true;
  // Runs backwards so that removing a subpath does not shift the ones still to be visited. Removal
  // does renumber later subpaths, so positions taken before this call may no longer fit.
  for (int i = subpaths.length - 1; i >= 0; --i) {
    TSubpath* sub = Subpath(i);
    sub->ComputeBounds();
    // Both sides must be tiny: 0.01 by 0.01 is dropped, while a hairline of 0.01 by 50 stays.
    if (sub->xMax - sub->xMin <= invisibleSize && sub->yMax - sub->yMin <= invisibleSize) {
      subpaths.remove(i);
      delete sub;
      continue;
    }
    mergeBounds(*this, *sub, first);
    first = false;
  }
  return {xMin, yMin, xMax, yMax};
}

// Uses the bounds stored in the subpaths without recomputing them, and removes nothing.
TBox TPath::CombineBounds() {
  resetBounds(*this);
  for (int i = 0; i < subpaths.length; ++i) mergeBounds(*this, *Subpath(i), i == 0);
  return {xMin, yMin, xMax, yMax};
}

TPathPosition TPath::FindNearestPosition(const double* m, double x, double y, double tolerance,
                                         TPathPosition start) const {
  static const double identity[4] = {1, 0, 0, 1};
  if (!m) m = identity;
  if (!overlapsSquare(TransformBox({xMin, yMin, xMax, yMax}, m), x, y, tolerance)) return noPosition;
  Place from = locate(*this, start);
  if (!from.valid()) {
    // No start (or one off the path): search from the beginning.
    from.subpath = 0;
    from.point = 0;
    from.t = 0;
  }
  TPathPosition result = noPosition;
  double bestDistance = 0;
  for (int s = from.subpath; s < subpaths.length; ++s) {
    bool first = s == from.subpath;
    // The start limits only its own subpath; later ones are searched from their beginning.
    Place found =
        nearestInSubpath(*Subpath(s), m, x, y, tolerance, first ? from.point : 0, first ? from.t : 0);
    if (found.point < 0) continue;
    TPathPosition position = {(double)s * subpathFactor + found.point, found.t};
    // Measured where the search measured, in the coordinates of (x, y).
    TPoint on = GetPointAtPosition(position, 0);
    TPoint q = mapped(m, on.x, on.y);
    double d = PointDistance(q.x, q.y, x, y);
    // The strict comparison keeps the earlier subpath when two are equally near.
    if (result.index < 0 || d < bestDistance) {
      result = position;
      bestDistance = d;
    }
  }
  return result;
}

TPoint TPath::GetPointAtPosition(TPathPosition position, double distance) const {
  Place place = locate(*this, position);
  if (!place.valid()) return {0, 0};
  const TSubpath& sub = *Subpath(place.subpath);
  int end;
  double t;
  // A place on a move-to returns that point itself, whatever the distance.
  if (!walkFrom(sub, place, distance, end, t)) return {sub.points[place.point].x, sub.points[place.point].y};
  return segmentAt(sub, end).PointAt(t);
}

double TPath::TangentAtPosition(TPathPosition position, double distance) const {
  Place place = locate(*this, position);
  if (!place.valid()) return 0;
  const TSubpath& sub = *Subpath(place.subpath);
  int end;
  double t;
  if (!walkFrom(sub, place, distance, end, t)) {
    const TPathPoint& from = sub.points[place.point];
    // A move-to has no tangent, so the direction to the first later point that differs from it is
    // used; 0 if there is none.
    for (int i = place.point + 1; i < sub.count; ++i) {
      if (sub.points[i].x != from.x || sub.points[i].y != from.y) {
        return AngleBetweenPoints(from.x, from.y, sub.points[i].x, sub.points[i].y);
      }
    }
    return 0;
  }
  return segmentAt(sub, end).TangentAngle(t);
}

std::unique_ptr<TPath> TPath::CopyUpTo(TPathPosition position) const {
  auto copy = std::make_unique<TPath>();
  if (!(position.index >= 0)) return copy;
  Place place = locate(*this, position);
  // A position that is not negative but does not fit the path copies all subpaths whole.
  int before = place.valid() ? place.subpath : subpaths.length;
  for (int s = 0; s < before; ++s) copy->AddSubpathCopy(*Subpath(s));
  if (place.valid()) {
    const TSubpath& sub = *Subpath(place.subpath);
    TSubpath* cut = new TSubpath;
    cut->CopyFrom(sub);
    cut->closed = false;
    const TPathPoint& end = sub.points[place.point];
    if (place.point == 0 || end.kind() == kindMoveTo) {
      cut->count = 1;
    } else if (end.kind() == kindCurveEnd && place.point >= 3) {
      // Drops the curve's three points, so that CurveTo can append the shortened curve: for a
      // curve ending at point 4, points 0 and 1 remain. The split reads the untouched original.
      cut->count = place.point - 2;
      BezierSegment first, rest;
      segmentAt(sub, place.point).Split(place.t, first, rest);
      cut->CurveTo(first.p1x, first.p1y, first.p2x, first.p2y, first.p3x, first.p3y);
    } else {
      // Drops just the line's end point, which LineTo replaces with the cut point.
      cut->count = place.point;
      TPoint at = segmentAt(sub, place.point).PointAt(place.t);
      cut->LineTo(at.x, at.y);
    }
    // Its stored bounds were the whole subpath's.
    cut->ComputeBounds();
    copy->subpaths.append(cut);
  }
  copy->CombineBounds();
  return copy;
}

double TPath::GetDistanceBetween(TPathPosition a, TPathPosition b) const {
  Place pa = locate(*this, a), pb = locate(*this, b);
  // A b in an earlier subpath gives 0, not a negative distance.
  if (!pa.valid() || !pb.valid() || pb.subpath < pa.subpath) return 0;
  if (pa.subpath == pb.subpath) return lengthWithin(*Subpath(pa.subpath), pa.point, pa.t, pb.point, pb.t);
  const TSubpath& first = *Subpath(pa.subpath);
  // Adds the rest of the first subpath, the whole ones between and the start of the last; gaps
  // between subpaths add nothing.
  double sum = lengthWithin(first, pa.point, pa.t, first.count - 1, 1);
  for (int s = pa.subpath + 1; s < pb.subpath; ++s) sum += subpathLength(*Subpath(s));
  return sum + lengthWithin(*Subpath(pb.subpath), 0, 0, pb.point, pb.t);
}

double TPath::GetLength() const {
  double sum = 0;
  for (int s = 0; s < subpaths.length; ++s) sum += subpathLength(*Subpath(s));
  return sum;
}

TPathPosition TPath::PositionAtDistance(double distance) const {
  if (subpaths.length == 0) return noPosition;
  double before = 0;
  for (int s = 0; s < subpaths.length; ++s) {
    const TSubpath& sub = *Subpath(s);
    double length = subpathLength(sub);
    if (length <= 0) continue;
    // A distance that falls exactly on the end of a subpath belongs to it, not to the start of the
    // next.
    if (before + length >= distance) {
      double rest = distance - before, running = 0;
      int last = 0;
      for (int end : segmentEnds(sub)) {
        double l = walkLength(sub, end);
        if (l <= 0) continue;
        last = end;
        // With segments of 5 and 15, a rest of 4 gives t = 0.8 in the first. A negative distance
        // is clamped to the start of the first segment that has length.
        if (running + l >= rest)
          return {(double)s * subpathFactor + end, std::clamp((rest - running) / l, 0.0, 1.0)};
        running += l;
      }
      // Reached when rounding leaves the running sum just short of the rest.
      return {(double)s * subpathFactor + last, 1};
    }
    before += length;
  }
  const TSubpath& lastSub = *Subpath(subpaths.length - 1);
  // A distance beyond the whole length gives the last point; the lower limit of 0 covers a last
  // subpath without points.
  return {(double)(subpaths.length - 1) * subpathFactor + std::max(lastSub.count - 1, 0), 1};
}
