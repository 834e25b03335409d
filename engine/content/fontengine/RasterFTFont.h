#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <unordered_map>

#include "engine/content/fontengine/RasterFont.h"

class RasterFTFontFile;

// A FreeType face at one text matrix and device matrix: the face stays at 1024 pixels per
// em and every size and orientation is a transform.
class RasterFTFont : public RasterFont {
public:
  RasterFTFont(RasterFTFontFile* fontFile, const double* matrix, const double* textMatrix);
  ~RasterFTFont() override;
  RasterFTFont(const RasterFTFont&) = delete;
  RasterFTFont& operator=(const RasterFTFont&) = delete;

  void makeGlyphKey(int code, int x8, int y8, GlyphKey* key) override;
  bool makeGlyph(int code, int x8, int y8, GlyphBitmap* bitmap) override;
  RasterVectorPath* getGlyphPath(int code) override;
  bool hasGlyph(int code) override;
  // Takes the back end's lock.
  void dropIdleOutlines() override;
  size_t keptOutlineBytes() const { return outlineBytes; }

  // Glyphs whose rendered box would exceed this many pixels are not rendered.
  static constexpr long long maxGlyphPixels = 1LL << 26;

  int size;  // pixels per em
  FT_Matrix ftMatrix;
  FT_Matrix ftTextMatrix;
  double textScale;

  // The outlines FreeType loaded (hinted and transformed, at no offset), by glyph id: the
  // quarter-pixel positions of a glyph are that outline moved, so each is loaded and hinted
  // once. At most maxOutlineBytes of them are kept, and only while pages use them (see
  // RasterFontManager::dropIdleOutlines).
  static constexpr size_t maxOutlineBytes = 128 * 1024;

private:
  // The loaded outline of glyph gid, from the kept ones or loaded now (the caller holds the
  // engine's lock); null when it does not load as an outline. *kept: the outline stays with
  // this font (else the caller frees it).
  FT_Glyph loadedOutline(int gid, FT_Int32 flags, bool* kept);

  std::unordered_map<int, FT_Glyph> outlines;
  size_t outlineBytes = 0;
  bool outlinesUsed = false;  // since the last dropIdleOutlines
};
