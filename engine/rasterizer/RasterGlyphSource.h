#pragma once

struct RasterGlyphImage;
class RasterVectorPath;

// What the rasterizer asks of a font when it draws characters: glyph rasters at quarter-pixel
// phases, or outlines for fonts whose glyphs are too large to keep as rasters. The font
// engine's fonts implement it; the rasterizer knows nothing else about fonts.
class RasterGlyphSource {
public:
  virtual ~RasterGlyphSource() {}

  // True when the font delivers glyph rasters (it keeps a glyph cache); false when its
  // glyphs are drawn as filled outlines.
  virtual bool hasGlyphImages() = 0;
  // Pixel bounds of any glyph relative to its origin, y growing downwards.
  virtual void glyphBounds(int* xMin, int* yMin, int* xMax, int* yMax) = 0;
  // The raster of code at the sub-pixel phase xFrac, yFrac (0..3 quarter pixels); false when
  // the font has none. With out->ownsData the receiver releases out->data with free().
  virtual bool glyphImage(int code, int xFrac, int yFrac, RasterGlyphImage* out) = 0;
  // A new path with the outline of code relative to the glyph origin, in user space; null
  // when there is none. The caller deletes it.
  virtual RasterVectorPath* glyphOutline(int code) = 0;
};
