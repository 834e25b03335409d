/*
 * Turns image samples into colours by table lookup, so that decode arithmetic, palette reads and
 * tint functions run once per possible sample value instead of once per pixel. The constructor
 * fills the tables through build, and the getters then only read them. Indexed and Separation
 * images get a second set of tables with colours of the base or alternate space, which then does
 * the final conversion; other spaces use one table per component and convert the colour
 * themselves.
 */
#include "engine/content/colorspace/GfxImageColorTable.h"

#include <cstdlib>

#include "engine/content/function/Function.h"
#include "engine/content/colorspace/GfxIndexedColorSpace.h"
#include "engine/content/colorspace/GfxSeparationColorSpace.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"

GfxImageColorTable::GfxImageColorTable(int bitsPerComponent, PdfObject* decode, GfxColorSpace* colorSpace)
    : colorSpace(colorSpace),
      bitsPerComponent(bitsPerComponent),
      componentCount(0),
      baseColorSpace(nullptr),
      baseComponentCount(0),
      isValid(1),
      maxPixel(0) {
  // The pointers must be null before build runs, because it can fail before allocating and the
  // destructor frees all slots.
  for (int i = 0; i < gfxColorMaxComps; ++i) {
    componentTables[i] = nullptr;
    baseTables[i] = nullptr;
    decodeMin[i] = 0;
    decodeSpan[i] = 0;
  }
  // On failure componentCount is still 0 and baseColorSpace null, so a lookup writes no
  // components.
  isValid = build(decode) ? 1 : 0;
}

GfxImageColorTable::~GfxImageColorTable() {
  // Drops the reference taken over by the constructor. baseColorSpace is borrowed from this space
  // and has no reference of its own to release.
  sharedDecRef(colorSpace);
  for (int i = 0; i < gfxColorMaxComps; ++i) {
    free(componentTables[i]);
    free(baseTables[i]);
  }
}

