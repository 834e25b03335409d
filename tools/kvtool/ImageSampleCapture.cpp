/*
 * Stands in for a drawing device: the callbacks for coloured images all feed one routine, which
 * records the first image's matrix and format, decodes its samples to RGB and only counts the
 * later ones. Stencil masks go to the counter of other marks. The one-to-one test reads what was
 * recorded, so it has an answer only after a page has been rendered.
 */
#include "tools/kvtool/ImageSampleCapture.h"

#include <cmath>

#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/colorspace/GfxImageColorTable.h"
#include "engine/core/stream/ImageSampleReader.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/Stream.h"

namespace {

// Maps a component where 0x10000 is full intensity to a byte, rounding to nearest: 0x8000 gives
// (32768 * 255 + 32768) >> 16 = 128. Values outside the range are clamped to 0 or 255.
unsigned char colorToByte(GfxColorComponent v) {
  long long b = ((long long)v * 255 + 0x8000) >> 16;
  return (unsigned char)(b < 0 ? 0 : b > 255 ? 255 : b);
}

}  // namespace

bool ImageSampleCapture::coversPageOneToOne(int pageWidth, int pageHeight, double tolerance) const {
  // PDF images fill the unit square with their first row at y = 1. For a 600 x 800 page the matrix
  // must be [600 0 0 -800 0 800], which takes y = 1 to -800 + 800 = 0, the top.
  if (imageCount < 1 || image.width != pageWidth || image.height != pageHeight) return false;
  // In top-down device space the image's first row lies at the top of the page.
  const double want[6] = {(double)pageWidth, 0, 0, -(double)pageHeight, 0, (double)pageHeight};
  for (int i = 0; i < 6; ++i) {
    if (std::fabs(image.ctm[i] - want[i]) > tolerance) return false;
  }
  return true;
}

void ImageSampleCapture::capture(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                 GfxImageColorTable* colorMap, bool masked, bool inlineImg) {
  // Counted before any early return, so a first image that cannot be decoded still holds the slot
  // and no later image replaces it.
  ++imageCount;
  bool first = imageCount == 1;
  if (first) {
    image = Image();
    image.width = width;
    image.height = height;
    for (int i = 0; i < 6; ++i) image.ctm[i] = state->ctm[i];
    image.masked = masked;
    image.inlineImg = inlineImg;
    if (colorMap) {
      image.componentCount = colorMap->getComponentCount();
      image.bits = colorMap->getBits();
      image.colorSpaceKind = colorMap->getColorSpace() ? colorMap->getColorSpace()->getKind() : -1;
    }
  }
  if (!colorMap || !stream) return;
  // An inline image's data must be read in any case so that the content after it stays in
  // step; the base class does that for the images that are not kept.
  if (!first) {
    OutputDev::drawImage(state, stream, width, height, colorMap, nullptr, inlineImg);
    return;
  }
  // A referenced stream is fetched into this local object, while a direct one stays the caller's;
  // obj points at whichever applies. Only the local one is released, after the samples are read.
  PdfObject fetched;
  PdfObject* obj = stream;
  if (stream->isRef()) obj = stream->fetch(xref, &fetched);
  if (obj && obj->isStream()) {
    Stream* str = obj->getStream();
    str->reset();
    int nComps = colorMap->getComponentCount();
    ImageSampleReader reader(str, width, nComps, colorMap->getBits());
    // Computed in 64 bits so that large dimensions do not overflow an int. Above 256 MB nothing is
    // decoded: 10000 x 9000 needs 270,000,000 bytes, over the 268,435,456 allowed.
    long long total = (long long)width * height * 3;
    if (reader.isOk() && total <= (256LL << 20)) {
      // Zero-filled, so the rows that a short stream does not deliver stay black.
      image.rgb.assign((size_t)total, 0);
      int row = 0;
      for (; row < height; ++row) {
        unsigned char* line = reader.nextLine();
        if (!line) break;
        unsigned char* out = &image.rgb[(size_t)row * width * 3];
        for (int x = 0; x < width; ++x, out += 3) {
          GfxRGBValue rgb;
          // A line holds one entry per component, pixel after pixel: with 3 components, pixel 2
          // starts at entry 6.
          colorMap->getRGB(line + (size_t)x * nComps, &rgb);
          out[0] = colorToByte(rgb.r);
          out[1] = colorToByte(rgb.g);
          out[2] = colorToByte(rgb.b);
        }
      }
      // After an early break row is the number of lines delivered, so complete is true only when
      // the loop reached height.
      image.rowsRead = row;
      image.complete = row == height;
    }
    str->close();
  }
  fetched.release();
}

void ImageSampleCapture::drawImage(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                   GfxImageColorTable* colorMap, int* maskColors, bool inlineImg) {
  capture(state, stream, width, height, colorMap, maskColors != nullptr, inlineImg);
}

void ImageSampleCapture::drawStencilMask(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                         bool invert, bool inlineImg) {
  ++otherMarks;
  OutputDev::drawStencilMask(state, stream, width, height, invert, inlineImg);
}

void ImageSampleCapture::drawImageWithStencilMask(GfxGraphicsState* state, PdfObject* stream, int width,
                                                  int height, GfxImageColorTable* colorMap, PdfObject*, int,
                                                  int, bool) {
  // The mask's own samples are not read; the image is just flagged as masked. This callback has no
  // inline flag to pass on, hence false.
  capture(state, stream, width, height, colorMap, true, false);
}

void ImageSampleCapture::drawImageWithSoftMask(GfxGraphicsState* state, PdfObject* stream, int width,
                                               int height, GfxImageColorTable* colorMap, PdfObject*, int, int,
                                               GfxImageColorTable*, GfxColorValue*) {
  capture(state, stream, width, height, colorMap, true, false);
}
