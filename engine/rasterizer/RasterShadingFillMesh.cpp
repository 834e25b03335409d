// Triangle meshes and patch meshes: mapped to device pixels once, then each triangle or patch
// is split into four until its corner colours are close or it is under two pixels on the
// device, and each final piece is painted in one colour. Colours are only averaged, never
// evaluated again, during the refinement.

#include <cmath>

#include "engine/rasterizer/RasterShadingFill.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterizerImp.h"

namespace {

// Whether the device box of the points is under 2 pixels wide or high.
bool underTwoPixels(const double* xs, const double* ys, int count) {
  double x0 = xs[0], x1 = xs[0], y0 = ys[0], y1 = ys[0];
  for (int i = 1; i < count; ++i) {
    x0 = std::fmin(x0, xs[i]);
    x1 = std::fmax(x1, xs[i]);
    y0 = std::fmin(y0, ys[i]);
    y1 = std::fmax(y1, ys[i]);
  }
  return x1 - x0 < 2.0 || y1 - y0 < 2.0;
}

// de Casteljau halving of one cubic: p[0..3] (every step apart in memory) to q[0..7], the low
// half q[0..3] and the high half q[4..7].
void halveCubic(const double* p, int step, double* q) {
  double p0 = p[0], p1 = p[step], p2 = p[2 * step], p3 = p[3 * step];
  double h = (p1 + p2) * 0.5;
  q[0] = p0;
  q[1] = (p0 + p1) * 0.5;
  q[6] = (p2 + p3) * 0.5;
  q[7] = p3;
  q[2] = (q[1] + h) * 0.5;
  q[5] = (h + q[6]) * 0.5;
  q[3] = q[4] = (q[2] + q[5]) * 0.5;
}

// The 8 x 8 grid of the four sub-patches' control values: rows split along j first, then
// each of the eight columns along i.
void halvePatchGrid(const double v[4][4], double out[8][8]) {
  double rows[4][8];
  for (int i = 0; i < 4; ++i) halveCubic(v[i], 1, rows[i]);
  for (int j = 0; j < 8; ++j) {
    double column[8];
    halveCubic(&rows[0][j], 8, column);
    for (int i = 0; i < 8; ++i) out[i][j] = column[i];
  }
}

}  // namespace

void RasterShadingFill::beginMesh(const RasterMeshShade& m) {
  mesh = &m;
  meshComps = m.parametric ? 1 : nComps;
}

void RasterShadingFill::useMeshPieceColor(const RasterShadeColor& color) {
  if (!mesh->parametric) {
    usePieceColor(color);
    return;
  }
  RasterShadeColor mapped;
  mesh->colorOf(color, &mapped);
  usePieceColor(mapped);
}

int RasterShadingFill::patchStartDepth(int count) {
  return count > 128 ? 3 : count > 64 ? 2 : count > 16 ? 1 : 0;
}

int RasterShadingFill::gouraudStartDepth(int count) {
  int depth = 0;
  while (depth < maxDepth && ((long long)count << (2 * (maxDepth - depth))) > maxMeshPieces) ++depth;
  return depth;
}

// ---------------------------------------------------------------- triangle meshes

void RasterShadingFill::fillGouraudShading(const RasterTriangleMesh& triangles) {
  if (!clipVisible()) return;
  if (triangles.count > 0) {
    double box[4];
    triangles.getBounds(box);
    if (!target->isShadingBoxVisible(box[0], box[1], box[2], box[3])) return;
  }
  beginPieces();
  beginMesh(triangles);
  const RasterTriangleMesh& mesh = triangles;
  const int depth = gouraudStartDepth(mesh.count);
  for (int i = 0; i < mesh.count; ++i) {
    double xy[6];
    RasterShadeColor colors[3];
    mesh.getTriangle(i, xy, colors);
    for (int k = 0; k < 3; ++k) transformPoint(ctm, xy[2 * k], xy[2 * k + 1], xy[2 * k], xy[2 * k + 1]);
    fillGouraudTriangle(colors, depth, xy);
    if (stopped) break;
  }
  endPieces();
}

void RasterShadingFill::fillGouraudTriangle(const RasterShadeColor* c, int depth, const double* xy) {
  if (aborted()) return;
  // c0 and c2 are not compared: a triangle whose colours step evenly along c0, c1, c2 is
  // painted at once even when its ends differ by twice the tolerance.
  bool close = shadingColorsClose(c[0], c[1], meshComps) && shadingColorsClose(c[1], c[2], meshComps);
  bool paintNow = close || depth >= maxDepth;
  if (!paintNow) {
    const double xs[3] = {xy[0], xy[2], xy[4]}, ys[3] = {xy[1], xy[3], xy[5]};
    paintNow = underTwoPixels(xs, ys, 3);
  }
  if (paintNow) {
    useMeshPieceColor(c[0]);
    rasterizer->fillTriangle(xy[0], xy[1], xy[2], xy[3], xy[4], xy[5], nullptr);
    return;
  }
  double m01x = (xy[0] + xy[2]) * 0.5, m01y = (xy[1] + xy[3]) * 0.5;
  double m12x = (xy[2] + xy[4]) * 0.5, m12y = (xy[3] + xy[5]) * 0.5;
  double m20x = (xy[4] + xy[0]) * 0.5, m20y = (xy[5] + xy[1]) * 0.5;
  RasterShadeColor c01, c12, c02;
  shadingColorAverage(c[0], c[1], meshComps, &c01);
  shadingColorAverage(c[1], c[2], meshComps, &c12);
  shadingColorAverage(c[0], c[2], meshComps, &c02);
  RasterShadeColor sub[3];
  auto set = [&](const RasterShadeColor& a, const RasterShadeColor& b, const RasterShadeColor& d) {
    for (int i = 0; i < meshComps; ++i) {
      sub[0].c[i] = a.c[i];
      sub[1].c[i] = b.c[i];
      sub[2].c[i] = d.c[i];
    }
  };
  set(c[0], c01, c02);
  const double t0[6] = {xy[0], xy[1], m01x, m01y, m20x, m20y};
  fillGouraudTriangle(sub, depth + 1, t0);
  set(c01, c[1], c12);
  const double t1[6] = {m01x, m01y, xy[2], xy[3], m12x, m12y};
  fillGouraudTriangle(sub, depth + 1, t1);
  set(c01, c12, c02);
  const double t2[6] = {m01x, m01y, m12x, m12y, m20x, m20y};
  fillGouraudTriangle(sub, depth + 1, t2);
  set(c02, c12, c[2]);
  const double t3[6] = {m20x, m20y, m12x, m12y, xy[4], xy[5]};
  fillGouraudTriangle(sub, depth + 1, t3);
}

