// Axial shadings (type 2): the part of the axis that the clip box covers is cut into bands
// between perpendiculars to the axis, bisected until the colours at a band's ends and at the
// split points inside it are close or the band is thin on the device, and each band is filled
// in one colour.
#include <cmath>

#include "engine/content/shading/GfxAxialShading.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/shading/GfxShadingPaint.h"
#include "engine/rasterizer/RasterShadingBands.h"

namespace {

// Up to 256 steps; a band ends at one pixel; the colour at a band's end is always taken afresh.
const ShadingBandPolicy axialBandPolicy = {256, true, true, true};

struct AxialGeometry {
  const GfxAxialShading* shading;
  double dx, dy;
  bool degenerate, horizontal;
  double cxMin, cyMin, cxMax, cyMax;

  void colorAt(double t, GfxColorValue* color) const {
    double tt;
    if (t < 0)
      tt = shading->t0;
    else if (t > 1)
      tt = shading->t1;
    else
      tt = shading->t0 + (shading->t1 - shading->t0) * t;
    shading->getColor(tt, color);
  }

  // The ends of the clip box's cross-section through the axis point at t.
  void section(double t, double* ax, double* ay, double* bx, double* by) const {
    double tx = shading->x0 + t * dx, ty = shading->y0 + t * dy;
    double s0 = 0, s1 = 0;
    if (degenerate) {
      s0 = s1 = 0;
    } else if (horizontal) {
      s0 = (cyMin - ty) / dx;
      s1 = (cyMax - ty) / dx;
    } else {
      s0 = -(cxMin - tx) / dy;
      s1 = -(cxMax - tx) / dy;
    }
    double sMin = s0 < s1 ? s0 : s1, sMax = s0 < s1 ? s1 : s0;
    *ax = tx - sMin * dy;
    *ay = ty + sMin * dx;
    *bx = tx - sMax * dy;
    *by = ty + sMax * dx;
  }
};

}  // namespace

void GfxInterpreter::paintAxialShading(GfxShading* base) {
  GfxAxialShading* shading = (GfxAxialShading*)base;
  if (device->fillsShadings() && device->fillAxialShading(state, shading)) return;

  AxialGeometry g;
  g.shading = shading;
  state->getUserClipBox(&g.cxMin, &g.cyMin, &g.cxMax, &g.cyMax);
  if (!device->isBoxVisible(g.cxMin, g.cyMin, g.cxMax, g.cyMax, outputDevBoxFill, nullptr, state, nullptr))
    return;
  int nComps = shadingComponentCount(shading);

  // Steps: the axis length on the device, from 8 to 256.
  double ex0, ey0, ex1, ey1;
  state->transform(shading->x0, shading->y0, &ex0, &ey0);
  state->transform(shading->x1, shading->y1, &ex1, &ey1);
  int n = shadingBandSteps(axialBandPolicy, (ex1 - ex0) * (ex1 - ex0) + (ey1 - ey0) * (ey1 - ey0));

  g.dx = shading->x1 - shading->x0;
  g.dy = shading->y1 - shading->y0;
  // Only an axis of no length at all has no direction, and then nothing is painted (as the
  // peers do); a short one still splits the plane into its two extended halves.
  g.degenerate = g.dx == 0 && g.dy == 0;
  if (g.degenerate) return;
  g.horizontal = std::fabs(g.dx) > std::fabs(g.dy);

  double tMin = 0, tMax = 0;
  if (!g.degenerate) {
    const double cx[4] = {g.cxMin, g.cxMin, g.cxMax, g.cxMax};
    const double cy[4] = {g.cyMin, g.cyMax, g.cyMin, g.cyMax};
    shadingBandRange(axialBandPolicy, shading->x0, shading->y0, g.dx, g.dy, cx, cy, shading->extend0,
                     shading->extend1, &tMin, &tMax);
  }

  double lo[3], hi[3];
  const int ranges =
      shadingBandRanges(tMin, tMax, (ex1 - ex0) * (ex1 - ex0) + (ey1 - ey0) * (ey1 - ey0), lo, hi);
  bool go = true;
  for (int r = 0; r < ranges && go; ++r) {
    double ax0, ay0, bx0, by0;
    g.section(lo[r], &ax0, &ay0, &bx0, &by0);
    walkShadingBands<GfxColorValue>(
        axialBandPolicy, n, lo[r], hi[r], [&](double t, GfxColorValue* color) { g.colorAt(t, color); },
        [&](const GfxColorValue& a, const GfxColorValue& b) { return shadingColorsClose(a, b, nComps); },
        [&](double t, double* x, double* y) {
          state->transform(shading->x0 + t * g.dx, shading->y0 + t * g.dy, x, y);
        },
        [&](double, double t1, const GfxColorValue& color0, const GfxColorValue& color1) {
          // The band is filled in the mean of the colours at its two ends.
          GfxColorValue fill;
          shadingColorAverage(color0, color1, &fill);
          state->setFillColor(&fill);
          device->fillColorChanged(state);

          double ax1, ay1, bx1, by1;
          g.section(t1, &ax1, &ay1, &bx1, &by1);
          state->moveTo(ax0, ay0);
          state->lineTo(bx0, by0);
          state->lineTo(bx1, by1);
          state->lineTo(ax1, ay1);
          state->closePath();
          device->fillPath(state);
          state->clearPath();

          ax0 = ax1;
          ay0 = ay1;
          bx0 = bx1;
          by0 = by1;
          go = !renderAborted(cancel);
          return go;
        });
  }
}
