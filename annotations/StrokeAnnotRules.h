// The geometry of the annotations drawn as strokes (line, polyline and ink): the outlines of
// line endings, the ends a line is drawn between, the smoothing of freehand strokes, scaling
// points into a new rectangle, pen widths and the hit codes of points. Plain functions; points
// are in PDF units, hit tests in client pixels (lines, polylines) or PDF units (ink) as the
// classes give them after their conversions through the book.
#pragma once

#include <cstddef>
#include <vector>

#include "annotations/AnnotGeometry.h"

// A point in PDF units: the points of lines, polylines and ink strokes.
struct TFPoint {
  double x, y;
};

namespace kv::annot {

// The hit code of point j (from 0) of stroke k (from 0): (k + 1) x 0x10000 + (j + 1).
constexpr int PointHitCode(int stroke, int point) { return (stroke + 1) * 0x10000 + point + 1; }

// --- line endings ---

enum EndingFigure {
  kEndingNothing,  // an unknown name
  kEndingOpen,     // lines through the points, left open
  kEndingClosed,   // lines through the points, closed
  kEndingCurves    // a start point and four cubic curves of three points each, closed
};
struct EndingOutline {
  int figure = kEndingNothing;
  int count = 0;
  TFPoint points[13];
};
// The outline of the ending named name (compared case-sensitively) at the point at of a line
// whose other end is other, in units of scale. Arrows, the slash and the butt turn with the
// line; the square, circle and diamond stay upright.
EndingOutline LineEndingOutline(const wchar_t* name, TFPoint at, TFPoint other, double scale);
// The square, circle, diamond and closed arrow pull their end of the line in by the width.
bool EndingPullsPoint(const wchar_t* name);
// The ends that a line from (x1, y1) to (x2, y2) with these endings is drawn between: an end
// whose ending pulls moves by the scale along the line, each coordinate only where the line
// rises in it (x2 > x1, y2 > y1). scale is the line width, or 1 for a width of 0 or less.
void DrawnLineEnds(const double* ends, const wchar_t* start, const wchar_t* end, double width, TFPoint* out);

// --- ink ---

// The smoothed stroke through the points: the first point, then three points (two controls
// and an end) per cubic curve from one midpoint of neighbouring points to the next, then the
// end of a straight line to the last point. Points that are not finite are left out; no
// finite point gives nothing. One point gives that point twice (a line of zero length).
void SmoothStroke(const TFPoint* points, size_t count, std::vector<TFPoint>* out);

// Which point or stroke of the strokes lies at p (PDF units): the code of the first point
// within tolerance of p, else kHitBody for the first segment within 2 x tolerance + the line
// width, else kHitNothing. Points that are not finite are passed over; one pass over each
// stroke's points and one over its segments.
int InkHitCode(const std::vector<std::vector<TFPoint>>& strokes, TFPoint p, double tolerance,
               double lineWidth);
// Five pixels in PDF units at dpi: (float)(72 / dpi) x 5.
double InkTolerance(double dpi);

// --- lines and polylines (client pixels) ---

// The hit code of a line whose end points are p1 and p2, for the client point (x, y): box is
// the line's bounding box in client pixels, normalised; w the pen in pixels. kHitNothing
// outside the box grown by 5; then outside w + 10 of the segment; then the start's code
// (0x10001) within 5 pixels of p1, the end's (0x10002) within 5 of p2, else kHitBody.
int LineHitCode(const PixelRect& box, PixelPoint p1, PixelPoint p2, int w, int x, int y);
// The hit code of a polyline through vertices: outside the box grown by w + 5 kHitNothing;
// then the code of the first vertex but the last within 5 pixels; then kHitBody within w + 10
// of a segment between differing vertices; else kHitNothing.
int PolylineHitCode(const PixelRect& box, const PixelPoint* vertices, size_t count, int w, int x, int y);

// A line width in whole pixels as the hit tests take it: (float)width / (float)(72 / dpi),
// truncated; 0 for NaN and for a dpi of 0 or less, held to kMaxStrokePixels.
int HitPenPixels(double width, double dpi);
// A line width in whole pixels as the strokes are drawn: width x dpi / 72, truncated; the
// same limits.
int DrawPenPixels(double width, double dpi);
constexpr int kMaxStrokePixels = 1 << 16;

// --- geometry ---

// The smallest and largest x and y of the finite points (x0, y0, x1, y1); all zero, and false,
// without one.
bool PointBounds(const TFPoint* points, size_t count, double* bounds);
// Every point scaled from the old bounds into (a, b, c, d): x' = (x - ox0)(c - a)/(ox1 - ox0)
// + a, y likewise; a factor is 1 where the old extent is 0.
void ScalePointsInto(TFPoint* points, size_t count, const double* oldBounds, double a, double b, double c,
                     double d);

}  // namespace kv::annot
