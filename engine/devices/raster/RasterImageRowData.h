#pragma once
// What the raster device's image row sources read: the image's sample reader, how a row of
// samples becomes device pixels, and how many rows have gone out. One record lives for one
// drawing call of the device.

#include "engine/rasterizer/RasterTypes.h"

class GfxImageColorTable;
class ImageSampleReader;
class RasterBitmap;

// Rows of 8-bit samples turned into device pixels without the colour table.
enum DirectConversion {
  directNone = 0,
  directRgb = 1,
  directInvertedRgb = 2,
  directCmyk = 3,
  directInvertedCmyk = 4
};

struct StencilRowData {
  ImageSampleReader* reader;
  unsigned char xorByte;  // 1: a sample of 0 paints; 0: a sample of 1 paints
  int width;
  int height;
  int y;  // rows delivered so far
};

struct ImageRowData {
  ImageSampleReader* reader;
  GfxImageColorTable* colorTable;
  unsigned char* lookup;  // one-component images: the device colour of every sample value
  int* maskColors;        // colour-key ranges, a minimum and a maximum per component, or null
  RasterPixelMode colorMode;
  int width;
  int height;
  int y;
  DirectConversion direct;
};

// An image's rows with an alpha row each from a mask of the image's size (maskColors unused).
struct MaskedImageRowData : ImageRowData {
  RasterBitmap* mask;  // the image's size; mono1 (bits set where shown) or mono8 alpha
  int maskBits;        // 1 or 8
};
