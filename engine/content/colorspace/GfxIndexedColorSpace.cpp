/*
 * Reads a palette space from its PDF array and converts an index to gray, RGB or CMYK by way of
 * the base space. Parsing builds the object with a zeroed table, fills it from a stream or a
 * string, and lowers indexHigh when the data runs out. The three conversions share mapColorToBase,
 * which picks an entry and scales its bytes to the base's ranges, and then let base do the rest.
 * Entries lie base-component-count bytes apart, and indexHigh is the last usable one.
 */
#include "engine/content/colorspace/GfxIndexedColorSpace.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/stream/Stream.h"

GfxIndexedColorSpace::GfxIndexedColorSpace(GfxColorSpace* base, int indexHigh)
    : base(base), indexHigh(indexHigh) {
  int n = base->getComponentCount();
  lookup = (unsigned char*)memAllocArray((indexHigh + 1) * (n > 0 ? n : 1), 1);
  memset(lookup, 0, (size_t)(indexHigh + 1) * (n > 0 ? n : 1));
}

GfxIndexedColorSpace::~GfxIndexedColorSpace() {
  sharedDecRef(base);
  free(lookup);
}

GfxColorSpace* GfxIndexedColorSpace::copy() {
  // The constructor takes over a reference, so one is added first; both spaces then share base,
  // while each has its own table.
  sharedIncRef(base);
  GfxIndexedColorSpace* other = new GfxIndexedColorSpace(base, indexHigh);
  copyBaseTo(other);
  memcpy(other->lookup, lookup, (size_t)(indexHigh + 1) * base->getComponentCount());
  return other;
}

GfxColorSpace* GfxIndexedColorSpace::parse(PdfArray* array, CrossRefTable* xref, int depth) {
  if (array->getLength() != 4) {
    reportError(errSyntaxError, -1, "Bad Indexed color space");
    return nullptr;
  }
  PdfObject obj;
  // Fetched raw so that a reference reaches GfxColorSpace::parse as a reference, which lets it
  // share the space by object and notice loops.
  array->getRaw(1, &obj);
  GfxColorSpace* base = GfxColorSpace::parse(&obj, xref, depth + 1);
  obj.release();
  // A palette needs colours with at least one component (a Pattern base has none).
  if (base && base->getComponentCount() < 1) {
    sharedDecRef(base);
    base = nullptr;
  }
  if (!base) {
    reportError(errSyntaxError, -1, "Bad Indexed color space (base color space)");
    return nullptr;
  }
  array->get(2, &obj);
  if (!obj.isInt()) {
    reportError(errSyntaxError, -1, "Bad Indexed color space (hival)");
    obj.release();
    sharedDecRef(base);
    return nullptr;
  }
  int indexHigh = obj.getInt();
  obj.release();
  if (indexHigh < 0 || indexHigh > 255) {
    reportError(errSyntaxError, -1, "Bad Indexed color space (invalid indexHigh value)");
    sharedDecRef(base);
    return nullptr;
  }

  int n = base->getComponentCount();
  // From here space owns base, so the failure paths below release space alone.
  GfxIndexedColorSpace* space = new GfxIndexedColorSpace(base, indexHigh);
  array->get(3, &obj);
  if (obj.isStream()) {
    Stream* stream = obj.getStream();
    stream->reset();
    for (int i = 0; i <= indexHigh; ++i) {
      bool shortEntry = false;
      for (int j = 0; j < n; ++j) {
        int c = stream->readChar();
        if (c < 0) {
          reportError(errSyntaxError, -1, "Bad Indexed color space (lookup table stream too short)");
          shortEntry = true;
          c = 0;
        }
        space->lookup[i * n + j] = (unsigned char)c;
      }
      // The incomplete entry is dropped: seven bytes over an RGB base fill entries 0 and 1, entry
      // 2 lacks two bytes, and indexHigh becomes 1.
      if (shortEntry) {
        space->indexHigh = i - 1;
        break;
      }
    }
    stream->close();
  } else if (obj.isString()) {
    ByteString* s = obj.getString();
    if (s->length < (indexHigh + 1) * n) {
      reportError(errSyntaxError, -1, "Bad Indexed color space (lookup table string too short)");
      // Only whole entries count: 700 bytes of RGB give 700 / 3 - 1 = 232, and 2 bytes give -1,
      // which skips the copy and fails below.
      space->indexHigh = s->length / n - 1;
    }
    if (space->indexHigh >= 0) {
      memcpy(space->lookup, s->data, (size_t)(space->indexHigh + 1) * n);
    }
  } else {
    reportError(errSyntaxError, -1, "Bad Indexed color space (lookup table)");
    obj.release();
    sharedDecRef(space);
    return nullptr;
  }
  obj.release();
  // A table that ends inside its first entry holds no colour at all.
  if (space->indexHigh < 0) {
    sharedDecRef(space);
    return nullptr;
  }
  return space;
}

void GfxIndexedColorSpace::mapColorToBase(const GfxColorValue* color, GfxColorValue* baseColor) {
  double lows[gfxColorMaxComps];
  double ranges[gfxColorMaxComps];
  base->defaultRanges(lows, ranges, indexHigh);
  int n = base->getComponentCount();
  // Adding 0.5 rounds to the nearest index. With indexHigh 2, index 7 becomes 7.5 and takes entry
  // 2, and index -3 becomes -2.5 and takes entry 0.
  double x = color->c[0] / 65536.0 + 0.5;
  int i = !(x > 0) ? 0 : x >= indexHigh ? indexHigh : (int)x;
  const unsigned char* entry = lookup + i * n;
  for (int j = 0; j < n; ++j) {
    // Byte 128 over a base range of -100 to 100 gives 128 / 255 * 200 - 100, about 0.39.
    baseColor->c[j] = truncateToComponent(entry[j] / 255.0 * ranges[j] * 65536 + lows[j] * 65536);
  }
}

void GfxIndexedColorSpace::toGray(const GfxColorValue* color, GfxColorComponent* gray) {
  GfxColorValue baseColor = {};
  mapColorToBase(color, &baseColor);
  base->toGray(&baseColor, gray);
}

void GfxIndexedColorSpace::toRGB(const GfxColorValue* color, GfxRGBValue* rgb) {
  GfxColorValue baseColor = {};
  mapColorToBase(color, &baseColor);
  base->toRGB(&baseColor, rgb);
}

void GfxIndexedColorSpace::toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) {
  GfxColorValue baseColor = {};
  mapColorToBase(color, &baseColor);
  base->toCMYK(&baseColor, cmyk);
}

void GfxIndexedColorSpace::defaultColor(GfxColorValue* color) { color->c[0] = 0; }

// The range equals the largest sample value, so by default a sample is its own index, whatever the
// palette's size.
void GfxIndexedColorSpace::defaultRanges(double* lows, double* ranges, int maxImgPixel) {
  lows[0] = 0;
  ranges[0] = maxImgPixel;
}
