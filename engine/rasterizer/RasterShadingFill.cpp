// The frame every shading fill shares, and the function-based and axial fills.

#include "engine/rasterizer/RasterShadingFill.h"

#include <cmath>

#include "engine/rasterizer/RasterShadingBands.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterizerImp.h"

bool RasterShadingTarget::shadingNeedsGroup() {
  const RasterDrawState* st = shadingRasterizer()->state;
  return st->fillAlpha != 1.0 || st->blendFunction || st->softMask;
}

RasterShadingFill::RasterShadingFill(RasterShadingTarget* targetA, int nCompsA)
    : piecesPainted(0),
      target(targetA),
      nComps(nCompsA < 0                     ? 0
             : nCompsA > rasterShadeMaxComps ? rasterShadeMaxComps
                                             : nCompsA),
      grouped(false),
      stopped(false),
      rasterizer(nullptr),
      ctm(nullptr),
      mesh(nullptr),
      pixelComps(1),
      meshValueCount(1),
      tableLow(0),
      tableScale(0),
      lastColorValid(false) {
  clipBox[0] = clipBox[1] = clipBox[2] = clipBox[3] = 0;
}

bool RasterShadingFill::clipVisible() {
  target->shadingClipBox(clipBox);
  return target->isShadingBoxVisible(clipBox[0], clipBox[1], clipBox[2], clipBox[3]);
}

void RasterShadingFill::beginPieces() {
  grouped = target->shadingNeedsGroup();
  if (grouped) {
    target->beginShadingGroup(clipBox);
    target->shadingRasterizer()->setFillAlpha(1.0);
  }
  // The group has its own rasterizer and shifts the matrix to its bitmap.
  rasterizer = target->shadingRasterizer();
  ctm = target->shadingMatrix();
  // Only the fill colour changes from piece to piece.
  rasterizer->beginTriangleBatch();
}

void RasterShadingFill::endPieces() {
  if (rasterizer) rasterizer->endTriangleBatch();
  if (grouped) target->endShadingGroup(clipBox);
  grouped = false;
}

void RasterShadingFill::usePieceColor(const RasterShadeColor& color) {
  ++piecesPainted;
  // Neighbouring pieces often share their colour, and nothing else changes the fill colour
  // during a fill: the target converts each colour once.
  if (lastColorValid) {
    int i = 0;
    while (i < nComps && lastColor.c[i] == color.c[i]) ++i;
    if (i == nComps) return;
  }
  // The refinement keeps only the counted components; the target gets the rest as 0 (set
  // once: nothing else writes them).
  if (!lastColorValid) {
    for (int i = nComps; i < rasterShadeMaxComps; ++i) lastColor.c[i] = 0;
  }
  for (int i = 0; i < nComps; ++i) lastColor.c[i] = color.c[i];
  lastColorValid = true;
  target->setShadingColor(lastColor);
}

bool RasterShadingFill::aborted() {
  if (!stopped) stopped = target->shadingAborted();
  return stopped;
}

// ---------------------------------------------------------------- function-based

void RasterShadingFill::fillFunctionShading(const RasterFunctionShade& sh) {
  if (!clipVisible()) return;
  const double* m = sh.matrix;
  double xs[4], ys[4];
  transformPoint(m, sh.x0, sh.y0, xs[0], ys[0]);
  transformPoint(m, sh.x1, sh.y0, xs[1], ys[1]);
  transformPoint(m, sh.x1, sh.y1, xs[2], ys[2]);
  transformPoint(m, sh.x0, sh.y1, xs[3], ys[3]);
  double bx0 = xs[0], by0 = ys[0], bx1 = xs[0], by1 = ys[0];
  for (int i = 1; i < 4; ++i) {
    bx0 = std::fmin(bx0, xs[i]);
    bx1 = std::fmax(bx1, xs[i]);
    by0 = std::fmin(by0, ys[i]);
    by1 = std::fmax(by1, ys[i]);
  }
  if (!target->isShadingBoxVisible(bx0, by0, bx1, by1)) return;
  beginPieces();
  RasterShadeColor corners[4];
  sh.getColor(sh.x0, sh.y0, &corners[0]);
  sh.getColor(sh.x0, sh.y1, &corners[1]);
  sh.getColor(sh.x1, sh.y0, &corners[2]);
  sh.getColor(sh.x1, sh.y1, &corners[3]);
  fillFunctionShadingRect(sh, corners, 0, sh.x0, sh.y0, sh.x1, sh.y1);
  endPieces();
}

