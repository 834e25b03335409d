/*
 * Keeps the current drawing parameters, maps between user and device space, and narrows a clip box
 * as paths and rectangles are applied. The constructor derives the matrix and the first clip box
 * from the page box, resolution and rotation, and later matrix changes are multiplied onto that.
 * Saved states form a chain through saved, and the top state owns the path even when states below
 * point at it. That is why restore, clearPath and the destructor have to agree on who releases the
 * path. Colour spaces, patterns and transfer functions are counted references, whereas the dash
 * array belongs to one state.
 */
#include "engine/content/graphics/GfxGraphicsState.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/content/function/Function.h"
#include "engine/content/graphics/GfxPathData.h"
#include "engine/core/base/Memory.h"

namespace {

const double matrixLimit = 1e10;

// Matrix entries stay finite and within +-1e10 (not-a-number counts as 0).
double clampMatrixValue(double v) {
  // Not-a-number is the one value that differs from itself. It has to be caught here, as both
  // comparisons below would be false and let it through.
  if (!(v == v)) return 0;
  return v > matrixLimit ? matrixLimit : v < -matrixLimit ? -matrixLimit : v;
}

}  // namespace

// Maps the page box so that its device corner lies at 0, 0, scaled by dpi / 72. For example, a box
// of 0 0 612 792 at 144 dpi, unrotated and upside down, gives the matrix 2 0 0 -2 0 1584 and a
// page of 1224 by 1584, so the user point 0, 792 lands at 0, 0.
GfxGraphicsState::GfxGraphicsState(const double* box, int rotateIn, int upsideDown, CrossRefTable* xref,
                                   double hDPIIn, double vDPIIn)
    : hDPI(hDPIIn), vDPI(vDPIIn), rotate(rotateIn) {
  for (int i = 0; i < 4; ++i) pageBox[i] = box[i];
  double kx = hDPI / 72.0;
  double ky = vDPI / 72.0;
  double x1 = box[0], y1 = box[1], x2 = box[2], y2 = box[3];
  // A quarter turn makes user y drive device x, so width comes from the box's height. At 72 dpi a
  // 612 by 792 box becomes a page 792 wide and 612 high.
  if (rotate == 90) {
    ctm[0] = 0;
    ctm[1] = upsideDown ? ky : -ky;
    ctm[2] = kx;
    ctm[3] = 0;
    ctm[4] = -kx * y1;
    ctm[5] = ky * (upsideDown ? -x1 : x2);
    pageWidth = kx * (y2 - y1);
    pageHeight = ky * (x2 - x1);
  } else if (rotate == 180) {
    ctm[0] = -kx;
    ctm[1] = 0;
    ctm[2] = 0;
    ctm[3] = upsideDown ? ky : -ky;
    ctm[4] = kx * x2;
    ctm[5] = ky * (upsideDown ? -y1 : y2);
    pageWidth = kx * (x2 - x1);
    pageHeight = ky * (y2 - y1);
  } else if (rotate == 270) {
    ctm[0] = 0;
    ctm[1] = upsideDown ? -ky : ky;
    ctm[2] = -kx;
    ctm[3] = 0;
    ctm[4] = kx * y2;
    ctm[5] = ky * (upsideDown ? x2 : -x1);
    pageWidth = kx * (y2 - y1);
    pageHeight = ky * (x2 - x1);
  } else {
    ctm[0] = kx;
    ctm[1] = 0;
    ctm[2] = 0;
    ctm[3] = upsideDown ? -ky : ky;
    ctm[4] = -kx * x1;
    ctm[5] = ky * (upsideDown ? y2 : -y1);
    pageWidth = kx * (x2 - x1);
    pageHeight = ky * (y2 - y1);
  }

  // The device space is requested once per field because the destructor drops a reference for each
  // field separately.
  fillColorSpace = GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceGray);
  strokeColorSpace = GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceGray);
  memset(&fillColor, 0, sizeof fillColor);
  memset(&strokeColor, 0, sizeof strokeColor);
  fillPattern = strokePattern = nullptr;
  blendMode = 0;
  fillOpacity = strokeOpacity = 1.0;
  fillOverprint = strokeOverprint = 0;
  overprintMode = 0;
  for (int i = 0; i < 4; ++i) transfer[i] = nullptr;
  lineWidth = 1.0;
  lineDash = nullptr;
  lineDashLength = 0;
  lineDashStart = 0.0;
  flatness = 1;
  lineJoin = lineCap = 0;
  miterLimit = 10.0;
  strokeAdjust = 0;
  font = nullptr;
  fontSize = 0.0;
  textMatrix[0] = 1;
  textMatrix[1] = 0;
  textMatrix[2] = 0;
  textMatrix[3] = 1;
  textMatrix[4] = 0;
  textMatrix[5] = 0;
  charSpace = wordSpace = 0.0;
  horizScaling = 1.0;
  leading = rise = 0.0;
  renderMode = 0;
  path = new GfxPathData();
  curX = curY = 0.0;
  lineX = lineY = 0.0;
  clipXMin = 0;
  clipYMin = 0;
  // The clip box is in device units and starts as the whole page, so the page size must be
  // computed before this.
  clipXMax = pageWidth;
  clipYMax = pageHeight;
  saved = nullptr;
}

