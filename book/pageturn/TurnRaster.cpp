/*
 * Fills, outlines, shades and copies images into the caller's pixels by turning each shape into
 * runs of columns, one pixel row at a time. forEachSpan finds the rows a polygon reaches, rowSpans
 * finds its columns in a row, intersectSpans cuts them to the clip polygon and the surface, and a
 * visitor writes what is left. The outline walks its rows itself, because the spans of its edges
 * must be merged before they are blended. A written pixel always comes out opaque, whatever was
 * blended into it.
 */
#include "book/pageturn/TurnRaster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using std::numbers::pi;
// Beyond any surface: coordinates are clamped here before they become pixel numbers.
const double kFar = 16777216.0;
// TurnClip keeps its points in an array of 16 and Polygon copies up to this many into it, so this
// must not grow past that array.
const int kMaxPoints = 16;

// Pixel columns from x0 up to but not including x1; two spans touch when one's x1 is the other's
// x0.
struct Span {
  int x0, x1;
};

// At most one span per pair of crossings of a polygon of kMaxPoints edges, or one per edge of
// an outline.
const int kMaxSpans = kMaxPoints;

// Rounding up serves both ends of a span, as it gives the first pixel whose centre is at or past
// the edge. With originX 0, edges at 10 and 20 become ceil(9.5) = 10 and ceil(19.5) = 20, so
// pixels 10 to 19 are inside and a neighbour that starts at 20 takes over without overlap.
int toPixel(double v) {
  if (!(v > -kFar)) return (int)-kFar;  // NaN counts as far left
  if (v > kFar) return (int)kFar;
  return (int)std::ceil(v);
}

// A NaN vertex would give crossings that std::sort cannot order, so points are checked here before
// any row is walked.
bool finitePoints(const TurnPointF* points, int count) {
  for (int i = 0; i < count; ++i)
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
  return true;
}

// The columns of the row whose centres lie inside the polygon (even-odd), in pixels: y is the
// row's centre in area coordinates, originX the pixel of the area's x = 0.
int rowSpans(const TurnPointF* p, int n, double y, int originX, Span* out) {
  // Room for one crossing per edge, so n must not exceed kMaxPoints; the callers see to that.
  double xs[kMaxPoints];
  int k = 0;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    double yi = p[i].y, yj = p[j].y;
    // The strict comparison counts a vertex lying exactly on the row for one side only, so the
    // crossings stay even in number and pair up. It also skips level edges, for which the division
    // below would be by 0.
    if ((yi > y) == (yj > y)) continue;
    xs[k++] = p[i].x + (y - yi) * ((double)p[j].x - p[i].x) / (yj - yi);
  }
  std::sort(xs, xs + k);
  int spans = 0;
  for (int m = 0; m + 1 < k; m += 2) {
    // Pixel x's centre is x - originX + 0.5.
    int x0 = toPixel(xs[m] + originX - 0.5), x1 = toPixel(xs[m + 1] + originX - 0.5);
    // A sliver that covers no pixel centre gives x1 == x0 and leaves no span.
    if (x1 > x0) out[spans++] = {x0, x1};
  }
  return spans;
}

// The parts of a (sorted, disjoint) that lie in b (sorted, disjoint).
int intersectSpans(const Span* a, int na, const Span* b, int nb, Span* out) {
  int n = 0;
  for (int i = 0, j = 0; i < na && j < nb;) {
    int x0 = std::max(a[i].x0, b[j].x0), x1 = std::min(a[i].x1, b[j].x1);
    if (x1 > x0 && n < kMaxSpans) out[n++] = {x0, x1};
    // The span that ends first can meet nothing further, so only that list moves on. [0, 10)
    // against [2, 4) and [6, 12) gives [2, 4) and [6, 10).
    if (a[i].x1 < b[j].x1)
      ++i;
    else
      ++j;
  }
  return n;
}

