#pragma once
#include "engine/rasterizer/RasterTypes.h"

class GfxImageColorTable;
class ImageSampleReader;
class Stream;

// Rows of an image for the GDI+ renderer: red, green, blue bytes per pixel (blue, green, red
// in bgr8; one grey byte in the mono modes), through a per-sample lookup for one-component
// images and through the colour table otherwise.
class GdiplsImageSource {
public:
  ImageSampleReader* reader;
  GfxImageColorTable* colorTable;
  unsigned char* lookup;  // 256 entries of 1 or 3 bytes; one-component tables only
  int* maskColors;        // colour-key ranges given to drawImage, or null
  RasterPixelMode colorMode;
  int width;
  int height;
  int rowsRead;
  Stream* rawStream;  // the image's stream when its bytes may be read straight; null inline

  GdiplsImageSource();
  // Writes one row; false when the rows are all read or the data ended.
  bool nextRow(unsigned char* row);
  int bytesPerPixel() const { return (colorMode == mono1 || colorMode == mono8) ? 1 : 3; }
};

// Colours of every sample byte of a one-component table (new[]; null for other modes).
unsigned char* makeImageLookup(GfxImageColorTable* colorTable, RasterPixelMode mode);
// The colour-key range as two colours (red, green, blue, 0 each): false when something is
// missing.
bool makeColorKey(const int* maskColors, GfxImageColorTable* colorTable, unsigned char* low,
                  unsigned char* high);
