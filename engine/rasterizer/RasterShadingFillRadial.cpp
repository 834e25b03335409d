// Radial shadings: a family of circles c(s) from the start circle to the end circle, each in
// the colour of its parameter, later circles over earlier ones. Circles are regular polygons;
// the band between two successive ones is a ring of flat triangles in one colour, the rings
// chosen by bisection on colour difference (at a ring's ends and at the split points inside
// it) and device size. Extensions add rings before and after, or, for nested circles, a disc
// inside the smaller and a ring from the larger one out past the clip box.

#include <cmath>
#include <cstdlib>

#include "engine/core/base/Memory.h"
#include "engine/rasterizer/RasterShadingBands.h"
#include "engine/rasterizer/RasterShadingFill.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterizerImp.h"

namespace {
const double pi = 3.14159265358979323846;

// Up to 128 steps; a ring ends once its circle moved under the tolerance; rings are halved at
// the mean of their end parameters.
const RadialBandPolicy radialPolicy = {128, false, false};
}  // namespace

int RasterShadingFill::radialAngleCount(double R) {
  if (!(R >= 1)) return 3;
  // Sides of this count keep every side within about 0.1 pixel of the circle.
  double n = pi / std::acos(1 - 0.1 / R);
  if (!(n < 200)) return 200;
  return n < 3 ? 3 : (int)n;
}

namespace {

struct Circle {
  double x, y, r;
};

struct RadialGeometry {
  const RasterRadialShade* sh;
  double dx, dy, dr;
  double cosA, sinA;
  const double* ctm;

  Circle at(double s) const { return {sh->x0 + s * dx, sh->y0 + s * dy, sh->r0 + s * dr}; }

  // The colour of the circle at s: a domain given backwards runs backwards.
  void colorAt(double s, RasterShadeColor* color) const {
    sh->getColor(shadingDomainAt(sh->t0, sh->t1, s), color);
  }

