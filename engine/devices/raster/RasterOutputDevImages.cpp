// Images and image masks: which images are drawn at all, reading their samples, the masks
// that masked images need, and the choice between the rasterizer's cached, direct and plain
// image operations. The row sources and conversions are in RasterOutputDevImageRows.cpp.

#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/colorspace/GfxICCBasedColorSpace.h"
#include "engine/content/colorspace/GfxImageColorTable.h"
#include "engine/content/font/GfxFont.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/graphics/GfxImageXObject.h"
#include "engine/core/base/Memory.h"
#include "engine/core/cache/RasterImageCache.h"
#include "engine/core/cache/RasterImageCacheEntry.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/stream/ImageSampleReader.h"
#include "engine/core/stream/Stream.h"
#include "engine/devices/raster/RasterCachedImages.h"
#include "engine/devices/raster/RasterImageKey.h"
#include "engine/devices/raster/RasterImageRowData.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterClipRegion.h"
#include "engine/rasterizer/Rasterizer.h"

namespace {

// JPX images (or their soft masks) with more samples than this are refused before decoding.
const long long maxJpxSamples = 104857600;
// Masks and masked images smaller than this on either side skip the image cache.
const int minCachedSide = 32;

// The samples of one image or mask for the length of one drawing call.
class ImageSamples {
public:
  ImageSampleReader* reader = nullptr;

  ImageSamples() = default;
  ImageSamples(const ImageSamples&) = delete;
  ImageSamples& operator=(const ImageSamples&) = delete;
  ~ImageSamples() { close(); }

  // An image XObject comes as a reference (or a held writer object) and is fetched; an inline
  // image comes as the content's own stream, read where it stands.
  bool open(CrossRefTable* xref, PdfObject* image, int width, int comps, int bits) {
    close();
    opened = {xref, image, width, comps, bits};
    if (image->isStream()) {
      str = image->getStream();
    } else {
      image->fetch(xref, &local);
      if (!local.isStream()) {
        local.release();
        return false;
      }
      str = local.getStream();
    }
    if (!str) return false;
    reader = new ImageSampleReader(str, width, comps, bits);
    str->reset();
    return reader->isOk();
  }

  void close() {
    delete reader;
    reader = nullptr;
    if (str) str->close();
    str = nullptr;
    local.release();
  }

  // Opens the last image again, from its first row.
  bool reopen() { return open(opened.xref, opened.image, opened.width, opened.comps, opened.bits); }

  // Reads the rows from y up to h so that an inline image's data is wholly consumed.
  void readRest(int y, int h) {
    if (!reader) return;
    for (; y < h; ++y) {
      if (!reader->nextLine()) break;
    }
  }

private:
  Stream* str = nullptr;
  PdfObject local;
  struct {
    CrossRefTable* xref;
    PdfObject* image;
    int width, comps, bits;
  } opened = {};
};

// Draws an image's rows (source over data, whose reader is samples'): through the reduced-copy
// road when reduced, entry keeping the copy when there is one, else or where that road does
// not serve through the plain road. rereadable: the rows can be read again (an inline image's
// rows are the content's own and are read once).
void drawImageRows(Rasterizer* r, RasterImageRowSource source, ImageRowData* data, ImageSamples* samples,
                   bool rereadable, RasterPixelMode srcMode, bool srcAlpha, const double* mat,
                   RasterImageCacheEntry* entry, bool reduced, bool interpolate) {
  int w = data->width, h = data->height;
  int rc = reduced ? drawImageCached(r, source, data, srcMode, srcAlpha, w, h, mat, entry, interpolate) : -1;
  if (rc != 0 && data->y > 0) {
    // A road that took rows before it gave up leaves the plain road a fresh start; rows that
    // cannot be read again are not drawn twice.
    if (rereadable && samples->reopen()) {
      data->reader = samples->reader;
      data->y = 0;
    } else {
      rc = 0;
    }
  }
  if (rc != 0) r->drawImage(source, data, srcMode, srcAlpha, w, h, mat);
}

// The document object an image stands for: its reference, or for an object the writers hold
// the object it was loaded from; 0 when neither.
int imageObjectNumber(PdfObject* image) {
  if (image->isRef()) return image->getRefNum();
  if (image->isXPDObj() && xpdObjOrigRefHook) {
    PdfRef ref;
    if (xpdObjOrigRefHook(image->getXPDObj(), &ref)) return ref.num;
  }
  return 0;
}

GfxColorSpace* effectiveSpace(GfxColorSpace* space) {
  if (space->getKind() == gfxColorSpaceICCBased) return ((GfxICCBasedColorSpace*)space)->alt;
  return space;
}

// Every component decodes as exactly [0 1].
bool decodeIsUnit(const GfxImageColorTable* table) {
  for (int i = 0; i < table->componentCount; ++i) {
    if (table->decodeMin[i] != 0 || table->decodeSpan[i] != 1) return false;
  }
  return true;
}

RasterPixelMode sourceMode(RasterPixelMode colorMode) { return colorMode == mono1 ? mono8 : colorMode; }

// A grey lookup of every sample value of a one-component mask table (256 entries).
unsigned char* greyLookup(GfxImageColorTable* table) {
  return RasterOutputDev::makeSampleLookup(table, mono8);
}

// The samples an image of that table carries, exactly, for the JPX size test.
bool jpxTooLarge(const GfxImageXObject* image) {
  if (!image || image->compression != 4) return false;
  long long comps = image->colorTable ? image->colorTable->getComponentCount() : 1;
  return comps * image->width * image->height > maxJpxSamples;
}

}  // namespace

