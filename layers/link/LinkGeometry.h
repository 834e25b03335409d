// The link layer's geometry in PDF units and client pixels: whether a point lies in a list of
// quadrilaterals (links' /QuadPoints, subtitle areas) and how highlight quadrilaterals become
// the figures of a fill path, the word boxes of one text line merged into one rectangle.
#pragma once

#include <vector>

// The whole quadrilaterals of a list of pointCount points (two doubles each): pointCount / 4,
// or 0 when there is no list or any of its numbers is not finite.
int UsableQuadCount(const double* points, int pointCount);

// 1 when (x, y) lies in one of quadCount quadrilaterals (eight doubles each, p0..p3 as stored);
// also 1 when there is no list or quadCount < 1 (the whole rectangle is hot). A quadrilateral
// whose first edge is not a rising slant counts as the box spanned by p0 and p3, edges included;
// a slanted one decides by the sides of its four edges.
int PointInQuads(const double* quads, int quadCount, double x, double y);

struct ClientPoint {
  int x, y;
};

// One figure of a highlight path: a rectangle (x, y, width, height) or a closed polygon of four
// points in drawing order.
struct QuadFigure {
  bool isRect;
  int x, y, width, height;
  ClientPoint polygon[4];
};

// /QuadPoints come in either of two orders: corners around the quadrilateral, or the top edge
// then the bottom edge in the same direction (which drawn in turn makes a bow tie). Puts the
// four corners in the order around the quadrilateral.
void PerimeterOrder(ClientPoint* quad);

// Bounding rectangle of four client points.
void QuadBounds(const ClientPoint* points, int* x, int* y, int* width, int* height);

// The figures of quadrilaterals already in client pixels (four points each, pointCount / 4 of
// them). With at least two quadrilaterals, each whose first two points lie on one row is a word
// box: neighbouring boxes of similar height whose vertical centres lie in each other merge into
// one rectangle. Any other quadrilateral is a polygon p0 p1 p3 p2 in subtitle order, else
// p0 p1 p2 p3. Appends to out.
void QuadsToFigures(const ClientPoint* points, int pointCount, bool subtitleOrder,
                    std::vector<QuadFigure>* out);

// Highlight colours are ARGB; the layer's colour is a COLORREF (red in the low byte) and its
// alpha a percentage.
unsigned HighlightArgb(unsigned colorRef, int alphaPercent);
unsigned OpaqueArgb(int red, int green, int blue);

// The width in pixels of an in-page player's border ring: the annotation's border width in
// points at the book's resolution, rounded.
int BorderRingPixels(double borderWidth, int dpi);
