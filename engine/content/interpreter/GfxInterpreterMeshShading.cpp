// Mesh shadings: triangle meshes (types 4 and 5) and patch meshes (types 6 and 7). Every
// triangle or patch is split into four until its colours are close or it is small on the
// device, and each piece is filled in one colour.
#include "engine/content/function/Function.h"
#include "engine/content/shading/GfxGouraudTriangleShading.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/shading/GfxPatchMeshShading.h"
#include "engine/content/shading/GfxShadingPaint.h"

namespace {

const int meshMaxDepth = 6;
// Pieces below this size on the device (either way) are filled without further splitting.
const double meshPieceMinSize = 4.0;
// Most pieces a triangle mesh may be cut into as a whole. A mesh of up to 4096 triangles has
// the full depth for each; larger ones start deeper, as large patch meshes do, so that a
// mesh of a million triangles cannot turn into billions of fills.
const long long meshMaxPieces = 1LL << 24;

// Whether the device box of the points is below the piece size in either direction.
bool smallOnDevice(GfxGraphicsState* state, const double* xs, const double* ys, int count) {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int i = 0; i < count; ++i) {
    double tx, ty;
    state->transform(xs[i], ys[i], &tx, &ty);
    if (i == 0 || tx < x0) x0 = tx;
    if (i == 0 || tx > x1) x1 = tx;
    if (i == 0 || ty < y0) y0 = ty;
    if (i == 0 || ty > y1) y1 = ty;
  }
  return x1 - x0 < meshPieceMinSize || y1 - y0 < meshPieceMinSize;
}

void includePoint(double x, double y, bool first, double* box) {
  if (first || x < box[0]) box[0] = x;
  if (first || y < box[1]) box[1] = y;
  if (first || x > box[2]) box[2] = x;
  if (first || y > box[3]) box[3] = y;
}

// Splits a cubic at 0.5: the four control values become seven, the first four the first half
// and the last four the second half.
void splitCubic(const double* v, double* out) {
  double a = (v[0] + v[1]) * 0.5, b = (v[1] + v[2]) * 0.5, c = (v[2] + v[3]) * 0.5;
  double ab = (a + b) * 0.5, bc = (b + c) * 0.5;
  out[0] = v[0];
  out[1] = a;
  out[2] = ab;
  out[3] = (ab + bc) * 0.5;
  out[4] = bc;
  out[5] = c;
  out[6] = v[3];
}

// The 7 x 7 grid of control values of the four halves of a 4 x 4 grid, split in both
// directions at 0.5.
void splitGrid(const double src[4][4], double out[7][7]) {
  double rows[4][7];
  for (int i = 0; i < 4; ++i) splitCubic(src[i], rows[i]);
  for (int j = 0; j < 7; ++j) {
    double column[4] = {rows[0][j], rows[1][j], rows[2][j], rows[3][j]}, split[7];
    splitCubic(column, split);
    for (int i = 0; i < 7; ++i) out[i][j] = split[i];
  }
}

}  // namespace

void GfxInterpreter::paintGouraudShading(GfxShading* base) {
  GfxGouraudTriangleShading* shading = (GfxGouraudTriangleShading*)base;
  if (device->fillsShadings() && device->fillGouraudShading(state, shading)) return;

  double xMin, yMin, xMax, yMax;
  state->getUserClipBox(&xMin, &yMin, &xMax, &yMax);
  if (!device->isBoxVisible(xMin, yMin, xMax, yMax, outputDevBoxFill, nullptr, state, nullptr)) return;
  if (shading->nTriangles <= 0) return;

  double box[4] = {0, 0, 0, 0};
  for (long long i = 0; i < 3LL * shading->nTriangles; ++i) {
    const GfxShadingVertex& v = shading->vertices[(size_t)shading->triangles[(size_t)i]];
    includePoint(v.x, v.y, i == 0, box);
  }
  if (!device->isBoxVisible(box[0], box[1], box[2], box[3], outputDevBoxFill, nullptr, state, nullptr))
    return;

  int nComps = shadingComponentCount(shading);
  int startDepth = 0;
  while (startDepth < meshMaxDepth &&
         ((long long)shading->nTriangles << (2 * (meshMaxDepth - startDepth))) > meshMaxPieces)
    ++startDepth;

  for (int i = 0; i < shading->nTriangles; ++i) {
    if (renderAborted(cancel)) return;
    double xy[6];
    GfxColorValue colors[3];
    shading->getTriangle(i, &xy[0], &xy[1], &colors[0], &xy[2], &xy[3], &colors[1], &xy[4], &xy[5],
                         &colors[2]);
    paintGouraudTriangle(colors, nComps, startDepth, xy);
  }
}