// ---------------------------------------------------------------- keys and the cache

bool RasterOutputDev::imageKey(PdfObject* image, int variant, int* key) {
  return ::imageKey(imageObjectNumber(image), variant, key);
}

RasterImageCacheEntry* RasterOutputDev::imageCacheEntry(PdfObject* image, int variant, int w, int h,
                                                        int bitsPerPixel) {
  int key;
  if (!imageCache || !imageKey(image, variant, &key)) return nullptr;
  return imageCache->getEntry(key, w, h, bitsPerPixel);
}

void RasterOutputDev::imageMatrix(GfxGraphicsState* state, double* mat) {
  const double* c = state->ctm;
  mat[0] = c[0];
  mat[1] = c[1];
  mat[2] = -c[2];
  mat[3] = -c[3];
  mat[4] = c[2] + c[4];
  mat[5] = c[3] + c[5];
}

// ---------------------------------------------------------------- slots

namespace {

// The /Interpolate of the image acceptImage last passed on this thread: the interpreter asks
// acceptImage and then draws that image at once, on the same thread.
thread_local bool imageInterpolates = false;

}  // namespace

bool RasterOutputDev::acceptImage(GfxGraphicsState*, GfxImageXObject* image) {
  imageInterpolates = image->interpolate != 0;
  if (image->inlineImage || image->imageMask) return true;
  if (jpxTooLarge(image)) return false;
  if (image->hasSoftMask && jpxTooLarge(image->mask)) return false;
  return true;
}

void RasterOutputDev::drawStencilMask(GfxGraphicsState* state, PdfObject* stream, int w, int h, bool invert,
                                      bool inlineImg) {
  if (!inlineImg && state->fillColorSpace && state->fillColorSpace->isNonMarking()) return;
  double mat[6];
  imageMatrix(state, mat);
  if (!inlineImg && !rasterizer->isImageVisible(mat)) return;
  bool inGlyph = type3GlyphStack != nullptr;
  if (!inlineImg && !inGlyph && w >= minCachedSide && h >= minCachedSide) {
    if (RasterImageCacheEntry* entry = imageCacheEntry(stream, 0, w, h, 1)) {
      int r = fillImageMaskCached(rasterizer, xref, stream, w, h, mat, invert, entry);
      entry->release();
      if (r == 0) return;
    }
  }
  ImageSamples samples;
  bool opened = samples.open(xref, stream, w, 1, 1);
  StencilRowData data = {samples.reader, (unsigned char)(invert ? 0 : 1), w, h, 0};
  if (opened) rasterizer->fillImageMask(&stencilRow, &data, w, h, mat, inGlyph);
  if (inlineImg) samples.readRest(data.y, h);
}

void RasterOutputDev::setSoftMaskFromStencil(GfxGraphicsState* state, PdfObject* stream, int w, int h,
                                             bool invert, bool inlineImg) {
  ImageSamples samples;
  bool opened = samples.open(xref, stream, w, 1, 1);
  double mat[6];
  imageMatrix(state, mat);
  StencilRowData data = {samples.reader, (unsigned char)(invert ? 0 : 1), w, h, 0};
  RasterBitmap* mask = new RasterBitmap(bitmap->width, bitmap->height, 1, mono8, false, true);
  {
    Rasterizer maskRasterizer(mask, 1, (const RasterHalftoneParams*)nullptr, nullptr);
    const RasterPixelColor clearColor = {0, 0, 0};
    const RasterPixelColor paint = {255, 255, 255};
    maskRasterizer.clear(clearColor);
    maskRasterizer.setFillColor(paint);
    if (opened) maskRasterizer.fillImageMask(&stencilRow, &data, w, h, mat, false);
  }
  // The mask's data is consumed like any other inline image's.
  if (inlineImg) samples.readRest(data.y, h);
  samples.close();
  rasterizer->setSoftMask(mask);
}

