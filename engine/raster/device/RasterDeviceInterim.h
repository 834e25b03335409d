#pragma once
// Whole-bitmap operations and the stroke-outline clip that the device needs from the
// rasterizer before the rasterizer has them: compositing a group or tile bitmap, flattening
// a page onto its paper, copying a group's backdrop, and the outline of a stroke as a path.
// They go once the rasterizer's own versions land (the device then calls those).

#include "engine/raster/rasterizer/RasterTypes.h"

class RasterBitmap;
class Rasterizer;
class RasterVectorPath;

// Paints src (same mode as the target) with its top-left pixel at (xDest, yDest) through
// the pipe: fill alpha, clip, soft mask and, for a non-isolated group, the group correction.
// modeMismatch for a source of another mode.
RasterErrorCode interimCompositeBitmap(Rasterizer* r, RasterBitmap* src, int xDest, int yDest,
                                       int w, int h, bool nonIsolated);
// Flattens a target with an alpha plane onto the paper colour and makes it opaque.
void interimCompositeOverPaper(Rasterizer* r, const RasterPixelColor paper);
// Copies the w x h rectangle at (xSrc, ySrc) of src into the target's top-left corner and
// makes that area transparent.
RasterErrorCode interimCopyBitmapRegion(Rasterizer* r, RasterBitmap* src, int xSrc, int ySrc,
                                        int w, int h);
// A path whose non-zero fill covers the stroke of path at width w (user space) with the
// current cap, dashes and round joins. The caller owns it.
RasterVectorPath* interimStrokeOutline(Rasterizer* r, const RasterVectorPath* path, double w);