bool GfxImageColorTable::build(PdfObject* decode) {
  // Samples wider than 8 bits arrive reduced to one byte. Widths below 1 describe no samples.
  if (bitsPerComponent < 1) return false;
  // The largest sample value, and so the last table index: 1 bit gives 1, 4 bits give 15, 16 bits
  // give 255.
  maxPixel = bitsPerComponent > 8 ? 255 : (1 << bitsPerComponent) - 1;
  int spaceComps = colorSpace->getComponentCount();
  if (spaceComps < 0 || spaceComps > gfxColorMaxComps) return false;

  if (!decode || decode->isNull()) {
    componentCount = spaceComps;
    colorSpace->defaultRanges(decodeMin, decodeSpan, maxPixel);
  } else if (decode->isArray()) {
    // Counts whole min, max pairs, so an odd trailing element is ignored. For three components,
    // four numbers are too few and fail, while eight draw a warning and the last pair is skipped.
    int n = decode->getArray()->getLength() / 2;
    if (n < spaceComps) return false;
    if (n > spaceComps) {
      reportError(errSyntaxWarning, -1, "Too many elements in Decode array");
      n = spaceComps;
    }
    for (int i = 0; i < n; ++i) {
      PdfObject lo, hi;
      decode->getArray()->get(2 * i, &lo);
      decode->getArray()->get(2 * i + 1, &hi);
      bool nums = lo.isNum() && hi.isNum();
      if (nums) {
        decodeMin[i] = lo.getNum();
        // The span is signed, which is how inverted images work: Decode [1 0] gives min 1 and span
        // -1, so sample 0 maps to 0x10000 and the largest sample to 0.
        decodeSpan[i] = hi.getNum() - lo.getNum();
      }
      lo.release();
      hi.release();
      if (!nums) return false;
    }
    componentCount = n;
  } else {
    return false;
  }

  for (int i = 0; i < componentCount; ++i) {
    componentTables[i] = (GfxColorComponent*)memAllocArray(maxPixel + 1, sizeof(GfxColorComponent));
    for (int j = 0; j <= maxPixel; ++j) {
      // Sample 128 of 255 with range 0..1 gives 32896.5, truncated to 32896.
      componentTables[i][j] =
          truncateToComponent((j * decodeSpan[i] / maxPixel) * 65536 + decodeMin[i] * 65536);
    }
  }

  int kind = colorSpace->getKind();
  if (kind == gfxColorSpaceIndexed) {
    GfxIndexedColorSpace* indexed = (GfxIndexedColorSpace*)colorSpace;
    // The base space stays alive through the reference held on colorSpace.
    baseColorSpace = indexed->base;
    baseComponentCount = baseColorSpace->getComponentCount();
    int high = indexed->indexHigh;
    double lows[gfxColorMaxComps];
    double spans[gfxColorMaxComps];
    baseColorSpace->defaultRanges(lows, spans, high);
    for (int k = 0; k < baseComponentCount; ++k) {
      baseTables[k] = (GfxColorComponent*)memAllocArray(maxPixel + 1, sizeof(GfxColorComponent));
    }
    for (int j = 0; j <= maxPixel; ++j) {
      double x = j * decodeSpan[0] / maxPixel + decodeMin[0] + 0.5;
      // The 0.5 added above rounds to the nearest entry, and the result is held within 0..high so
      // that a Decode array cannot lead past the palette. With high 3, a decoded 2 gives 2.5 and
      // entry 2, while a decoded 7 gives entry 3. The negated test also sends not-a-number to
      // entry 0.
      int index = !(x > 0) ? 0 : x >= high ? high : (int)x;
      for (int k = 0; k < baseComponentCount; ++k) {
        // The palette stores the base components of one entry side by side; byte 0 maps to the low
        // end of the component's range and 255 to its high end.
        baseTables[k][j] = truncateToComponent(
            indexed->lookup[index * baseComponentCount + k] / 255.0 * spans[k] * 65536 + lows[k] * 65536);
      }
    }
  } else if (kind == gfxColorSpaceSeparation) {
    GfxSeparationColorSpace* separation = (GfxSeparationColorSpace*)colorSpace;
    baseColorSpace = separation->alt;
    baseComponentCount = baseColorSpace->getComponentCount();
    for (int k = 0; k < baseComponentCount; ++k) {
      baseTables[k] = (GfxColorComponent*)memAllocArray(maxPixel + 1, sizeof(GfxColorComponent));
    }
    for (int j = 0; j <= maxPixel; ++j) {
      double in[functionMaxInputs] = {0};
      double out[functionMaxOutputs] = {0};
      // The tint is the decoded sample as a real number, not a fixed-point component, because the
      // function works on doubles.
      in[0] = j * decodeSpan[0] / maxPixel + decodeMin[0];
      separation->func->transform(in, out);
      for (int k = 0; k < baseComponentCount; ++k) {
        baseTables[k][j] = truncateToComponent(out[k] * 65536);
      }
    }
  }
  return true;
}

// Reads one byte of pixel for Indexed and Separation images, otherwise one byte per component. The
// colour belongs to baseColorSpace if that is set, so the caller must convert it with the same
// space.
void GfxImageColorTable::lookupColor(const unsigned char* pixel, GfxColorValue* color) {
  // Samples above the table (only a misbehaving reader makes them) take the last entry.
  if (baseColorSpace) {
    int p = pixel[0] > maxPixel ? maxPixel : pixel[0];
    for (int k = 0; k < baseComponentCount; ++k) color->c[k] = baseTables[k][p];
  } else {
    for (int i = 0; i < componentCount; ++i) {
      int p = pixel[i] > maxPixel ? maxPixel : pixel[i];
      color->c[i] = componentTables[i][p];
    }
  }
}

void GfxImageColorTable::getGray(const unsigned char* pixel, GfxColorComponent* gray) {
  // Zeroed because lookupColor writes only the components that have tables.
  GfxColorValue color = {};
  lookupColor(pixel, &color);
  (baseColorSpace ? baseColorSpace : colorSpace)->toGray(&color, gray);
}

void GfxImageColorTable::getRGB(const unsigned char* pixel, GfxRGBValue* rgb) {
  GfxColorValue color = {};
  lookupColor(pixel, &color);
  (baseColorSpace ? baseColorSpace : colorSpace)->toRGB(&color, rgb);
}