void RasterOutputDev::drawImage(GfxGraphicsState* state, PdfObject* stream, int w, int h,
                                GfxImageColorTable* colorTable, int* maskColors, bool inlineImg) {
  double mat[6];
  imageMatrix(state, mat);
  if (!inlineImg && !rasterizer->isImageVisible(mat)) return;
  int comps = colorTable->getComponentCount();
  int bits = colorTable->getBits();
  bool aaClip = rasterizer->vectorAntialias && rasterizer->state->clip->length > 0;
  RasterImageCacheEntry* entry = nullptr;
  if (!inlineImg) entry = imageCacheEntry(stream, colorMode + (aaClip ? 16 : 0), w, h, comps * 8);
  RasterPixelMode srcMode = sourceMode(colorMode);
  int kind = effectiveSpace(colorTable->colorSpace)->getKind();
  bool plain = !inlineImg && !maskColors && !aaClip;

  if (plain && bits == 8 && (colorMode == rgb8 || colorMode == bgr8) && (comps == 3 || comps == 4) &&
      kind <= gfxColorSpaceDeviceCMYK && decodeIsUnit(colorTable)) {
    if (drawColorImageDirect(rasterizer, xref, stream, w, h, mat, comps, state->transfer, entry,
                             imageInterpolates) == 0) {
      if (entry) entry->release();
      return;
    }
  }

  unsigned char* lookup = makeSampleLookup(colorTable, colorMode);
  if (plain && lookup && (bits == 1 || bits == 4 || bits == 8) && kind < gfxColorSpaceSeparation) {
    if (drawLookupImageDirect(rasterizer, xref, stream, w, h, mat, srcMode, lookup, bits, entry,
                              imageInterpolates) == 0) {
      if (entry) entry->release();
      free(lookup);
      return;
    }
  }
  bool srcAlpha = maskColors != nullptr;
  if (entry && drawImageCached(rasterizer, nullptr, nullptr, srcMode, srcAlpha, w, h, mat, entry,
                               imageInterpolates) == 0) {
    entry->release();
    free(lookup);
    return;
  }

  ImageSamples samples;
  bool opened = samples.open(xref, stream, w, comps, bits);
  ImageRowData data = {samples.reader,
                       colorTable,
                       lookup,
                       maskColors,
                       colorMode,
                       w,
                       h,
                       0,
                       lookup ? directNone : directConversionFor(colorTable, colorMode)};
  RasterImageRowSource source = maskColors ? &keyedImageRow : &imageRow;
  if (opened) {
    // The reduced-copy road whether or not an entry keeps the copy, so that a page comes out
    // the same drawn with the document's image cache or without one; the plain road takes
    // the targets that road does not serve.
    drawImageRows(rasterizer, source, &data, &samples, !inlineImg, srcMode, srcAlpha, mat, entry, true,
                  imageInterpolates);
  }
  if (inlineImg) samples.readRest(data.y, h);
  free(lookup);
  samples.close();
  if (entry) entry->release();
}

