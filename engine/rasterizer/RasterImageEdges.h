#pragma once

#include "engine/rasterizer/RasterMath.h"

// The first column (or row) an axis-aligned image starting at start covers. A start edge on a
// pixel boundary, or within a hundredth of a pixel before one, takes no pixel before it, as an
// end edge within a hundredth past one takes none after it: a scan placed a hair off whole
// pixels (at 841.4400024 on a page 841.44 high) covers its own size instead of one more row,
// which would resample it n to n + 1.
inline int uprightImageStart(double start) { return floorToInt(start + 0.01); }

// The column (or row) after the last pixel an axis-aligned image spanning start..end covers
// (end > start). An edge on a pixel boundary, or within a hundredth of a pixel past one, takes
// no pixel beyond it, so that an image placed on whole pixels covers exactly its own size;
// the image keeps at least one pixel.
inline int uprightImageEnd(double start, double end) {
  int first = uprightImageStart(start), last = ceilToInt(end - 0.01);
  return last > first ? last : first + 1;
}
