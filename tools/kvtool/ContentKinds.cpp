/*
 * Counts tiling patterns and images as a page is interpreted. Images are counted and then handed
 * on to the base device, while a pattern's cell is run through the interpreter.
 */
#include "tools/kvtool/ContentKinds.h"

#include "engine/content/interpreter/GfxInterpreter.h"

// The cell's content is run once whatever the tile range and steps, so a pattern repeated 100
// times adds one to patterns.
void ContentKinds::fillTilingPattern(GfxGraphicsState*, GfxInterpreter* interpreter, PdfObject* patternStream,
                                     int, GfxResources* resources, const double* matrix, const double* bbox,
                                     int, int, int, int, double, double) {
  ++patterns;
  interpreter->drawFormContent(patternStream, resources, matrix, bbox, false, false, nullptr, false, false,
                               false, nullptr, nullptr);
}

void ContentKinds::drawImage(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                             GfxImageColorTable* colorMap, int* maskColors, bool inlineImg) {
  ++images;
  OutputDev::drawImage(state, stream, width, height, colorMap, maskColors, inlineImg);
}

// A stencil mask counts as an image, so it also rules out vectorOnly.
void ContentKinds::drawStencilMask(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                                   bool invert, bool inlineImg) {
  ++images;
  OutputDev::drawStencilMask(state, stream, width, height, invert, inlineImg);
}
