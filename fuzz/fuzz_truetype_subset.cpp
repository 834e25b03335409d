// Hostile font bytes through the TrueType directory reader and every subsetting step. The
// first two bytes choose the face index and a glyph to add beside glyph 0; the rest is the font.
#include <cstddef>
#include <cstdint>

#include "engine/core/base/XBuffer.h"
#include "writer/fonts/TrueTypeFontSubSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 22)) return 0;
  int face = data[0] & 3;
  int glyph = data[1] * 37;
  TrueTypeTables tables(new RandomAccessFileOrArray(data + 2, (int)(size - 2)), face);
  TrueTypeFontSubSet subset(&tables);
  subset.addGlyph(glyph, 0x41);
  subset.addGlyph(glyph + 1, 0x42);
  subset.readLoca();
  subset.flagGlyphs();
  subset.buildGlyfLoca();
  subset.rebuildNameTable("ABCDEF+Fuzz");
  XBuffer out(1024, 65536);
  subset.assembleFont(&out);
  return 0;
}
