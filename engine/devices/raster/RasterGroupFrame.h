#pragma once

#include "engine/rasterizer/RasterTypes.h"

class GfxColorSpace;
class RasterBitmap;
class Rasterizer;

// One transparency group of the raster device, from begin-group until it is painted or made
// into a soft mask. The device keeps them on a stack, newest first.
struct RasterGroupFrame {
  int tx, ty;                         // device position of the group bitmap's top-left pixel
  RasterBitmap* groupBitmap;          // owned until painted or made into a mask
  Rasterizer* groupRasterizer;        // while the group is open (its content is drawn), else null
  GfxColorSpace* blendingColorSpace;  // not owned; may be null
  bool isolated;
  bool knockout;
  bool forSoftMask;  // made into a soft mask instead of being painted
  // The group's content is dropped: its bitmap would have passed the device's budget.
  bool skipped;
  long long bytes;  // what groupBitmap holds, counted in the device's budget
  RasterBitmap* replacedBitmap;
  Rasterizer* replacedRasterizer;
  // The device's colour mode when the group began, which it gets back when the group closes:
  // the target's own mode, except inside a glyph's coverage bitmap, whose colours do not count.
  RasterPixelMode replacedColorMode;
  RasterGroupFrame* next;  // the enclosing group, or null
};
