/*
 * Computes the shapes and pen widths for marked text, and turns polygons into runs of pixels.
 * Quads are first brought into one orientation, and the mark lines, corners and bands are then
 * derived from their origin and two side vectors. The pixel runs come from a scanline pass that
 * works on any closed polygons and knows nothing of quads. No state is kept between calls.
 */
#include "annotations/MarkupAnnotRules.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kv::annot {

namespace {
constexpr double kMarkupPi = 3.14159265358979323846;
}

double Direction(double dx, double dy) {
  if (!std::isfinite(dx) || !std::isfinite(dy)) return 0;
  // The axes are answered without atan2, which would give -pi for a negative dx with a dy of -0.0.
  // The zero vector ends here with 0.
  if (dy == 0) return dx < 0 ? kMarkupPi : 0;
  if (dx == 0) return dy > 0 ? kMarkupPi / 2 : -kMarkupPi / 2;
  // For a tiny negative dy beside a negative dx the result can round to -pi, which the first loop
  // below lifts to pi.
  double a = std::atan2(dy, dx);
  while (a <= -kMarkupPi) a += 2 * kMarkupPi;
  while (a > kMarkupPi) a -= 2 * kMarkupPi;
  return a;
}

void NormalizeQuad(CParallelogram* q, int flag) {
  if (!q) return;
  if (flag != 0) {
    // The far corner becomes the origin; both sides turn round.
    q->x += q->ux + q->vx;
    q->y += q->uy + q->vy;
    // Negated only after the origin has used the old sides. Origin (10, 20) with height (0, 12)
    // and baseline (50, 0) becomes origin (60, 32) with (0, -12) and (-50, 0).
    q->ux = -q->ux;
    q->uy = -q->uy;
    q->vx = -q->vx;
    q->vy = -q->vy;
    return;
  }
  const double hx = q->x + q->vx, hy = q->y + q->vy;
  const double fx = hx + q->ux, fy = hy + q->uy;
  // The quad is kept when its far corner lies left of the baseline's direction. With origin (0,
  // 0), baseline (50, 0) and height (0, -10) it does not, so the origin moves to (50, 0) and the
  // baseline becomes (-50, 0).
  if (PointLeftOfEdge(fx, fy, q->x, q->y, hx, hy)) return;
  q->x = hx;
  q->y = hy;
  q->vx = -q->vx;
  q->vy = -q->vy;
}

namespace {
// The result is a segment from (x1, y1) to (x2, y2), not an ordered box. Origin (100, 200), height
// (0, 12) and baseline (80, 0) give y = 206 at share 0.5 and 201.2 at 0.1.
CPDFRect lineAt(const CParallelogram& q, double share) {
  const double x = q.x + share * q.ux, y = q.y + share * q.uy;
  return {x, y, x + q.vx, y + q.vy};
}
}  // namespace

CPDFRect StrikeLine(const CParallelogram& q) { return lineAt(q, 0.5); }
CPDFRect UnderLine(const CParallelogram& q) { return lineAt(q, 0.1); }

void QuadCorners(const CParallelogram& q, double* c) {
  c[0] = q.x;
  c[1] = q.y;
  c[2] = q.x + q.vx;
  c[3] = q.y + q.vy;
  c[4] = q.x + q.vx + q.ux;
  c[5] = q.y + q.vy + q.uy;
  c[6] = q.x + q.ux;
  c[7] = q.y + q.uy;
}

void RectCorners(const CPDFRect& r, double* c) {
  const double corners[8] = {r.x1, r.y1, r.x2, r.y1, r.x2, r.y2, r.x1, r.y2};
  for (int i = 0; i < 8; ++i) c[i] = corners[i];
}

namespace {
// from + rot(angle)(a, b) x length.
void offsetPoint(double fx, double fy, double angle, double length, double a, double b, double* out) {
  const double c = std::cos(angle), s = std::sin(angle);
  out[0] = fx + (a * c - b * s) * length;
  out[1] = fy + (a * s + b * c) * length;
}
}  // namespace

void BandPoints(const double* p, double* q) {
  const double p0x = p[0], p0y = p[1], p1x = p[2], p1y = p[3], p2x = p[4], p2y = p[5], p3x = p[6], p3y = p[7];
  // Down the start edge and up the end edge: rotated by these, the negative second
  // coordinate lies outside the quad on both ends.
  const double l0 = std::hypot(p0x - p3x, p0y - p3y), t0 = Direction(p0x - p3x, p0y - p3y);
  const double l1 = std::hypot(p2x - p1x, p2y - p1y), t1 = Direction(p2x - p1x, p2y - p1y);
  // For a start edge from (0, 10) down to (0, 0) the control points are (-2.357, 7.643) and
  // (-2.357, 2.357), left of the quad.
  const double k = 0.2357, far = 1 - 0.2357;
  q[0] = p3x;
  q[1] = p3y;
  offsetPoint(p3x, p3y, t0, l0, k, -k, q + 2);
  offsetPoint(p3x, p3y, t0, l0, far, -k, q + 4);
  q[6] = p0x;
  q[7] = p0y;
  q[8] = p1x;
  q[9] = p1y;
  offsetPoint(p1x, p1y, t1, l1, k, -k, q + 10);
  offsetPoint(p1x, p1y, t1, l1, far, -k, q + 12);
  q[14] = p2x;
  q[15] = p2y;
}

