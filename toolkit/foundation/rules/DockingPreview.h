// The shading of the docking preview: while a bar is dragged, the image of the place where it
// would land is tinted toward a fill colour, with a border of another colour around it. It
// runs on every mouse move of the drag, over the pixels of a 32-bit image.
#pragma once

#include <cstdint>

#include "toolkit/foundation/rules/ToolkitColors.h"
#include "toolkit/foundation/rules/ToolkitGeometry.h"

namespace kv::toolkit {

struct DockingPreviewParams {
  // Only pixels inside the outer or the inner rectangle change; the outer one bounds the
  // border and the inner one hangs below it as a tab. Without it every pixel changes and
  // the image is the outer rectangle.
  bool useRects = false;
  IntRect outer, inner;
  // Colours already resolved (no -1 left).
  Rgb fill = 0, border = 0;
  int borderWidth = 0;
  // At 8 bits per pixel or fewer the preview is a checkerboard of the checker colour.
  int bitsPerPixel = 32;
  Rgb checker = 0;
};

// Whether the pixel at (x, y) takes the border colour (true) or the fill colour.
bool IsDockingPreviewBorder(const DockingPreviewParams& p, int x, int y, int imageWidth, int imageHeight);

// The new value of one pixel tinted with a colour: the half-way mix per channel, luminance
// then raised by 0.1. The high byte of the old pixel stays.
uint32_t TintPreviewPixel(uint32_t pixel, Rgb color);

// Shades the pixels of a width x height image (rows of width values, colours in the
// COLORREF layout). Rectangles reaching outside the image are clipped to it; a null array
// or a non-positive size does nothing.
void ShadeDockingPreview(uint32_t* pixels, int width, int height, const DockingPreviewParams& p);

}  // namespace kv::toolkit