// Takes a reference of its own on each shared object it holds, so either state can be destroyed
// first as far as these are concerned. The path is the exception when copyPath is 0.
GfxGraphicsState::GfxGraphicsState(const GfxGraphicsState* other, int copyPath) {
  hDPI = other->hDPI;
  vDPI = other->vDPI;
  memcpy(ctm, other->ctm, sizeof ctm);
  memcpy(pageBox, other->pageBox, sizeof pageBox);
  pageWidth = other->pageWidth;
  pageHeight = other->pageHeight;
  rotate = other->rotate;
  fillColorSpace = other->fillColorSpace;
  strokeColorSpace = other->strokeColorSpace;
  sharedIncRef(fillColorSpace);
  sharedIncRef(strokeColorSpace);
  fillColor = other->fillColor;
  strokeColor = other->strokeColor;
  fillPattern = other->fillPattern;
  strokePattern = other->strokePattern;
  sharedIncRef(fillPattern);
  sharedIncRef(strokePattern);
  blendMode = other->blendMode;
  fillOpacity = other->fillOpacity;
  strokeOpacity = other->strokeOpacity;
  fillOverprint = other->fillOverprint;
  strokeOverprint = other->strokeOverprint;
  overprintMode = other->overprintMode;
  for (int i = 0; i < 4; ++i) {
    transfer[i] = other->transfer[i];
    if (transfer[i]) sharedIncRefThird(transfer[i]);
  }
  lineWidth = other->lineWidth;
  lineDashLength = other->lineDashLength;
  lineDashStart = other->lineDashStart;
  lineDash = nullptr;
  // Both destructors free their dash array, so the copy needs its own. With length 0 the pointer
  // stays null, which free accepts.
  if (lineDashLength > 0) {
    lineDash = (double*)memAllocArray(lineDashLength, sizeof(double));
    memcpy(lineDash, other->lineDash, (size_t)lineDashLength * sizeof(double));
  }
  flatness = other->flatness;
  lineJoin = other->lineJoin;
  lineCap = other->lineCap;
  miterLimit = other->miterLimit;
  strokeAdjust = other->strokeAdjust;
  font = other->font;
  fontSize = other->fontSize;
  memcpy(textMatrix, other->textMatrix, sizeof textMatrix);
  charSpace = other->charSpace;
  wordSpace = other->wordSpace;
  horizScaling = other->horizScaling;
  leading = other->leading;
  rise = other->rise;
  renderMode = other->renderMode;
  // Without copyPath the pointer is shared but no reference is added. One of the two states must
  // then give the path up before it is destroyed, as restore and the destructor's loop arrange.
  path = copyPath ? other->path->copy() : other->path;
  curX = other->curX;
  curY = other->curY;
  lineX = other->lineX;
  lineY = other->lineY;
  clipXMin = other->clipXMin;
  clipYMin = other->clipYMin;
  clipXMax = other->clipXMax;
  clipYMax = other->clipYMax;
  saved = nullptr;
}