void RasterOutputDev::drawImageWithStencilMask(GfxGraphicsState* state, PdfObject* stream, int w, int h,
                                               GfxImageColorTable* colorTable, PdfObject* maskStream, int mw,
                                               int mh, bool maskInvert) {
  double mat[6];
  imageMatrix(state, mat);
  if (!rasterizer->isImageVisible(mat)) return;
  // Images of this size take the reduced-copy roads, with an entry to keep the copy when the
  // document has an image cache and without one otherwise, so that both draw the same pixels.
  bool reducedRoads = w >= minCachedSide && h >= minCachedSide;

  // A mask finer than the image, or an image larger than the page, goes through a soft mask
  // at device resolution instead of a mask bitmap of the image's size.
  if (mw > w || mh > h || w > bitmap->width || h > bitmap->height) {
    PdfObject decode;
    decode.makeArray(xref);
    PdfObject v0, v1;
    decode.getArray()->add(v0.makeInt(maskInvert ? 0 : 1));
    decode.getArray()->add(v1.makeInt(maskInvert ? 1 : 0));
    GfxImageColorTable* maskTable =
        new GfxImageColorTable(1, &decode, GfxColorSpace::getDevice(xref, gfxColorSpaceDeviceGray));
    decode.release();
    if (maskTable->isValid) {
      drawImageWithSoftMask(state, stream, w, h, colorTable, maskStream, mw, mh, maskTable, nullptr);
    }
    sharedDecRef(maskTable);
    return;
  }

  int comps = colorTable->getComponentCount();
  int bits = colorTable->getBits();
  RasterPixelMode srcMode = sourceMode(colorMode);
  RasterImageCacheEntry* entry = reducedRoads ? imageCacheEntry(stream, colorMode, w, h, comps * 8) : nullptr;
  if (entry && drawImageCached(rasterizer, nullptr, nullptr, srcMode, true, w, h, mat, entry,
                               imageInterpolates) == 0) {
    entry->release();
    return;
  }

  // The mask stretched over a mono1 bitmap of the image's size (at most the page's size).
  RasterBitmap* maskBitmap = new RasterBitmap(w, h, 1, mono1, false, true);
  {
    Rasterizer maskRasterizer(maskBitmap, 0, (const RasterHalftoneParams*)nullptr, cancel);
    const RasterPixelColor clearColor = {0, 0, 0};
    const RasterPixelColor paint = {255, 255, 255};
    maskRasterizer.clear(clearColor);
    maskRasterizer.setFillColor(paint);
    double mmat[6] = {(double)w, 0, 0, (double)h, 0, 0};
    bool done = false;
    if (reducedRoads) {
      if (RasterImageCacheEntry* mentry = imageCacheEntry(maskStream, 0, mw, mh, 1)) {
        done = fillImageMaskCached(&maskRasterizer, xref, maskStream, mw, mh, mmat, maskInvert, mentry) == 0;
        mentry->release();
      }
    }
    if (!done) {
      ImageSamples maskSamples;
      if (maskSamples.open(xref, maskStream, mw, 1, 1)) {
        StencilRowData mdata = {maskSamples.reader, (unsigned char)(maskInvert ? 0 : 1), mw, mh, 0};
        maskRasterizer.fillImageMask(&stencilRow, &mdata, mw, mh, mmat, false);
      }
    }
  }

  ImageSamples samples;
  unsigned char* lookup = makeSampleLookup(colorTable, colorMode);
  if (samples.open(xref, stream, w, comps, bits)) {
    MaskedImageRowData data = {{samples.reader, colorTable, lookup, nullptr, colorMode, w, h, 0,
                                lookup ? directNone : directConversionFor(colorTable, colorMode)},
                               maskBitmap,
                               1};
    drawImageRows(rasterizer, &maskedImageRow, &data, &samples, true, srcMode, true, mat, entry, reducedRoads,
                  imageInterpolates);
  }
  delete maskBitmap;
  free(lookup);
  samples.close();
  if (entry) entry->release();
}

