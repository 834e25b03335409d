#pragma once
// The adaptive walks along the parameter of axial and of radial shadings that both page
// painters share (the interpreter's, which paints paths on any device, and the raster fill).
//
// Axial: the parameter range the clip box covers is cut into a number of steps, and from each
// band's start the band is halved until the colours at its ends (and at the points a further
// halving would meet inside it) are close or it is under a pixel long on the device; each
// band found is handed to the caller to be painted in one colour.
//
// The walk knows neither colours nor devices. The caller supplies them as callables:
//   colorAt(t, Color*)            the colour at parameter t of the axis (0 at its start, 1 at its end)
//   close(const Color&, const Color&)  whether two colours paint alike (symmetric)
//   devicePoint(t, double*, double*)   the axis point at t on the device
//   band(t0, t1, const Color& c0, const Color& c1)  paints the band from t0 to t1 whose end
//                                 colours are c0 and c1; returns false to stop the walk
// The painters differ in a few choices, which a ShadingBandPolicy states.

#include <cmath>

#include "engine/core/base/BisectionPoints.h"

// The choices in which the painters of the walk differ.
struct ShadingBandPolicy {
  // Steps: the device length of the axis in pixels, at least 8 and at most maxSteps (also
  // for a length that is not a number). At most shadingBandMaxSteps.
  int maxSteps;
  // A band ends once its device length is at most one pixel (true) or under one pixel.
  bool pixelInclusive;
  // The colour at a band's far end, when the halving stopped below the point whose colour was
  // computed last: taken afresh for every band (true), or only once some band was found
  // whose ends match while a colour inside it differs (false: until then the band takes the
  // colour last computed).
  bool alwaysRecomputeEnd;
  // The parameter of a clip-box corner: the projection times 1 / |axis|^2 (true) or divided
  // by |axis|^2. The two round differently.
  bool rangeByReciprocal;
};

const int shadingBandMaxSteps = 256;

// The number of steps for an axis whose ends lie squaredLength apart on the device.
inline int shadingBandSteps(const ShadingBandPolicy& policy, double squaredLength) {
  int maxSteps = policy.maxSteps < shadingBandMaxSteps ? policy.maxSteps : shadingBandMaxSteps;
  if (!(squaredLength < (double)maxSteps * maxSteps)) return maxSteps;  // NaN too
  int n = (int)std::sqrt(squaredLength);
  return n < 8 ? 8 : n;
}

// The parameter range [*tMin, *tMax] whose perpendiculars to the axis from (x0, y0) along
// (dx, dy) (not degenerate) cross the four corners (cx[i], cy[i]) of the clip box, limited
// to [0, 1] at an end that is not extended. The first corner's parameter starts the range.
inline void shadingBandRange(const ShadingBandPolicy& policy, double x0, double y0, double dx, double dy,
                             const double* cx, const double* cy, bool extend0, bool extend1, double* tMin,
                             double* tMax) {
  double len2 = dx * dx + dy * dy;
  double w = 1 / len2;
  double lo = 0, hi = 0;
  for (int i = 0; i < 4; ++i) {
    double p = (cx[i] - x0) * dx + (cy[i] - y0) * dy;
    double t = policy.rangeByReciprocal ? p * w : p / len2;
    if (i == 0 || t < lo) lo = t;
    if (i == 0 || t > hi) hi = t;
  }
  if (lo < 0 && !extend0) lo = 0;
  if (hi > 1 && !extend1) hi = 1;
  *tMin = lo;
  *tMax = hi;
}

// The ranges the walk goes over: [tMin, tMax] at once, or, for an axis under a pixel long on
// the device, the extension before the axis, the axis and the extension after it apart, so
// that the extended halves keep their end colours up to the axis instead of sharing one band
// (the walk's finest band is an eighth of its range, which the extensions make long). Answers
// the count of ranges put into lo and hi.
inline int shadingBandRanges(double tMin, double tMax, double squaredAxisLength, double* lo, double* hi) {
  if (!(squaredAxisLength < 1.0) || !(tMin < 0 || tMax > 1)) {
    lo[0] = tMin;
    hi[0] = tMax;
    return 1;
  }
  int n = 0;
  const double cuts[4] = {tMin, 0, 1, tMax};
  for (int i = 0; i < 3; ++i) {
    double a = cuts[i] > tMin ? cuts[i] : tMin, b = cuts[i + 1] < tMax ? cuts[i + 1] : tMax;
    if (a < b) {
      lo[n] = a;
      hi[n] = b;
      ++n;
    }
  }
  return n;
}

