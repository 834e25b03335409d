/*
 * Tests points against quadrilaterals held as doubles and, separately, turns quadrilaterals in
 * integer client pixels into fill figures, with helpers for colours and the border width. A hit
 * test goes through the list and stops at the first quadrilateral that holds the point. Figure
 * building walks its list once with a pending box, which grows while the next word box shares its
 * line and is written out when that run breaks. No state is kept between calls.
 */
#include "layers/link/LinkGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/document/geometry/QuadGeometry.h"

// Points left over after the last whole quadrilateral are neither counted nor checked: 10 points
// give 2 quadrilaterals and 16 tested numbers. One non-finite number among those rejects the whole
// list.
int UsableQuadCount(const double* points, int pointCount) {
  if (!points || pointCount < 4) return 0;
  const int quads = pointCount / 4;
  for (int i = 0; i < quads * 8; ++i) {
    if (!std::isfinite(points[i])) return 0;
  }
  return quads;
}

namespace {

bool InQuad(const double* q, double x, double y) {
  const double p0x = q[0], p0y = q[1], p1x = q[2], p1y = q[3], p2x = q[4], p2y = q[5], p3x = q[6], p3y = q[7];
  // The side tests need a first edge that moves more than 0.01 sideways and rises more than 0.01;
  // level, upright and falling edges take the box.
  if (std::fabs(p1x - p0x) <= 0.01 || p1y - p0y <= 0.01) {
    return std::min(p0x, p3x) <= x && x <= std::max(p0x, p3x) && std::min(p0y, p3y) <= y &&
           y <= std::max(p0y, p3y);
  }
  // p0 p1 and p2 p3 are opposite edges running the same way, so the walk around is p0 p1 p3 p2.
  // The side on which p2 lies tells the winding; for the other winding the walk goes backwards, so
  // that one side test means inside on all four edges.
  if (PointSideOfSegment(p0x, p0y, p1x, p1y, p2x, p2y)) {
    return PointSideOfSegment(p0x, p0y, p1x, p1y, x, y) && PointSideOfSegment(p1x, p1y, p3x, p3y, x, y) &&
           PointSideOfSegment(p3x, p3y, p2x, p2y, x, y) && PointSideOfSegment(p2x, p2y, p0x, p0y, x, y);
  }
  return PointSideOfSegment(p2x, p2y, p3x, p3y, x, y) && PointSideOfSegment(p3x, p3y, p1x, p1y, x, y) &&
         PointSideOfSegment(p1x, p1y, p0x, p0y, x, y) && PointSideOfSegment(p0x, p0y, p2x, p2y, x, y);
}

struct Box {
  int x = 0, y = 0, width = 0, height = 0;
  bool empty = true;
};

void AddRect(const Box& box, std::vector<QuadFigure>* out) {
  QuadFigure f{};
  f.isRect = true;
  f.x = box.x;
  f.y = box.y;
  f.width = box.width;
  f.height = box.height;
  out->push_back(f);
}

// Both boxes are taken as whole pixels; the union stays within int.
Box Union(const Box& a, const Box& b) {
  Box u;
  const long long left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const long long right = std::max((long long)a.x + a.width, (long long)b.x + b.width);
  const long long bottom = std::max((long long)a.y + a.height, (long long)b.y + b.height);
  u.x = (int)left;
  u.y = (int)top;
  u.width = (int)std::min<long long>(right - left, 0x7FFFFFFF);
  u.height = (int)std::min<long long>(bottom - top, 0x7FFFFFFF);
  u.empty = false;
  return u;
}

// Heights 20 and 24 may match (4 < 20), 10 and 20 may not (10 is not below 10), and a box of
// height 0 matches nothing. The horizontal gap plays no part.
bool SameLine(const Box& a, const Box& b) {
  const long long hA = a.height, hB = b.height;
  const long long cA = a.y + hA / 2, cB = b.y + hB / 2;
  return std::llabs(hA - hB) < std::min(hA, hB) && a.y <= cB && cB <= a.y + hA && b.y <= cA && cA <= b.y + hB;
}

}  // namespace

int PointInQuads(const double* quads, int quadCount, double x, double y) {
  if (!quads || quadCount < 1) return 1;
  for (int i = 0; i < quadCount; ++i) {
    if (InQuad(quads + 8 * i, x, y)) return 1;
  }
  return 0;
}

