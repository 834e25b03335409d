// Axial shadings (type 2): the part of the axis that the clip box covers is cut into bands
// between perpendiculars to the axis, bisected until the colours at a band's ends and at the
// split points inside it are close or the band is thin on the device, and each band is filled
// in one colour.
#include <cmath>

#include "engine/content/shading/GfxAxialShading.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/shading/GfxShadingPaint.h"
#include "engine/core/base/BisectionPoints.h"

namespace {

const int axialMaxSteps = 256;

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

  // Steps: the axis length on the device, from 8 to 256. A length that is not a number takes
  // the most steps; the comparison below is false for it.
  double ex0, ey0, ex1, ey1;
  state->transform(shading->x0, shading->y0, &ex0, &ey0);
  state->transform(shading->x1, shading->y1, &ex1, &ey1);
  double d2 = (ex1 - ex0) * (ex1 - ex0) + (ey1 - ey0) * (ey1 - ey0);
  int n = axialMaxSteps;
  if (d2 < 65536.0) {
    n = (int)std::sqrt(d2);
    if (n < 8) n = 8;
  }

  g.dx = shading->x1 - shading->x0;
  g.dy = shading->y1 - shading->y0;
  g.degenerate = std::fabs(g.dx) < 0.01 && std::fabs(g.dy) < 0.01;
  g.horizontal = std::fabs(g.dx) > std::fabs(g.dy);

  double tMin = 0, tMax = 0;
  if (!g.degenerate) {
    double w = 1 / (g.dx * g.dx + g.dy * g.dy);
    double cx[4] = {g.cxMin, g.cxMin, g.cxMax, g.cxMax};
    double cy[4] = {g.cyMin, g.cyMax, g.cyMin, g.cyMax};
    for (int i = 0; i < 4; ++i) {
      double t = ((cx[i] - shading->x0) * g.dx + (cy[i] - shading->y0) * g.dy) * w;
      if (i == 0 || t < tMin) tMin = t;
      if (i == 0 || t > tMax) tMax = t;
    }
    if (tMin < 0 && !shading->extend0) tMin = 0;
    if (tMax > 1 && !shading->extend1) tMax = 1;
  }

  double ta[axialMaxSteps + 1];
  int next[axialMaxSteps + 1];
  ta[0] = tMin;
  ta[n] = tMax;
  next[0] = n;

  GfxColorValue color0, color1;
  g.colorAt(ta[0], &color0);
  color1 = color0;
  double ax0, ay0, bx0, by0;
  g.section(ta[0], &ax0, &ay0, &bx0, &by0);
  double px, py;
  state->transform(shading->x0 + ta[0] * g.dx, shading->y0 + ta[0] * g.dy, &px, &py);

  int i = 0;
  while (i < n) {
    int j = next[i];
    // The index whose colour color1 holds; -1 when it holds none of this band's ends.
    int color1At = -1;
    while (j > i + 1) {
      if (j - i <= n / 4) {
        g.colorAt(ta[j], &color1);
        color1At = j;
        double qx, qy;
        state->transform(shading->x0 + ta[j] * g.dx, shading->y0 + ta[j] * g.dy, &qx, &qy);
        // A band within a pixel is filled as it is; a wider one whose ends match is split on
        // while a colour inside it differs.
        if ((qx - px) * (qx - px) + (qy - py) * (qy - py) <= 1.0) break;
        if (shadingColorsClose(color1, color0, nComps) &&
            everyBisectionPointClose(i, j, ta[i], ta[j], [&](double t) {
              GfxColorValue c;
              g.colorAt(t, &c);
              return shadingColorsClose(c, color0, nComps);
            }))
          break;
      }
      int k = (i + j) / 2;
      next[i] = k;
      next[k] = j;
      ta[k] = (ta[i] + ta[j]) * 0.5;
      j = k;
    }
    // The band is filled in the mean of the colours at its two ends: when bisection stopped
    // below the point whose colour was last computed, the colour at the band's far end is
    // taken afresh, so that neither this band nor the next is shifted by half a step.
    if (color1At != j) g.colorAt(ta[j], &color1);

    GfxColorValue fill;
    shadingColorAverage(color0, color1, &fill);
    state->setFillColor(&fill);
    device->fillColorChanged(state);

    double ax1, ay1, bx1, by1;
    g.section(ta[j], &ax1, &ay1, &bx1, &by1);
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
    color0 = color1;
    i = next[i];
    state->transform(shading->x0 + ta[i] * g.dx, shading->y0 + ta[i] * g.dy, &px, &py);
    if (renderAborted(cancel)) break;
  }
}
