// The parts of a printed page that the vector road leaves to raster rendering: which areas are
// rendered as bitmaps, at which divisor of the printer's resolution, and which parts of each
// bitmap are drawn onto the page. Device dots of the page at the print resolution.
#pragma once

#include <vector>

struct PrintRect {
  int left, top, right, bottom;
};

inline bool operator==(const PrintRect& a, const PrintRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Whether outer contains inner, edges included.
bool PrintRectContains(const PrintRect& outer, const PrintRect& inner);

// Merges the areas in place so that containing areas are rendered once: areas that contain one
// another form a group, listed as its bounds followed by its members. With 9 or more groups the
// areas stay as they are and their union is put first, so that one bitmap serves all of them.
void MergePrintRasterAreas(std::vector<PrintRect>* areas);

// The divisor of the printer's resolution for raster patches: 1 up to 400 dpi, else the
// smallest d >= 2 with dpi / d <= 400 (whole numbers).
int PrintRasterDivisor(int printerDpi);

// Whether a slice that rendered no bitmap may be tried again at divisor d: not once the
// resolution would fall below 1 dpi.
bool PrintSliceRetryAllowed(float resolution, int divisor);

// The slice rendered for an area at divisor d: its corners divided by d, grown by 1 dot.
PrintRect PrintSliceOf(const PrintRect& area, int divisor);
// The slice back at the page's resolution: where the bitmap of a slice is drawn.
PrintRect PrintSliceTarget(const PrintRect& slice, int divisor);

// One bitmap of the patch walk: the area rendered and the later areas drawn from its bitmap
// (indexes into the merged list). No parts: the whole bitmap is drawn.
struct PrintPatch {
  int area = 0;
  std::vector<int> parts;
};

// The walk over the merged areas: each area not yet served is rendered once, and the later
// areas inside it are drawn from its bitmap, except those inside the first of them, which
// drawing that first one already covers.
std::vector<PrintPatch> PlanPrintPatches(const std::vector<PrintRect>& merged);

// Renders a slice at the divisor given and, while no bitmap results, at ever larger divisors
// until the resolution would fall below 1 dpi. render(d) answers whether a bitmap was made.
// The divisor that gave the bitmap, or 0 when none did.
template <class Render>
int RenderPrintSlice(float resolution, int divisor, Render render) {
  for (int d = divisor < 1 ? 1 : divisor; PrintSliceRetryAllowed(resolution, d); ++d)
    if (render(d)) return d;
  return 0;
}
