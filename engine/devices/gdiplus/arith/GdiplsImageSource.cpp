/*
 * Turns decoded image samples into the colour bytes the renderer draws. nextRow pulls one line
 * from the reader and maps it either through a table made beforehand by makeImageLookup or pixel
 * by pixel through the colour table. makeColorKey takes the same colour conversion for the two
 * ends of a colour-key range, so that they can be compared with converted pixels.
 */
#include "engine/devices/gdiplus/arith/GdiplsImageSource.h"

#include <cstring>

#include "engine/content/colorspace/GfxImageColorTable.h"
#include "engine/core/stream/ImageSampleReader.h"
#include "engine/devices/gdiplus/arith/GdiplsLineStyle.h"

GdiplsImageSource::GdiplsImageSource()
    : reader(nullptr),
      colorTable(nullptr),
      lookup(nullptr),
      maskColors(nullptr),
      colorMode(rgb8),
      width(0),
      height(0),
      rowsRead(0),
      rawStream(nullptr) {}

// The caller provides width times bytesPerPixel() bytes. colorTable must be set even when a lookup
// exists, because its component count is read in both cases. A failed read leaves rowsRead as it
// was.
bool GdiplsImageSource::nextRow(unsigned char* row) {
  if (rowsRead >= height || !reader) return false;
  unsigned char* line = reader->nextLine();
  if (!line) return false;
  int nComps = colorTable->getComponentCount();
  bool mono = colorMode == mono1 || colorMode == mono8;
  // The lookup takes one sample byte per pixel, so it fits only images with a single component.
  if (lookup) {
    if (mono) {
      for (int x = 0; x < width; ++x) row[x] = lookup[line[x]];
    } else {
      for (int x = 0; x < width; ++x) memcpy(row + 3 * x, lookup + 3 * line[x], 3);
    }
  } else {
    for (int x = 0; x < width; ++x) {
      // The offset is computed in 64 bits, as x * nComps could overflow an int in a very wide row.
      const unsigned char* px = line + (long long)x * nComps;
      if (mono) {
        GfxColorComponent gray = 0;
        colorTable->getGray(px, &gray);
        row[x] = colorComponentByte(gray);
      } else {
        GfxRGBValue rgb = {0, 0, 0};
        colorTable->getRGB(px, &rgb);
        unsigned char* o = row + 3 * x;
        o[0] = colorComponentByte(colorMode == bgr8 ? rgb.b : rgb.r);
        o[1] = colorComponentByte(rgb.g);
        o[2] = colorComponentByte(colorMode == bgr8 ? rgb.r : rgb.b);
      }
    }
  }
  ++rowsRead;
  return true;
}

unsigned char* makeImageLookup(GfxImageColorTable* colorTable, RasterPixelMode mode) {
  // Samples reach the renderer as bytes, so 256 entries cover every bit depth.
  unsigned char* table = nullptr;
  for (int i = 0; i < 256; ++i) {
    unsigned char sample = (unsigned char)i;
    switch (mode) {
      case mono1:
      case mono8: {
        if (!table) table = new unsigned char[256];
        GfxColorComponent gray = 0;
        colorTable->getGray(&sample, &gray);
        table[i] = colorComponentByte(gray);
        break;
      }
      case rgb8:
      case bgr8: {
        if (!table) table = new unsigned char[256 * 3];
        GfxRGBValue rgb = {0, 0, 0};
        colorTable->getRGB(&sample, &rgb);
        unsigned char* o = table + 3 * i;
        o[0] = colorComponentByte(mode == bgr8 ? rgb.b : rgb.r);
        o[1] = colorComponentByte(rgb.g);
        o[2] = colorComponentByte(mode == bgr8 ? rgb.r : rgb.b);
        break;
      }
      default:
        // Other modes leave on the first pass, before any table is allocated.
        return nullptr;
    }
  }
  return table;
}

bool makeColorKey(const int* maskColors, GfxImageColorTable* colorTable, unsigned char* low,
                  unsigned char* high) {
  if (!maskColors || !colorTable || !low || !high) return false;
  int n = colorTable->getComponentCount();
  // The bound protects the two fixed arrays below. No refusal writes to low or high.
  if (n <= 0 || n > gfxColorMaxComps) return false;
  // Samples reach the colour table as bytes, so deeper key values lose their low bits: with 12
  // bits the shift is 4 and 4095 becomes 255.
  int shift = colorTable->getBits() > 8 ? colorTable->getBits() - 8 : 0;
  unsigned char lo[gfxColorMaxComps], hi[gfxColorMaxComps];
  for (int i = 0; i < n; ++i) {
    int a = maskColors[2 * i] >> shift, b = maskColors[2 * i + 1] >> shift;
    lo[i] = (unsigned char)(a < 0 ? 0 : a > 255 ? 255 : a);
    hi[i] = (unsigned char)(b < 0 ? 0 : b > 255 ? 255 : b);
  }
  GfxRGBValue rgb = {0, 0, 0};
  // All low ends together form one colour and all high ends another; maskColors holds them as low,
  // high pairs, one for each component.
  colorTable->getRGB(lo, &rgb);
  low[0] = colorComponentByte(rgb.r);
  low[1] = colorComponentByte(rgb.g);
  low[2] = colorComponentByte(rgb.b);
  low[3] = 0;
  colorTable->getRGB(hi, &rgb);
  high[0] = colorComponentByte(rgb.r);
  high[1] = colorComponentByte(rgb.g);
  high[2] = colorComponentByte(rgb.b);
  high[3] = 0;
  return true;
}
