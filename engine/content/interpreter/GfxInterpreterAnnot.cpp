// Annotation appearances fitted into their rectangles, and the borders of links.
#include <cmath>

#include "engine/content/graphics/GfxFormXObject.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/Memory.h"
#include "engine/content/graphics/AnnotBorderStyle.h"

const PdfRef* formListKey(GfxFormXObject* form);

// Only NaN differs from itself, so it becomes 0; infinities end at plus or minus 1e10.
static double clampMatrixEntry(double v) {
  if (!(v == v)) return 0;
  if (v > 1e10) return 1e10;
  if (v < -1e10) return -1e10;
  return v;
}

// The matrix that maps the appearance's transformed bbox onto the rectangle, turned against
// the page's rotation when the annotation keeps its orientation.
static void fitAppearance(const GfxFormXObject* form, int pageRotate, bool rotateFlag, double xMin,
                          double yMin, double xMax, double yMax, double* m) {
  const double* fm = form->matrix;
  const double* b = form->bbox;
  // All four corners are mapped because a form matrix that turns or skews moves the extremes to
  // other corners. A bbox of 0 0 100 50 under the matrix 0 1 -1 0 0 0 covers -50 0 to 0 100.
  double corners[4][2] = {{b[0], b[1]}, {b[2], b[1]}, {b[2], b[3]}, {b[0], b[3]}};
  double fx0 = 0, fy0 = 0, fx1 = 0, fy1 = 0;
  for (int i = 0; i < 4; ++i) {
    double x = fm[0] * corners[i][0] + fm[2] * corners[i][1] + fm[4];
    double y = fm[1] * corners[i][0] + fm[3] * corners[i][1] + fm[5];
    if (i == 0 || x < fx0) fx0 = x;
    if (i == 0 || x > fx1) fx1 = x;
    if (i == 0 || y < fy0) fy0 = y;
    if (i == 0 || y > fy1) fy1 = y;
  }
  double w = xMax - xMin, h = yMax - yMin;
  bool quarterTurn = rotateFlag && ((pageRotate / 90) % 2) != 0;
  if (quarterTurn) {
    double t = w;
    w = h;
    h = t;
  }
  // A box without extent keeps scale 1, which avoids a division by zero.
  double sx = fx0 == fx1 ? 1 : w / (fx1 - fx0);
  double sy = fy0 == fy1 ? 1 : h / (fy1 - fy0);
  m[0] = fm[0] * sx;
  m[1] = fm[1] * sy;
  m[2] = fm[2] * sx;
  m[3] = fm[3] * sy;
  // Moves the box's lower left corner onto the rectangle's. Without rotateFlag, a bbox of 0 0 100
  // 50 with an identity matrix and the rectangle 10 20 210 70 gives sx 2, sy 1 and the matrix 2 0
  // 0 1 10 20, which takes (100, 50) to (210, 70).
  m[4] = fm[4] * sx + xMin - sx * fx0;
  m[5] = fm[5] * sy + yMin - sy * fy0;
  if (rotateFlag) {
    // Other rotations leave the appearance unturned.
    double W = fx1 - fx0, H = fy1 - fy0;
    double r[6] = {m[0], m[1], m[2], m[3], m[4], m[5]};
    if (pageRotate == 90) {
      double t[6] = {r[2], r[3], -r[0], -r[1], H * r[0] + r[4], H * r[1] + r[5]};
      for (int i = 0; i < 6; ++i) m[i] = t[i];
    } else if (pageRotate == 180) {
      double t[6] = {-r[0], -r[1], -r[2], -r[3], W * r[0] + H * r[2] + r[4], W * r[1] + H * r[3] + r[5]};
      for (int i = 0; i < 6; ++i) m[i] = t[i];
    } else if (pageRotate == 270) {
      double t[6] = {-r[2], -r[3], r[0], r[1], H * r[2] + r[4], H * r[3] + r[5]};
      for (int i = 0; i < 6; ++i) m[i] = t[i];
    }
  }
  for (int i = 0; i < 6; ++i) m[i] = clampMatrixEntry(m[i]);
}

