// Rectangle arithmetic of the paint manager's utilities, on plain integers so that it is
// tested natively: moving a rectangle onto its monitor and placing a dock marker.
#pragma once

namespace kv::toolkit {

struct IntRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const IntRect&) const = default;
};

// A rectangle entirely beyond one edge of the area is moved back to touch it; with
// fitCompletely it is then pushed inside, right, bottom, left and top in that order, so
// that the left and top edges win when it is larger than the area.
IntRect FitRectToArea(IntRect rect, const IntRect& area, bool fitCompletely);

// A dock marker of the given size placed in a rectangle: 0 top, 1 bottom, 2 left,
// 3 right, 4 and 8 centred; any other placement keeps the rectangle.
IntRect PlaceMarkerInRect(int placement, const IntRect& rect, int markerWidth, int markerHeight);

}  // namespace kv::toolkit

namespace kv::toolkit {

// Where a glyph of the given size is drawn centred in a rectangle: the rectangle is first
// normalised (edges swapped when reversed); false for an empty one. The centring divides
// with truncation toward zero, so a glyph larger than the rectangle starts left of or above
// it by half the excess, rounded toward the rectangle's edge.
bool CentreGlyphInRect(IntRect rect, int glyphWidth, int glyphHeight, int& x, int& y);

// The dock-marker group around a centre marker of the given size: a square of the marker
// plus 12 pixels each way, centred in the rectangle; the arrow markers are placed inside it.
IntRect DockMarkerGroupRect(const IntRect& rect, int centreWidth, int centreHeight);

}  // namespace kv::toolkit
