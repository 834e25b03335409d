// Radial shadings (type 3): bands between successive circles of the interpolation, bisected
// until the colours at a band's two circles and at the split steps between them are close or
// the circles are near on the device, each filled in one colour (nonzero winding); then the
// extended parts before the start circle and after the end circle.
#include <cmath>

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/shading/GfxRadialShading.h"
#include "engine/content/shading/GfxShadingPaint.h"
#include "engine/rasterizer/RasterShadingBands.h"

namespace {

// Up to 256 steps; a band ends once its circle moved at most the tolerance; bands are halved
// on the grid of steps.
const RadialBandPolicy radialPolicy = {256, true, true};
const int radialMinArcPoints = 3;
const int radialMaxArcPoints = 200;
const double pi = 3.14159265358979323846;

struct Circle {
  double x, y, r;
};

struct RadialGeometry {
  GfxInterpreter* gfx;
  const GfxRadialShading* shading;
  double dx, dy;
  double cosA, sinA;
  bool enclosed;
  double theta, alpha;
  int n;  // points per arc

  Circle circleAt(double s) const {
    return {shading->x0 + s * dx, shading->y0 + s * dy, shading->r0 + s * (shading->r1 - shading->r0)};
  }

  // The colour of the circle at s.
  void colorAt(double s, GfxColorValue* color) const {
    shading->getColor(shadingDomainAt(shading->t0, shading->t1, s), color);
  }

  // The device positions of a circle's two probe points.
  void probes(const Circle& c, double* ex, double* ey, double* fx, double* fy) const {
    gfx->getState()->transform(c.x + c.r * cosA, c.y + c.r * sinA, ex, ey);
    gfx->getState()->transform(c.x - c.r * cosA, c.y + c.r * sinA, fx, fy);
  }

  void arcPoint(const Circle& c, double w, bool move) const {
    double px = c.x + c.r * std::cos(w), py = c.y + c.r * std::sin(w);
    if (move)
      gfx->getState()->moveTo(px, py);
    else
      gfx->getState()->lineTo(px, py);
  }

  // A closed subpath around the circle, anticlockwise (sign 1) or clockwise (sign -1).
  void circlePath(const Circle& c, double sign) const {
    GfxGraphicsState* state = gfx->getState();
    state->moveTo(c.x + c.r, c.y);
    for (int k = 1; k < n; ++k) arcPoint(c, sign * 2 * pi * k / n, false);
    state->closePath();
  }

  // The band between the nearer circle p and the farther circle q, as the current path.
  void bandPath(const Circle& p, const Circle& q) const {
    GfxGraphicsState* state = gfx->getState();
    if (enclosed) {
      circlePath(p, 1);
      circlePath(q, -1);
      return;
    }
    double phi = alpha + theta + pi / 2, psi = alpha - theta - pi / 2;
    arcPoint(p, phi, true);
    for (int k = 0; k <= n; ++k) arcPoint(q, phi - (double)k / n * (2 * theta + pi), false);
    for (int k = 0; k <= n; ++k) arcPoint(p, psi + (double)k / n * (2 * theta - pi), false);
    state->closePath();
    arcPoint(p, phi, true);
    for (int k = 0; k <= n; ++k) arcPoint(q, phi + (double)k / n * (pi - 2 * theta), false);
    for (int k = 0; k <= n; ++k) arcPoint(p, psi + (double)k / n * (2 * theta + pi), false);
    state->closePath();
  }

  void fill(const GfxColorValue& color) const {
    GfxGraphicsState* state = gfx->getState();
    state->setFillColor(&color);
    gfx->getDevice()->fillColorChanged(state);
    gfx->getDevice()->fillPath(state);
    state->clearPath();
  }
};

double largest(double a, double b) { return a > b ? a : b; }

}  // namespace