// Visits the spans of each row inside the shape, the clip polygon and the surface's clip.
template <typename Visit>
void forEachSpan(const TurnSurface& s, const TurnPointF* shape, int count, const TurnClip& clip,
                 Visit visit) {
  if (!s.pixels || count < 3 || count > kMaxPoints || !finitePoints(shape, count)) return;
  // A count of 0 means there is no clip polygon, whereas 1 or 2 points enclose nothing, so nothing
  // is drawn.
  if (clip.count > kMaxPoints ||
      (clip.count > 0 && (clip.count < 3 || !finitePoints(clip.points, clip.count))))
    return;
  double top = shape[0].y, bottom = shape[0].y;
  for (int i = 1; i < count; ++i)
    top = std::min<double>(top, shape[i].y), bottom = std::max<double>(bottom, shape[i].y);
  // Rows follow the same centre rule as columns and are then limited to the surface, so the
  // visitor can index pixels without checks of its own.
  int y0 = std::max({s.clip.top, 0, toPixel(top + s.originY - 0.5)});
  int y1 = std::min({s.clip.bottom, s.height, toPixel(bottom + s.originY - 0.5)});
  const Span bounds = {std::max(s.clip.left, 0), std::min(s.clip.right, s.width)};
  if (bounds.x1 <= bounds.x0) return;
  for (int py = y0; py < y1; ++py) {
    const double y = py - s.originY + 0.5;
    Span own[kMaxSpans], cut[kMaxSpans], kept[kMaxSpans];
    int n = rowSpans(shape, count, y, s.originX, own);
    if (clip.count > 0) {
      int m = rowSpans(clip.points, clip.count, y, s.originX, cut);
      // The result goes back into own because kept is the output of the next cut, and
      // intersectSpans must not write over a list it is still reading.
      n = intersectSpans(own, n, cut, m, kept);
      std::copy(kept, kept + n, own);
    }
    n = intersectSpans(own, n, &bounds, 1, kept);
    if (n > 0) visit(py, kept, n);
  }
}

// Mixes each colour channel by a out of 255, with 127 added to round to the nearest value: 255
// over 0 at a = 128 gives (32640 + 127) / 255 = 128.
inline uint32_t blend(uint32_t dst, uint32_t rgb, uint32_t a) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    uint32_t sc = (rgb >> shift) & 0xFF, dc = (dst >> shift) & 0xFF;
    out |= ((sc * a + dc * (255 - a) + 127) / 255) << shift;
  }
  return out;
}

// An opaque pixel of a row of 3- or 4-byte pixels.
inline uint32_t pixelAt(const uint8_t* row, int x, int bytes) {
  const uint8_t* q = row + (std::ptrdiff_t)x * bytes;
  return 0xFF000000u | (uint32_t)q[0] | (uint32_t)q[1] << 8 | (uint32_t)q[2] << 16;
}

void fillSpans(const TurnSurface& s, int py, const Span* spans, int n, uint32_t argb) {
  // Full opacity bypasses the blend, which would give the same colour after a needless read of the
  // pixel.
  const uint32_t a = argb >> 24, rgb = argb & 0xFFFFFFu;
  uint32_t* row = s.Row(py);
  for (int i = 0; i < n; ++i)
    for (int x = spans[i].x0; x < spans[i].x1; ++x)
      row[x] = a == 255 ? rgb | 0xFF000000u : blend(row[x], rgb, a);
}

}  // namespace

// Points past the sixteenth are dropped. Null or empty input gives a count of 0, which leaves a
// drawing unclipped rather than hiding it.
TurnClip TurnClip::Polygon(const TurnPointF* points, int count) {
  TurnClip clip;
  clip.count = points && count > 0 ? std::min(count, kMaxPoints) : 0;
  std::copy(points, points + clip.count, clip.points);
  return clip;
}

TurnClip TurnClip::Rect(const TurnRect& r) {
  const TurnPointF corners[4] = {{(float)r.left, (float)r.top},
                                 {(float)r.right, (float)r.top},
                                 {(float)r.right, (float)r.bottom},
                                 {(float)r.left, (float)r.bottom}};
  return Polygon(corners, 4);
}

// The offset is given in the inner coordinates, so it goes through the 2 x 2 part first: after
// Rotate(90), Translate(10, 0) moves points 10 down the screen.
void TurnAffine::Translate(double dx, double dy) {
  e += a * dx + c * dy;
  f += b * dx + d * dy;
}

// Turns about the current inner origin, so e and f stay as they are. From the identity, 90 degrees
// sends (1, 0) to (0, 1), which is clockwise because y grows downwards.
void TurnAffine::Rotate(double degrees) {
  const double r = degrees * pi / 180, cs = std::cos(r), sn = std::sin(r);
  // All four are worked out from the old values before any is replaced.
  const double na = a * cs + c * sn, nb = b * cs + d * sn, nc = -a * sn + c * cs, nd = -b * sn + d * cs;
  a = na, b = nb, c = nc, d = nd;
}

TPoint TurnAffine::Apply(double x, double y) const { return {a * x + c * y + e, b * x + d * y + f}; }