static void drawBorder(GfxInterpreter* gi, AnnotBorderStyle* border, double xMin, double yMin, double xMax,
                       double yMax) {
  // Written as a negated test so that a NaN width draws nothing either.
  if (!(border->width > 0)) return;
  OutputDev* device = gi->device;
  GfxGraphicsState* previous = gi->saveStateChain();
  // Read after saveStateChain, which has just replaced the interpreter's state.
  GfxGraphicsState* state = gi->state;
  // The colour space has to be settled before the colour, whose three components are red, green
  // and blue.
  if (!state->strokeColorSpace || state->strokeColorSpace->getKind() != gfxColorSpaceDeviceRGB) {
    state->setStrokePattern(nullptr);
    state->setStrokeColorSpace(GfxColorSpace::getDevice(gi->xref, gfxColorSpaceDeviceRGB));
    device->strokeColorSpaceChanged(state);
  }
  GfxColorValue color = state->strokeColor;
  // Components are scaled by 65536, so a red of 0.5 becomes 32768.
  color.c[0] = truncateToComponent(border->red * 65536);
  color.c[1] = truncateToComponent(border->green * 65536);
  color.c[2] = truncateToComponent(border->blue * 65536);
  state->setStrokeColor(&color);
  device->strokeColorChanged(state);

  const double* c = state->ctm;
  // The border width is in device units: scale is the matrix's zoom (1 for an unzoomed page).
  double scale = std::sqrt(((c[0] + c[2]) * (c[0] + c[2]) + (c[1] + c[3]) * (c[1] + c[3])) * 0.5);
  // A degenerate matrix would make the width infinite; keep the width as given then.
  if (!(scale > 0) || !std::isfinite(scale)) scale = 1;
  // With the matrix 2 0 0 2, scale is sqrt((4 + 4) * 0.5) = 2; a width of 3 is stored as 1.5 and
  // the matrix brings it back to 3.
  state->setLineWidth(border->width / scale);
  double half = state->lineWidth / 2;
  device->lineWidthChanged(state);
  if (border->style == AnnotBorderStyle::dashed && border->dashCount > 0 && border->dash) {
    // The dash lengths are scaled like the width, in a new array so that the border's own values
    // stay as they are for the next drawing.
    double* dash = (double*)memAllocArray(border->dashCount, (int)sizeof(double));
    for (int i = 0; i < border->dashCount; ++i) dash[i] = border->dash[i] / scale;
    state->setLineDash(dash, border->dashCount, 0);
    device->dashChanged(state);
  }
  state->clearPath();
  bool underline = border->style == AnnotBorderStyle::underline;
  // An underline consists of open segments, where the cap shapes the ends; a closed outline has
  // corners instead, where the join matters.
  if (underline) {
    state->setLineCap(0);
    device->lineCapChanged(state);
  } else {
    state->setLineJoin(0);
    device->lineJoinChanged(state);
  }
  // Each quad takes 8 numbers, four points, and the quads replace the rectangle. An underline uses
  // just the first two points of each.
  if (border->quadCount > 0 && border->quads) {
    for (int q = 0; q < border->quadCount; ++q) {
      const double* p = border->quads + 8 * q;
      state->moveTo(p[0], p[1]);
      state->lineTo(p[2], p[3]);
      if (!underline) {
        state->lineTo(p[4], p[5]);
        state->lineTo(p[6], p[7]);
        state->closePath();
      }
    }
  } else if (underline) {
    state->moveTo(xMin, yMin + half);
    state->lineTo(xMax, yMin + half);
  } else {
    // Moved inwards by half the line width, so the stroke's outer edge falls on the rectangle:
    // with width 2, the box 10 10 110 30 is stroked along 11 11 109 29.
    state->moveTo(xMin + half, yMin + half);
    state->lineTo(xMax - half, yMin + half);
    state->lineTo(xMax - half, yMax - half);
    state->lineTo(xMin + half, yMax - half);
    state->closePath();
  }
  device->strokePath(state);
  // Brings back the colour, width, dash and path settings the caller had.
  gi->restoreStateChain(previous);
}

void GfxInterpreter::drawAnnotAppearance(PdfObject* formObject, AnnotBorderStyle* border, bool rotateFlag,
                                         double xMin, double yMin, double xMax, double yMax) {
  // A border takes precedence over a form. With neither, drawAnnotForm draws nothing.
  if (border || !formObject) {
    drawAnnotForm(nullptr, border, rotateFlag, xMin, yMin, xMax, yMax);
    return;
  }
  GfxXObject* parsed = GfxXObject::parse(formObject, xref, nullptr);
  if (parsed->getKind() == GfxXObject::kindForm)
    drawAnnotForm((GfxFormXObject*)parsed, nullptr, rotateFlag, xMin, yMin, xMax, yMax);
  // Released whatever kind was parsed, and only after the drawing, which uses the form's stream
  // and resources.
  ReleaseSharedObject(parsed);
}

void GfxInterpreter::drawAnnotForm(GfxFormXObject* form, AnnotBorderStyle* border, bool rotateFlag,
                                   double xMin, double yMin, double xMax, double yMax) {
  // A rectangle without width or height would scale the appearance to nothing, so it is left out
  // here.
  if (!device->isBoxVisible(xMin, yMin, xMax, yMax, outputDevBoxAnnotation, nullptr, state, nullptr) ||
      xMin == xMax || yMin == yMax)
    return;
  if (border) {
    drawBorder(this, border, xMin, yMin, xMax, yMax);
    return;
  }
  if (!form) return;
  double m[6];
  fitAppearance(form, state->rotate, rotateFlag, xMin, yMin, xMax, yMax, m);
  GfxOpList* list = nullptr;
  // list stays null unless a recorded one is to be replayed. opList is set either way, so a list
  // belonging to the surrounding content does not apply to the appearance, and is put back
  // afterwards.
  if (chooseOpList(formListKey(form), &form->streamObj, form->resources, &list) != opListSkip) {
    GfxOpList* savedList = opList;
    opList = list;
    device->beginFormContent(state, &form->streamObj, m, form->bbox, 1);
    // m already contains the form's own matrix, so it is passed in its place, while the bbox stays
    // in the form's space.
    drawFormContent(&form->streamObj, form->resources, m, form->bbox, false, false, nullptr, false, false,
                    false, nullptr, nullptr);
    device->endFormContent(state, &form->streamObj, 1);
    // Gives up the reference from chooseOpList once the drawing no longer needs the list.
    if (list) list->release();
    opList = savedList;
  }
}