// Walks [tMin, tMax] in n steps (8..shadingBandMaxSteps, from shadingBandSteps).
template <class Color, class ColorAt, class Close, class DevicePoint, class Band>
void walkShadingBands(const ShadingBandPolicy& policy, int n, double tMin, double tMax,
                      const ColorAt& colorAt, const Close& close, const DevicePoint& devicePoint,
                      const Band& band) {
  if (n < 1) return;
  if (n > shadingBandMaxSteps) n = shadingBandMaxSteps;
  double ta[shadingBandMaxSteps + 1];
  int next[shadingBandMaxSteps + 1];
  ta[0] = tMin;
  ta[n] = tMax;
  next[0] = n;

  Color color0, color1;
  colorAt(ta[0], &color0);
  color1 = color0;
  double px, py;
  devicePoint(ta[0], &px, &py);
  // Whether some band's ends matched while a colour inside it differed.
  bool banded = false;
  int i = 0;
  while (i < n) {
    int j = next[i];
    // The index whose colour color1 holds; -1 when it holds none of this band's points.
    int color1At = -1;
    while (j > i + 1) {
      if (j - i <= n / 4) {
        colorAt(ta[j], &color1);
        color1At = j;
        double qx, qy;
        devicePoint(ta[j], &qx, &qy);
        // A band within a pixel is filled as it is; a longer one whose ends match is split
        // on while a colour inside it differs.
        double d2 = (qx - px) * (qx - px) + (qy - py) * (qy - py);
        if (policy.pixelInclusive ? d2 <= 1.0 : d2 < 1.0) break;
        if (close(color0, color1)) {
          if (everyBisectionPointClose(i, j, ta[i], ta[j], [&](double t) {
                Color c;
                colorAt(t, &c);
                return close(color0, c);
              }))
            break;
          banded = true;
        }
      }
      int k = (i + j) / 2;
      ta[k] = (ta[i] + ta[j]) * 0.5;
      next[i] = k;
      next[k] = j;
      j = k;
    }
    // When the halving stopped below the point whose colour was computed last, the colour at
    // the band's far end is taken afresh, so that neither this band nor the next is shifted
    // by half a step.
    if (color1At != j && (policy.alwaysRecomputeEnd || banded)) colorAt(ta[j], &color1);
    bool go = band(ta[i], ta[j], color0, color1);
    color0 = color1;
    devicePoint(ta[j], &px, &py);
    i = j;
    if (!go) break;
  }
}

// ---------------------------------------------------------------- radial

// The adaptive walk along a radial shading's parameter that both page painters share: from
// each band's start circle the band reaches to the end of the range and is halved until the
// colours at its two circles (and at the points a further halving would meet inside it) are
// close or the circle has moved little on the device; each band found is handed to the
// caller to be painted in one colour. How far a circle moved is told by two points on it
// (probes), along the axis direction and its mirror in x.
//
// The caller supplies, besides colorAt, close and band as for the axial walk:
//   probes(t, double p[4])  the device positions of the two probe points of the circle at t:
//                           (p[0], p[1]) and (p[2], p[3])
// The painters differ in a few choices, which a RadialBandPolicy states.

// The choices in which the painters of the radial walk differ.
struct RadialBandPolicy {
  // Steps: the larger device travel of the probe points from the start circle to the end
  // circle in pixels, at least 8 and at most maxSteps (also for a travel that is not a
  // number). At most radialBandMaxSteps.
  int maxSteps;
  // A band ends once both probe points moved at most the tolerance (true) or under it.
  bool toleranceInclusive;
  // Where a band is halved: at the parameter of its middle step on the fixed grid of n steps
  // over the range (true), or at the mean of its end parameters (false). The two meet the
  // same points only when n is a power of two.
  bool splitOnGrid;
};

const int radialBandMaxSteps = 256;

