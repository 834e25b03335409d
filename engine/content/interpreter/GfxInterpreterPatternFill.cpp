// Filling and stroking with tiling and shading patterns (a Pattern colour space in force).
#include <cmath>

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/content/graphics/GfxPathData.h"
#include "engine/content/colorspace/GfxPatternColorSpace.h"
#include "engine/content/shading/GfxShading.h"
#include "engine/content/graphics/GfxShadingPattern.h"
#include "engine/content/graphics/GfxTilingPattern.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"

namespace {

// A tiling fill draws at most this many cells. Whatever the resolution, the count depends
// only on the area to cover in pattern space, so the bound says how fine a pattern may be:
// a million cells cover a whole letter page with cells of 0.7 point, finer than any legible
// pattern. Beyond it a hostile or broken step would cost minutes of drawing (every cell runs
// the cell content) or an endless loop for the device, so the fill is refused instead.
const long long maxTilingCells = 1000000;

// Cell indices stay well inside int, so that index arithmetic (x1 - x0, loop ends) is safe.
const double maxCellIndex = 1073741824.0;  // 2^30

// a then b, for matrices mapping x' = m0 x + m2 y + m4, y' = m1 x + m3 y + m5.
void concat(const double* a, const double* b, double* out) {
  double r[6];
  r[0] = a[0] * b[0] + a[1] * b[2];
  r[1] = a[0] * b[1] + a[1] * b[3];
  r[2] = a[2] * b[0] + a[3] * b[2];
  r[3] = a[2] * b[1] + a[3] * b[3];
  r[4] = a[4] * b[0] + a[5] * b[2] + b[4];
  r[5] = a[4] * b[1] + a[5] * b[3] + b[5];
  for (int i = 0; i < 6; ++i) out[i] = r[i];
}

double determinant(const double* m) { return m[0] * m[3] - m[1] * m[2]; }

// The caller has checked that the determinant is not (nearly) zero.
void invert(const double* m, double* out) {
  double det = 1 / determinant(m);
  double r[6];
  r[0] = m[3] * det;
  r[1] = -m[1] * det;
  r[2] = -m[2] * det;
  r[3] = m[0] * det;
  r[4] = (m[2] * m[5] - m[3] * m[4]) * det;
  r[5] = (m[1] * m[4] - m[0] * m[5]) * det;
  for (int i = 0; i < 6; ++i) out[i] = r[i];
}

bool singular(const double* m) {
  double det = determinant(m);
  return !(fabs(det) >= 1e-6);  // NaN counts as singular
}

int clampIndex(double v) {
  if (v < -maxCellIndex) return -(int)maxCellIndex;
  if (v > maxCellIndex) return (int)maxCellIndex;
  return (int)v;
}

// The cells whose box [b0, b1] + i * step meets [lo, hi]: i0 <= i < i1. False when the
// numbers are unusable (NaN from infinite coordinates).
bool cellRange(double lo, double hi, double b0, double b1, double step, int* i0, int* i1) {
  double first = ceil((lo - b1) / step);
  double end = floor((hi - b0) / step) + 1;
  if (first != first || end != end) return false;
  *i0 = clampIndex(first);
  *i1 = clampIndex(end);
  return true;
}

// The box to test for visibility before a pattern fill, in user space.
void fillBox(GfxGraphicsState* state, bool text, double* box) {
  if (text) {
    state->getUserClipBox(&box[0], &box[1], &box[2], &box[3]);
  } else {
    GfxPathData* path = state->path;
    box[0] = path->xMin;
    box[1] = path->yMin;
    box[2] = path->xMax;
    box[3] = path->yMax;
  }
}

// Clips to the path (or its stroke outline) about to be painted with a pattern. Text has been
// clipped to its glyphs by the caller already.
void clipToPaintedArea(GfxInterpreter* gi, bool stroke, bool evenOdd, bool text) {
  GfxGraphicsState* state = gi->state;
  if (stroke) {
    state->clipToStrokePath();
    gi->device->clipToStrokeOutline(state);
  } else if (!text) {
    state->clip();
    if (evenOdd)
      gi->device->clipToPathEvenOdd(state);
    else
      gi->device->clipToPath(state);
  }
}

}  // namespace

