#pragma once

// A glyph raster handed to the rasterizer: by the font layer for single glyphs, and as the
// rasterizer's own batch of anti-aliased glyph pixels not yet composited.
struct RasterGlyphImage {
  int x;  // position of the glyph origin inside the image (of the top-left pixel in a batch)
  int y;
  int width;
  int height;
  bool antialiased;  // one coverage byte per pixel, else 1 bit per pixel, rows of (w + 7) / 8
  unsigned char* data;
  bool ownsData;  // the holder releases data with free()
};