void FillTurnPolygon(const TurnSurface& surface, const TurnPointF* points, int count, uint32_t argb) {
  if ((argb >> 24) == 0) return;
  forEachSpan(surface, points, count, TurnClip{},
              [&](int py, const Span* spans, int n) { fillSpans(surface, py, spans, n, argb); });
}

void StrokeTurnPolygon(const TurnSurface& surface, const TurnPointF* points, int count, float width,
                       uint32_t argb) {
  // A NaN width fails the width > 0 test and is refused too.
  if (!surface.pixels || count < 2 || count > kMaxPoints || (argb >> 24) == 0 ||
      !finitePoints(points, count) || !(width > 0) || width > 1000)
    return;
  // Each edge is a rectangle half the pen's width around it, lengthened by as much at both ends
  // so that neighbouring edges close their corner.
  TurnPointF quads[kMaxPoints][4];
  int edges = 0;
  double top = kFar, bottom = -kFar;
  const double half = width / 2.0;
  for (int i = 0; i < count; ++i) {
    // The modulo closes the outline from the last point back to the first.
    const TurnPointF p = points[i], q = points[(i + 1) % count];
    double dx = (double)q.x - p.x, dy = (double)q.y - p.y, len = std::hypot(dx, dy);
    // Repeated points give an edge without a direction, which is left out instead of dividing by
    // 0.
    if (!(len > 0) || !std::isfinite(len)) continue;
    // (tx, ty) runs along the edge and (nx, ny) across it, each half the pen long. From (0, 0) to
    // (10, 0) with width 2 the corners are (-1, 1), (11, 1), (11, -1) and (-1, -1).
    double tx = dx / len * half, ty = dy / len * half, nx = -ty, ny = tx;
    TurnPointF* quad = quads[edges++];
    quad[0] = {(float)(p.x - tx + nx), (float)(p.y - ty + ny)};
    quad[1] = {(float)(q.x + tx + nx), (float)(q.y + ty + ny)};
    quad[2] = {(float)(q.x + tx - nx), (float)(q.y + ty - ny)};
    quad[3] = {(float)(p.x - tx - nx), (float)(p.y - ty - ny)};
    for (const TurnPointF& c : {quad[0], quad[1], quad[2], quad[3]})
      top = std::min<double>(top, c.y), bottom = std::max<double>(bottom, c.y);
  }
  if (edges == 0) return;
  int y0 = std::max({surface.clip.top, 0, toPixel(top + surface.originY - 0.5)});
  int y1 = std::min({surface.clip.bottom, surface.height, toPixel(bottom + surface.originY - 0.5)});
  const Span bounds = {std::max(surface.clip.left, 0), std::min(surface.clip.right, surface.width)};
  if (bounds.x1 <= bounds.x0) return;
  for (int py = y0; py < y1; ++py) {
    const double y = py - surface.originY + 0.5;
    Span all[kMaxSpans], merged[kMaxSpans], kept[kMaxSpans];
    int n = 0;
    // A rectangle crosses a row at most once, so there is at most one span per edge and the arrays
    // suffice.
    for (int e = 0; e < edges; ++e) {
      Span one[kMaxSpans];
      int m = rowSpans(quads[e], 4, y, surface.originX, one);
      for (int i = 0; i < m && n < kMaxSpans; ++i) all[n++] = one[i];
    }
    // Sorting by left end lets one pass join spans that overlap or touch: [2, 6) and [5, 9) become
    // [2, 9). Without this a translucent pen would darken the corners twice, and intersectSpans
    // needs sorted, disjoint input.
    std::sort(all, all + n, [](const Span& l, const Span& r) { return l.x0 < r.x0; });
    int k = 0;
    for (int i = 0; i < n; ++i) {
      if (k > 0 && all[i].x0 <= merged[k - 1].x1)
        merged[k - 1].x1 = std::max(merged[k - 1].x1, all[i].x1);
      else
        merged[k++] = all[i];
    }
    k = intersectSpans(merged, k, &bounds, 1, kept);
    fillSpans(surface, py, kept, k, argb);
  }
}