// The fill or stroke of a path (or of glyphs or a stencil mask) with the state's pattern.
static void paintWithPattern(GfxInterpreter* gi, GfxPattern* pattern, bool stroke, bool evenOdd) {
  if (!gi->device->needsNonText() || !pattern) return;
  if (pattern->patternType == 1) {
    gi->fillWithTilingPattern(pattern, stroke, evenOdd, false);
  } else if (pattern->patternType == 2) {
    gi->fillWithShadingPattern(pattern, stroke, evenOdd, false);
  } else {
    reportError(errSyntaxError, gi->streamPosition(),
                stroke ? "Unknown pattern type ({0:d}) in stroke" : "Unknown pattern type ({0:d}) in fill",
                pattern->patternType);
  }
}

void GfxInterpreter::fillWithPattern(bool evenOdd) {
  paintWithPattern(this, (GfxPattern*)state->fillPattern, false, evenOdd);
}

void GfxInterpreter::strokeWithPattern() {
  paintWithPattern(this, (GfxPattern*)state->strokePattern, true, false);
}

void GfxInterpreter::fillWithTilingPattern(SharedObject* object, bool stroke, bool evenOdd, bool text) {
  GfxTilingPattern* pattern = (GfxTilingPattern*)object;
  double box[4];
  fillBox(state, text, box);
  if (!device->isBoxVisible(box[0], box[1], box[2], box[3], stroke ? outputDevBoxStroke : outputDevBoxFill,
                            nullptr, state, nullptr))
    return;

  GfxColorSpace* patternSpace = stroke ? state->strokeColorSpace : state->fillColorSpace;

  if (singular(state->ctm)) {
    reportError(errSyntaxError, streamPosition(), "Singular matrix in tiling pattern fill");
    return;
  }
  double ictm[6], m1[6], m[6], im1[6];
  invert(state->ctm, ictm);
  concat(pattern->matrix, formBaseMatrix, m1);
  concat(m1, ictm, m);
  if (singular(m1)) {
    reportError(errSyntaxError, streamPosition(), "Singular matrix in tiling pattern fill");
    return;
  }
  invert(m1, im1);
  // A zero step would divide by zero below and tile one spot forever.
  if (pattern->xStep == 0 || pattern->yStep == 0) {
    reportError(errSyntaxError, streamPosition(), "Invalid XStep or YStep in tiling pattern fill");
    return;
  }
  // Patterns drawn inside pattern cells nest like forms; a pattern reached again through
  // the resources of its own cells must not recurse without end.
  if (formNesting > maxFormNesting) {
    reportError(errSyntaxError, streamPosition(), "Tiling patterns nested too deeply");
    return;
  }

  GfxGraphicsState* previous = saveStateChain();
  state->setFillPattern(nullptr);
  state->setStrokePattern(nullptr);

  GfxColorSpace* under = nullptr;
  if (pattern->paintType == 2 && patternSpace && patternSpace->getKind() == gfxColorSpacePattern)
    under = ((GfxPatternColorSpace*)patternSpace)->under;
  if (under) {
    sharedIncRef(under);
    state->setFillColorSpace(under);
    sharedIncRef(under);
    state->setStrokeColorSpace(under);
    device->fillColorSpaceChanged(state);
    device->strokeColorSpaceChanged(state);
    // An uncoloured pattern paints its cells in the colour given with the pattern: the fill
    // colour for a fill, the stroke colour for a stroke.
    if (stroke)
      state->setFillColor(&state->strokeColor);
    else
      state->setStrokeColor(&state->fillColor);
    device->fillColorChanged(state);
    device->strokeColorChanged(state);
  } else {
    state->setFillColorSpace(GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceGray));
    state->setStrokeColorSpace(GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceGray));
    device->fillColorSpaceChanged(state);
    device->strokeColorSpaceChanged(state);
  }

  clipToPaintedArea(this, stroke, evenOdd, text);
  state->clearPath();
  // The cells draw from the initial graphics state's line width, whatever the page stroked
  // with before.
  state->setLineWidth(1);
  device->lineWidthChanged(state);

  if (state->clipXMin <= state->clipXMax && state->clipYMin <= state->clipYMax) {
    // The device clip box in pattern space.
    double xs[4] = {state->clipXMin, state->clipXMin, state->clipXMax, state->clipXMax};
    double ys[4] = {state->clipYMin, state->clipYMax, state->clipYMin, state->clipYMax};
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    for (int i = 0; i < 4; ++i) {
      double x = im1[0] * xs[i] + im1[2] * ys[i] + im1[4];
      double y = im1[1] * xs[i] + im1[3] * ys[i] + im1[5];
      if (i == 0 || x < xMin) xMin = x;
      if (i == 0 || x > xMax) xMax = x;
      if (i == 0 || y < yMin) yMin = y;
      if (i == 0 || y > yMax) yMax = y;
    }
    double bbox[4] = {fmin(pattern->bbox[0], pattern->bbox[2]), fmin(pattern->bbox[1], pattern->bbox[3]),
                      fmax(pattern->bbox[0], pattern->bbox[2]), fmax(pattern->bbox[1], pattern->bbox[3])};
    double xStep = fabs(pattern->xStep), yStep = fabs(pattern->yStep);
    int xi0 = 0, xi1 = 0, yi0 = 0, yi1 = 0;
    bool usable = cellRange(xMin, xMax, bbox[0], bbox[2], xStep, &xi0, &xi1) &&
                  cellRange(yMin, yMax, bbox[1], bbox[3], yStep, &yi0, &yi1);
    long long cells = 0;
    if (usable && xi1 > xi0 && yi1 > yi0) cells = ((long long)xi1 - xi0) * ((long long)yi1 - yi0);
    if (!usable || cells > maxTilingCells) {
      reportError(errSyntaxError, streamPosition(), "Too many cells in tiling pattern fill");
    } else {
      GfxOpList* savedList = opList;
      opList = nullptr;
      ++formNesting;
      if (device->fillsTilingPatterns()) {
        device->fillTilingPattern(state, this, &pattern->contentStream, pattern->paintType,
                                  pattern->resources, m, bbox, xi0, yi0, xi1, yi1, xStep, yStep);
      } else {
        // A pattern may tile thousands of cells: its content is parsed once into an operator
        // list (when lists are in use) and replayed for each cell.
        GfxOpList* cellList = nullptr;
        bool aborted = chooseOpList(ownListKey(&pattern->cacheKey, pattern->resources),
                                    &pattern->contentStream, pattern->resources, &cellList) == opListSkip;
        for (int yi = yi0; yi < yi1 && !aborted; ++yi) {
          for (int xi = xi0; xi < xi1 && !aborted; ++xi) {
            double cell[6] = {m[0],
                              m[1],
                              m[2],
                              m[3],
                              xi * xStep * m[0] + yi * yStep * m[2] + m[4],
                              xi * xStep * m[1] + yi * yStep * m[3] + m[5]};
            if (device->isBoxVisible(pattern->bbox[0], pattern->bbox[1], pattern->bbox[2], pattern->bbox[3],
                                     outputDevBoxFill, cell, state, nullptr)) {
              opList = cellList;
              drawFormContent(&pattern->contentStream, pattern->resources, cell, bbox, false, false, nullptr,
                              false, false, false, nullptr, nullptr);
              opList = nullptr;
            }
            if (renderAborted(cancel)) aborted = true;
          }
        }
        if (cellList) cellList->release();
      }
      --formNesting;
      opList = savedList;
    }
  }

  restoreStateChain(previous);
}

