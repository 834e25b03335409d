// Images and image masks of the raster device. Not drawn yet: each operation keeps the
// base behaviour, which reads and drops inline image data so the content after it stays in
// step.
#include "engine/raster/device/RasterOutputDev.h"

// Passes on the base class's answer unchanged, so this device adds no condition of its own.
bool RasterOutputDev::acceptImage(GfxGraphicsState* state, GfxImageXObject* image) {
  return OutputDev::acceptImage(state, image);
}

// inlineImg has to reach the base unchanged: inline data sits in the content stream itself, and if
// it were not read past, the interpreter would take image bytes for operators.
void RasterOutputDev::drawImage(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                GfxImageColorTable* colorMap, int* maskColors, bool inlineImg) {
  OutputDev::drawImage(state, stream, width, height, colorMap, maskColors, inlineImg);
}

// A stencil has no colour map; invert is handed on without being applied here.
void RasterOutputDev::drawStencilMask(GfxGraphicsState* state, PdfObject* stream, int width,
                                      int height, bool invert, bool inlineImg) {
  OutputDev::drawStencilMask(state, stream, width, height, invert, inlineImg);
}

// Forwards only, so no soft mask is set in this device's own state by this method.
void RasterOutputDev::setSoftMaskFromStencil(GfxGraphicsState* state, PdfObject* stream,
                                             int width, int height, bool invert,
                                             bool inlineImg) {
  OutputDev::setSoftMaskFromStencil(state, stream, width, height, invert, inlineImg);
}

// The mask has its own stream and size, which may differ from the image's, so both sets of
// dimensions are forwarded in order.
void RasterOutputDev::drawImageWithStencilMask(GfxGraphicsState* state, PdfObject* stream,
                                               int width, int height,
                                               GfxImageColorTable* colorMap,
                                               PdfObject* maskStream, int maskWidth,
                                               int maskHeight, bool maskInvert) {
  OutputDev::drawImageWithStencilMask(state, stream, width, height, colorMap, maskStream,
                                      maskWidth, maskHeight, maskInvert);
}

// Unlike the stencil variant, the mask comes with a colour map of its own, and matte goes through
// as the caller gave it.
void RasterOutputDev::drawImageWithSoftMask(GfxGraphicsState* state, PdfObject* stream,
                                            int width, int height, GfxImageColorTable* colorMap,
                                            PdfObject* maskStream, int maskWidth, int maskHeight,
                                            GfxImageColorTable* maskColorMap,
                                            GfxColorValue* matte) {
  OutputDev::drawImageWithSoftMask(state, stream, width, height, colorMap, maskStream, maskWidth,
                                   maskHeight, maskColorMap, matte);
}
