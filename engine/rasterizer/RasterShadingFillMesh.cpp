// Triangle meshes and patch meshes: mapped to device pixels once, then drawn as triangles
// whose colour the rasterizer runs from pixel to pixel between their corners. A triangle of a
// triangle mesh is drawn as it is; a patch is cut into a grid of quads, as fine as its bends
// and the bilinear run of its colours need on the device, and each quad is two triangles.
// The work follows the pixels covered rather than the number of colour steps in them.

#include <cmath>

#include "engine/rasterizer/RasterShadingFill.h"
#include "engine/rasterizer/Rasterizer.h"
#include "engine/rasterizer/RasterizerImp.h"

namespace {

const int tableSize = 256;

// (1 - u)^3, 3u(1 - u)^2, 3u^2(1 - u), u^3.
void bernstein(double u, double* w) {
  double v = 1 - u;
  w[0] = v * v * v;
  w[1] = 3 * u * v * v;
  w[2] = 3 * u * u * v;
  w[3] = u * u * u;
}

// The bilinear blend of four corner values at (u, v): c00 at (0, 0), c01 at (1, 0), c10 at
// (0, 1), c11 at (1, 1).
inline double bilinear(double c00, double c01, double c10, double c11, double u, double v) {
  return (1 - v) * ((1 - u) * c00 + u * c01) + v * ((1 - u) * c10 + u * c11);
}

}  // namespace

void RasterShadingFill::beginMesh(const RasterMeshShade& m, long long tLow, long long tHigh) {
  mesh = &m;
  pixelComps = rasterizer->nComps == 1 ? 1 : 3;
  meshValueCount = m.parametric ? 1 : pixelComps;
  if (!m.parametric || m.count <= 0) return;
  // The function sampled at 256 parameters over the vertices' range, each turned into pixel
  // bytes once; a pixel takes the entry nearest its parameter.
  tableLow = (double)tLow;
  tableScale = tHigh > tLow ? (tableSize - 1) / ((double)tHigh - (double)tLow) : 0;
  for (int i = 0; i < tableSize; ++i) {
    RasterShadeColor parameter = {};
    parameter.c[0] = (int)std::llround((double)tLow + ((double)tHigh - (double)tLow) * i / (tableSize - 1));
    RasterShadeColor color = {};
    m.colorOf(parameter, &color);
    target->shadingPixelColor(color, meshTable + i * pixelComps);
  }
}

void RasterShadingFill::meshValues(const RasterShadeColor& color, double* values) {
  if (mesh->parametric) {
    double p = ((double)color.c[0] - tableLow) * tableScale;
    values[0] = p > 0 ? (p < tableSize - 1 ? p : tableSize - 1) : 0;
    return;
  }
  unsigned char pixel[3] = {0, 0, 0};
  target->shadingPixelColor(color, pixel);
  for (int k = 0; k < pixelComps; ++k) values[k] = pixel[k];
}

void RasterShadingFill::paintMeshTriangle(const double* xy, const double* values) {
  ++piecesPainted;
  rasterizer->fillGouraudTriangle(xy, values, mesh->parametric ? meshTable : nullptr);
}

int RasterShadingFill::patchDepthLimit(int count) {
  int depth = maxDepth;
  while (depth > 0 && ((long long)count << (2 * depth)) > maxMeshPieces) --depth;
  return depth;
}