void GfxInterpreter::fillWithShadingPattern(SharedObject* object, bool stroke, bool evenOdd, bool text) {
  GfxShadingPattern* pattern = (GfxShadingPattern*)object;
  GfxShading* shading = pattern->shading;
  if (!shading) return;
  double box[4];
  fillBox(state, text, box);
  if (!device->isBoxVisible(box[0], box[1], box[2], box[3], stroke ? outputDevBoxStroke : outputDevBoxFill,
                            nullptr, state, nullptr))
    return;

  GfxGraphicsState* previous = saveStateChain();
  clipToPaintedArea(this, stroke, evenOdd, text);
  state->clearPath();

  if (singular(state->ctm)) {
    reportError(errSyntaxError, streamPosition(), "Singular matrix in shading pattern fill");
    restoreStateChain(previous);
    return;
  }
  // From here on user space is the shading's own space.
  double ictm[6], m[6];
  invert(state->ctm, ictm);
  concat(pattern->matrix, formBaseMatrix, m);
  concat(m, ictm, m);
  state->concatMatrix(m[0], m[1], m[2], m[3], m[4], m[5]);
  device->matrixChanged(state, m[0], m[1], m[2], m[3], m[4], m[5]);

  clipToShadingAndTakeItsSpace(shading);

  // A shading pattern covers the whole painted area: the background first, where given.
  if (shading->hasBackground) {
    state->setFillColor(&shading->background);
    device->fillColorChanged(state);
    double xMin, yMin, xMax, yMax;
    state->getUserClipBox(&xMin, &yMin, &xMax, &yMax);
    state->moveTo(xMin, yMin);
    state->lineTo(xMax, yMin);
    state->lineTo(xMax, yMax);
    state->lineTo(xMin, yMax);
    state->closePath();
    device->fillPath(state);
    state->clearPath();
  }

  paintShadingByType(shading);

  restoreStateChain(previous);
}