GfxGraphicsState::~GfxGraphicsState() {
  sharedDecRef(fillColorSpace);
  sharedDecRef(strokeColorSpace);
  sharedDecRef(fillPattern);
  sharedDecRef(strokePattern);
  for (int i = 0; i < 4; ++i) {
    if (transfer[i]) ReleaseSharedObject(transfer[i]);
  }
  // Released with free, so an array handed to setLineDash must come from a matching allocator.
  free(lineDash);
  // The path is null here when restore has passed it down, or when this state is being deleted by
  // the loop below.
  if (path) sharedPathRelease(path);
  // States still saved below this one point at this state's path without holding it; they
  // go with it, without touching the path again.
  GfxGraphicsState* below = saved;
  while (below) {
    GfxGraphicsState* next = below->saved;
    // Unlinking a state before deleting it stops its own destructor from walking the rest of the
    // chain. Nothing is deleted twice, and deep nesting does not turn into deep recursion.
    below->saved = nullptr;
    below->path = nullptr;
    delete below;
    below = next;
  }
}

// The old reference is dropped before the new one is stored, so passing the space already set is
// fine only if the caller brings an extra reference for it. The fill colour and pattern are left
// as they were.
void GfxGraphicsState::setFillColorSpace(GfxColorSpace* space) {
  sharedDecRef(fillColorSpace);
  fillColorSpace = space;
}

void GfxGraphicsState::setStrokeColorSpace(GfxColorSpace* space) {
  sharedDecRef(strokeColorSpace);
  strokeColorSpace = space;
}

void GfxGraphicsState::setFillPattern(SharedObject* pattern) {
  sharedDecRef(fillPattern);
  fillPattern = pattern;
}

void GfxGraphicsState::setStrokePattern(SharedObject* pattern) {
  sharedDecRef(strokePattern);
  strokePattern = pattern;
}

// A null array resets all four entries to the identity. Otherwise the state takes over the
// reference behind each entry, but not the array itself.
void GfxGraphicsState::setTransfer(Function** funcs) {
  for (int i = 0; i < 4; ++i) {
    if (transfer[i]) ReleaseSharedObject(transfer[i]);
    transfer[i] = funcs ? funcs[i] : nullptr;
  }
}

// The length must not exceed the array's real size, because the copy constructor copies that many
// doubles.
void GfxGraphicsState::setLineDash(double* dash, int length, double start) {
  free(lineDash);
  lineDash = dash;
  lineDashLength = length;
  lineDashStart = start;
}

// Limits each entry, so 3e12 is stored as 1e10 and repeated concatenation cannot build up to
// infinity.
void GfxGraphicsState::setMatrix(double a, double b, double c, double d, double e, double f) {
  ctm[0] = clampMatrixValue(a);
  ctm[1] = clampMatrixValue(b);
  ctm[2] = clampMatrixValue(c);
  ctm[3] = clampMatrixValue(d);
  ctm[4] = clampMatrixValue(e);
  ctm[5] = clampMatrixValue(f);
}

// The new matrix applies first and the old one after it, so a translation is scaled by the matrix
// in force. With 2 0 0 2 0 0 current, concatenating 1 0 0 1 10 5 gives 2 0 0 2 20 10, not an
// offset of 10, 5.
void GfxGraphicsState::concatMatrix(double a, double b, double c, double d, double e, double f) {
  double m0 = ctm[0], m1 = ctm[1], m2 = ctm[2], m3 = ctm[3], m4 = ctm[4], m5 = ctm[5];
  setMatrix(a * m0 + b * m2, a * m1 + b * m3, c * m0 + d * m2, c * m1 + d * m3, e * m0 + f * m2 + m4,
            e * m1 + f * m3 + m5);
}

