// Rectangle arithmetic of the paint manager's utilities, on plain integers so that it is
// tested natively: moving a rectangle onto its monitor and placing a dock marker.
#pragma once

namespace kv::toolkit {

struct IntPoint {
  int x = 0, y = 0;
  bool operator==(const IntPoint&) const = default;
};

struct IntSize {
  int cx = 0, cy = 0;
  bool operator==(const IntSize&) const = default;
};

struct IntRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  bool operator==(const IntRect&) const = default;
};

// Whether a point lies inside: the left and top edges belong to the rectangle, the right and
// bottom ones do not.
inline bool Contains(const IntRect& r, int x, int y) {
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
inline bool IsEmpty(const IntRect& r) { return r.right <= r.left || r.bottom <= r.top; }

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

// Where an element's icon goes beside its text, and what is left for the text. Alignment
// bit 0 puts the icon before the text (also when bit 1 is clear), bit 1 alone after it,
// bit 2 centres it across the element (vertically on a horizontal element). The icon keeps
// 3 pixels from the edge it leans on and 3 from the text; with no text it is centred along
// the element. Right to left, before and after swap sides on a horizontal element.
struct IconPlacement {
  int x = 0, y = 0;  // the icon's top-left corner
  IntRect text;      // what is left for the text
};
IconPlacement PlaceIconBesideText(const IntRect& rect, int iconWidth, int iconHeight, bool horizontal,
                                  bool hasText, unsigned align, bool rightToLeft);

// The box a popup-menu item gives its icon: 16 x 16 without an icon, else the icon's size
// with the height raised to the width for a small wide icon (width 18 or less), so that
// such icons sit on a square like the usual 16 x 16 ones.
void MenuIconBoxSize(bool hasIcon, int iconWidth, int iconHeight, int& width, int& height);

}  // namespace kv::toolkit
