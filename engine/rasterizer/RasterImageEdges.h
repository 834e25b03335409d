#pragma once

#include "engine/rasterizer/RasterMath.h"

// The column (or row) after the last pixel an axis-aligned image spanning start..end covers
// (end > start). An edge on a pixel boundary, or within a hundredth of a pixel past one, takes
// no pixel beyond it, so that an image placed on whole pixels covers exactly its own size;
// the image keeps at least one pixel.
inline int uprightImageEnd(double start, double end) {
  int first = floorToInt(start), last = ceilToInt(end - 0.01);
  return last > first ? last : first + 1;
}
