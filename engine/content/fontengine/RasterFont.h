#pragma once

#include "engine/content/fontengine/GlyphBitmap.h"
#include "engine/content/fontengine/RasterGlyphCache.h"
#include "engine/rasterizer/RasterGlyphSource.h"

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

  // The key of a glyph rendered at the offset (x8, y8), in eighths of a pixel.
  virtual void makeGlyphKey(int code, int x8, int y8, GlyphKey* key);
  // The glyph's bitmap (owned by the receiver), from the glyph cache when it is there, for an
  // origin in the quarter-pixel phase xFraction, yFraction (0..3, the position's fraction
  // truncated to quarters) of the origin's pixel. Anti-aliased glyphs up to a moderate size
  // are rendered at the centre of that phase; larger and bilevel ones at the nearest whole
  // pixel (the origin's, or the next one for phases 2 and 3); so are the baselines of glyphs
  // from minWholeBaselineSize pixels per em up.
  virtual bool getGlyph(int code, int xFraction, int yFraction, GlyphBitmap* bitmap);
  // Renders a glyph with its origin moved by (x8, y8) eighths of a pixel (0..8; y downwards).
  virtual bool makeGlyph(int code, int x8, int y8, GlyphBitmap* bitmap) = 0;
  // The offset in eighths getGlyph renders a quarter-pixel phase at, across the text or
  // along its baseline (vertical).
  int phaseOffset(int fraction, bool vertical) const;
  // Glyphs from this many pixels per em up have their baselines on whole pixels.
  static constexpr double minWholeBaselineSize = 8;
  // The glyph's outline in text space, or null.
  virtual RasterVectorPath* getGlyphPath(int code) = 0;
  virtual bool hasGlyph(int code) { return false; }
  // Lets go of what the font keeps to render further glyphs quickly (see RasterFTFont) when
  // nothing used it since the last call; with the manager's lock held.
  virtual void dropIdleOutlines() {}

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
  double pixelSize;      // pixels per em: the square root of the matrix's determinant
  int antialias;
  int xMin, yMin, xMax, yMax;  // pixel bounds of any glyph relative to its origin
  RasterGlyphCache* glyphCache;
  int glyphWidth, glyphHeight, glyphSize;
};
