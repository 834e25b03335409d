// Type 3 glyphs of the GDI+ device.
#include "engine/gdiplus/GdiplsOutputDev.h"

// Only the count changes; the entries themselves are not visited.
void GdiplsOutputDev::deleteType3Caches() { type3CacheCount = 0; }

// The answer is false for every code, and nothing is recorded, so the end, box and draw methods
// below have no glyph state to work on.
bool GdiplsOutputDev::beginType3Glyph(GfxGraphicsState* state, double x, double y, double dx, double dy,
                                      unsigned int code, const unsigned int* unicode, int unicodeLength) {
  return false;
}

void GdiplsOutputDev::endType3Glyph(GfxGraphicsState* state) {}

void GdiplsOutputDev::setType3GlyphBox(GfxGraphicsState* state, double wx, double wy, double llx, double lly,
                                       double urx, double ury) {}

void GdiplsOutputDev::drawType3Glyph(Type3GlyphCache* cache, Type3GlyphTag* tag, unsigned char* data, double x,
                                     double y) {}
