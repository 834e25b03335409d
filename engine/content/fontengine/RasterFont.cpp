/*
 * Sizes a font program for one matrix and serves its glyph bitmaps, from the glyph cache where it
 * can. getGlyph turns a quarter-pixel phase into an offset in eighths, looks that up, and on a
 * miss has the subclass's makeGlyph render it; glyphImage repackages the result for the
 * rasterizer. The bounds start at zero and must be filled in before setGlyphCache, whose box also
 * steers phaseOffset.
 */
#include "engine/content/fontengine/RasterFont.h"

#include <cmath>
#include <cstring>

#include "engine/content/fontengine/RasterFontFile.h"
#include "engine/rasterizer/RasterGlyphImage.h"

namespace {
// Glyph boxes beyond these are never cached.
const int maxCachedGlyphBytes = 0x20000;
const int maxCachedGlyphSide = 4096;
// Glyphs up to this height keep quarter-pixel positions.
const int maxSubpixelHeight = 50;
}  // namespace

RasterFont::RasterFont(RasterFontFile* fontFile, const double* matrix, const double* textMatrix,
                       bool antialias)
    : refCount(1),
      fontFile(fontFile),
      antialias(antialias ? 1 : 0),
      xMin(0),
      yMin(0),
      xMax(0),
      yMax(0),
      glyphCache(nullptr),
      glyphWidth(0),
      glyphHeight(0),
      glyphSize(0) {
  fontFile->incRef();
  memcpy(this->matrix, matrix, sizeof this->matrix);
  // A matrix of 12, 0, 0, -12 has determinant -144, giving 12; a non-finite result becomes 0.
  pixelSize = std::sqrt(std::fabs(matrix[0] * matrix[3] - matrix[1] * matrix[2]));
  if (!std::isfinite(pixelSize)) pixelSize = 0;
  memcpy(this->textMatrix, textMatrix, sizeof this->textMatrix);
}

RasterFont::~RasterFont() { fontFile->decRef(); }

void RasterFont::setGlyphCache(RasterGlyphCache* cache) {
  // Worked in 64 bits so that extreme bounds cannot wrap before the limits are tested. Bounds of
  // -2 to 10 give a width of 15: 15 bytes a row when antialiased, 2 when bilevel.
  long long width = (long long)xMax - xMin + 3;
  long long height = (long long)yMax - yMin + 3;
  long long size = antialias ? width * height : ((width + 7) / 8) * height;
  glyphWidth = (int)(width > 0x7FFFFFFF ? 0x7FFFFFFF : width);
  glyphHeight = (int)(height > 0x7FFFFFFF ? 0x7FFFFFFF : height);
  glyphSize = (int)(size > 0x7FFFFFFF ? 0x7FFFFFFF : size);
  bool cacheable = size >= 1 && size <= maxCachedGlyphBytes && width >= 1 && width <= maxCachedGlyphSide &&
                   height >= 1 && height <= maxCachedGlyphSide;
  glyphCache = cacheable ? cache : nullptr;
}

// This key holds no matrix, so fonts of one file at different sizes need separate caches.
void RasterFont::makeGlyphKey(int code, int x8, int y8, GlyphKey* key) {
  memset(key, 0, sizeof *key);
  const RasterFontFileKey* fileKey = fontFile->key;
  key->num = fileKey->num;
  key->gen = fileKey->gen;
  key->extra = fileKey->extra;
  key->antialias = antialias;
  key->code = code;
  key->xFraction = (int16_t)x8;
  key->yFraction = (int16_t)y8;
}

int RasterFont::phaseOffset(int fraction, bool vertical) const {
  if (fraction < 0 || fraction > 3) fraction = 0;
  // Bilevel and large glyphs are drawn at whole pixels only, and so are the baselines of all
  // but the smallest text, which keeps text crisp: a glyph then moves by at most half a
  // pixel, a small part of its height.
  bool whole =
      !antialias || glyphHeight > maxSubpixelHeight || (vertical && pixelSize >= minWholeBaselineSize);
  if (whole) return fraction >= 2 ? 8 : 0;
  // The centre of the quarter: phase 1 spans eighths 2 to 4, so its offset is 3.
  return 2 * fraction + 1;
}

bool RasterFont::getGlyph(int code, int xFraction, int yFraction, GlyphBitmap* bitmap) {
  // The key uses the resolved offsets, so phases drawn at the same whole pixel share one entry.
  int x8 = phaseOffset(xFraction, false), y8 = phaseOffset(yFraction, true);
  GlyphKey key;
  makeGlyphKey(code, x8, y8, &key);
  if (glyphCache && glyphCache->lookup(key, bitmap)) return true;
  if (!makeGlyph(code, x8, y8, bitmap)) return false;
  // A bitmap larger than the glyph box is still returned, just not stored.
  if (glyphCache && bitmap->w <= glyphWidth && bitmap->h <= glyphHeight) glyphCache->add(key, *bitmap);
  return true;
}

void RasterFont::glyphBounds(int* xMinOut, int* yMinOut, int* xMaxOut, int* yMaxOut) {
  *xMinOut = xMin;
  *yMinOut = yMin;
  *xMaxOut = xMax;
  *yMaxOut = yMax;
}

bool RasterFont::glyphImage(int code, int xFrac, int yFrac, RasterGlyphImage* out) {
  GlyphBitmap b;
  memset(&b, 0, sizeof b);
  if (!getGlyph(code, xFrac, yFrac, &b)) return false;
  out->x = b.x;
  out->y = b.y;
  out->width = b.w;
  out->height = b.h;
  out->antialiased = b.antialias != 0;
  out->data = b.data;
  out->ownsData = b.freeData != 0;
  return true;
}