bool CopyTurnImage(const TurnSurface& surface, const TurnImage& image, const TPoint corners[3],
                   const TurnClip& clip) {
  const int iw = image.width, ih = image.height;
  if (!image.bits || iw <= 0 || ih <= 0 || (image.bytesPerPixel != 3 && image.bytesPerPixel != 4))
    return false;
  const double ox = corners[0].x, oy = corners[0].y;
  // (ex, exy) is the area step for one image column and (ey, eyy) the step for one image row.
  const double ex = (corners[1].x - ox) / iw, exy = (corners[1].y - oy) / iw;
  const double ey = (corners[2].x - ox) / ih, eyy = (corners[2].y - oy) / ih;
  const double det = ex * eyy - ey * exy;
  if (!std::isfinite(det) || std::fabs(det) < 1e-9) return false;
  // Area point to image pixel: the inverse of the 2 x 2 part.
  const double du_dx = eyy / det, du_dy = -ey / det, dv_dx = -exy / det, dv_dy = ex / det;
  // An image shrunk a million times over shows nothing a reader could see.
  if (!(std::fabs(du_dx) < 1048576) || !(std::fabs(dv_dx) < 1048576)) return false;
  // The fourth corner follows from the other three, as the image always lands on a parallelogram.
  const TurnPointF quad[4] = {
      {(float)ox, (float)oy},
      {(float)corners[1].x, (float)corners[1].y},
      {(float)(corners[1].x + corners[2].x - ox), (float)(corners[1].y + corners[2].y - oy)},
      {(float)corners[2].x, (float)corners[2].y}};
  const int bytes = image.bytesPerPixel;
  // Four-byte pixels with neither flag set are opaque, and their fourth byte is ignored.
  const bool alpha = bytes == 4 && (image.hasAlpha || image.premultiplied);
  // Image positions step along a row in 16.16 fixed point.
  const double unit = 65536.0;
  // A vertical stretch also counts as straight, since the image row is worked out afresh for each
  // surface row.
  const int64_t stepU = std::llround(du_dx * unit), stepV = std::llround(dv_dx * unit);
  // Rows of an unturned, unscaled image are runs of its own rows.
  const bool straight = stepU == (int64_t)unit && stepV == 0;
  const bool opaque = !alpha;
  forEachSpan(surface, quad, 4, clip, [&](int py, const Span* spans, int n) {
    uint32_t* row = surface.Row(py);
    const double y = py - surface.originY + 0.5;
    for (int i = 0; i < n; ++i) {
      // The inverse map is applied once, at the centre of the span's first pixel; the rest of the
      // span is reached by adding steps.
      const double x = spans[i].x0 - surface.originX + 0.5;
      const double u0 = du_dx * (x - ox) + du_dy * (y - oy), v0 = dv_dx * (x - ox) + dv_dy * (y - oy);
      // Keeps the fixed-point start well inside 64 bits and its whole part inside an int; NaN is
      // skipped as well.
      if (!(std::fabs(u0) < 1e9) || !(std::fabs(v0) < 1e9)) continue;
      int64_t u = std::llround(u0 * unit), v = std::llround(v0 * unit);
      const int x0 = spans[i].x0, x1 = spans[i].x1;
      if (straight && opaque) {
        // Centres on the image's far edges round to its last pixel.
        const int iv = std::clamp((int)(v >> 16), 0, ih - 1);
        const uint8_t* src = image.bits + (std::ptrdiff_t)iv * image.stride;
        // The span is written in three runs: columns left of the image repeat its first pixel,
        // then its own pixels follow, then its last pixel fills the rest.
        int iu = (int)(u >> 16), px = x0;
        for (; px < x1 && iu < 0; ++px, ++iu) row[px] = pixelAt(src, 0, bytes);
        if (bytes == 4) {
          const uint32_t* run = reinterpret_cast<const uint32_t*>(src);
          for (; px < x1 && iu < iw; ++px, ++iu) row[px] = run[iu] | 0xFF000000u;
        } else {
          // If the first run used up the whole span, iu may still be negative; max keeps the
          // pointer inside the row.
          for (const uint8_t* q = src + (std::ptrdiff_t)std::max(iu, 0) * 3; px < x1 && iu < iw;
               ++px, ++iu, q += 3)
            row[px] = 0xFF000000u | (uint32_t)q[0] | (uint32_t)q[1] << 8 | (uint32_t)q[2] << 16;
        }
        for (; px < x1; ++px) row[px] = pixelAt(src, iw - 1, bytes);
        continue;
      }
      if (opaque) {
        for (int px = x0; px < x1; ++px, u += stepU, v += stepV) {
          // Rounding can put a centre just outside the image, so both indices are held to its
          // edges.
          const int iu = std::clamp((int)(u >> 16), 0, iw - 1), iv = std::clamp((int)(v >> 16), 0, ih - 1);
          row[px] = pixelAt(image.bits + (std::ptrdiff_t)iv * image.stride, iu, bytes);
        }
        continue;
      }
      for (int px = x0; px < x1; ++px, u += stepU, v += stepV) {
        const int iu = std::clamp((int)(u >> 16), 0, iw - 1), iv = std::clamp((int)(v >> 16), 0, ih - 1);
        const uint8_t* q = image.bits + (std::ptrdiff_t)iv * image.stride + (std::ptrdiff_t)iu * 4;
        const uint32_t rgb = (uint32_t)q[0] | (uint32_t)q[1] << 8 | (uint32_t)q[2] << 16;
        const uint32_t a = q[3];
        if (a == 255) {
          row[px] = rgb | 0xFF000000u;
        } else if (a && image.premultiplied) {
          // Premultiplied colour already carries its alpha, so it is added as it is and only the
          // pixel below is scaled. The min stops a channel brighter than its alpha from spilling
          // into the next one.
          uint32_t d = row[px], out = 0xFF000000u;
          for (int shift = 0; shift < 24; shift += 8) {
            uint32_t sc = (rgb >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
            out |= std::min(255u, sc + (dc * (255 - a) + 127) / 255) << shift;
          }
          row[px] = out;
        } else if (a) {
          row[px] = blend(row[px], rgb, a);
        }
      }
    }
  });
  // True says that the corners and the format were usable, even if the clip left no pixel to
  // write.
  return true;
}

void DrawTurnShadow(const TurnSurface& surface, const TurnShadow& shadow, const TurnClip& clip) {
  if (!shadow.alphas || shadow.alphaCount <= 0 || !(shadow.width > 0) || !(shadow.length > 0)) return;
  if (!std::isfinite(shadow.degrees) || !std::isfinite(shadow.origin.x) || !std::isfinite(shadow.origin.y))
    return;
  TurnAffine band;
  // Translate comes before Rotate so that the band's own coordinates turn about the shadow's
  // origin.
  band.Translate(shadow.origin.x, shadow.origin.y);
  band.Rotate(shadow.degrees);
  TurnPointF quad[4];
  const double xs[4] = {shadow.start, shadow.start + shadow.width, shadow.start + shadow.width, shadow.start};
  const double ys[4] = {shadow.from, shadow.from, shadow.from + shadow.length, shadow.from + shadow.length};
  for (int i = 0; i < 4; ++i) {
    TPoint p = band.Apply(xs[i], ys[i]);
    // Huge corners are pulled in to a range where the row and column arithmetic still holds.
    quad[i] = {(float)std::clamp(p.x, -kFar, kFar), (float)std::clamp(p.y, -kFar, kFar)};
  }
  // Across the band: the area point's distance along the rotated x axis from the origin.
  const double cs = band.a, sn = band.b;
  const int count = shadow.alphaCount;
  // Profile entries per pixel across the band: 20 alphas over a width of 40 give 0.5, so each
  // entry covers two pixels.
  const double perPixel = count / shadow.width;
  forEachSpan(surface, quad, 4, clip, [&](int py, const Span* spans, int n) {
    uint32_t* row = surface.Row(py);
    const double y = py - surface.originY + 0.5 - shadow.origin.y;
    for (int i = 0; i < n; ++i) {
      const double across = cs * (spans[i].x0 - surface.originX + 0.5 - shadow.origin.x) + sn * y;
      // A reversed profile is measured back from the far end, which puts entry 0, the darkest, at
      // start + width.
      const double at = shadow.reversed ? shadow.start + shadow.width - across : across - shadow.start;
      // The profile position steps along the row in 16.16 fixed point.
      const double first = at * perPixel * 65536.0, step = (shadow.reversed ? -cs : cs) * perPixel * 65536.0;
      if (!(std::fabs(first) < 1e15) || !(std::fabs(step) < 1e9)) continue;
      int64_t k = std::llround(first);
      const int64_t dk = std::llround(step);
      for (int px = spans[i].x0; px < spans[i].x1; ++px, k += dk) {
        const uint32_t a = shadow.alphas[std::clamp<int64_t>(k >> 16, 0, count - 1)];
        if (!a) continue;
        // Black adds no colour of its own, so blending only scales the pixel: 200 under an alpha
        // of 64 becomes (200 * 191 + 127) / 255 = 150.
        const uint32_t d = row[px], keep = 255 - a;
        row[px] = 0xFF000000u | ((((d >> 16) & 0xFF) * keep + 127) / 255) << 16 |
                  ((((d >> 8) & 0xFF) * keep + 127) / 255) << 8 | (((d & 0xFF) * keep + 127) / 255);
      }
    }
  });
}
