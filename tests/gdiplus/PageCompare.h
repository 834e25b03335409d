#pragma once
// Structural comparison of two renderings of one page (8-bit RGB, same size): ink boxes,
// per-line ink boxes and a loose pixel rule that tolerates anti-aliasing and half-pixel
// shifts (the GDI+ device under Wine draws edges without anti-aliasing).
#include <string>
#include <vector>

struct RgbPage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  const unsigned char* at(int x, int y) const { return &rgb[((size_t)y * width + x) * 3]; }
};

struct Box {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  // inclusive; x1 < x0 when empty
  bool empty() const { return x1 < x0; }
};

// Ink: a pixel with some component below 224 (not paper).
Box inkBox(const RgbPage& page, int yFrom = 0, int yTo = -1);
// Row bands of ink separated by blank rows (the lines of a text page).
std::vector<std::pair<int, int>> inkBands(const RgbPage& page);
// Stray pixels as a share of all pixels, the larger of the two directions: ink in one
// rendering without ink in the other within one pixel, or inside an area that is one colour
// in both renderings a component that differs by more than 64. Edges may thus move by a
// pixel and lose or gain anti-aliasing, and hairlines may be darker, but no mark may appear
// or vanish and no area change colour.
double strayShare(const RgbPage& a, const RgbPage& b);

struct PageVerdict {
  bool pass = true;
  std::string detail;
};
// The rule: sizes equal, ink boxes within 2 px on each side, at most 1% stray pixels, and for
// text pages (perLine) the ink box of every line within 2 px.
PageVerdict comparePages(const RgbPage& raster, const RgbPage& gdiplus, bool perLine);