// ---------------------------------------------------------------- patch meshes

void RasterShadingFill::fillPatchMeshShading(const RasterPatchMesh& patches) {
  if (!clipVisible()) return;
  if (patches.count > 0) {
    double box[4];
    patches.getBounds(box);
    if (!target->isShadingBoxVisible(box[0], box[1], box[2], box[3])) return;
  }
  beginPieces();
  beginMesh(patches);
  const RasterPatchMesh& mesh = patches;
  int depth = patchStartDepth(mesh.count);
  for (int k = 0; k < mesh.count; ++k) {
    RasterShadePatch patch;
    mesh.getPatch(k, &patch);
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        transformPoint(ctm, patch.x[i][j], patch.y[i][j], patch.x[i][j], patch.y[i][j]);
      }
    }
    fillPatch(patch, depth);
    if (stopped) break;
  }
  endPieces();
}

void RasterShadingFill::fillPatch(const RasterShadePatch& patch, int depth) {
  if (aborted()) return;
  const RasterShadeColor& c00 = patch.color[0][0];
  const RasterShadeColor& c01 = patch.color[0][1];
  const RasterShadeColor& c10 = patch.color[1][0];
  const RasterShadeColor& c11 = patch.color[1][1];
  bool paintNow = (shadingColorsClose(c00, c01, meshComps) && shadingColorsClose(c01, c11, meshComps) &&
                   shadingColorsClose(c11, c10, meshComps) && shadingColorsClose(c10, c00, meshComps)) ||
                  depth >= maxDepth;
  if (!paintNow) {
    const double xs[4] = {patch.x[0][0], patch.x[0][3], patch.x[3][3], patch.x[3][0]};
    const double ys[4] = {patch.y[0][0], patch.y[0][3], patch.y[3][3], patch.y[3][0]};
    paintNow = underTwoPixels(xs, ys, 4);
  }
  if (paintNow) {
    RasterShadeColor color;
    for (int i = 0; i < meshComps; ++i) {
      color.c[i] = (int)(((long long)c00.c[i] + c01.c[i] + c10.c[i] + c11.c[i]) / 4);
    }
    useMeshPieceColor(color);
    const double(*x)[4] = patch.x;
    const double(*y)[4] = patch.y;
    rasterizer->fillTriangle(x[0][0], y[0][0], x[0][3], y[0][3], x[3][3], y[3][3], nullptr);
    rasterizer->fillTriangle(x[3][3], y[3][3], x[0][0], y[0][0], x[3][0], y[3][0], nullptr);
    return;
  }
  double gx[8][8], gy[8][8];
  halvePatchGrid(patch.x, gx);
  halvePatchGrid(patch.y, gy);
  RasterShadeColor top, right, bottom, left, centre;
  shadingColorAverage(c00, c01, meshComps, &top);
  shadingColorAverage(c01, c11, meshComps, &right);
  shadingColorAverage(c10, c11, meshComps, &bottom);
  shadingColorAverage(c00, c10, meshComps, &left);
  shadingColorAverage(left, right, meshComps, &centre);
  // P00, P10, P01, P11: grid offsets (row, column) and corner colours C00, C01, C10, C11.
  const int offsets[4][2] = {{0, 0}, {4, 0}, {0, 4}, {4, 4}};
  const RasterShadeColor* corners[4][4] = {{&c00, &top, &left, &centre},
                                           {&left, &centre, &c10, &bottom},
                                           {&top, &c01, &centre, &right},
                                           {&centre, &right, &bottom, &c11}};
  for (int s = 0; s < 4; ++s) {
    RasterShadePatch sub;
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        sub.x[i][j] = gx[offsets[s][0] + i][offsets[s][1] + j];
        sub.y[i][j] = gy[offsets[s][0] + i][offsets[s][1] + j];
      }
    }
    for (int k = 0; k < 4; ++k) {
      const int* from = corners[s][k]->c;
      int* to = sub.color[k / 2][k % 2].c;
      for (int i = 0; i < meshComps; ++i) to[i] = from[i];
    }
    fillPatch(sub, depth + 1);
  }
}