void GfxInterpreter::paintGouraudTriangle(const GfxColorValue* colors, int nComps, int depth,
                                          const double* xy) {
  if (renderAborted(cancel)) return;

  bool uniform =
      shadingColorsClose(colors[0], colors[1], nComps) && shadingColorsClose(colors[1], colors[2], nComps);
  if (!uniform && depth < meshMaxDepth) {
    double xs[3] = {xy[0], xy[2], xy[4]}, ys[3] = {xy[1], xy[3], xy[5]};
    if (!smallOnDevice(state, xs, ys, 3)) {
      double m01x = (xy[0] + xy[2]) * 0.5, m01y = (xy[1] + xy[3]) * 0.5;
      double m12x = (xy[2] + xy[4]) * 0.5, m12y = (xy[3] + xy[5]) * 0.5;
      double m02x = (xy[0] + xy[4]) * 0.5, m02y = (xy[1] + xy[5]) * 0.5;
      GfxColorValue c01, c12, c02;
      shadingColorAverage(colors[0], colors[1], &c01);
      shadingColorAverage(colors[1], colors[2], &c12);
      shadingColorAverage(colors[0], colors[2], &c02);

      GfxColorValue sub[3];
      sub[0] = colors[0];
      sub[1] = c01;
      sub[2] = c02;
      double xy0[6] = {xy[0], xy[1], m01x, m01y, m02x, m02y};
      paintGouraudTriangle(sub, nComps, depth + 1, xy0);
      sub[0] = c01;
      sub[1] = colors[1];
      sub[2] = c12;
      double xy1[6] = {m01x, m01y, xy[2], xy[3], m12x, m12y};
      paintGouraudTriangle(sub, nComps, depth + 1, xy1);
      sub[0] = c01;
      sub[1] = c12;
      sub[2] = c02;
      double xy2[6] = {m01x, m01y, m12x, m12y, m02x, m02y};
      paintGouraudTriangle(sub, nComps, depth + 1, xy2);
      sub[0] = c02;
      sub[1] = c12;
      sub[2] = colors[2];
      double xy3[6] = {m02x, m02y, m12x, m12y, xy[4], xy[5]};
      paintGouraudTriangle(sub, nComps, depth + 1, xy3);
      return;
    }
  }

  state->setFillColor(&colors[0]);
  device->fillColorChanged(state);
  state->moveTo(xy[0], xy[1]);
  state->lineTo(xy[2], xy[3]);
  state->lineTo(xy[4], xy[5]);
  state->closePath();
  device->fillPath(state);
  state->clearPath();
}

void GfxInterpreter::paintPatchMeshShading(GfxShading* base) {
  GfxPatchMeshShading* shading = (GfxPatchMeshShading*)base;
  if (device->fillsShadings() && device->fillPatchMeshShading(state, shading)) return;

  double xMin, yMin, xMax, yMax;
  state->getUserClipBox(&xMin, &yMin, &xMax, &yMax);
  if (!device->isBoxVisible(xMin, yMin, xMax, yMax, outputDevBoxFill, nullptr, state, nullptr)) return;
  if (shading->nPatches <= 0) return;

  // The boundary control points only: the interior four do not bound what is painted.
  double box[4] = {0, 0, 0, 0};
  bool first = true;
  for (int k = 0; k < shading->nPatches; ++k) {
    const GfxShadingPatch& patch = shading->patches[(size_t)k];
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        if ((i == 1 || i == 2) && (j == 1 || j == 2)) continue;
        includePoint(patch.x[i][j], patch.y[i][j], first, box);
        first = false;
      }
    }
  }
  if (!device->isBoxVisible(box[0], box[1], box[2], box[3], outputDevBoxFill, nullptr, state, nullptr))
    return;

  int nComps = shadingComponentCount(shading);
  int startDepth = shading->nPatches > 128 ? 3 : shading->nPatches > 64 ? 2 : shading->nPatches > 16 ? 1 : 0;
  for (int k = 0; k < shading->nPatches; ++k) {
    if (renderAborted(cancel)) return;
    GfxShadingPatch patch = shading->patches[(size_t)k];
    if (shading->nFuncs > 0) {
      for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
          double in[functionMaxInputs] = {colorComponentToReal(patch.color[i][j].c[0])};
          shading->evaluate(in, &patch.color[i][j]);
        }
      }
    }
    paintPatch(&patch, nComps, startDepth);
  }
}

