/*
 * Builds PDF content-stream text for annotation drawing and wraps finished text as a form stream.
 * The path helpers append to a caller's string, so operators take effect in call order, and colour
 * and border settings must be appended before the shape they style. Circles and ellipses share one
 * Bezier path builder, while line endings come from a table of points that is rotated, scaled and
 * moved. The remaining functions read numbers out of PDF objects or build arrays of them. Nothing
 * is remembered between calls.
 */
#include "engine/document/appearance/AppearanceOps.h"

#include <cmath>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/MemStream.h"
#include "engine/document/appearance/AnnotUpdateLayer.h"
#include "engine/document/geometry/LineGeometry.h"
#include "engine/document/geometry/QuadGeometry.h"

// The result is the full array length, not the number of values stored, so it can exceed 4;
// callers must not use it to index c. Clearing c first gives missing components a defined 0.
int readColorArray(const PdfObject* colorArray, double c[4]) {
  c[0] = c[1] = c[2] = c[3] = 0;
  if (!colorArray || !colorArray->isArray()) return 0;
  PdfArray* a = colorArray->getArray();
  for (int i = 0; i < 4 && i < a->getLength(); ++i) {
    PdfObject item;
    a->get(i, &item);
    if (item.isNum()) c[i] = item.getNum();
    item.release();
  }
  return a->getLength();
}

void appendColorOp(ByteString* out, const double* in, int n, bool fill, int adjust) {
  double c[4] = {0, 0, 0, 0};
  for (int i = 0; i < 4 && i < n; ++i) c[i] = in[i];
  // More ink is darker, so CMYK has to move the other way: with adjust 1 a gray of 0.2 becomes
  // 0.6, while an ink of 0.8 becomes 0.4.
  if (n >= 4) adjust = -adjust;
  for (int i = 0; i < 4; ++i) {
    if (adjust > 0)
      c[i] = c[i] * 0.5 + 0.5;
    else if (adjust < 0)
      c[i] = c[i] * 0.5;
  }
  if (n >= 4) {
    out->appendFormat("{0:.3f} {1:.3f} {2:.3f} {3:.3f} {4:c}\n", c[0], c[1], c[2], c[3], fill ? 'k' : 'K');
  } else if (n == 3) {
    out->appendFormat("{0:.3f} {1:.3f} {2:.3f} {3:s}\n", c[0], c[1], c[2], fill ? "rg" : "RG");
  } else if (n == 1) {
    out->appendFormat("{0:.3f} {1:c}\n", c[0], fill ? 'g' : 'G');
  }
}

void appendColorOp(ByteString* out, const PdfObject* colorArray, bool fill, int adjust) {
  double c[4];
  int n = readColorArray(colorArray, c);
  appendColorOp(out, c, n, fill, adjust);
}

