#pragma once

// The built-in glyph-name lists of the settings' name-to-Unicode table, generated from the
// packaged glyph lists by tools/gen/glyphlist.py (GlyphNameList.cpp).
struct GlyphNameCode {
  const char* name;
  int code;
};

// The Adobe Glyph List (names of one code point) and one-character names for the printable
// ASCII characters other than '['.
extern const GlyphNameCode glyphNameUnicodeList[];
extern const int glyphNameUnicodeCount;

// The ITC Zapf Dingbats glyph names ("a1" -> U+2701, ...).
extern const GlyphNameCode zapfDingbatsNameList[];
extern const int zapfDingbatsNameCount;

// The built-in names' lookup table, laid out by the generator: index + 1 into the glyph list
// followed by the dingbats (0: an empty slot), placed by GlyphNameTable::hash with linear
// probing.
extern const short builtinGlyphNameSlots[];
extern const int builtinGlyphNameSlotCount;

// The code of a built-in name (the glyph list or the dingbats), 0 when it is none of them.
int lookupBuiltinGlyphName(const char* name);
