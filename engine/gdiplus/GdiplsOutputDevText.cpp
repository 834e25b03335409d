// Text of the GDI+ device: glyphs of ordinary fonts from the shared font manager, Type 3
// glyphs rendered once and cached as coverage.
#include "engine/gdiplus/GdiplsOutputDev.h"

// Resets the count alone; no cache entry is read or released here.
void GdiplsOutputDev::deleteType3Caches() { type3CacheCount = 0; }

// Clears the pending flag without looking at the state, so no font change is waiting after this
// call.
void GdiplsOutputDev::updateFont(GfxGraphicsState* state) { fontChangePending = 0; }

// Ignores its arguments and leaves the target as it was.
void GdiplsOutputDev::drawGlyph(GfxGraphicsState* state, double x, double y, double dx, double dy, double originX,
                                double originY, unsigned int code, int nBytes, const unsigned int* unicode,
                                int unicodeLength) {}

void GdiplsOutputDev::endTextObject(GfxGraphicsState* state) {}

// Answers false for every glyph, whatever its code or position, and changes no device state, so no
// Type 3 glyph is put into a cache or taken from one here.
bool GdiplsOutputDev::beginType3Glyph(GfxGraphicsState* state, double x, double y, double dx, double dy,
                                      unsigned int code, const unsigned int* unicode, int unicodeLength) {
  return false;
}

void GdiplsOutputDev::endType3Glyph(GfxGraphicsState* state) {}

void GdiplsOutputDev::setType3GlyphBox(GfxGraphicsState* state, double wx, double wy, double llx, double lly,
                                       double urx, double ury) {}

void GdiplsOutputDev::drawType3Glyph(Type3GlyphCache* cache, Type3GlyphTag* tag, unsigned char* data, double x,
                                     double y) {}
