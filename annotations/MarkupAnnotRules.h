// The geometry of the annotations that mark up running text (highlight, underline and
// strike-out): text quads put in the one orientation the annotations keep, the mark line
// through each quad, the band with bulging ends that a highlight paints, and the pen widths
// that follow the height of the text. Plain functions in PDF units; the classes turn their
// results into pixels through the book.
//
// A quad (CParallelogram) keeps its origin, then its height side (ux, uy: from the baseline
// up to the top of the line), then its baseline side (vx, vy: along the text in reading
// order). Its corners are P0 = origin, P1 = origin + baseline, P2 = P1 + height and
// P3 = origin + height.
#pragma once

#include <functional>

#include "annotations/AnnotGeometry.h"
#include "text/CTextSelection.h"

namespace kv::annot {

// The direction of (dx, dy) in radians, in (-pi, pi]: exact on the axes (0 or pi when dy is
// 0, +-pi/2 when dx is 0) and 0 for the zero vector or a vector that is not finite.
double Direction(double dx, double dy);

// Puts a selection's quad in the orientation the annotations keep. A flagged quad (text the
// service marks as turned) is rotated by 180 degrees; otherwise a quad whose height side lies
// clockwise of its baseline side is mirrored along its height side (origin at the old end of
// the baseline, baseline reversed). Both forms cover the same region.
void NormalizeQuad(CParallelogram* quad, int flag);

// The strike line: from the middle of the start edge to the middle of the end edge.
CPDFRect StrikeLine(const CParallelogram& quad);
// The underline: a tenth of the line's height above the baseline.
CPDFRect UnderLine(const CParallelogram& quad);

// The corners P0 to P3 as x, y pairs (eight numbers).
void QuadCorners(const CParallelogram& quad, double* corners);
// A text rectangle's corners in the same order: (x1, y1), (x2, y1), (x2, y2), (x1, y2).
void RectCorners(const CPDFRect& rect, double* corners);

// The band over the corners P0 to P3, as eight points Q0 to Q7 (sixteen numbers): Q0 to Q3
// one cubic curve from the top of the start edge down to the origin, Q4 to Q7 another from
// the end of the baseline up to the far corner; both bulge outwards, their control points
// 0.2357 of the edge's length away from it. A zero edge gives zero offsets on its end.
void BandPoints(const double* corners, double* points);
// How far a band's curve reaches beyond its edge at mid-height, per unit of edge length:
// three quarters of the control points' offset.
constexpr double kBandBulge = 0.75 * 0.2357;

// The pen of a strike line or underline in whole pixels at dpi: the height side's length
// times 0.0634375, scaled from points; 0 when either side of the quad is the zero vector
// (GDI+ draws such a pen one pixel wide). Held to kMaxPenPixels.
int MarkPenPixels(const CParallelogram& quad, double dpi);
// The pen of a stored underline without quads: a twelfth of its height, scaled from points.
int LinePenPixels(const CPDFRect& line, double dpi);
constexpr int kMaxPenPixels = 1 << 16;

// A percent opacity as an 8-bit alpha: opacity x 255 / 100 in integers, held to 0..255.
int AlphaOfOpacity(int opacity);

// A mask byte multiplied into a page byte: d x mask / 255 rounded, as the highlight darkens a
// page image.
inline unsigned char MultiplyByte(unsigned mask, unsigned d) {
  const unsigned t = mask * d;
  return (unsigned char)(((t >> 8) + t + 128) >> 8);
}

}  // namespace kv::annot

namespace kv::annot {

// Calls span(y, x0, x1) for every run [x0, x1) of pixels of row y (0 <= y < height, 0 <= x0 <
// x1 <= width) whose centres lie inside the polygons by the even-odd rule. points holds x, y
// pairs, counts the number of points of each closed polygon in turn. Points that are not
// finite end no edge. The work grows with the rows and the edges that cross each row, not with
// the area filled, and no memory beyond one list per row and the edges is taken.
void EvenOddSpans(const double* points, const int* counts, int polygonCount, int width, int height,
                  const std::function<void(int y, int x0, int x1)>& span);

}  // namespace kv::annot
