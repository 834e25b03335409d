#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/content/fontengine/RasterFont.h"

class RasterFTFontFile;

// A FreeType face at one text matrix and device matrix: the face stays at 1024 pixels per
// em and every size and orientation is a transform.
class RasterFTFont : public RasterFont {
public:
  RasterFTFont(RasterFTFontFile* fontFile, const double* matrix, const double* textMatrix);

  void makeGlyphKey(int code, int x8, int y8, GlyphKey* key) override;
  bool makeGlyph(int code, int x8, int y8, GlyphBitmap* bitmap) override;
  RasterVectorPath* getGlyphPath(int code) override;
  bool hasGlyph(int code) override;

  // Glyphs whose rendered box would exceed this many pixels are not rendered.
  static constexpr long long maxGlyphPixels = 1LL << 26;

  int size;  // pixels per em
  FT_Matrix ftMatrix;
  FT_Matrix ftTextMatrix;
  double textScale;
};
