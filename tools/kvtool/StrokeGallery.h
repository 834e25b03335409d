#pragma once
// Galleries of strokes and fills drawn straight through the rasterizer (no content stream,
// no device), and the same paths as a PDF page that the peers draw:
//   cells: 16 cells of caps, joins, dashes, even-odd and non-zero fills, thin lines and
//          curves on a 240 x 240 point page (the comparison with mutool and Ghostscript);
//   page:  108 mixed strokes and fills on a US-letter page (the throughput benchmark).
// Coordinates are PDF user space (y upwards); the drawing maps them like a page at a
// resolution.
#include <string>
#include <vector>

class RasterBitmap;
class Rasterizer;

struct StrokeGalleryItem {
  std::vector<double> points;  // x y pairs; a NaN x marks a curve: the next three pairs
  bool closed;
  double width;
  int cap, join;
  std::vector<double> dash;
  double dashPhase;
  unsigned char color[3];
  const char* op;  // "S", "f", "f*", "B" (fill, then stroke) or "B*"
};

struct StrokeGallery {
  double width, height;  // points
  std::vector<StrokeGalleryItem> items;

  // "cells" or "page"; an empty gallery for any other name.
  static StrokeGallery named(const std::string& name);

  // Draws every item through r (vector anti-aliasing as r has it) at dpi, r's bitmap being
  // the page at that resolution.
  void draw(Rasterizer& r, double dpi) const;
  // A new white rgb8 page at dpi with the gallery drawn anti-aliased; the caller owns it.
  RasterBitmap* render(double dpi) const;
  // The gallery as a PDF with copies identical pages.
  std::string pdf(int copies = 1) const;
};
