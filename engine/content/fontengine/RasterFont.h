#pragma once

#include "engine/content/fontengine/GlyphBitmap.h"
#include "engine/content/fontengine/RasterGlyphCache.h"
#include "engine/raster/rasterizer/RasterGlyphSource.h"

class RasterFontFile;
class RasterVectorPath;

// A font program sized for one text matrix and device matrix. Reference counts change
// under the font manager's lock; a font keeps one reference on its file. The rasterizer draws
// its glyphs through the glyph-source interface: rasters when the font's glyphs are small
// enough to be cached, outlines otherwise.
class RasterFont : public RasterGlyphSource {
public:
  // Takes one reference on the file.
  RasterFont(RasterFontFile* fontFile, const double* matrix, const double* textMatrix, bool antialias);
  virtual ~RasterFont();
  RasterFont(const RasterFont&) = delete;
  RasterFont& operator=(const RasterFont&) = delete;

  virtual void makeGlyphKey(int code, int xFraction, int yFraction, GlyphKey* key);
  // The glyph's bitmap (owned by the receiver), from the glyph cache when it is there.
  virtual bool getGlyph(int code, int xFraction, int yFraction, GlyphBitmap* bitmap);
  // Renders a glyph; x fractions count quarter pixels.
  virtual bool makeGlyph(int code, int xFraction, int yFraction, GlyphBitmap* bitmap) = 0;
  // The glyph's outline in text space, or null.
  virtual RasterVectorPath* getGlyphPath(int code) = 0;
  virtual bool hasGlyph(int code) { return false; }

  bool hasGlyphImages() override { return glyphCache != nullptr; }
  void glyphBounds(int* xMinOut, int* yMinOut, int* xMaxOut, int* yMaxOut) override;
  // The glyph through getGlyph, as the rasterizer's record (its data owned by the receiver).
  bool glyphImage(int code, int xFrac, int yFrac, RasterGlyphImage* out) override;
  // The glyph's outline through the text matrix, relative to its origin: user space.
  RasterVectorPath* glyphOutline(int code) override { return getGlyphPath(code); }

  // Sets the glyph box that decides whether this font's glyphs are cached.
  void setGlyphCache(RasterGlyphCache* cache);

  int refCount;
  RasterFontFile* fontFile;
  double matrix[4];      // glyph space to device pixels, y downwards
  double textMatrix[4];  // as given by the device
  int antialias;
  int xMin, yMin, xMax, yMax;  // pixel bounds of any glyph relative to its origin
  RasterGlyphCache* glyphCache;
  int glyphWidth, glyphHeight, glyphSize;
};