void GfxInterpreter::paintRadialShading(GfxShading* base) {
  GfxRadialShading* shading = (GfxRadialShading*)base;
  if (device->fillsShadings() && device->fillRadialShading(state, shading)) return;

  double xMin, yMin, xMax, yMax;
  state->getUserClipBox(&xMin, &yMin, &xMax, &yMax);
  if (!device->isBoxVisible(xMin, yMin, xMax, yMax, outputDevBoxFill, nullptr, state, nullptr)) return;
  int nComps = shadingComponentCount(shading);

  const double x0 = shading->x0, y0 = shading->y0, r0 = shading->r0;
  const double x1 = shading->x1, y1 = shading->y1, r1 = shading->r1;
  RadialGeometry g;
  g.gfx = this;
  g.shading = shading;
  g.dx = x1 - x0;
  g.dy = y1 - y0;
  if (x1 == x0 && y1 == y0) {
    g.cosA = 1;
    g.sinA = 0;
  } else {
    double a = std::atan2(y1 - y0, x1 - x0);
    g.cosA = std::cos(a);
    g.sinA = std::sin(a);
  }

  // Steps and probe tolerance from the device travel of the probe points.
  double tolerance;
  int n;
  {
    double e0x, e0y, f0x, f0y, e1x, e1y, f1x, f1y;
    g.probes({x0, y0, r0}, &e0x, &e0y, &f0x, &f0y);
    g.probes({x1, y1, r1}, &e1x, &e1y, &f1x, &f1y);
    double d1 = (e1x - e0x) * (e1x - e0x) + (e1y - e0y) * (e1y - e0y);
    double d2 = (f1x - f0x) * (f1x - f0x) + (f1y - f0y) * (f1y - f0y);
    n = radialBandSteps(radialPolicy, d1, d2, &tolerance);
  }

  double d = std::sqrt(g.dx * g.dx + g.dy * g.dy);
  double dr = r1 - r0;
  g.theta = 0;
  g.alpha = 0;
  if (d == 0) {
    g.enclosed = true;
  } else if (dr == 0) {
    g.enclosed = false;
    g.alpha = std::atan2(g.dy, g.dx);
  } else if (radialCirclesNested(g.dx, g.dy, dr)) {
    g.enclosed = true;
  } else {
    g.enclosed = false;
    // Touching circles (a ratio of 1 within rounding) have their tangent at a right angle.
    double ratio = dr / d;
    g.theta = std::asin(ratio > 1 ? 1 : ratio < -1 ? -1 : ratio);
    g.alpha = std::atan2(g.dy, g.dx);
  }

  double sMin = 0, sMax = 1;
  if (!g.enclosed)
    radialParameterRange(x0, y0, r0, x1, y1, r1, shading->extend0, shading->extend1, xMin, yMin, xMax, yMax,
                         &sMin, &sMax);

  // Points per arc: the chord of the largest circle deviates about 0.1 device unit. The
  // count is bounded before it becomes an integer, so no input (not a number, infinite, an
  // arc cosine of 0) escapes the bounds.
  {
    double scale = 0;
    for (int i = 0; i < 4; ++i) scale = largest(scale, std::fabs(state->ctm[i]));
    double q = scale * largest(r0, r1);
    double count = radialMinArcPoints;
    if (!(q < 1)) count = pi / std::acos(1 - 0.1 / q);
    if (!(count >= radialMinArcPoints))
      count = radialMinArcPoints;
    else if (count > radialMaxArcPoints)
      count = radialMaxArcPoints;
    g.n = (int)count;
  }

  // Extension before the start circle.
  if (!g.enclosed && sMin < 0) {
    GfxColorValue color;
    shading->getColor(shading->t0, &color);
    g.bandPath(g.circleAt(sMin), {x0, y0, r0});
    g.fill(color);
  }

  // The main bands.
  Circle circleA = g.circleAt(sMin);
  bool stopped = false;
  walkRadialBands<GfxColorValue>(
      radialPolicy, n, tolerance, sMin, sMax, [&](double s, GfxColorValue* color) { g.colorAt(s, color); },
      [&](const GfxColorValue& a, const GfxColorValue& b) { return shadingColorsClose(a, b, nComps); },
      [&](double s, double* p) { g.probes(g.circleAt(s), &p[0], &p[1], &p[2], &p[3]); },
      [&](double, double s1, const GfxColorValue& colorA, const GfxColorValue& colorB) {
        Circle circleB = g.circleAt(s1);
        GfxColorValue fill;
        shadingColorAverage(colorA, colorB, &fill);
        g.bandPath(circleA, circleB);
        g.fill(fill);
        circleA = circleB;
        stopped = renderAborted(cancel);
        return !stopped;
      });
  if (stopped) return;

  if (g.enclosed) {
    Circle start = {x0, y0, r0}, end = {x1, y1, r1};
    GfxColorValue color;
    // The inner disc.
    const Circle* disc = nullptr;
    if (shading->extend0 && r0 <= r1) {
      disc = &start;
      shading->getColor(shading->t0, &color);
    } else if (shading->extend1 && r1 < r0) {
      disc = &end;
      shading->getColor(shading->t1, &color);
    }
    if (disc) {
      g.circlePath(*disc, 1);
      g.fill(color);
    }
    // The outer region: the clip box less the disc of the larger circle.
    const Circle* hole = nullptr;
    if (shading->extend0 && r0 > r1) {
      hole = &start;
      shading->getColor(shading->t0, &color);
    } else if (shading->extend1 && r1 >= r0) {
      hole = &end;
      shading->getColor(shading->t1, &color);
    }
    // Equal circles never grow past themselves: nothing lies beyond them to extend into.
    if (hole && r0 != r1) {
      state->moveTo(xMin, yMin);
      state->lineTo(xMin, yMax);
      state->lineTo(xMax, yMax);
      state->lineTo(xMax, yMin);
      state->closePath();
      g.circlePath(*hole, 1);
      g.fill(color);
    }
  } else if (sMax > 1) {
    // Extension after the end circle.
    GfxColorValue color;
    shading->getColor(shading->t1, &color);
    g.bandPath({x1, y1, r1}, g.circleAt(sMax));
    g.fill(color);
    // Circles that move apart go on past the last one drawn and cross its inside as well.
    Circle last = g.circleAt(sMax);
    if (radialCirclesDiverge(g.dx, g.dy, dr) &&
        radialCircleMeetsBox(last.x, last.y, last.r, xMin, yMin, xMax, yMax)) {
      g.circlePath(last, 1);
      g.fill(color);
    }
  }
}
