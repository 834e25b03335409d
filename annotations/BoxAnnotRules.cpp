/*
 * Answers where a point falls on a box-shaped annotation and how wide its lines are in pixels. The
 * hit tests share one pattern: a cheap rejection against the grown bounding box, then a test near
 * the outline, where a handle takes precedence over the body. Rectangles are normalised before
 * they are measured and widths are computed in 64 bits, so corners in any order and extreme
 * coordinates work.
 */
#include "annotations/BoxAnnotRules.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kv::annot {

namespace {

constexpr double kPi = 3.14159265358979323846;

int toPixel(double v) {
  // std::clamp lets NaN through, so it has to be caught before the conversion.
  if (std::isnan(v)) return 0;
  return (int)std::clamp(v, (double)INT_MIN, (double)INT_MAX);
}

long long width(const PixelRect& r) { return (long long)r.right - r.left; }
long long height(const PixelRect& r) { return (long long)r.bottom - r.top; }

// The handle under the point, or the body: the answer near a box's outline.
int handleOrBody(const PixelRect& inner, PixelPoint p) {
  const int hit = HitTestRectHandles(inner, p);
  return hit == kHitNothing ? kHitBody : hit;
}

// The distance from p to the segment from a to b.
double distanceToSegment(double px, double py, double ax, double ay, double bx, double by) {
  const double dx = bx - ax, dy = by - ay;
  const double length2 = dx * dx + dy * dy;
  // t is the position of the nearest point along the segment, 0 at a and 1 at b; clamping it
  // measures to an end when the foot of the perpendicular lies outside. A segment of no length is
  // measured as the point a.
  double t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace

void ClampPageRect(const double* in, double* out) {
  for (int i = 0; i < 4; ++i)
    out[i] = std::isnan(in[i]) ? 0 : std::clamp(in[i], -kMaxPagePoints, kMaxPagePoints);
}

double ConstructedLineWidth(double width) { return width > 0.1 ? width : 1.0; }

int HalfLineWidthPixels(double width, double resolution) {
  if (!(resolution > 0)) return 0;
  const float v = (float)width / (72.0f / (float)resolution);
  if (!(v > 0)) return 0;
  // Cut to whole pixels before halving: 3 points at 96 dpi are 4 pixels and give 2, while 1 point
  // is 1 pixel and gives 0. The limit is applied before the cast so a huge width cannot overflow
  // int.
  const int pixels = v >= (float)kMaxLinePixels ? kMaxLinePixels : (int)v;
  return pixels / 2;
}

int PenWidthPixels(double width, double resolution) {
  const float v = (float)resolution / 72.0f * (float)width;
  if (!(v > 0)) return 0;
  return v >= (float)kMaxLinePixels ? kMaxLinePixels : (int)v;
}

bool IsDrawableShape(const PixelRect& r) {
  for (int v : {r.left, r.top, r.right, r.bottom})
    if (v < -kMaxShapePixels || v > kMaxShapePixels) return false;
  return true;
}

int BandHitTest(const PixelRect& box, const PixelRect& inner, int halfWidth, PixelPoint p,
                bool interiorHits) {
  if (!Contains(Inflated(Normalized(box), kHandleReach), p.x, p.y)) return kHitNothing;
  const PixelRect r = Normalized(inner);
  halfWidth = std::clamp(halfWidth, 0, kMaxLinePixels);
  // For an inner rectangle of 100 x 100 at the origin and a half width of 2, deep spans 12 to 88
  // and the band reaches from -7 to 107. With a side of 28, deep would be 4 pixels wide, so every
  // point that passed the first test is checked for handles.
  const PixelRect deep = Inflated(r, -(halfWidth + 10));
  const PixelRect band = Inflated(r, halfWidth + kHandleReach);
  const bool deepTooSmall = width(deep) < 5 || height(deep) < 5;
  const bool inDeep = Contains(deep, p.x, p.y);
  if (deepTooSmall || (Contains(band, p.x, p.y) && !inDeep)) return handleOrBody(r, p);
  return interiorHits ? kHitBody : kHitNothing;
}

int EllipseHitTest(const PixelRect& box, const PixelRect& inner, int halfWidth, PixelPoint p) {
  if (!Contains(Inflated(Normalized(box), kHandleReach), p.x, p.y)) return kHitNothing;
  const PixelRect r = Normalized(inner);
  const double reach = std::clamp(halfWidth, 0, kMaxLinePixels) + kHandleReach;
  const double w = (double)width(r), h = (double)height(r);
  const double x = p.x, y = p.y;
  if (w == 0 || h == 0) {
    // Flattened into its diagonal: a line, hit near it.
    const double d = distanceToSegment(x, y, r.left, r.top, r.right, r.bottom);
    return d <= reach ? handleOrBody(r, p) : kHitNothing;
  }
  // Scaled so that the ellipse becomes a circle of half the shorter side.
  const double sx = h > w ? 1 : w / h;
  // Only the longer axis is shrunk. For 200 x 100, sx is 2, sy is 1 and the radius 50, so a point
  // 110 pixels right of the centre has distance 55, 5 from the outline. The reach is compared in
  // these scaled units.
  const double sy = h < w ? 1 : h / w;
  const double cx = (double)(((long long)r.left + r.right) / 2),
               cy = (double)(((long long)r.top + r.bottom) / 2);
  const double distance = std::hypot((x - cx) / sx, (y - cy) / sy);
  const double radius = w * 0.5 / sx;
  return std::fabs(radius - distance) <= reach ? handleOrBody(r, p) : kHitNothing;
}

PixelPoint PivotPercent(int hotspot) {
  if (hotspot < 0) return {50, 50};
  // A value of 0x3219 gives 25 % across and 50 % down.
  return {hotspot & 0xFF, (hotspot >> 8) & 0xFF};
}

PixelPoint TurnBackAboutPivot(const PixelRect& rect, int hotspot, int angleDegrees, PixelPoint p) {
  if (angleDegrees == 0) return p;
  const PixelPoint percent = PivotPercent(hotspot);
  const long long c = rect.left + width(rect) * percent.x / 100;
  const long long d = rect.top + height(rect) * percent.y / 100;
  // The negative angle undoes the turn, so the result can be tested against the upright rectangle.
  // With the pivot at (50, 50) and an angle of 90, the point (50, 100) comes back as (100, 50).
  double theta = std::fmod(-(double)angleDegrees * kPi / 180, 2 * kPi);
  if (theta <= -kPi) theta += 2 * kPi;
  if (theta > kPi) theta -= 2 * kPi;
  const double dx = (double)(p.x - c), dy = (double)(p.y - d);
  const double cs = std::cos(theta), sn = std::sin(theta);
  return {toPixel(std::trunc((double)c + dx * cs - dy * sn)),
          toPixel(std::trunc((double)d + dx * sn + dy * cs))};
}

PixelRect StickyIconRect(PixelPoint anchor, int noteWidth, int noteHeight, double deviceResolution) {
  // An unusable resolution falls back to 96 dpi. At 96 dpi a note 20 points wide is 26 pixels
  // wide, the fraction being dropped.
  const double k = deviceResolution > 0 && deviceResolution < 1e6 ? deviceResolution / 72 : 96.0 / 72;
  const auto side = [k](int points) {
    return (int)std::clamp(std::trunc(points * k), (double)-kMaxShapePixels, (double)kMaxShapePixels);
  };
  const PixelRect icon = {anchor.x, anchor.y, toPixel((double)anchor.x + side(noteWidth)),
                          toPixel((double)anchor.y + side(noteHeight))};
  return Normalized(icon);
}

int StickyHitTest(const PixelRect& icon, PixelPoint p) {
  return Contains(Inflated(Normalized(icon), kHandleReach), p.x, p.y) ? kHitBody : kHitNothing;
}

}  // namespace kv::annot
