// Function-based shadings (type 1): the domain rectangle is split into quarters until a cell
// is uniform in colour or small on the device, and each cell is filled in one colour. A cell
// is judged on a 3 x 3 grid of samples, and only from depth 2 on: corners alone miss whatever
// rises and falls inside the cell (a spot, a period of the cell's width) and would paint it
// whole in its centre's colour.
#include "engine/content/shading/GfxFunctionShading.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/shading/GfxShadingPaint.h"

namespace {

// Cells below this size on the device (either way) are filled without further splitting.
const double functionCellMinSize = 4.0;
const int functionShadingMaxDepth = 6;
const int functionShadingMinUniformDepth = 2;

void applyMatrix(const double* m, double x, double y, double* tx, double* ty) {
  *tx = m[0] * x + m[2] * y + m[4];
  *ty = m[1] * x + m[3] * y + m[5];
}

}  // namespace

void GfxInterpreter::paintFunctionShading(GfxShading* base) {
  GfxFunctionShading* shading = (GfxFunctionShading*)base;
  if (device->fillsShadings() && device->fillFunctionShading(state, shading)) return;

  double xMin, yMin, xMax, yMax;
  state->getUserClipBox(&xMin, &yMin, &xMax, &yMax);
  if (!device->isBoxVisible(xMin, yMin, xMax, yMax, outputDevBoxFill, nullptr, state, nullptr)) return;

  // The domain's box in the current space, tested before any colour is computed.
  double xs[4] = {shading->x0, shading->x1, shading->x0, shading->x1};
  double ys[4] = {shading->y0, shading->y0, shading->y1, shading->y1};
  double bx0 = 0, by0 = 0, bx1 = 0, by1 = 0;
  for (int i = 0; i < 4; ++i) {
    double tx, ty;
    applyMatrix(shading->matrix, xs[i], ys[i], &tx, &ty);
    if (i == 0 || tx < bx0) bx0 = tx;
    if (i == 0 || tx > bx1) bx1 = tx;
    if (i == 0 || ty < by0) by0 = ty;
    if (i == 0 || ty > by1) by1 = ty;
  }
  if (!device->isBoxVisible(bx0, by0, bx1, by1, outputDevBoxFill, nullptr, state, nullptr)) return;

  GfxColorValue colors[4];
  shading->getColor(shading->x0, shading->y0, &colors[0]);
  shading->getColor(shading->x0, shading->y1, &colors[1]);
  shading->getColor(shading->x1, shading->y0, &colors[2]);
  shading->getColor(shading->x1, shading->y1, &colors[3]);
  paintFunctionShadingCell(shading, shading->x0, shading->y0, shading->x1, shading->y1, colors, 0);
}

// colors: the corners (x0, y0), (x0, y1), (x1, y0), (x1, y1) in that order.
void GfxInterpreter::paintFunctionShadingCell(GfxShading* base, double x0, double y0, double x1, double y1,
                                              GfxColorValue* colors, int depth) {
  GfxFunctionShading* shading = (GfxFunctionShading*)base;
  if (renderAborted(cancel)) return;

  int nComps = shadingComponentCount(shading);
  double xM = (x0 + x1) * 0.5, yM = (y0 + y1) * 0.5;
  GfxColorValue cLeft, cBottom, cCentre, cRight, cTop;
  shading->getColor(x0, yM, &cLeft);
  shading->getColor(xM, y0, &cBottom);
  shading->getColor(xM, yM, &cCentre);
  shading->getColor(x1, yM, &cRight);
  shading->getColor(xM, y1, &cTop);
  const GfxColorValue* grid[9] = {&colors[0], &colors[1], &colors[2], &colors[3], &cLeft,
                                  &cBottom,   &cCentre,   &cRight,    &cTop};
  bool uniform = depth >= functionShadingMinUniformDepth && shadingColorsSpanClose(grid, 9, nComps);

  const double* m = shading->matrix;
  if (!uniform && depth < functionShadingMaxDepth) {
    double xs[4] = {x0, x0, x1, x1};
    double ys[4] = {y0, y1, y0, y1};
    double dx0 = 0, dy0 = 0, dx1 = 0, dy1 = 0;
    for (int i = 0; i < 4; ++i) {
      double ux, uy, tx, ty;
      applyMatrix(m, xs[i], ys[i], &ux, &uy);
      state->transform(ux, uy, &tx, &ty);
      if (i == 0 || tx < dx0) dx0 = tx;
      if (i == 0 || tx > dx1) dx1 = tx;
      if (i == 0 || ty < dy0) dy0 = ty;
      if (i == 0 || ty > dy1) dy1 = ty;
    }
    if (dx1 - dx0 < functionCellMinSize || dy1 - dy0 < functionCellMinSize) depth = functionShadingMaxDepth;
  }

  if (uniform || depth >= functionShadingMaxDepth) {
    state->setFillColor(&cCentre);
    device->fillColorChanged(state);
    double px, py;
    applyMatrix(m, x0, y0, &px, &py);
    state->moveTo(px, py);
    applyMatrix(m, x1, y0, &px, &py);
    state->lineTo(px, py);
    applyMatrix(m, x1, y1, &px, &py);
    state->lineTo(px, py);
    applyMatrix(m, x0, y1, &px, &py);
    state->lineTo(px, py);
    state->closePath();
    device->fillPath(state);
    state->clearPath();
    return;
  }

  GfxColorValue cell[4];
  cell[0] = colors[0];
  cell[1] = cLeft;
  cell[2] = cBottom;
  cell[3] = cCentre;
  paintFunctionShadingCell(shading, x0, y0, xM, yM, cell, depth + 1);
  cell[0] = cLeft;
  cell[1] = colors[1];
  cell[2] = cCentre;
  cell[3] = cTop;
  paintFunctionShadingCell(shading, x0, yM, xM, y1, cell, depth + 1);
  cell[0] = cBottom;
  cell[1] = cCentre;
  cell[2] = colors[2];
  cell[3] = cRight;
  paintFunctionShadingCell(shading, xM, y0, x1, yM, cell, depth + 1);
  cell[0] = cCentre;
  cell[1] = cTop;
  cell[2] = cRight;
  cell[3] = colors[3];
  paintFunctionShadingCell(shading, xM, yM, x1, y1, cell, depth + 1);
}