namespace {

void curve(ByteString* out, double x1, double y1, double x2, double y2, double x3, double y3) {
  out->appendFormat("{0:.2f} {1:.2f} {2:.2f} {3:.2f} {4:.2f} {5:.2f} c\n", x1, y1, x2, y2, x3, y3);
}

// Starts at the rightmost point and goes through top, left and bottom back to it. No closing or
// painting operator is written, so the caller must add one.
void ellipsePath(ByteString* out, double cx, double cy, double rx, double ry) {
  double kx = rx * bezierCircle, ky = ry * bezierCircle;
  out->appendFormat("{0:.2f} {1:.2f} m\n", cx + rx, cy);
  curve(out, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  curve(out, cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  curve(out, cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  curve(out, cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
}

// The two half-circle control offsets, for a radius measured along the diagonal.
const double arcNear = 0.44771525, arcFar = 1.55228475;

}  // namespace

void appendCircle(ByteString* out, bool fill, double r, double cx, double cy) {
  ellipsePath(out, cx, cy, r, r);
  out->append(fill ? "f\n" : "s\n");
}

// d is the x and y offset of a point at 45 degrees on the circle. Two quarter curves run from the
// upper right over the top and left to the lower left. "S" leaves the path open, since closing it
// would draw the diagonal too.
void appendUpperLeftArc(ByteString* out, double cx, double cy, double r) {
  double d = r / std::sqrt(2.0);
  out->appendFormat("{0:.2f} {1:.2f} m\n", cx + d, cy + d);
  curve(out, cx + arcNear * d, cy + arcFar * d, cx - arcNear * d, cy + arcFar * d, cx - d, cy + d);
  curve(out, cx - arcFar * d, cy + arcNear * d, cx - arcFar * d, cy - arcNear * d, cx - d, cy - d);
  out->append("S\n");
}

void appendLowerRightArc(ByteString* out, double cx, double cy, double r) {
  double d = r / std::sqrt(2.0);
  out->appendFormat("{0:.2f} {1:.2f} m\n", cx - d, cy - d);
  curve(out, cx - arcNear * d, cy - arcFar * d, cx + arcNear * d, cy - arcFar * d, cx + d, cy - d);
  curve(out, cx + arcFar * d, cy - arcNear * d, cx + arcFar * d, cy + arcNear * d, cx + d, cy + d);
  out->append("S\n");
}

void appendEllipse(ByteString* out, bool stroke, double cx, double cy, double rx, double ry) {
  ellipsePath(out, cx, cy, rx, ry);
  if (stroke) out->append("S\n");
}

// Style 1 is the dashed one; other styles write no dash operator, so a dash pattern already in
// force stays. An empty dash list gives "[] 0 d", a solid line.
void appendBorderStyle(ByteString* out, double width, int style, const double* dash, int dashCount) {
  out->appendFormat("{0:.2f} w\n", width > 0 ? width : 1);
  if (style == 1) {
    out->append("[");
    for (int i = 0; i < dashCount; ++i) out->appendFormat(" {0:.2f}", dash[i]);
    out->append("] 0 d\n");
  }
}

namespace {

// A shape in units of the line width, with the line's end at the origin and x along the chosen
// direction. count is the number of x, y pairs used in points, which has room for four.
struct Ending {
  const char* name;
  int rotation;  // 0 none, 1 along the segment, -1 against it
  bool closed;
  int count;
  double points[8];
};

const Ending endings[] = {
    {"OpenArrow", 1, false, 3, {8.794, 4.5, 1, 0, 8.794, -4.5}},
    {"ClosedArrow", 1, true, 3, {8.794, 4.5, 1, 0, 8.794, -4.5}},
    {"ROpenArrow", -1, false, 3, {8.794, 4.5, 1, 0, 8.794, -4.5}},
    {"RClosedArrow", -1, true, 3, {8.794, 4.5, 1, 0, 8.794, -4.5}},
    {"Diamond", 0, true, 4, {2.7929, 0, 0, 2.7929, -2.7929, 0, 0, -2.7929}},
    {"Slash", 1, false, 2, {-4.5, -7.79423226812159, 4.5, 7.79423226812159}},
    {"Butt", 1, false, 2, {-0.5, -3, -0.5, 3}},
};

}  // namespace

void drawLineEnding(ByteString* out, double x0, double y0, double x1, double y1, const char* name, bool fill,
                    double width, AnnotBox* bounds) {
  if (!name || !*name) return;
  if (width == 0) width = 1;
  // "b" closes, fills and strokes, and "s" closes and strokes. Open shapes such as Slash ignore
  // fill and end in "S".
  const char* close = fill ? "b\n" : "s\n";
  double s = 3 * width;
  if (!strcmp(name, "Square")) {
    out->appendFormat("{0:.3f} {1:.3f} {2:.3f} {3:.3f} re\n", x0 - s, y0 - s, 2 * s, 2 * s);
    bounds->include(x0 - s, y0 - s);
    bounds->include(x0 + s, y0 + s);
    out->append(close);
    return;
  }
  if (!strcmp(name, "Circle")) {
    appendEllipse(out, false, x0, y0, s, s);
    bounds->include(x0 - s, y0 - s);
    bounds->include(x0 + s, y0 + s);
    out->append(close);
    return;
  }
  const Ending* e = nullptr;
  for (const Ending& candidate : endings) {
    if (!strcmp(name, candidate.name)) e = &candidate;
  }
  if (!e) {
    out->append("S\n");
    return;
  }
  double m[4] = {1, 0, 0, 1};
  if (e->rotation) {
    // For -1 the vector is reversed, so the same points face away from the segment.
    double angle = e->rotation > 0 ? AngleOfVector(x1 - x0, y1 - y0) : AngleOfVector(x0 - x1, y0 - y1);
    MakeRotationMatrix(m, angle);
  }
  for (int i = 0; i < e->count; ++i) {
    double px = e->points[2 * i], py = e->points[2 * i + 1];
    // Rotates, then scales, then moves the point. A Diamond of width 2 at (100, 50) keeps the
    // identity matrix, so its first point (2.7929, 0) lands at (105.586, 50). Bounds take in these
    // points but not the thickness of the stroke.
    double x = x0 + width * (m[0] * px + m[2] * py);
    double y = y0 + width * (m[1] * px + m[3] * py);
    bounds->include(x, y);
    out->appendFormat(i == 0 ? "{0:.3f} {1:.3f} m\n" : "{0:.3f} {1:.3f} l\n", x, y);
  }
  out->append(e->closed ? close : "S\n");
}

bool makeFormStream(AnnotUpdateLayer* layer, PdfDict* dict, const ByteString* content, PdfObject* out) {
  if (layer) return layer->makeStream(dict, content->data, content->length, content->length > 10, out);
  PdfObject v;
  dict->set("Length", v.makeInt(content->length));
  char* copy = (char*)memAlloc(content->length + 1);
  // The extra byte carries the string's terminator along; the stream's length leaves it out.
  memcpy(copy, content->data, (size_t)content->length + 1);
  // A plain PdfObject rather than a ScopedObject, because the caller's reference to dict passes to
  // the stream and must not be released here.
  PdfObject dictObj;
  dictObj.type = pdfDictionary;
  dictObj.dict = dict;
  out->makeStream(new MemStream(copy, 0, content->length, &dictObj, true));
  return true;
}

void makeRealArray(PdfObject* out, const double* values, int count) {
  out->makeArray(nullptr);
  for (int i = 0; i < count; ++i) {
    PdfObject v;
    out->getArray()->add(v.makeReal(values[i]));
  }
}

bool readNumbers(PdfDict* dict, const char* key, double* out, int count) {
  if (!dict) return false;
  ScopedObject a;
  dict->lookup(key, &a);
  // Longer arrays are accepted and only their first count entries are read.
  if (!a.isArray() || a.getArray()->getLength() < count) return false;
  return readArrayNumbers(a.getArray(), 0, out, count);
}

bool readArrayNumbers(PdfArray* array, int first, double* out, int count) {
  // Values are staged here so that a non-number found late leaves out unchanged. There is room for
  // eight, one quadrilateral, so count must not exceed 8.
  double values[8];
  for (int i = 0; i < count && i < 8; ++i) {
    ScopedObject item;
    array->get(first + i, &item);
    if (!item.isNum()) return false;
    values[i] = item.getNum();
  }
  for (int i = 0; i < count && i < 8; ++i) out[i] = values[i];
  return true;
}

// The caller must write the matching "Q" when this answers true, and only then. For 90 in the box
// (10, 20) to (110, 50), the origin goes to (110, 20) and the turned point (30, 100) to (10, 50).
// Negative turns such as -90 count as other values.
bool appendQuarterTurn(ByteString* out, int rotation, double x0, double y0, double x1, double y1) {
  if (rotation == 90)
    out->appendFormat("q 0 1 -1 0 {0:.4f} {1:.4f} cm\n", x1, y0);
  else if (rotation == 180)
    out->appendFormat("q -1 0 0 -1 {0:.4f} {1:.4f} cm\n", x1, y1);
  else if (rotation == 270)
    out->appendFormat("q 0 -1 1 0 {0:.4f} {1:.4f} cm\n", x0, y1);
  else
    return false;
  return true;
}

// A missing IF or a missing S also answers true. mk must not be null.
bool keepsIconProportions(PdfDict* mk) {
  ScopedObject fit;
  mk->lookup("IF", &fit);
  if (!fit.isDict()) return true;
  ScopedObject s;
  fit.getDict()->lookup("S", &s);
  return !s.isName("A");
}
