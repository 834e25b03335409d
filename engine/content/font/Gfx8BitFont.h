#pragma once
#include "engine/content/font/GfxFont.h"

class FontFileTrueType;
class GfxResources;
struct StandardFontAlias;

// A simple font: one-byte codes, an encoding of glyph names, 256 widths and, for Type 3,
// glyph procedures and their resources.
class Gfx8BitFont : public GfxFont {
public:
  Gfx8BitFont(CrossRefTable* xref, const char* tag, PdfRef id, ByteString* name, int type, PdfRef embeddedRef,
              PdfDict* fontDict);
  ~Gfx8BitFont() override;

  int getNextChar(const char* bytes, int length, unsigned* code, unsigned* unicode, int unicodeCapacity,
                  int* unicodeCount, double* dx, double* dy, double* originX, double* originY) override;

  // toUnicode with a reference for the caller.
  ToUnicodeMap* getToUnicode();
  // Glyph index of each code in a TrueType program; 256 ints, memAlloc'ed, caller frees.
  int* getCodeToGIDMap(FontFileTrueType* trueType);

  const char* getGlyphName(int code) const { return encoding[code & 0xFF]; }
  double getWidth(int code) const { return widths[code & 0xFF]; }
  // The Type 3 procedure of a code, unresolved (a reference or a stream), or null tag.
  PdfObject* getCharProc(int code, PdfObject* out) const;
  GfxResources* getResources() const { return resources; }

  const StandardFontAlias* standardAlias;
  char* encoding[256];
  unsigned char encodingOwned[256];
  ToUnicodeMap* toUnicode;
  int hasEncoding;
  int usesMacRoman;
  double widths[256];
  double maxAdvance;
  PdfObject charProcs;
  GfxResources* resources;

protected:
  const char* getStandardAliasName() override;

private:
  void buildUnicode(PdfDict* fontDict);
  void buildWidths(PdfDict* fontDict, struct StandardFontRecord* record);
};
