#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <type_traits>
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
  // once. They are kept as compact copies (32-bit points, one block each), a little over half
  // of what FreeType's own glyphs take, so that fonts of many complex glyphs (CJK ones) keep
  // many of them in little memory. At most maxOutlineBytes of them are kept, and only while
  // pages use them (see RasterFontManager::dropIdleOutlines).
  static constexpr size_t maxOutlineBytes = 96 * 1024;

  // The compact copy of an outline, or null when its points do not fit 32 bits. bytes: what
  // the block holds. Freed with free().
  struct KeptOutline;
  static KeptOutline* keepOutline(const FT_Outline& outline, size_t* bytes);
  // The kept outline written into *glyph, a glyph of FreeType's own made here (null at first)
  // or by an earlier call, which grows it as needed: the same outline as the one it was made
  // from. False when FreeType has no memory for it (*glyph is then null).
  static bool expandOutline(FT_Library library, const KeptOutline* kept, FT_Glyph* glyph, int* pointRoom,
                            int* contourRoom);

private:
  // The loaded outline of glyph gid, from the kept ones or loaded now and kept when it fits
  // (the caller holds the engine's lock); null when it does not load as an outline. *owned:
  // the caller frees the glyph (else it is this font's, valid until the next call).
  FT_Glyph loadedOutline(int gid, FT_Int32 flags, bool* owned);

  std::unordered_map<int, KeptOutline*> outlines;
  size_t outlineBytes = 0;
  bool outlinesUsed = false;  // since the last dropIdleOutlines
  // The glyph a kept outline is written into for rendering, and the points and contours its
  // outline has room for.
  FT_Glyph expanded = nullptr;
  int expandedPoints = 0, expandedContours = 0;
};