namespace {

long long Cross(ClientPoint o, ClientPoint a, ClientPoint b) {
  // Differences of ints fit in 33 bits and their products in 66: compare in long double.
  const long double ax = (long long)a.x - o.x, ay = (long long)a.y - o.y, bx = (long long)b.x - o.x,
                    by = (long long)b.y - o.y;
  const long double cross = ax * by - ay * bx;
  return cross > 0 ? 1 : cross < 0 ? -1 : 0;
}

// Whether segments ab and cd cross at a point inside both.
bool Cross(ClientPoint a, ClientPoint b, ClientPoint c, ClientPoint d) {
  // The signs must be strictly opposite, so segments that only touch or lie on one line do not
  // count as crossing.
  const long long d1 = Cross(a, b, c), d2 = Cross(a, b, d), d3 = Cross(c, d, a), d4 = Cross(c, d, b);
  return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

}  // namespace

void PerimeterOrder(ClientPoint* q) {
  // Corners (0,0) (10,0) (0,5) (10,5) make the second and fourth edges cross; swapping the last
  // two gives (0,0) (10,0) (10,5) (0,5).
  if (Cross(q[1], q[2], q[3], q[0]) || Cross(q[0], q[1], q[2], q[3])) std::swap(q[2], q[3]);
}

void QuadBounds(const ClientPoint* p, int* x, int* y, int* width, int* height) {
  int left = p[0].x, right = p[0].x, top = p[0].y, bottom = p[0].y;
  for (int i = 1; i < 4; ++i) {
    left = std::min(left, p[i].x);
    right = std::max(right, p[i].x);
    top = std::min(top, p[i].y);
    bottom = std::max(bottom, p[i].y);
  }
  *x = left;
  *y = top;
  *width = (int)std::min<long long>((long long)right - left, 0x7FFFFFFF);
  *height = (int)std::min<long long>((long long)bottom - top, 0x7FFFFFFF);
}

void QuadsToFigures(const ClientPoint* points, int pointCount, bool subtitleOrder,
                    std::vector<QuadFigure>* out) {
  if (!points || pointCount < 4) return;
  const int quads = pointCount / 4;
  Box pending;
  for (int i = 0; i < quads; ++i) {
    const ClientPoint* q = points + 4 * i;
    // A lone quadrilateral stays a polygon even when its top is level.
    if (pointCount >= 8 && q[0].y == q[1].y) {
      Box b;
      QuadBounds(q, &b.x, &b.y, &b.width, &b.height);
      b.empty = false;
      if (pending.empty) {
        pending = b;
      } else if (SameLine(pending, b)) {
        // The next box is compared with the grown union, not with the last word: x 10 width 40 and
        // x 55 width 30 become x 10 width 75.
        pending = Union(pending, b);
      } else {
        AddRect(pending, out);
        pending = b;
      }
      continue;
    }
    // The run is written before the polygon, so figures keep the order of the input and boxes on
    // either side of a polygon never merge.
    if (!pending.empty) {
      AddRect(pending, out);
      pending = Box();
    }
    QuadFigure f{};
    f.isRect = false;
    const int order[2][4] = {{0, 1, 2, 3}, {0, 1, 3, 2}};
    for (int k = 0; k < 4; ++k) f.polygon[k] = q[order[subtitleOrder ? 1 : 0][k]];
    QuadBounds(q, &f.x, &f.y, &f.width, &f.height);
    out->push_back(f);
  }
  if (!pending.empty) AddRect(pending, out);
}

unsigned HighlightArgb(unsigned colorRef, int alphaPercent) {
  // 80 percent gives 204, so colour 0xFFC8 becomes 0xCCC8FF00: red moves from the low byte to the
  // third.
  const unsigned alpha = (unsigned)(std::clamp(alphaPercent, 0, 100) * 255 / 100);
  const unsigned r = colorRef & 0xFF, g = (colorRef >> 8) & 0xFF, b = (colorRef >> 16) & 0xFF;
  return alpha << 24 | r << 16 | g << 8 | b;
}

unsigned OpaqueArgb(int red, int green, int blue) {
  return 0xFF000000u | (unsigned)(red & 0xFF) << 16 | (unsigned)(green & 0xFF) << 8 | (unsigned)(blue & 0xFF);
}

int BorderRingPixels(double borderWidth, int dpi) {
  if (!std::isfinite(borderWidth) || borderWidth <= 0 || dpi <= 0) return 0;
  // A width of 1.5 points at 96 dpi gives 2.5 and so 2 pixels; a very thin border can round to 0.
  const double pixels = borderWidth * dpi / 72 + 0.5;
  return pixels >= 1000 ? 1000 : (int)pixels;
}