void GfxInterpreter::paintPatch(const GfxShadingPatch* patch, int nComps, int depth) {
  if (renderAborted(cancel)) return;

  const GfxColorValue& c00 = patch->color[0][0];
  const GfxColorValue& c03 = patch->color[0][1];
  const GfxColorValue& c30 = patch->color[1][0];
  const GfxColorValue& c33 = patch->color[1][1];
  bool uniform = shadingColorsClose(c00, c03, nComps) && shadingColorsClose(c03, c33, nComps) &&
                 shadingColorsClose(c33, c30, nComps) && shadingColorsClose(c30, c00, nComps);
  if (!uniform && depth < meshMaxDepth) {
    double xs[4] = {patch->x[0][0], patch->x[0][3], patch->x[3][3], patch->x[3][0]};
    double ys[4] = {patch->y[0][0], patch->y[0][3], patch->y[3][3], patch->y[3][0]};
    if (!smallOnDevice(state, xs, ys, 4)) {
      double gx[7][7], gy[7][7];
      splitGrid(patch->x, gx);
      splitGrid(patch->y, gy);
      GfxColorValue top, left, right, bottom, centre;
      shadingColorAverage(c00, c03, &top);     // edge p[0][0]-p[0][3]
      shadingColorAverage(c00, c30, &left);    // edge p[0][0]-p[3][0]
      shadingColorAverage(c03, c33, &right);   // edge p[0][3]-p[3][3]
      shadingColorAverage(c30, c33, &bottom);  // edge p[3][0]-p[3][3]
      shadingColorAverage(left, right, &centre);

      // Row and column offsets into the split grid, and corner colours (p[0][0], p[0][3],
      // p[3][0], p[3][3]) of the sub-patches at p[0][0], p[3][0], p[0][3] and p[3][3].
      const int offsets[4][2] = {{0, 0}, {3, 0}, {0, 3}, {3, 3}};
      const GfxColorValue* corners[4][4] = {{&c00, &top, &left, &centre},
                                            {&left, &centre, &c30, &bottom},
                                            {&top, &c03, &centre, &right},
                                            {&centre, &right, &bottom, &c33}};
      for (int s = 0; s < 4; ++s) {
        GfxShadingPatch sub;
        for (int i = 0; i < 4; ++i) {
          for (int j = 0; j < 4; ++j) {
            sub.x[i][j] = gx[offsets[s][0] + i][offsets[s][1] + j];
            sub.y[i][j] = gy[offsets[s][0] + i][offsets[s][1] + j];
          }
        }
        sub.color[0][0] = *corners[s][0];
        sub.color[0][1] = *corners[s][1];
        sub.color[1][0] = *corners[s][2];
        sub.color[1][1] = *corners[s][3];
        paintPatch(&sub, nComps, depth + 1);
      }
      return;
    }
  }

  const double(*x)[4] = patch->x;
  const double(*y)[4] = patch->y;
  state->setFillColor(&c00);
  device->fillColorChanged(state);
  state->moveTo(x[0][0], y[0][0]);
  state->curveTo(x[0][1], y[0][1], x[0][2], y[0][2], x[0][3], y[0][3]);
  state->curveTo(x[1][3], y[1][3], x[2][3], y[2][3], x[3][3], y[3][3]);
  state->curveTo(x[3][2], y[3][2], x[3][1], y[3][1], x[3][0], y[3][0]);
  state->curveTo(x[2][0], y[2][0], x[1][0], y[1][0], x[0][0], y[0][0]);
  state->closePath();
  device->fillPath(state);
  state->clearPath();
}
