// The row sources through which the device's image operations hand samples to the
// rasterizer, and the conversions that turn a row of samples into device pixels: a lookup per
// sample value for one-component images, plain byte conversions for 8-bit RGB and CMYK rows,
// the colour table for everything else.

#include <cstdlib>
#include <cstring>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/colorspace/GfxICCBasedColorSpace.h"
#include "engine/content/colorspace/GfxImageColorTable.h"
#include "engine/core/base/Memory.h"
#include "engine/core/stream/ImageSampleReader.h"
#include "engine/devices/raster/RasterImageRowData.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterRowConverters.h"

namespace {

// Turns rows of image samples into device pixels and, where an image has a key or a mask, into
// alpha. The rasterizer pulls rows through four callbacks, each taking a pointer to its row data,
// reading one line from the reader there and moving the row counter y on by one. Three of them
// pass the samples through convertRow, which tries a direct conversion first, then a lookup, then
// the colour table pixel by pixel. The direct conversion and the lookup are chosen once, before
// any row is read, and travel in the row data. A false return means the height is reached or the
// reader has no more data.
bool isGreyMode(RasterPixelMode mode) { return mode == mono1 || mode == mono8; }

// Whether every one of the table's n components decodes as exactly [lo, hi].
bool decodeIs(const GfxImageColorTable* t, int n, double lo, double hi) {
  for (int i = 0; i < n; ++i) {
    // The comparison is exact, so a decode that is only close to the wanted range falls back to
    // the slower conversions instead of shifting colours.
    if (t->decodeMin[i] != lo || t->decodeMin[i] + t->decodeSpan[i] != hi) return false;
  }
  return true;
}

// One row of samples (components bytes per pixel) to width device pixels.
void convertRow(const unsigned char* s, GfxImageColorTable* table, const unsigned char* lookup,
                RasterPixelMode mode, DirectConversion direct, int width, unsigned char* out) {
  bool grey = isGreyMode(mode);
  if (direct != directNone) {
    if (grey) {
      switch (direct) {
        case directRgb:
          rgbLineToGray(s, out, width);
          break;
        case directInvertedRgb:
          invertedRgbLineToGray(s, out, width);
          break;
        case directCmyk:
          cmykLineToGray(s, out, width);
          break;
        // directInvertedCmyk arrives here, since directNone was ruled out above.
        default:
          invertedCmykLineToGray(s, out, width);
          break;
      }
    } else {
      switch (direct) {
        case directRgb:
          memcpy(out, s, (size_t)width * 3);
          break;
        case directInvertedRgb:
          for (int i = 0; i < width * 3; ++i) out[i] = (unsigned char)(255 - s[i]);
          break;
        case directCmyk:
          cmykLineToRGB(s, out, width);
          break;
        default:
          invertedCmykLineToRGB(s, out, width);
          break;
      }
    }
    return;
  }
  if (lookup) {
    if (grey) {
      for (int x = 0; x < width; ++x) out[x] = lookup[s[x]];
    } else {
      // Entries are three bytes apart: sample 5 copies bytes 15 to 17.
      for (int x = 0; x < width; ++x, out += 3) memcpy(out, lookup + 3 * s[x], 3);
    }
    return;
  }
  int n = table->getComponentCount();
  for (int x = 0; x < width; ++x, s += n) {
    if (grey) {
      GfxColorComponent g;
      table->getGray(s, &g);
      out[x] = RasterOutputDev::colorToByte(g);
    } else {
      GfxRGBValue rgb;
      table->getRGB(s, &rgb);
      out[3 * x] = RasterOutputDev::colorToByte(rgb.r);
      out[3 * x + 1] = RasterOutputDev::colorToByte(rgb.g);
      out[3 * x + 2] = RasterOutputDev::colorToByte(rgb.b);
    }
  }
}

}  // namespace

// Picks a byte conversion when it can stand in for the colour table. Decode [0 1] has minimum 0
// and span 1 and gives the plain form; [1 0] has minimum 1 and span -1 and gives the inverted one;
// [0 0.5] matches neither and yields directNone.
DirectConversion RasterOutputDev::directConversionFor(const GfxImageColorTable* table, RasterPixelMode mode) {
  if (mode != mono1 && mode != mono8 && mode != rgb8 && mode != bgr8) return directNone;
  if (table->bitsPerComponent != 8) return directNone;
  GfxColorSpace* space = table->colorSpace;
  int kind = space->getKind();
  // An ICC based space is judged by its alternate, so its profile plays no part in this choice.
  if (kind == gfxColorSpaceICCBased) kind = ((GfxICCBasedColorSpace*)space)->alt->getKind();
  int n = table->componentCount;
  if (n == 3 && (kind == gfxColorSpaceDeviceRGB || kind == gfxColorSpaceCalRGB)) {
    if (decodeIs(table, 3, 0, 1)) return directRgb;
    if (decodeIs(table, 3, 1, 0)) return directInvertedRgb;
  } else if (n == 4 && kind == gfxColorSpaceDeviceCMYK) {
    if (decodeIs(table, 4, 0, 1)) return directCmyk;
    if (decodeIs(table, 4, 1, 0)) return directInvertedCmyk;
  }
  return directNone;
}

