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

  void makeGlyphKey(int code, int xFraction, int yFraction, GlyphKey* key) override;
  bool makeGlyph(int code, int xFraction, int yFraction, GlyphBitmap* bitmap) override;
  RasterVectorPath* getGlyphPath(int code) override;
  bool hasGlyph(int code) override;

  // The vertical phase a glyph is rendered at for a quarter-pixel phase: baselines snap to
  // the nearest whole pixel, which keeps text crisp (and two vertical phases per glyph, not
  // four): 0 for phases 0 and 1, a whole pixel (4) for 2 and 3.
  static int baselinePhase(int yFraction);

  // Glyphs whose rendered box would exceed this many pixels are not rendered.
  static constexpr long long maxGlyphPixels = 1LL << 26;

  int size;  // pixels per em
  FT_Matrix ftMatrix;
  FT_Matrix ftTextMatrix;
  double textScale;
};