// The offset is in device units. Matrix and clip box move together, so the same part of user space
// stays inside the clip.
void GfxGraphicsState::shiftMatrixAndClip(double dx, double dy) {
  ctm[4] += dx;
  ctm[5] += dy;
  clipXMin += dx;
  clipXMax += dx;
  clipYMin += dy;
  clipYMax += dy;
}

void GfxGraphicsState::transform(double x, double y, double* tx, double* ty) const {
  *tx = ctm[0] * x + ctm[2] * y + ctm[4];
  *ty = ctm[1] * x + ctm[3] * y + ctm[5];
}

void GfxGraphicsState::transformDelta(double x, double y, double* tx, double* ty) const {
  *tx = ctm[0] * x + ctm[2] * y;
  *ty = ctm[1] * x + ctm[3] * y;
}

// Maps the four clip corners back through the inverse matrix and takes their bounds, since
// rotation or a flip can make any corner the smallest. With the matrix 2 0 0 -2 0 1584 and a clip
// of 0 0 1224 1584, det is -4, device y 0 maps to 792 and 1584 to 0, so the box is 0 0 612 792.
void GfxGraphicsState::getUserClipBox(double* xMin, double* yMin, double* xMax, double* yMax) const {
  double det = ctm[0] * ctm[3] - ctm[1] * ctm[2];
  // A singular matrix maps nothing onto the device: nothing of user space is visible.
  if (det == 0 || !(det == det)) {
    *xMin = *yMin = *xMax = *yMax = 0;
    return;
  }
  det = 1 / det;
  double i0 = ctm[3] * det, i1 = -ctm[1] * det, i2 = -ctm[2] * det, i3 = ctm[0] * det;
  double i4 = (ctm[2] * ctm[5] - ctm[3] * ctm[4]) * det;
  double i5 = (ctm[1] * ctm[4] - ctm[0] * ctm[5]) * det;
  double xs[4] = {clipXMin, clipXMin, clipXMax, clipXMax};
  double ys[4] = {clipYMin, clipYMax, clipYMin, clipYMax};
  for (int i = 0; i < 4; ++i) {
    double x = i0 * xs[i] + i2 * ys[i] + i4;
    double y = i1 * xs[i] + i3 * ys[i] + i5;
    // The first corner sets all four outputs, which the caller need not have initialised.
    if (i == 0 || x < *xMin) *xMin = x;
    if (i == 0 || x > *xMax) *xMax = x;
    if (i == 0 || y < *yMin) *yMin = y;
    if (i == 0 || y > *yMax) *yMax = y;
  }
}

// Measures the text-space vector 0, fontSize after both matrices, ignoring translation. Size 12
// under a plain scale of 2 gives 24; a horizontal stretch alone does not change the result.
double GfxGraphicsState::getTransformedFontSize() const {
  double x1 = textMatrix[2] * fontSize;
  double y1 = textMatrix[3] * fontSize;
  double x2 = ctm[0] * x1 + ctm[2] * y1;
  double y2 = ctm[1] * x1 + ctm[3] * y1;
  return sqrt(x2 * x2 + y2 * y2);
}

// The linear part of text matrix times page matrix, scaled by the font size. Rise and horizScaling
// are not included.
void GfxGraphicsState::getFontMatrix(double* m11, double* m12, double* m21, double* m22) const {
  const double* t = textMatrix;
  const double* m = ctm;
  *m11 = (t[0] * m[0] + t[1] * m[2]) * fontSize;
  *m12 = (t[0] * m[1] + t[1] * m[3]) * fontSize;
  *m21 = (t[2] * m[0] + t[3] * m[2]) * fontSize;
  *m22 = (t[2] * m[1] + t[3] * m[3]) * fontSize;
}

