#pragma once
// The drawing operations that the field and markup appearance generators share: colour
// operators, circles, arcs and ellipses, border operators and line endings. Each appends
// content-stream text to out with the engine's formatter.

#include "engine/core/objects/PdfObject.h"

class AnnotUpdateLayer;
class ByteString;
class PdfArray;
class PdfDict;

// A PdfObject released when it leaves its scope.
struct ScopedObject : PdfObject {
  ScopedObject() = default;
  ~ScopedObject() { release(); }
  ScopedObject(const ScopedObject&) = delete;
  ScopedObject& operator=(const ScopedObject&) = delete;
};

// A rectangle that drawing grows to hold the points it draws.
struct AnnotBox {
  double xMin, yMin, xMax, yMax;
  // Moves each bound just far enough to contain the point.
  void include(double x, double y) {
    if (x < xMin) xMin = x;
    if (x > xMax) xMax = x;
    if (y < yMin) yMin = y;
    if (y > yMax) yMax = y;
  }
};

// Up to four components of a colour array into c (non-numbers read as 0); answers the
// array's length (0 when it is not an array).
int readColorArray(const PdfObject* colorArray, double c[4]);
// The colour operator of n components (1 gray, 3 RGB, 4 or more CMYK from the first four; 0
// and 2 write nothing). adjust > 0 lightens each component halfway to 1, adjust < 0 darkens
// it halfway to 0; for CMYK the two are swapped, so that the look matches.
void appendColorOp(ByteString* out, const double* c, int n, bool fill, int adjust);
void appendColorOp(ByteString* out, const PdfObject* colorArray, bool fill, int adjust);
// A full circle from four Bezier quarters, filled ("f") or stroked and closed ("s").
void appendCircle(ByteString* out, bool fill, double r, double cx, double cy);
// The upper-left and lower-right half circles of a beveled or inset round border, stroked.
void appendUpperLeftArc(ByteString* out, double cx, double cy, double r);
void appendLowerRightArc(ByteString* out, double cx, double cy, double r);
// An ellipse path; with stroke it is stroked ("S"), else left open for the caller's operator.
void appendEllipse(ByteString* out, bool stroke, double cx, double cy, double rx, double ry);
// The line width (1 when not above 0) and, for the dashed style, the dash.
void appendBorderStyle(ByteString* out, double width, int style, const double* dash, int dashCount);
// One line-ending shape at (x0, y0) of the segment towards (x1, y1), scaled by width (0
// counts as 1); every point drawn grows bounds. Nothing for a null or empty name; a name
// that is no shape writes only "S".
void drawLineEnding(ByteString* out, double x0, double y0, double x1, double y1, const char* name, bool fill,
                    double width, AnnotBox* bounds);

// The Form XObject of generated content: through the update layer when one is given
// (Flate-compressed when the content is longer than 10 bytes), else a memory stream over its
// own copy of the content, so that copies of the stream object never outlive their bytes.
// Takes one reference of dict; false (out untouched) when the layer could not make it.
bool makeFormStream(AnnotUpdateLayer* layer, PdfDict* dict, const ByteString* content, PdfObject* out);
// The count numbers of an array entry into out when the entry is an array of at least count
// numbers; out untouched (and false) otherwise.
bool readNumbers(PdfDict* dict, const char* key, double* out, int count);
// The count numbers of an array from index first on into out (QuadPoints quadrilateral k is
// first 8 k, count 8); out untouched (and false) when one of them is not a number.
bool readArrayNumbers(PdfArray* array, int first, double* out, int count);
// A new array of reals.
void makeRealArray(PdfObject* out, const double* values, int count);
// For rotation 90, 180 or 270: "q" and the matrix that turns drawing by rotation inside the
// box (x0, y0) to (x1, y1): the turned space starts at a corner of the box, so that (0, 0) to
// (width, height) fills it (width and height swapped for 90 and 270); true. Nothing and false
// for other values.
bool appendQuarterTurn(ByteString* out, int rotation, double x0, double y0, double x1, double y1);
// Whether an icon keeps its proportions when scaled into its place: every icon fit (MK IF S)
// but "A", which stretches it to fill.
bool keepsIconProportions(PdfDict* mk);

// Bezier control distance of a quarter circle of radius 1.
constexpr double bezierCircle = 0.55228475;