namespace {
int markPixels(double v) {
  if (!(v > 0)) return 0;  // NaN too
  // Held to the limit before the cast, because converting a double too large for int is undefined.
  // The fraction is cut off, not rounded.
  return v >= kMaxPenPixels ? kMaxPenPixels : (int)v;
}
}  // namespace

int MarkPenPixels(const CParallelogram& q, double dpi) {
  if ((q.ux == 0 && q.uy == 0) || (q.vx == 0 && q.vy == 0)) return 0;
  // A height of 24 points at 144 dpi gives 24 x 0.0634375 x 2 = 3.045, so 3 pixels.
  return markPixels(std::hypot(q.ux, q.uy) * 0.0634375 * dpi / 72);
}

int LinePenPixels(const CPDFRect& line, double dpi) {
  // Only the vertical extent counts, so a level line gives 0.
  return markPixels(std::fabs(line.y2 - line.y1) / 12 * dpi / 72);
}

int AlphaOfOpacity(int opacity) {
  if (opacity <= 0) return 0;
  if (opacity >= 100) return 255;
  return opacity * 255 / 100;
}

}  // namespace kv::annot

namespace kv::annot {

namespace {
struct SpanEdge {
  double x0, y0, x1, y1;
  // The last row the edge crosses, inclusive and already held to the image's height.
  int lastRow;
};
}  // namespace

// Sorts the edges by the first row they cross, then walks down the rows with a list of the active
// ones. The points array must hold at least as many points as the positive counts add up to.
void EvenOddSpans(const double* points, const int* counts, int polygonCount, int width, int height,
                  const std::function<void(int y, int x0, int x1)>& span) {
  if (!points || !counts || polygonCount <= 0 || width <= 0 || height <= 0) return;
  std::vector<SpanEdge> edges;
  std::vector<std::vector<int>> startingAt((size_t)height);
  size_t at = 0;
  for (int p = 0; p < polygonCount; ++p) {
    const int n = counts[p];
    if (n <= 0) continue;
    for (int i = 0; i < n; ++i) {
      const double* a = points + 2 * (at + (size_t)i);
      const double* b = points + 2 * (at + (size_t)((i + 1) % n));
      if (!std::isfinite(a[0]) || !std::isfinite(a[1]) || !std::isfinite(b[0]) || !std::isfinite(b[1]))
        continue;
      if (a[1] == b[1]) continue;  // level edges cross no row's centre line
      const double top = std::fmin(a[1], b[1]), bottom = std::fmax(a[1], b[1]);
      // Rows whose centre line y + 0.5 lies in [top, bottom).
      const double first = std::ceil(top - 0.5), last = std::ceil(bottom - 0.5) - 1;
      if (last < 0 || first >= height || last < first) continue;
      // Clamped while still doubles, so that far-off coordinates fit an int.
      const int from = (int)std::fmax(first, 0.0), to = (int)std::fmin(last, height - 1.0);
      startingAt[(size_t)from].push_back((int)edges.size());
      edges.push_back({a[0], a[1], b[0], b[1], to});
    }
    at += (size_t)n;
  }
  std::vector<int> active;
  std::vector<double> crossings;
  for (int y = 0; y < height; ++y) {
    for (int e : startingAt[(size_t)y]) active.push_back(e);
    if (active.empty()) continue;
    const double yc = y + 0.5;
    crossings.clear();
    size_t kept = 0;
    for (int e : active) {
      const SpanEdge& s = edges[(size_t)e];
      // An edge past its last row is dropped for good, as the kept ones are moved to the front of
      // the list in place.
      if (s.lastRow < y) continue;
      active[kept++] = e;
      // The divisor cannot be zero, since level edges were never stored.
      crossings.push_back(s.x0 + (yc - s.y0) * (s.x1 - s.x0) / (s.y1 - s.y0));
    }
    active.resize(kept);
    std::sort(crossings.begin(), crossings.end());
    // Sorted crossings are taken in pairs, entering and leaving; an unpaired last one, possible
    // when an edge was skipped as not finite, paints nothing.
    for (size_t i = 0; i + 1 < crossings.size(); i += 2) {
      // Crossings at 2.3 and 5.5 give the run [2, 5): the centres 2.5, 3.5 and 4.5 lie inside, and
      // 5.5 belongs to whatever starts there.
      const double x0 = std::fmax(std::ceil(crossings[i] - 0.5), 0.0);
      const double x1 = std::fmin(std::ceil(crossings[i + 1] - 0.5), (double)width);
      if (x1 > x0) span(y, (int)x0, (int)x1);
    }
  }
}

}  // namespace kv::annot
