/*
 * Works out the geometry of drawn strokes: line endings, pulled line ends, smoothed ink, hit
 * codes, pen widths, bounds and rescaling. Endings come from a table of shapes that are rotated,
 * scaled and moved to the line's end. The hit functions try handles before bodies, so a click near
 * both picks the point. The functions keep no state and write only to what the caller passes in.
 */
#include "annotations/StrokeAnnotRules.h"

#include <cmath>
#include <cstring>
#include <cwchar>

#include "annotations/MarkupAnnotRules.h"
#include "engine/document/geometry/LineGeometry.h"

namespace kv::annot {

namespace {

bool finitePoint(const TFPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A shape around (0, 0), where the line's end is placed; for a turning shape positive x runs along
// the line towards its other end. Only the first count points are used. The circle needs all 13: a
// start and three for each of its four curves.
struct Template {
  const wchar_t* name;
  int figure;
  bool turns;
  bool reverse;
  int count;
  TFPoint points[13];
};

constexpr double kArc = 1.6568543;  // a quarter circle of radius 3 as one cubic curve
const Template kTemplates[] = {
    {L"OpenArrow", kEndingOpen, true, false, 3, {{8.794, 4.5}, {1, 0}, {8.794, -4.5}}},
    {L"ClosedArrow", kEndingClosed, true, false, 3, {{8.794, 4.5}, {1, 0}, {8.794, -4.5}}},
    {L"ROpenArrow", kEndingOpen, true, true, 3, {{8.794, 4.5}, {1, 0}, {8.794, -4.5}}},
    {L"RClosedArrow", kEndingClosed, true, true, 3, {{8.794, 4.5}, {1, 0}, {8.794, -4.5}}},
    {L"Square", kEndingClosed, false, false, 4, {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}}},
    {L"Circle",
     kEndingCurves,
     false,
     false,
     13,
     {{3, 0},
      {3, kArc},
      {kArc, 3},
      {0, 3},
      {-kArc, 3},
      {-3, kArc},
      {-3, 0},
      {-3, -kArc},
      {-kArc, -3},
      {0, -3},
      {kArc, -3},
      {3, -kArc},
      {3, 0}}},
    {L"Diamond", kEndingClosed, false, false, 4, {{2.7929, 0}, {0, 2.7929}, {-2.7929, 0}, {0, -2.7929}}},
    {L"Slash", kEndingOpen, true, false, 2, {{-4.5, -7.7942324}, {4.5, 7.7942324}}},
    {L"Butt", kEndingOpen, true, false, 2, {{-0.5, -3}, {-0.5, 3}}},
};

// The match is exact and depends on case. The pointer leads into the constant table, so it stays
// valid and must not be freed.
const Template* templateNamed(const wchar_t* name) {
  if (!name) return nullptr;
  for (const Template& t : kTemplates)
    if (wcscmp(t.name, name) == 0) return &t;
  return nullptr;
}

int strokePixels(double v) {
  if (!(v > 0)) return 0;  // NaN too
  return v >= kMaxStrokePixels ? kMaxStrokePixels : (int)v;
}

double segmentDistance(double x1, double y1, double x2, double y2, double x, double y) {
  return TLineSeg(x1, y1, x2, y2).DistanceTo(x, y);
}

}  // namespace

EndingOutline LineEndingOutline(const wchar_t* name, TFPoint at, TFPoint other, double scale) {
  EndingOutline out;
  const Template* t = templateNamed(name);
  // An unknown or null name returns the outline as its type initializes it.
  if (!t) return out;
  double phi = Direction(other.x - at.x, other.y - at.y);
  // Turns the shape by half a circle and passes it through Direction again to stay in (-pi, pi].
  if (t->reverse) phi = Direction(-std::cos(phi), -std::sin(phi));
  const double c = t->turns ? std::cos(phi) : 1, s = t->turns ? std::sin(phi) : 0;
  out.figure = t->figure;
  out.count = t->count;
  for (int i = 0; i < t->count; ++i) {
    const TFPoint& p = t->points[i];
    // For OpenArrow at (100, 100) on a line running right, scale 2 puts the tip (1, 0) at (102,
    // 100) and the first wing (8.794, 4.5) at (117.588, 109).
    out.points[i] = {at.x + scale * (p.x * c - p.y * s), at.y + scale * (p.x * s + p.y * c)};
  }
  return out;
}

bool EndingPullsPoint(const wchar_t* name) {
  if (!name) return false;
  for (const wchar_t* pulling : {L"Square", L"Circle", L"Diamond", L"ClosedArrow"})
    if (wcscmp(name, pulling) == 0) return true;
  return false;
}

// Moves an end towards the other one by the line's width when its ending asks for it. From (0, 0)
// to (30, 40) with width 5, a Square at the start moves that end to (3, 4). The array out needs
// room for two points.
void DrawnLineEnds(const double* e, const wchar_t* start, const wchar_t* end, double width, TFPoint* out) {
  const double x1 = e[0], y1 = e[1], x2 = e[2], y2 = e[3];
  out[0] = {x1, y1};
  out[1] = {x2, y2};
  const double theta = Direction(x2 - x1, y2 - y1);
  const double opposite = Direction(-std::cos(theta), -std::sin(theta));
  // A width of zero, below zero or NaN still pulls by one unit.
  const double s = width > 0 ? width : 1;
  // Each coordinate moves only where the line rises in it: a line running left or down keeps
  // that coordinate of its pulled ends as stored.
  if (EndingPullsPoint(start)) {
    if (x2 > x1) out[0].x += s * std::cos(theta);
    if (y2 > y1) out[0].y += s * std::sin(theta);
  }
  if (EndingPullsPoint(end)) {
    if (x2 > x1) out[1].x += s * std::cos(opposite);
    if (y2 > y1) out[1].y += s * std::sin(opposite);
  }
}

// Rounds a stroke by running curves between the midpoints of its segments, with the stored points
// as control points. The result is the first point, three entries for each further finite point,
// and the last point again: three points give eight entries, a single one gives two equal entries.
// The out vector must not hold the input, as it is cleared first.
void SmoothStroke(const TFPoint* points, size_t count, std::vector<TFPoint>* out) {
  out->clear();
  if (!points) return;
  size_t finiteCount = 0;
  for (size_t i = 0; i < count; ++i) finiteCount += finitePoint(points[i]) ? 1 : 0;
  if (finiteCount == 0) return;
  out->reserve(2 + 3 * (finiteCount - 1));
  const TFPoint* previous = nullptr;
  TFPoint midPrevious = {0, 0};
  for (size_t i = 0; i < count; ++i) {
    const TFPoint& q = points[i];
    if (!finitePoint(q)) continue;
    if (!previous) {
      out->push_back(q);
      // With the first point as both start and control point, the first curve is a straight run to
      // the first midpoint.
      midPrevious = q;
      previous = &q;
      continue;
    }
    const TFPoint& p = *previous;
    const TFPoint m = {(p.x + q.x) / 2, (p.y + q.y) / 2};
    // The quadratic curve from one midpoint to the next with p as its control point, raised
    // to a cubic one.
    out->push_back({(midPrevious.x + 2 * p.x) / 3, (midPrevious.y + 2 * p.y) / 3});
    // For (0, 0), (10, 0), (10, 10) the second curve runs from (5, 0) to (10, 5) with the control
    // points (8.33, 0) and (10, 1.67).
    out->push_back({(m.x + 2 * p.x) / 3, (m.y + 2 * p.y) / 3});
    out->push_back(m);
    midPrevious = m;
    previous = &q;
  }
  // The curves stop at the last midpoint, so the end of the stroke is added for a closing straight
  // piece.
  out->push_back(*previous);
}

int InkHitCode(const std::vector<std::vector<TFPoint>>& strokes, TFPoint p, double tolerance,
               double lineWidth) {
  if (!finitePoint(p) || !(tolerance >= 0)) return kHitNothing;
  const double t2 = tolerance * tolerance;
  // All strokes are searched for points before any segment is tried, so a point of a later stroke
  // wins over the body of an earlier one.
  for (size_t k = 0; k < strokes.size(); ++k) {
    const std::vector<TFPoint>& s = strokes[k];
    for (size_t j = 0; j < s.size(); ++j) {
      const double dx = s[j].x - p.x, dy = s[j].y - p.y;
      if (dx * dx + dy * dy <= t2) return PointHitCode((int)k, (int)j);
    }
  }
  // With a tolerance of 3.75 and a width of 2 the body is hit up to 9.5 away.
  const double reach = 2 * tolerance + lineWidth;
  for (const std::vector<TFPoint>& s : strokes) {
    for (size_t j = 0; j + 1 < s.size(); ++j) {
      if (!finitePoint(s[j]) || !finitePoint(s[j + 1])) continue;
      if (segmentDistance(s[j].x, s[j].y, s[j + 1].x, s[j + 1].y, p.x, p.y) <= reach) return kHitBody;
    }
  }
  return kHitNothing;
}

double InkTolerance(double dpi) {
  if (!(dpi > 0)) return 0;
  // Five pixels expressed in points: 3.75 at 96 dpi.
  return (double)(float)(72 / dpi) * 5;
}

int LineHitCode(const PixelRect& box, PixelPoint p1, PixelPoint p2, int w, int x, int y) {
  if (!Contains(Inflated(box, kHandleReach), x, y)) return kHitNothing;
  const double d = segmentDistance(p1.x, p1.y, p2.x, p2.y, x, y);
  // The distance test comes first, so even a click near an end has to lie within w + 10 of the
  // segment. If both ends are near, the first one wins.
  if (d > (double)w + 10) return kHitNothing;
  if (IsNearPoint(p1.x, p1.y, x, y)) return PointHitCode(0, 0);
  if (IsNearPoint(p2.x, p2.y, x, y)) return PointHitCode(0, 1);
  return kHitBody;
}

int PolylineHitCode(const PixelRect& box, const PixelPoint* v, size_t count, int w, int x, int y) {
  if (!Contains(Inflated(box, w + kHandleReach), x, y)) return kHitNothing;
  if (!v || count == 0) return kHitNothing;
  // The last point is no handle: a click there lies on the last segment.
  for (size_t i = 0; i + 1 < count; ++i)
    if (IsNearPoint(v[i].x, v[i].y, x, y)) return PointHitCode(0, (int)i);
  for (size_t i = 0; i + 1 < count; ++i) {
    // A repeated vertex makes a segment without length, which has no direction to measure from.
    if (v[i].x == v[i + 1].x && v[i].y == v[i + 1].y) continue;
    if (segmentDistance(v[i].x, v[i].y, v[i + 1].x, v[i + 1].y, x, y) <= (double)w + 10) return kHitBody;
  }
  return kHitNothing;
}

int HitPenPixels(double width, double dpi) {
  if (!(dpi > 0)) return 0;
  // Computed in single precision, unlike DrawPenPixels. As both cut off the fraction, they can
  // differ by one pixel near a whole number.
  return strokePixels((double)((float)width / (float)(72 / dpi)));
}

int DrawPenPixels(double width, double dpi) { return strokePixels(width * dpi / 72); }

bool PointBounds(const TFPoint* points, size_t count, double* b) {
  // Set before the search, so the box is all zeros when false is returned.
  b[0] = b[1] = b[2] = b[3] = 0;
  bool any = false;
  for (size_t i = 0; points && i < count; ++i) {
    const TFPoint& p = points[i];
    if (!finitePoint(p)) continue;
    if (!any) {
      b[0] = b[2] = p.x;
      b[1] = b[3] = p.y;
      any = true;
      continue;
    }
    b[0] = std::fmin(b[0], p.x);
    b[1] = std::fmin(b[1], p.y);
    b[2] = std::fmax(b[2], p.x);
    b[3] = std::fmax(b[3], p.y);
  }
  return any;
}

void ScalePointsInto(TFPoint* points, size_t count, const double* o, double a, double b, double c, double d) {
  const double ow = o[2] - o[0], oh = o[3] - o[1];
  // A box without width or height keeps scale 1 on that axis, which avoids a division by zero and
  // only shifts the points. From (0, 0, 10, 20) into (5, 5, 25, 25) the scales are 2 and 1, and
  // (5, 10) lands on (15, 15).
  const double sx = ow != 0 ? (c - a) / ow : 1, sy = oh != 0 ? (d - b) / oh : 1;
  for (size_t i = 0; points && i < count; ++i) {
    points[i].x = (points[i].x - o[0]) * sx + a;
    points[i].y = (points[i].y - o[1]) * sy + b;
  }
}

}  // namespace kv::annot
