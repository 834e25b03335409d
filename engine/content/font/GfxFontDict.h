#pragma once
#include "engine/core/objects/PdfObject.h"

class ByteString;
class CrossRefTable;
class GfxFont;
class PdfDict;

// The fonts of one resource Font dictionary, taken from the document's font cache (or built
// and added to it), in the dictionary's order. Fonts that fail to build are left out.
class GfxFontDict {
public:
  // fontDictRef is the Font dictionary's own reference, or null when it is direct.
  GfxFontDict(CrossRefTable* xref, const PdfRef* fontDictRef, PdfDict* fontDict);
  ~GfxFontDict();
  GfxFontDict(const GfxFontDict&) = delete;
  GfxFontDict& operator=(const GfxFontDict&) = delete;

  // The first font with that tag (no reference raised), or null.
  GfxFont* lookup(const char* tagText) const;
  int getCount() const { return count; }
  GfxFont* getFont(int i) const { return fonts[i]; }

  // The document's font cache, made on first use.
  static class XRefObjectCache* getCache(CrossRefTable* xref);
  // Fonts made from direct dictionaries with no enclosing reference get object numbers from
  // here on; no file can hold them.
  static constexpr int syntheticBase = 0x7FFFFF;

  GfxFont** fonts;
  int count;
  ByteString** tags;
};