// The current point is not recomputed here; textMoveTo does that from whatever text matrix is set
// at the time.
void GfxGraphicsState::setTextMatrix(double a, double b, double c, double d, double e, double f) {
  textMatrix[0] = a;
  textMatrix[1] = b;
  textMatrix[2] = c;
  textMatrix[3] = d;
  textMatrix[4] = e;
  textMatrix[5] = f;
}

// Building a path leaves the text position alone: a path drawn between two strings of one
// text object does not move the second string.
void GfxGraphicsState::moveTo(double x, double y) { path->moveTo(x, y); }

void GfxGraphicsState::lineTo(double x, double y) { path->lineTo(x, y); }

void GfxGraphicsState::curveTo(double x1, double y1, double x2, double y2, double x3, double y3) {
  path->curveTo(x1, y1, x2, y2, x3, y3);
}

void GfxGraphicsState::closePath() { path->close(); }

void GfxGraphicsState::getPathPoint(double* x, double* y) const {
  *x = path->length > 0 ? path->points[path->length - 1].x : 0;
  *y = path->length > 0 ? path->points[path->length - 1].y : 0;
}

// States saved below may still point at the released path. Their pointer must not be used until
// restore replaces it or the destructor clears it.
void GfxGraphicsState::clearPath() {
  sharedPathRelease(path);
  path = new GfxPathData();
}

bool GfxGraphicsState::isCurPt() const { return path->length > 0; }

bool GfxGraphicsState::isPath() const { return path->length > 0; }

// Whether two segments of a subpath meet somewhere (at an inner point, or where a closed
// subpath returns to its start).
static bool hasJoins(const GfxPathData* path) {
  const unsigned char* f = path->flags;
  for (int i = 0; i < path->length; ++i) {
    // What remains are line ends. One that is not the last point has a segment after it, and a
    // last one joins only if the subpath is closed. An open line of two points therefore has no
    // join, while three points have one at the middle.
    if (f[i] & (GfxPathData::flagFirst | GfxPathData::flagCurve)) continue;
    if (!(f[i] & GfxPathData::flagLast) || (f[i] & GfxPathData::flagClosed)) return true;
  }
  return false;
}

// Bounds the transformed points, curve control points included. A curve lies within the hull of
// its control points, so the box can be larger than the curve but not smaller. An empty path gives
// all zeros.
void GfxGraphicsState::pathDeviceBox(double* xMin, double* yMin, double* xMax, double* yMax) const {
  *xMin = *yMin = *xMax = *yMax = 0;
  // A trailing subpath of only a move point (left by "re" or "h") encloses nothing, so it
  // must not widen the box; a recorded path has it dropped already.
  int n = path->length;
  // With n > 1 a path that is nothing but one move point keeps it, and the box becomes that point.
  if (n > 1 && path->subpathStart == n - 1 && (path->flags[n - 1] & GfxPathData::flagFirst)) --n;
  for (int i = 0; i < n; ++i) {
    double x, y;
    transform(path->points[i].x, path->points[i].y, &x, &y);
    if (i == 0) {
      *xMin = *xMax = x;
      *yMin = *yMax = y;
      continue;
    }
    if (x < *xMin)
      *xMin = x;
    else if (x > *xMax)
      *xMax = x;
    if (y < *yMin)
      *yMin = y;
    else if (y > *yMax)
      *yMax = y;
  }
}

// The clip can only shrink. A box that lies outside leaves a minimum above its maximum: 0 to 100
// cut with 150 to 200 gives 150 and 100.
void GfxGraphicsState::intersectClip(double xMin, double yMin, double xMax, double yMax) {
  if (xMin > clipXMin) clipXMin = xMin;
  if (yMin > clipYMin) clipYMin = yMin;
  if (xMax < clipXMax) clipXMax = xMax;
  if (yMax < clipYMax) clipYMax = yMax;
}