// Returns null unless the table has one component; otherwise the caller owns the buffer and
// releases it with free.
unsigned char* RasterOutputDev::makeSampleLookup(GfxImageColorTable* table, RasterPixelMode mode) {
  if (table->getComponentCount() != 1) return nullptr;
  // The reader delivers at most 8 bits per sample (the high byte of 16-bit ones), so 256
  // entries cover every table; entries above the table's own range repeat its last colour.
  int bits = table->getBits();
  int count = bits >= 8 ? 256 : 1 << bits;
  bool grey = isGreyMode(mode);
  unsigned char* lookup = (unsigned char*)memAllocArray(256, grey ? 1 : 3);
  for (int i = 0; i < 256; ++i) {
    // With 4 bits count is 16, so entries 16 to 255 repeat entry 15 and any byte is a valid index.
    unsigned char sample = (unsigned char)(i < count ? i : count - 1);
    if (grey) {
      GfxColorComponent g;
      table->getGray(&sample, &g);
      lookup[i] = colorToByte(g);
    } else {
      GfxRGBValue rgb;
      table->getRGB(&sample, &rgb);
      lookup[3 * i] = colorToByte(rgb.r);
      lookup[3 * i + 1] = colorToByte(rgb.g);
      lookup[3 * i + 2] = colorToByte(rgb.b);
    }
  }
  return lookup;
}

bool RasterOutputDev::stencilRow(void* p, unsigned char* line) {
  StencilRowData* d = (StencilRowData*)p;
  if (d->y >= d->height) return false;
  unsigned char* s = d->reader->nextLine();
  if (!s) return false;
  // With xorByte 1 a sample of 0 becomes 1 and a 1 becomes 0; with 0 the samples pass unchanged.
  for (int x = 0; x < d->width; ++x) line[x] = d->xorByte ^ s[x];
  // y grows only once a row is delivered, so after drawing it tells the caller where the unread
  // rows of an inline image begin.
  ++d->y;
  return true;
}

bool RasterOutputDev::imageRow(void* p, unsigned char* colorLine, unsigned char*) {
  ImageRowData* d = (ImageRowData*)p;
  if (d->y >= d->height) return false;
  unsigned char* s = d->reader->nextLine();
  if (!s) return false;
  convertRow(s, d->colorTable, d->lookup, d->colorMode, d->direct, d->width, colorLine);
  ++d->y;
  return true;
}

bool RasterOutputDev::keyedImageRow(void* p, unsigned char* colorLine, unsigned char* alphaLine) {
  ImageRowData* d = (ImageRowData*)p;
  if (d->y >= d->height) return false;
  unsigned char* s = d->reader->nextLine();
  if (!s) return false;
  convertRow(s, d->colorTable, d->lookup, d->colorMode, d->direct, d->width, colorLine);
  if (alphaLine) {
    int n = d->colorTable->getComponentCount();
    const int* keys = d->maskColors;
    // convertRow moved its own copy of the pointer, so s still stands at the row's first sample.
    for (int x = 0; x < d->width; ++x, s += n) {
      bool keyed = true;
      // Keys are inclusive low and high pairs compared with the raw samples, before any decode.
      // With 250 to 255 for three components, (252, 255, 250) turns transparent while (252, 200,
      // 250) stays opaque.
      for (int c = 0; c < n && keyed; ++c) keyed = s[c] >= keys[2 * c] && s[c] <= keys[2 * c + 1];
      alphaLine[x] = keyed ? 0 : 255;
    }
  }
  ++d->y;
  return true;
}

bool RasterOutputDev::maskedImageRow(void* p, unsigned char* colorLine, unsigned char* alphaLine) {
  // The pointer was handed over as an ImageRowData*, so it must return to that type before the
  // step down to the derived one.
  MaskedImageRowData* d = static_cast<MaskedImageRowData*>((ImageRowData*)p);
  if (d->y >= d->height) return false;
  unsigned char* s = d->reader->nextLine();
  if (!s) return false;
  convertRow(s, d->colorTable, d->lookup, d->colorMode, d->direct, d->width, colorLine);
  if (alphaLine) {
    // The image's row number also picks the mask row, so the mask must be at least as wide and
    // high as the image, and y may move on only afterwards.
    const unsigned char* m = d->mask->row(d->y);
    if (d->maskBits == 1) {
      // Mask bits run from the high bit down: pixel 10 tests 0x20 in byte 1.
      for (int x = 0; x < d->width; ++x) alphaLine[x] = (m[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    } else {
      memcpy(alphaLine, m, (size_t)d->width);
    }
  }
  ++d->y;
  return true;
}
