// The plain arithmetic of the page tools: the key a page text names for the page-label lookup,
// the zoom steps and the zoom to a dragged band, the Shift square of a band, and the area the
// capture tool copies. Points and bands are client pixels of the page window.
#pragma once

#include <string>

namespace kv::layers {

struct Point {
  int x = 0;
  int y = 0;
};

// left <= right and top <= bottom once normalised.
struct Band {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// The key a page text ("iv", "12 (34)", "7/120", as page lists and bars show them) is looked up
// by: blanks around it dropped, and a parenthesised page number or a "/ count" after the label
// cut off. A text that begins with "(" or "/" is kept whole: it is the label itself.
std::wstring PageLabelKey(const std::wstring& text);
// The page a page text names in a label map (the book's): -1 without a map (no document open),
// 0 for a key the map does not hold.
template <class LabelMap>
int PageOfText(LabelMap* map, const std::wstring& text) {
  return map ? map->FindPageByLabel(PageLabelKey(text).c_str()) : -1;
}

// zoom times factor, truncated, within 0 .. the largest int: the host clamps it to its own range.
int ScaleZoom(int zoom, double factor);
// One press of the zoom tools: in by 1.2, out by 0.8.
inline int ZoomInStep(int zoom) { return ScaleZoom(zoom, 1.2); }
inline int ZoomOutStep(int zoom) { return ScaleZoom(zoom, 0.8); }

// What the zoom-in tool asks for after a band: the zoom that fits the band into the client and
// the band's centre. valid is false when the client or the band has no size.
struct ZoomRequest {
  bool valid = false;
  int zoom = 0;
  Point centre;
};
ZoomRequest ZoomToBand(int zoom, int clientWidth, int clientHeight, const Band& band);

Band NormalizeBand(Point start, Point end);
// A drag counts as a band when it is wider or higher than the tracker's minimum size; a smaller
// one is a click.
bool BandExceedsMinimum(const Band& band, int minWidth, int minHeight);
// The corner a band with Shift held ends at: a square of side (|dx| + |dy|) / 2 in the
// direction of the movement (no movement counts as positive).
Point SquareBandEnd(Point start, Point end);

// The area the capture tool copies from its band: the band cut to the client, normalised and
// shrunk by 2 pixels on every side so that its frame stays out, then its right and bottom edges
// in by one more. valid is false when nothing is left to copy.
struct CaptureArea {
  bool valid = false;
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
CaptureArea CaptureAreaOfBand(Point start, Point end, int clientWidth, int clientHeight);

}  // namespace kv::layers
