// Plane geometry of annotations: rectangles, text quads and edges in PDF units, and the
// selection handles of a box in pixels with their hit test. Free functions without state.
#pragma once

struct CParallelogram;

// A rectangle of four doubles; as a page rectangle x1 <= x2 and y1 <= y2.
struct CPDFRect {
  double x1, y1, x2, y2;
};

// Rectangles that only touch along an edge or at a corner overlap.
bool RectsOverlap(const CPDFRect& a, const CPDFRect& b);
// The smallest rectangle that holds the quad's four corners.
CPDFRect TransformedRectBounds(const CParallelogram& quad);
// Whether (px, py) lies on the left of the directed edge from (x1, y1) to (x2, y2); nearly
// horizontal and nearly vertical edges are judged by one coordinate alone.
bool PointLeftOfEdge(double px, double py, double x1, double y1, double x2, double y2);

namespace kv::annot {

// A rectangle in pixels: left and top inside, right and bottom outside.
struct PixelRect {
  int left, top, right, bottom;
};
struct PixelPoint {
  int x, y;
};

// How far a handle's square and the body's hit area reach beyond their point or edge.
constexpr int kHandleReach = 5;
// Hit-test answers besides the handle numbers 0 to 7.
constexpr int kHitNothing = -1;
constexpr int kHitBody = 8;

// The rectangle with left <= right and top <= bottom.
PixelRect Normalized(const PixelRect& r);
PixelRect Inflated(const PixelRect& r, int by);
bool Contains(const PixelRect& r, int x, int y);
// Handle n (0 to 7) of the rectangle: the corners from the top-left one clockwise, then the
// middles of the top, right, bottom and left sides (halves by integer division).
PixelPoint HandlePoint(const PixelRect& r, int n);
// The point lies in the square of (x, y): that point inflated by kHandleReach.
bool IsNearPoint(int x, int y, int px, int py);

}  // namespace kv::annot

// The first handle (0 to 7) whose square holds the point; else kHitBody when the point lies in
// the rectangle inflated by kHandleReach; else kHitNothing.
int HitTestRectHandles(const kv::annot::PixelRect& rect, kv::annot::PixelPoint point);