int RasterShadingFill::patchDepth(const RasterShadePatch& p, double colorTwist, int limit) {
  const double(*x)[4] = p.x;
  const double(*y)[4] = p.y;
  // How far the control points lie off the bilinear patch of the four corners (the surface
  // lies within their hull), plus how far the corners' two triangles lie off that patch at
  // its centre. Halving a patch leaves about a quarter of both, as of the colour's twist.
  double bend = 0, x0 = x[0][0], x1 = x[0][0], y0 = y[0][0], y1 = y[0][0];
  bool finite = true;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      finite = finite && std::isfinite(x[i][j]) && std::isfinite(y[i][j]);
      double u = j / 3.0, v = i / 3.0;
      double dx = x[i][j] - bilinear(x[0][0], x[0][3], x[3][0], x[3][3], u, v);
      double dy = y[i][j] - bilinear(y[0][0], y[0][3], y[3][0], y[3][3], u, v);
      bend = std::fmax(bend, std::fmax(std::fabs(dx), std::fabs(dy)));
      x0 = std::fmin(x0, x[i][j]);
      x1 = std::fmax(x1, x[i][j]);
      y0 = std::fmin(y0, y[i][j]);
      y1 = std::fmax(y1, y[i][j]);
    }
  }
  double twistX = x[0][0] - x[0][3] - x[3][0] + x[3][3], twistY = y[0][0] - y[0][3] - y[3][0] + y[3][3];
  bend += std::fmax(std::fabs(twistX), std::fabs(twistY)) / 4;
  double size = std::fmax(x1 - x0, y1 - y0);
  double colour = colorTwist / 4;
  if (!finite || std::isnan(colour)) return 0;
  int depth = 0;
  while (depth < limit && (bend > meshFlatness || colour > meshColorStep) && (double)(1 << depth) < size) {
    bend /= 4;
    colour /= 4;
    ++depth;
  }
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
  const RasterTriangleMesh& mesh = triangles;
  long long tLow = 0, tHigh = 0;
  if (mesh.parametric) {
    for (int i = 0; i < mesh.count; ++i) {
      double xy[6];
      RasterShadeColor colors[3];
      mesh.getTriangle(i, xy, colors);
      for (int k = 0; k < 3; ++k) {
        long long t = colors[k].c[0];
        if ((i == 0 && k == 0) || t < tLow) tLow = t;
        if ((i == 0 && k == 0) || t > tHigh) tHigh = t;
      }
    }
  }
  beginMesh(mesh, tLow, tHigh);
  for (int i = 0; i < mesh.count; ++i) {
    if (aborted()) break;
    double xy[6], values[9];
    RasterShadeColor colors[3];
    mesh.getTriangle(i, xy, colors);
    for (int k = 0; k < 3; ++k) {
      transformPoint(ctm, xy[2 * k], xy[2 * k + 1], xy[2 * k], xy[2 * k + 1]);
      meshValues(colors[k], values + k * meshValueCount);
    }
    paintMeshTriangle(xy, values);
  }
  endPieces();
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
  const RasterPatchMesh& mesh = patches;
  long long tLow = 0, tHigh = 0;
  if (mesh.parametric) {
    for (int k = 0; k < mesh.count; ++k) {
      RasterShadePatch patch;
      mesh.getPatch(k, &patch);
      for (int c = 0; c < 4; ++c) {
        long long t = patch.color[c / 2][c % 2].c[0];
        if ((k == 0 && c == 0) || t < tLow) tLow = t;
        if ((k == 0 && c == 0) || t > tHigh) tHigh = t;
      }
    }
  }
  beginMesh(mesh, tLow, tHigh);
  const int limit = patchDepthLimit(mesh.count);
  for (int k = 0; k < mesh.count; ++k) {
    if (aborted()) break;
    RasterShadePatch patch;
    mesh.getPatch(k, &patch);
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) {
        transformPoint(ctm, patch.x[i][j], patch.y[i][j], patch.x[i][j], patch.y[i][j]);
      }
    }
    fillPatch(patch, limit);
  }
  endPieces();
}

void RasterShadingFill::fillPatch(const RasterShadePatch& patch, int limit) {
  const int n = meshValueCount;
  // The corners' values: C00 at (u, v) = (0, 0), C01 at (1, 0), C10 at (0, 1), C11 at (1, 1),
  // u running along a row of control points (j), v down the rows (i).
  double corner[4][3] = {};
  for (int c = 0; c < 4; ++c) meshValues(patch.color[c / 2][c % 2], corner[c]);
  double twist = 0;
  for (int k = 0; k < n; ++k) {
    twist = std::fmax(twist, std::fabs(corner[0][k] - corner[1][k] - corner[2][k] + corner[3][k]));
  }
  const int depth = patchDepth(patch, twist, limit);
  const int steps = 1 << depth;
  const int maxSteps = 1 << maxDepth;
  // Two rows of grid points (position and values), the last one and the one being made.
  double rowX[2][maxSteps + 1], rowY[2][maxSteps + 1], rowV[2][maxSteps + 1][3];
  double wu[maxSteps + 1][4];
  for (int j = 0; j <= steps; ++j) bernstein((double)j / steps, wu[j]);
  for (int i = 0; i <= steps; ++i) {
    const int r = i & 1;
    const double v = (double)i / steps;
    // The four column curves at v, then each grid point along the row.
    double wv[4], cx[4], cy[4];
    bernstein(v, wv);
    for (int j = 0; j < 4; ++j) {
      cx[j] = wv[0] * patch.x[0][j] + wv[1] * patch.x[1][j] + wv[2] * patch.x[2][j] + wv[3] * patch.x[3][j];
      cy[j] = wv[0] * patch.y[0][j] + wv[1] * patch.y[1][j] + wv[2] * patch.y[2][j] + wv[3] * patch.y[3][j];
    }
    for (int j = 0; j <= steps; ++j) {
      const double* w = wu[j];
      rowX[r][j] = w[0] * cx[0] + w[1] * cx[1] + w[2] * cx[2] + w[3] * cx[3];
      rowY[r][j] = w[0] * cy[0] + w[1] * cy[1] + w[2] * cy[2] + w[3] * cy[3];
      const double u = (double)j / steps;
      for (int k = 0; k < n; ++k) {
        rowV[r][j][k] = bilinear(corner[0][k], corner[1][k], corner[2][k], corner[3][k], u, v);
      }
    }
    if (i == 0) continue;
    // Quads between the last row (a) and this one (b), each as the two triangles a[j] a[j+1]
    // b[j+1] and b[j+1] a[j] b[j]: later rows and columns are painted over earlier ones.
    const int a = r ^ 1, b = r;
    for (int j = 0; j < steps; ++j) {
      double xy[6], values[9];
      auto put = [&](int slot, int row, int col) {
        xy[2 * slot] = rowX[row][col];
        xy[2 * slot + 1] = rowY[row][col];
        for (int k = 0; k < n; ++k) values[slot * n + k] = rowV[row][col][k];
      };
      put(0, a, j);
      put(1, a, j + 1);
      put(2, b, j + 1);
      paintMeshTriangle(xy, values);
      put(0, b, j + 1);
      put(1, a, j);
      put(2, b, j);
      paintMeshTriangle(xy, values);
    }
    if (aborted()) return;
  }
}