  // Two points of the circle on the device that tell how far it moved: along the axis
  // direction and its mirror in x (both on the + sine side).
  void probe(const Circle& c, double* p) const {
    transformPoint(ctm, c.x + c.r * cosA, c.y + c.r * sinA, p[0], p[1]);
    transformPoint(ctm, c.x - c.r * cosA, c.y + c.r * sinA, p[2], p[3]);
  }
};

inline double squaredDistance(double ax, double ay, double bx, double by) {
  return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

}  // namespace

void RasterShadingFill::fillRadialRing(double* buf, const double* cosines, const double* sines, double xa,
                                       double ya, double ra, double xb, double yb, double rb, int nAngles) {
  // Each polygon point is mapped to the device once (every point is a corner of three
  // triangles), exactly as the fill would map it, and the triangles go in device space.
  double* a = buf + 12 * nAngles;
  double* b = a + 2 * nAngles;
  auto polygon = [&](double* out, double cx, double cy, double r) {
    transformPoint(ctm, cx + r, cy, out[0], out[1]);
    for (int k = 1; k < nAngles; ++k)
      transformPoint(ctm, cx + r * cosines[k], cy + r * sines[k], out[2 * k], out[2 * k + 1]);
  };
  double* p = buf;
  auto put = [&p](const double* u, const double* v, const double* w) {
    p[0] = u[0];
    p[1] = u[1];
    p[2] = v[0];
    p[3] = v[1];
    p[4] = w[0];
    p[5] = w[1];
    p += 6;
  };
  polygon(a, xa, ya, ra);
  if (xb == xa && yb == ya && rb == 0) {
    double centre[2];
    transformPoint(ctm, xa, ya, centre[0], centre[1]);
    for (int k = 1; k < nAngles; ++k) put(centre, a + 2 * (k - 1), a + 2 * k);
    put(centre, a + 2 * (nAngles - 1), a);
    rasterizer->fillTriangles(buf, nAngles, nullptr);
    return;
  }
  polygon(b, xb, yb, rb);
  for (int k = 1; k < nAngles; ++k) {
    put(a + 2 * (k - 1), a + 2 * k, b + 2 * k);
    put(b + 2 * (k - 1), b + 2 * k, a + 2 * (k - 1));
  }
  int l = nAngles - 1;
  put(a + 2 * l, a, b);
  put(b + 2 * l, b, a + 2 * l);
  rasterizer->fillTriangles(buf, 2 * nAngles, nullptr);
}

void RasterShadingFill::fillRadialShading(const RasterRadialShade& sh) {
  if (!clipVisible()) return;
  beginPieces();
  const double xMin = clipBox[0], yMin = clipBox[1], xMax = clipBox[2], yMax = clipBox[3];

  RadialGeometry g;
  g.sh = &sh;
  g.dx = sh.x1 - sh.x0;
  g.dy = sh.y1 - sh.y0;
  g.dr = sh.r1 - sh.r0;
  g.ctm = ctm;
  if (g.dx != 0 || g.dy != 0) {
    double a = std::atan2(g.dy, g.dx);
    g.cosA = std::cos(a);
    g.sinA = std::sin(a);
  } else {
    g.cosA = 1;
    g.sinA = 0;
  }

  // Steps along s and the device tolerance of a ring's width.
  double p0[4], p1[4];
  g.probe(g.at(0), p0);
  g.probe(g.at(1), p1);
  double tol;
  int nSteps = radialBandSteps(radialPolicy, squaredDistance(p0[0], p0[1], p1[0], p1[1]),
                               squaredDistance(p0[2], p0[3], p1[2], p1[3]), &tol);

  bool nested = radialCirclesNested(g.dx, g.dy, g.dr);
  double sMin = 0, sMax = 1;
  if (!nested)
    radialParameterRange(sh.x0, sh.y0, sh.r0, sh.x1, sh.y1, sh.r1, sh.extend0, sh.extend1, xMin, yMin, xMax,
                         yMax, &sMin, &sMax);

  const double* m = ctm;
  double maxScale =
      std::fmax(std::fmax(std::fabs(m[0]), std::fabs(m[1])), std::fmax(std::fabs(m[2]), std::fabs(m[3])));
  int nAngles = radialAngleCount(maxScale * std::fmax(sh.r0, sh.r1));
  double* cosines = (double*)memAllocArray(nAngles + 1, sizeof(double));
  double* sines = (double*)memAllocArray(nAngles + 1, sizeof(double));
  double* buf = (double*)memAllocArray(nAngles, 16 * (int)sizeof(double));
  for (int k = 0; k <= nAngles; ++k) {
    double a = ((double)k / nAngles) * 2 * pi;
    cosines[k] = std::cos(a);
    sines[k] = std::sin(a);
  }
  auto ring = [&](const Circle& a, const Circle& b) {
    fillRadialRing(buf, cosines, sines, a.x, a.y, a.r, b.x, b.y, b.r, nAngles);
  };
  RasterShadeColor color;

  if (!nested && sMin < 0) {
    sh.getColor(sh.t0, &color);
    usePieceColor(color);
    ring(g.at(sMin), g.at(0));
  }

  Circle a = g.at(0);
  bool stoppedEarly = false;
  walkRadialBands<RasterShadeColor>(
      radialPolicy, nSteps, tol, 0, 1, [&](double s, RasterShadeColor* c) { g.colorAt(s, c); },
      [&](const RasterShadeColor& x, const RasterShadeColor& y) { return shadingColorsClose(x, y, nComps); },
      [&](double s, double* p) { g.probe(g.at(s), p); },
      [&](double, double sb, const RasterShadeColor& colorA, const RasterShadeColor& colorB) {
        shadingColorAverage(colorA, colorB, nComps, &color);
        usePieceColor(color);
        Circle b = g.at(sb);
        ring(a, b);
        a = b;
        stoppedEarly = aborted();
        return !stoppedEarly;
      });

  if (!stoppedEarly) {
    if (nested) {
      if (sh.extend0 && sh.r1 >= sh.r0) {
        sh.getColor(sh.t0, &color);
        usePieceColor(color);
        Circle c = g.at(0);
        ring(c, {c.x, c.y, 0});
      } else if (sh.extend1 && sh.r0 > sh.r1) {
        sh.getColor(sh.t1, &color);
        usePieceColor(color);
        Circle c = g.at(1);
        ring(c, {c.x, c.y, 0});
      }
      // The outer ring stands for the circles that go on growing past the larger one; equal
      // circles (nested only in that neither leaves the other) never grow, and the area
      // outside them stays as it is.
      const Circle* outer = nullptr;
      Circle c0 = g.at(0), c1 = g.at(1);
      if (sh.extend0 && sh.r0 > sh.r1) {
        outer = &c0;
        sh.getColor(sh.t0, &color);
      } else if (sh.extend1 && sh.r1 >= sh.r0) {
        outer = &c1;
        sh.getColor(sh.t1, &color);
      }
      if (outer && g.dr != 0) {
        double far2 = 0;
        const double cx[4] = {xMin, xMax, xMax, xMin}, cy[4] = {yMin, yMin, yMax, yMax};
        for (int i = 0; i < 4; ++i) far2 = std::fmax(far2, squaredDistance(cx[i], cy[i], outer->x, outer->y));
        usePieceColor(color);
        ring(*outer, {outer->x, outer->y, 1 + std::sqrt(far2)});
      }
    } else if (sMax > 1) {
      sh.getColor(sh.t1, &color);
      usePieceColor(color);
      ring(g.at(1), g.at(sMax));
      // The ring is what the extension's circles sweep up to the last one drawn; circles that
      // move apart go on past it and cross its inside as well (where the last one is capped
      // at the box's diagonal it still lies over the box, and the 0..1 bands there would show).
      Circle last = g.at(sMax);
      if (radialCirclesDiverge(g.dx, g.dy, g.dr) &&
          radialCircleMeetsBox(last.x, last.y, last.r, xMin, yMin, xMax, yMax))
        ring(last, {last.x, last.y, 0});
    }
  }

  free(cosines);
  free(sines);
  free(buf);
  endPieces();
}