void RasterOutputDev::drawImageWithSoftMask(GfxGraphicsState* state, PdfObject* stream, int w, int h,
                                            GfxImageColorTable* colorTable, PdfObject* maskStream, int mw,
                                            int mh, GfxImageColorTable* maskColorTable,
                                            GfxColorValue* matte) {
  double mat[6];
  imageMatrix(state, mat);
  if (!rasterizer->isImageVisible(mat)) return;
  // As for stencil-masked images: the reduced-copy roads with or without an entry.
  bool reducedRoads = w >= minCachedSide && h >= minCachedSide;
  int comps = colorTable->getComponentCount();
  int bits = colorTable->getBits();
  int maskComps = maskColorTable->getComponentCount();
  int maskBits = maskColorTable->getBits();
  RasterPixelMode srcMode = sourceMode(colorMode);

  // A small image with a mask of its own size is drawn with an alpha row per image row.
  if (mw == w && mh == h && !matte && w < minCachedSide && h < minCachedSide) {
    RasterBitmap* maskBitmap = new RasterBitmap(w, h, 1, mono8, false, true);
    memset(maskBitmap->data, 0, (size_t)w * h);  // rows the data leaves out stay transparent
    unsigned char* maskLookup = greyLookup(maskColorTable);
    ImageSamples maskSamples;
    if (maskLookup && maskSamples.open(xref, maskStream, mw, maskComps, maskBits)) {
      for (int y = 0; y < mh; ++y) {
        unsigned char* s = maskSamples.reader->nextLine();
        if (!s) break;
        unsigned char* row = maskBitmap->row(y);
        for (int x = 0; x < mw; ++x) row[x] = maskLookup[s[x]];
      }
    }
    maskSamples.close();
    free(maskLookup);
    ImageSamples samples;
    unsigned char* lookup = makeSampleLookup(colorTable, colorMode);
    if (samples.open(xref, stream, w, comps, bits)) {
      MaskedImageRowData data = {{samples.reader, colorTable, lookup, nullptr, colorMode, w, h, 0,
                                  lookup ? directNone : directConversionFor(colorTable, colorMode)},
                                 maskBitmap,
                                 8};
      drawImageRows(rasterizer, &maskedImageRow, &data, &samples, true, srcMode, true, mat, nullptr, false,
                    imageInterpolates);
    }
    delete maskBitmap;
    free(lookup);
    return;
  }

  // The mask and the matte hold only for this image: a level of their own, whose restore
  // also brings back a soft mask the content had installed before.
  rasterizer->saveState();
  if (matte) {
    RasterPixelColor matteColor;
    convertColor(colorTable->colorSpace, matte, colorMode, matteColor);
    rasterizer->setMatteColor(&matteColor);
  }

  // The soft mask: the mask drawn as a grey image over the image's area of the page.
  RasterBitmap* softMask = new RasterBitmap(bitmap->width, bitmap->height, 1, mono8, false, true);
  RasterImageCacheEntry* mentry = nullptr;
  {
    Rasterizer maskRasterizer(softMask, vectorAntialias, (const RasterHalftoneParams*)nullptr, cancel);
    const RasterPixelColor clearColor = {0, 0, 0};
    maskRasterizer.clear(clearColor);
    bool done = false;
    if (reducedRoads) {
      mentry = imageCacheEntry(maskStream, 1, mw, mh, 8);  // null without a cache
      if (maskComps == 1 && (maskBits == 1 || maskBits == 8)) {
        unsigned char* maskLookup = greyLookup(maskColorTable);
        done = drawLookupImageDirect(&maskRasterizer, xref, maskStream, mw, mh, mat, mono8, maskLookup,
                                     maskBits, mentry) == 0;
        free(maskLookup);
      }
      if (!done && mentry) {
        done = drawImageCached(&maskRasterizer, nullptr, nullptr, mono8, false, mw, mh, mat, mentry) == 0;
      }
    }
    if (!done) {
      ImageSamples maskSamples;
      unsigned char* maskLookup = greyLookup(maskColorTable);
      if (maskSamples.open(xref, maskStream, mw, maskComps, maskBits)) {
        ImageRowData mdata = {maskSamples.reader, maskColorTable, maskLookup, nullptr, mono8, mw, mh, 0,
                              directNone};
        drawImageRows(&maskRasterizer, &imageRow, &mdata, &maskSamples, true, mono8, false, mat, mentry,
                      reducedRoads, false);
      }
      free(maskLookup);
    }
  }
  rasterizer->setSoftMask(softMask);

  // The image through it.
  RasterImageCacheEntry* entry = nullptr;
  bool skip = false;
  if (reducedRoads) {
    entry = imageCacheEntry(stream, srcMode + 16, w, h, colorMode == rgb8 || colorMode == bgr8 ? 24 : 8);
    if (renderAborted(cancel)) {
      skip = true;
    } else if (entry && drawImageCached(rasterizer, nullptr, nullptr, srcMode, false, w, h, mat, entry,
                                        imageInterpolates) == 0) {
      skip = true;
    }
  }
  if (!skip) {
    ImageSamples samples;
    unsigned char* lookup = makeSampleLookup(colorTable, colorMode);
    if (samples.open(xref, stream, w, comps, bits)) {
      ImageRowData data = {samples.reader,
                           colorTable,
                           lookup,
                           nullptr,
                           colorMode,
                           w,
                           h,
                           0,
                           lookup ? directNone : directConversionFor(colorTable, colorMode)};
      drawImageRows(rasterizer, &imageRow, &data, &samples, true, srcMode, false, mat, entry, reducedRoads,
                    imageInterpolates);
    }
    free(lookup);
  }
  rasterizer->restoreState();
  if (mentry) mentry->release();
  if (entry) entry->release();
}