void RasterShadingFill::fillFunctionShadingRect(const RasterFunctionShade& sh, const RasterShadeColor* c,
                                                int depth, double x0, double y0, double x1, double y1) {
  if (aborted()) return;
  double xm = (x0 + x1) * 0.5, ym = (y0 + y1) * 0.5;
  // Left middle, right middle, top middle, bottom middle, centre: the halves' corners, and
  // with the corners a 3 x 3 grid that judges the rectangle. Corners alone miss whatever
  // rises and falls inside (a spot, a period of the rectangle's width) and would paint it
  // whole in its centre's colour.
  RasterShadeColor lm, rm, tm, bm, cc;
  sh.getColor(x0, ym, &lm);
  sh.getColor(x1, ym, &rm);
  sh.getColor(xm, y0, &tm);
  sh.getColor(xm, y1, &bm);
  sh.getColor(xm, ym, &cc);
  const RasterShadeColor* grid[9] = {&c[0], &c[1], &c[2], &c[3], &lm, &rm, &tm, &bm, &cc};
  bool close = depth >= minUniformDepth && shadingColorsSpanClose(grid, 9, nComps);
  const double* m = sh.matrix;
  if (!close && depth < maxDepth) {
    const double cx[4] = {x0, x1, x1, x0}, cy[4] = {y0, y0, y1, y1};
    double dx0 = 0, dy0 = 0, dx1 = 0, dy1 = 0;
    for (int i = 0; i < 4; ++i) {
      double ux, uy, tx, ty;
      transformPoint(m, cx[i], cy[i], ux, uy);
      transformPoint(ctm, ux, uy, tx, ty);
      if (i == 0 || tx < dx0) dx0 = tx;
      if (i == 0 || tx > dx1) dx1 = tx;
      if (i == 0 || ty < dy0) dy0 = ty;
      if (i == 0 || ty > dy1) dy1 = ty;
    }
    if (dx1 - dx0 < 2.0 || dy1 - dy0 < 2.0) depth = maxDepth;
  }
  if (close || depth >= maxDepth) {
    usePieceColor(cc);
    double ax, ay, bx, by, cxx, cyy, dxx, dyy;
    transformPoint(m, x0, y0, ax, ay);
    transformPoint(m, x1, y0, bx, by);
    transformPoint(m, x1, y1, cxx, cyy);
    transformPoint(m, x0, y1, dxx, dyy);
    rasterizer->fillTriangle(ax, ay, bx, by, cxx, cyy, ctm);
    rasterizer->fillTriangle(cxx, cyy, dxx, dyy, ax, ay, ctm);
    return;
  }
  RasterShadeColor q[4];
  q[0] = c[0], q[1] = lm, q[2] = tm, q[3] = cc;
  fillFunctionShadingRect(sh, q, depth + 1, x0, y0, xm, ym);
  q[0] = lm, q[1] = c[1], q[2] = cc, q[3] = bm;
  fillFunctionShadingRect(sh, q, depth + 1, x0, ym, xm, y1);
  q[0] = tm, q[1] = cc, q[2] = c[2], q[3] = rm;
  fillFunctionShadingRect(sh, q, depth + 1, xm, y0, x1, ym);
  q[0] = cc, q[1] = bm, q[2] = rm, q[3] = c[3];
  fillFunctionShadingRect(sh, q, depth + 1, xm, ym, x1, y1);
}

// ---------------------------------------------------------------- axial

namespace {

// Up to 256 steps (a colour stop falls inside one step, which is painted in a mixed colour);
// a band ends under one pixel; the colour at a band's end is always taken afresh: a band that
// ended at a point whose colour was never computed would take the colour of the point the
// halving came from, and a hard stop would move by a whole band.
const ShadingBandPolicy axialBandPolicy = {256, false, true, false};

}  // namespace

int RasterShadingFill::axialMaxSplits(double l2) { return shadingBandSteps(axialBandPolicy, l2); }

namespace {

struct AxialGeometry {
  const RasterAxialShade* sh;
  double dx, dy;
  bool degenerate, horizontal;
  double xMin, yMin, xMax, yMax;

