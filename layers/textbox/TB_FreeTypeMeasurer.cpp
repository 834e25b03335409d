/*
 * Reads advances and vertical metrics from a font file and converts them to 1000 units per em. The
 * constructor returns early when the library or the face fails to open; face then stays null and
 * CharWidth answers 0.
 */
#include "layers/textbox/TB_FreeTypeMeasurer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

namespace {

// Font units to the reference size, rounded half away from zero as GDI's scaler does.
int toReference(long units, int unitsPerEm) {
  // In a 2048-unit em, 1023 units are 499.51 and give 500. Negative values are negated around the
  // division, which truncates toward zero, so -1023 gives -500.
  long long v = (long long)units * 1000;
  long long half = unitsPerEm / 2;
  return (int)(v >= 0 ? (v + half) / unitsPerEm : -((-v + half) / unitsPerEm));
}

}  // namespace

TB_FreeTypeMeasurer::TB_FreeTypeMeasurer(const std::string& path) {
  FT_Library lib = nullptr;
  if (FT_Init_FreeType(&lib)) return;
  library = lib;
  FT_Face f = nullptr;
  if (FT_New_Face(lib, path.c_str(), 0, &f)) return;
  face = f;
  unitsPerEm = f->units_per_EM > 0 ? f->units_per_EM : 1000;
  FT_Select_Charmap(f, FT_ENCODING_UNICODE);
  auto* os2 = (TT_OS2*)FT_Get_Sfnt_Table(f, FT_SFNT_OS2);
  long ascent = f->ascender, descent = -f->descender;
  // FreeType marks a missing OS/2 table with version 0xFFFF; the face's own ascender and descender
  // then stand.
  if (os2 && os2->version != 0xFFFF && (os2->usWinAscent || os2->usWinDescent)) {
    ascent = os2->usWinAscent;
    descent = os2->usWinDescent;
  }
  metrics.ascent = toReference(ascent, unitsPerEm);
  metrics.descent = toReference(descent, unitsPerEm);
  metrics.height = metrics.ascent + metrics.descent;
  metrics.internalLeading = metrics.height > 1000 ? metrics.height - 1000 : 0;
}

TB_FreeTypeMeasurer::~TB_FreeTypeMeasurer() {
  if (face) FT_Done_Face((FT_Face)face);
  if (library) FT_Done_FreeType((FT_Library)library);
}

int TB_FreeTypeMeasurer::CharWidth(char16_t c) {
  ++calls;
  if (!face) return 0;
  FT_Face f = (FT_Face)face;
  FT_UInt glyph = FT_Get_Char_Index(f, c);
  if (FT_Load_Glyph(f, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING)) return 0;
  return toReference(f->glyph->advance.x, unitsPerEm);
}
