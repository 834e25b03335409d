// Dash patterns: a path becomes the pieces of the pattern that are on, measured in the
// path's own (user) space.

#include <cmath>

#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterizerImp.h"

namespace {

// A dash piece costs at least two points. Tiny dash lengths along a long path could ask for
// billions of them; past this many output points the rest of the path is left undashed
// (not drawn) instead of exhausting memory or time.
const int rasterMaxDashPoints = 1 << 22;

}  // namespace

RasterVectorPath* Rasterizer::dashPath(const RasterVectorPath* path) {
  RasterVectorPath* out = new RasterVectorPath();
  const RasterDrawState* st = state;
  const int count = st->dashCount;
  const double* dash = st->dashArray;
  if (count <= 0 || !dash) return out;
  double total = 0;
  for (int k = 0; k < count; ++k) {
    // Negative or non-finite lengths make no pattern: nothing is stroked, as for [0 0].
    if (!(dash[k] >= 0) || !std::isfinite(dash[k])) return out;
    total += dash[k];
  }
  if (total == 0 || !std::isfinite(total)) return out;

  double phase = st->dashPhase;
  if (!std::isfinite(phase)) phase = 0;
  phase -= floorToInt(phase / total) * (double)total;
  if (phase < 0 || phase >= total) phase = std::fmod(std::fmod(phase, total) + total, total);
  int startIndex = 0;
  bool startOn = true;
  if (phase > 0 && phase >= dash[0]) {
    // Rounding may leave the phase at the end of the pattern: never step past its last entry.
    while (startIndex + 1 < count && phase >= dash[startIndex]) {
      phase -= dash[startIndex];
      ++startIndex;
      startOn = !startOn;
    }
  }

  const RasterPathPoint* pts = path->points;
  const unsigned char* flags = path->flags;
  int e = 0;
  while (e < path->length) {
    int j = e;
    while (j < path->length - 1 && !(flags[j] & rasterPathLast)) ++j;
    if (j > e) {
      int index = startIndex;
      bool on = startOn;
      double remaining = dash[index] - phase;
      bool newPiece = true;
      for (int k = e; k < j && out->length < rasterMaxDashPoints; ++k) {
        double xa = pts[k].x, ya = pts[k].y;
        double xb = pts[k + 1].x, yb = pts[k + 1].y;
        double r = yb == ya ? std::fabs(xb - xa) : pointDistance(xb - xa, yb - ya);
        while (r > 0 && out->length < rasterMaxDashPoints) {
          if (remaining >= r) {
            if (on) {
              if (newPiece) {
                out->moveTo(xa, ya);
                newPiece = false;
              }
              out->lineTo(xb, yb);
            }
            remaining -= r;
            r = 0;
          } else {
            double t = remaining / r;
            double px = xa + t * (xb - xa), py = ya + t * (yb - ya);
            if (on) {
              if (newPiece) {
                out->moveTo(xa, ya);
                newPiece = false;
              }
              out->lineTo(px, py);
            }
            r -= remaining;
            remaining = 0;
            xa = px;
            ya = py;
          }
          if (remaining <= 0) {
            on = !on;
            if (++index == count) index = 0;
            remaining = dash[index];
            newPiece = true;
          }
        }
      }
    }
    e = j + 1;
  }
  return out;
}

RasterVectorPath* Rasterizer::flattenForDash(double flatness, const RasterVectorPath* path,
                                             const RasterDrawState* st) {
  RasterVectorPath* out = new RasterVectorPath();
  const RasterPathPoint* pts = path->points;
  const unsigned char* flags = path->flags;
  const double* m = st->matrix;
  RasterFlatnessTest flat{flatness * flatness};
  int i = 0;
  while (i < path->length) {
    int last;
    if (flags[i] & rasterPathFirst) {
      out->moveTo(pts[i].x, pts[i].y);
      ++i;
      continue;
    }
    if ((flags[i] & rasterPathCurve) && i >= 1 && i + 2 < path->length) {
      flattenCurveForDash(out, pts[i - 1], pts[i], pts[i + 1], pts[i + 2], m, flat);
      last = i + 2;
      i += 3;
    } else {
      out->lineTo(pts[i].x, pts[i].y);
      last = i;
      ++i;
    }
    if (flags[last] & rasterPathClosed) out->close(false);
  }
  return out;
}

void Rasterizer::flattenCurveForDash(RasterVectorPath* out, const RasterPathPoint& p0,
                                     const RasterPathPoint& p1, const RasterPathPoint& p2,
                                     const RasterPathPoint& p3, const double* m,
                                     const RasterFlatnessTest& flat) {
  if (!curveBuffers) curveBuffers = new RasterCurveBuffers();
  // The flatness is judged in device space; the chords stay in user space.
  auto accept = [&](double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3) {
    double d[8];
    transformPoint(m, x0, y0, d[0], d[1]);
    transformPoint(m, x1, y1, d[2], d[3]);
    transformPoint(m, x2, y2, d[4], d[5]);
    transformPoint(m, x3, y3, d[6], d[7]);
    return flat(d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
  };
  subdivideCurve(*curveBuffers, p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y, accept,
                 [&](double, double, double xb, double yb) { out->lineTo(xb, yb); });
}
