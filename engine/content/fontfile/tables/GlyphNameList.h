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