  void colorAt(double s, RasterShadeColor* color) const {
    double tt = s < 0 ? sh->t0 : s > 1 ? sh->t1 : sh->t0 + (sh->t1 - sh->t0) * s;
    sh->getColor(tt, color);
  }

  // The line through the axis point at s perpendicular to the axis, cut by the clip box's
  // top and bottom (mostly horizontal axis) or its left and right sides.
  void edge(double s, double& ax, double& ay, double& bx, double& by) const {
    double tx = sh->x0 + s * dx, ty = sh->y0 + s * dy;
    if (degenerate) {
      ax = bx = tx;
      ay = by = ty;
      return;
    }
    double u1, u2;
    if (horizontal) {
      u1 = (yMin - ty) / dx;
      u2 = (yMax - ty) / dx;
    } else {
      u1 = (tx - xMin) / dy;
      u2 = (tx - xMax) / dy;
    }
    if (u2 < u1) {
      double t = u1;
      u1 = u2;
      u2 = t;
    }
    ax = tx - u1 * dy;
    ay = ty + u1 * dx;
    bx = tx - u2 * dy;
    by = ty + u2 * dx;
  }
};

}  // namespace

void RasterShadingFill::fillAxialShading(const RasterAxialShade& sh) {
  if (!clipVisible()) return;
  AxialGeometry g;
  g.sh = &sh;
  g.dx = sh.x1 - sh.x0;
  g.dy = sh.y1 - sh.y0;
  // Only an axis of no length at all has no direction, and then nothing is painted (as the
  // peers do); a short one still splits the plane into its two extended halves.
  g.degenerate = g.dx == 0 && g.dy == 0;
  if (g.degenerate) return;
  g.horizontal = std::fabs(g.dx) > std::fabs(g.dy);
  g.xMin = clipBox[0];
  g.yMin = clipBox[1];
  g.xMax = clipBox[2];
  g.yMax = clipBox[3];

  double sMin = 0, sMax = 0;
  if (!g.degenerate) {
    const double cx[4] = {g.xMin, g.xMax, g.xMax, g.xMin}, cy[4] = {g.yMin, g.yMin, g.yMax, g.yMax};
    shadingBandRange(axialBandPolicy, sh.x0, sh.y0, g.dx, g.dy, cx, cy, sh.extend0, sh.extend1, &sMin, &sMax);
    // Also refuses a NaN range (a clip box or axis of NaN).
    if (!(sMin <= sMax)) return;
  }
  beginPieces();

  double px0, py0, px1, py1;
  transformPoint(ctm, sh.x0, sh.y0, px0, py0);
  transformPoint(ctm, sh.x1, sh.y1, px1, py1);
  const double axis2 = (px1 - px0) * (px1 - px0) + (py1 - py0) * (py1 - py0);
  int maxSplits = axialMaxSplits(axis2);

  double lo[3], hi[3];
  const int ranges = shadingBandRanges(sMin, sMax, axis2, lo, hi);
  double ax, ay, bx, by;
  bool go = true;
  for (int r = 0; r < ranges && go; ++r) {
    g.edge(lo[r], ax, ay, bx, by);
    walkShadingBands<RasterShadeColor>(
        axialBandPolicy, maxSplits, lo[r], hi[r],
        [&](double s, RasterShadeColor* color) { g.colorAt(s, color); },
        [&](const RasterShadeColor& a, const RasterShadeColor& b) {
          return shadingColorsClose(a, b, nComps);
        },
        [&](double s, double* x, double* y) {
          transformPoint(ctm, sh.x0 + s * g.dx, sh.y0 + s * g.dy, *x, *y);
        },
        [&](double, double s1, const RasterShadeColor& color0, const RasterShadeColor& color1) {
          RasterShadeColor piece;
          shadingColorAverage(color0, color1, nComps, &piece);
          usePieceColor(piece);
          double cx, cy, dx, dy;
          g.edge(s1, cx, cy, dx, dy);
          rasterizer->fillTriangle(ax, ay, bx, by, dx, dy, ctm);
          rasterizer->fillTriangle(dx, dy, cx, cy, ax, ay, ctm);
          ax = cx;
          ay = cy;
          bx = dx;
          by = dy;
          go = !aborted();
          return go;
        });
  }
  endPieces();
}