void GfxGraphicsState::clip() {
  double xMin, yMin, xMax, yMax;
  pathDeviceBox(&xMin, &yMin, &xMax, &yMax);
  intersectClip(xMin, yMin, xMax, yMax);
}

void GfxGraphicsState::clipToStrokePath() {
  double xMin, yMin, xMax, yMax;
  pathDeviceBox(&xMin, &yMin, &xMax, &yMax);
  // How far the stroke reaches from its points, in line widths: half of one, more at
  // projecting caps (their corners), and up to half the miter limit at miter joins, whose
  // tips would otherwise be cut off by this box.
  double reach = lineCap == 2 ? 0.70710678 : 0.5;
  // Taking the larger value matters for small limits: a limit of 1.2 gives 0.6, less than the
  // 0.707 of a projecting cap. The usual limit of 10 gives 5.
  if (lineJoin == 0 && miterLimit > 1 && hasJoins(path)) reach = fmax(reach, 0.5 * miterLimit);
  // Turns line widths into device units separately for x and y. A reach of 5 with line width 2 and
  // a scale of 2 widens the box by 20 on each side.
  double wx = reach * lineWidth * fmax(fabs(ctm[0]), fabs(ctm[2]));
  double wy = reach * lineWidth * fmax(fabs(ctm[1]), fabs(ctm[3]));
  intersectClip(xMin - wx, yMin - wy, xMax + wx, yMax + wy);
}

// All four corners are transformed because under rotation two opposite ones would not bound the
// rectangle. The result is its upright device box, whichever order the corners are given in.
void GfxGraphicsState::clipToRect(double xMin, double yMin, double xMax, double yMax) {
  double xs[4], ys[4];
  transform(xMin, yMin, &xs[0], &ys[0]);
  transform(xMin, yMax, &xs[1], &ys[1]);
  transform(xMax, yMin, &xs[2], &ys[2]);
  transform(xMax, yMax, &xs[3], &ys[3]);
  double bx0 = xs[0], by0 = ys[0], bx1 = xs[0], by1 = ys[0];
  for (int i = 1; i < 4; ++i) {
    if (xs[i] < bx0) bx0 = xs[i];
    if (xs[i] > bx1) bx1 = xs[i];
    if (ys[i] < by0) by0 = ys[i];
    if (ys[i] > by1) by1 = ys[i];
  }
  intersectClip(bx0, by0, bx1, by1);
}

// Keeps the line start in text space as given, and puts the current point through the text matrix,
// translation included.
void GfxGraphicsState::textMoveTo(double tx, double ty) {
  lineX = tx;
  lineY = ty;
  const double* t = textMatrix;
  curX = t[0] * tx + t[2] * ty + t[4];
  curY = t[1] * tx + t[3] * ty + t[5];
}

// Moves by a distance, so the translation is left out; with a text matrix scaling by 2, a shift of
// 5 adds 10 to curX. The line start stays put.
void GfxGraphicsState::textShift(double tx, double ty) {
  const double* t = textMatrix;
  curX += t[0] * tx + t[2] * ty;
  curY += t[1] * tx + t[3] * ty;
}

GfxGraphicsState* GfxGraphicsState::restore() {
  // With nothing saved the state survives, so a surplus restore has no effect.
  if (!saved) return this;
  GfxGraphicsState* below = saved;
  // The path and the current point are not part of what q and Q save.
  below->path = path;
  below->curX = curX;
  below->curY = curY;
  below->lineX = lineX;
  below->lineY = lineY;
  // Both pointers must be cleared before the delete. Otherwise the destructor would release the
  // path just handed down and delete the state about to be returned. The caller must go on with
  // the returned pointer, as this object is gone.
  path = nullptr;
  saved = nullptr;
  delete this;
  return below;
}
