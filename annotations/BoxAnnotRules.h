// The arithmetic of the annotations drawn in a box (redaction, text box and typewriter, sticky
// note, file attachment, stamp, rectangle and ellipse): their hit tests over client
// rectangles, the sticky note's icon, the stamp's turn about its pivot, and the pixel widths of
// their lines. Everything takes values that came from a document or an XML element: page
// rectangles and widths are held to ranges that make sound pixel integers first, and no
// arithmetic here divides by zero or overflows.
#pragma once

#include "annotations/AnnotGeometry.h"

namespace kv::annot {

// Page coordinates are held to this many points before they are mapped to pixels: far more
// than any page has, and at the deepest zoom still well inside the pixel integers.
constexpr double kMaxPagePoints = 1e6;
// Lines wider than this many pixels are drawn this wide: a wider line covers everything.
constexpr int kMaxLinePixels = 10240;
// Shapes reaching beyond this many pixels from the image's origin are not drawn: they cannot
// be drawn exactly in the device's single-precision coordinates.
constexpr int kMaxShapePixels = 1 << 23;

// The rectangle with each value held to +-kMaxPagePoints, NaN as 0.
void ClampPageRect(const double* in, double* out);
// The line width a box annotation is constructed with: 1.0 for 0.1 or less (and NaN).
double ConstructedLineWidth(double width);

// Half the line's width in client pixels at resolution (dots per inch): the integer part of
// width / (72 / resolution) in single precision, halved in integers; 0 for a negative or NaN
// width, at most kMaxLinePixels / 2.
int HalfLineWidthPixels(double width, double resolution);
// The pen width in pixels a line of width points is drawn with at resolution: the integer part
// of resolution / 72 x width in single precision, 0 to kMaxLinePixels.
int PenWidthPixels(double width, double resolution);
// Whether a shape of the rectangle (image pixels) can be drawn.
bool IsDrawableShape(const PixelRect& r);

// The band hit test of the box annotations. box and inner are the client rectangles of the
// bounding box and the inner rectangle (any order of corners), halfWidth the half line width
// in pixels. Outside the box grown by 5 pixels: -1. Inside the band (the inner rectangle grown
// by halfWidth + 5 and not in it shrunk by halfWidth + 10), or anywhere when that deep
// rectangle is under 5 pixels wide or high: the handle there, else 8. Elsewhere (deep inside,
// or between the band and the box's margin): 8 when interiorHits, else -1.
int BandHitTest(const PixelRect& box, const PixelRect& inner, int halfWidth, PixelPoint p, bool interiorHits);

// The ellipse's hit test: -1 outside the box grown by 5 pixels; near the outline of the
// ellipse in the inner rectangle (within halfWidth + 5 pixels of it) the handle there or 8;
// elsewhere -1, its interior included. An ellipse without width or height is the segment
// between its corners and is hit within the same distance of it.
int EllipseHitTest(const PixelRect& box, const PixelRect& inner, int halfWidth, PixelPoint p);

// The pivot of a turned stamp as percentages of its rectangle: the low byte and the second
// byte of a hot-spot value of 0 or more, else the centre (50, 50).
PixelPoint PivotPercent(int hotspot);
// The point turned back by angleDegrees about the pivot of rect (the pivot's coordinates in
// integers); the point itself for an angle of 0. Results are held to the pixel range.
PixelPoint TurnBackAboutPivot(const PixelRect& rect, int hotspot, int angleDegrees, PixelPoint p);

// The sticky note's icon: anchored at the anchor's client point, noteWidth x noteHeight points
// at the device resolution whatever the zoom (integer parts), normalised.
PixelRect StickyIconRect(PixelPoint anchor, int noteWidth, int noteHeight, double deviceResolution);
// 8 in the icon grown by 5 pixels, else -1.
int StickyHitTest(const PixelRect& icon, PixelPoint p);

}  // namespace kv::annot