// The number of steps for probe points that travel the square roots of travel0 and travel1
// on the device from the start circle to the end circle; *tolerance is the device distance
// within which a circle counts as not moved: one pixel when the travel is under eight pixels
// (a small shading would otherwise come out in very few bands), else two.
inline int radialBandSteps(const RadialBandPolicy& policy, double travel0, double travel1,
                           double* tolerance) {
  int maxSteps = policy.maxSteps < radialBandMaxSteps ? policy.maxSteps : radialBandMaxSteps;
  double limit = (double)maxSteps * maxSteps;
  *tolerance = 2;
  if (!(travel0 < limit && travel1 < limit)) return maxSteps;  // NaN too
  int n = (int)std::sqrt(travel0 > travel1 ? travel0 : travel1);
  if (n >= 8) return n;
  *tolerance = 1;
  return 8;
}

// Whether one circle of a radial shading lies inside the other (the centres dx, dy apart, the
// radii dr): concentric circles, or a radius difference beyond the centre distance. Circles
// that touch (the difference equal to the distance, within rounding) are not nested: all the
// circles then meet in one point and grow on one side of the tangent there, so their
// extension covers that side only, not everything outside the larger circle.
inline bool radialCirclesNested(double dx, double dy, double dr) {
  double d = std::sqrt(dx * dx + dy * dy);
  return d == 0 || std::fabs(dr) > d * (1 + 1e-9);
}

// Whether circles that are not nested move apart without end (the radius difference under the
// centre distance, beyond rounding): then every point inside a circle is crossed again by a
// later one, and an end extension takes in the whole inside of its last circle. Touching
// circles contain one another from the tangent point on, so the inside of a later circle keeps
// the colour of the circle that last crossed it.
inline bool radialCirclesDiverge(double dx, double dy, double dr) {
  double d = std::sqrt(dx * dx + dy * dy);
  return d > 0 && std::fabs(dr) < d * (1 - 1e-9);
}

// Whether the inside of the circle (cx, cy, r) reaches into the box (xMin, yMin, xMax, yMax).
inline bool radialCircleMeetsBox(double cx, double cy, double r, double xMin, double yMin, double xMax,
                                 double yMax) {
  double nx = cx < xMin ? xMin : cx > xMax ? xMax : cx;
  double ny = cy < yMin ? yMin : cy > yMax ? yMax : cy;
  return r > 0 && (nx - cx) * (nx - cx) + (ny - cy) * (ny - cy) < r * r;
}

// The parameter range [*sMin, *sMax] of a radial shading whose circles are not nested: the
// start and end circles (s = 0 and 1), extended where asked until the circles leave the clip
// box (xMin, yMin, xMax, yMax) or shrink to nothing. Past radius 0 the parameter means
// nothing: the circles would grow again as a mirrored cone, so an extension ends there (a
// start circle of radius 0 has nothing before it, an end circle of radius 0 nothing after).
// *sMin and *sMax come in as 0 and 1 and stay so at an end that is not extended.
inline void radialParameterRange(double x0, double y0, double r0, double x1, double y1, double r1,
                                 bool extend0, bool extend1, double xMin, double yMin, double xMax,
                                 double yMax, double* sMin, double* sMax) {
  // A candidate value num / den, when the denominator is large enough.
  auto ratio = [](double num, double den, double* out) {
    if (!(std::fabs(den) > 1e-6)) return false;
    *out = num / den;
    return true;
  };
  // Where the circle's rightmost, leftmost, lowest and highest points reach the far side of
  // the box, where the radius becomes 0, and where it equals the box's diagonal.
  double a = 0, b = 0, c = 0, e = 0, z = 0, g = 0;
  bool hasA = ratio(xMin - (x0 + r0), (x1 + r1) - (x0 + r0), &a);
  bool hasB = ratio(xMax - (x0 - r0), (x1 - r1) - (x0 - r0), &b);
  bool hasC = ratio(yMin - (y0 + r0), (y1 + r1) - (y0 + r0), &c);
  bool hasE = ratio(yMax - (y0 - r0), (y1 - r1) - (y0 - r0), &e);
  double diagonal = std::sqrt((xMax - xMin) * (xMax - xMin) + (yMax - yMin) * (yMax - yMin));
  bool hasZ = ratio(-r0, r1 - r0, &z);
  bool hasG = ratio(diagonal - r0, r1 - r0, &g);
  if (extend0) {
    bool taken = false;
    if (x0 < x1 && hasA && a < 0) {
      *sMin = a;
      taken = true;
    } else if (x1 < x0 && hasB && b < 0) {
      *sMin = b;
      taken = true;
    }
    double v = 0;
    bool has = false;
    if (y0 < y1 && hasC && c < 0) {
      v = c;
      has = true;
    } else if (y1 < y0 && hasE && e < 0) {
      v = e;
      has = true;
    }
    if (has && (!taken || v > *sMin)) {
      *sMin = v;
      taken = true;
    }
    if (hasZ && z <= 0 && (!taken || z > *sMin)) *sMin = z;
  }
  if (extend1) {
    bool taken = false;
    if (x1 < x0 && hasA && a > 1) {
      *sMax = a;
      taken = true;
    } else if (x0 < x1 && hasB && b > 1) {
      *sMax = b;
      taken = true;
    }
    double v = 0;
    bool has = false;
    if (y1 < y0 && hasC && c > 1) {
      v = c;
      has = true;
    } else if (y0 < y1 && hasE && e > 1) {
      v = e;
      has = true;
    }
    if (has && (!taken || v < *sMax)) {
      *sMax = v;
      taken = true;
    }
    if (hasG && g > 1 && (!taken || g < *sMax)) {
      *sMax = g;
      taken = true;
    }
    if (hasZ && z >= 1 && (!taken || z < *sMax)) *sMax = z;
  }
}

// The point of a domain from t0 to t1 (either way round) at s of the way, kept within the
// domain; one that is not a number (a domain of infinities) takes t0.
inline double shadingDomainAt(double t0, double t1, double s) {
  double lo = t0 < t1 ? t0 : t1, hi = t0 < t1 ? t1 : t0;
  double t = t0 + (t1 - t0) * s;
  if (!(t == t)) return t0;
  return t < lo ? lo : t > hi ? hi : t;
}

// Walks [tMin, tMax] in n steps (from radialBandSteps) with that tolerance.
template <class Color, class ColorAt, class Close, class Probes, class Band>
void walkRadialBands(const RadialBandPolicy& policy, int n, double tolerance, double tMin, double tMax,
                     const ColorAt& colorAt, const Close& close, const Probes& probes, const Band& band) {
  const double tolerance2 = tolerance * tolerance;
  auto gridPoint = [&](int k) { return tMin + ((double)k / n) * (tMax - tMin); };
  double ta = tMin;
  Color colorA, colorB;
  colorAt(ta, &colorA);
  double pa[4];
  probes(ta, pa);
  int i = 0;
  while (i < n) {
    int j = n;
    double tb = tMax;
    colorAt(tb, &colorB);
    while (j - i > 1) {
      // A band that reaches the end of the range is halved at least once, whatever its colours.
      if (j < n) {
        // Matching ends say nothing about the circles between them (a soft ring, a spectrum
        // between white ends): a band whose ends match is split on while a colour that the
        // halving would meet inside it differs.
        auto closeToA = [&](double t) {
          Color c;
          colorAt(t, &c);
          return close(colorA, c);
        };
        if (close(colorA, colorB) &&
            (policy.splitOnGrid
                 ? everyBisectionIndexClose(i, j, [&](int k) { return closeToA(gridPoint(k)); })
                 : everyBisectionPointClose(i, j, ta, tb, closeToA)))
          break;
        double pb[4];
        probes(tb, pb);
        double d0 = (pb[0] - pa[0]) * (pb[0] - pa[0]) + (pb[1] - pa[1]) * (pb[1] - pa[1]);
        double d1 = (pb[2] - pa[2]) * (pb[2] - pa[2]) + (pb[3] - pa[3]) * (pb[3] - pa[3]);
        if (policy.toleranceInclusive ? d0 <= tolerance2 && d1 <= tolerance2
                                      : d0 < tolerance2 && d1 < tolerance2)
          break;
      }
      int k = (i + j) / 2;
      tb = policy.splitOnGrid ? gridPoint(k) : (ta + tb) * 0.5;
      j = k;
      colorAt(tb, &colorB);
    }
    bool go = band(ta, tb, colorA, colorB);
    i = j;
    ta = tb;
    colorA = colorB;
    probes(ta, pa);
    if (!go) break;
  }
}
