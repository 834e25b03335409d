#pragma once
#include "engine/content/font/GfxFont.h"

class PdfCMap;

struct GfxFontCIDWidthRange {
  unsigned first;
  unsigned last;
  double width;
};

struct GfxFontCIDVerticalRange {
  unsigned first;
  unsigned last;
  double height;
  double vx;
  double vy;
};

// A composite (Type 0) font: codes decoded by a CMap into CIDs, metrics from the descendant's
// DW/W/DW2/W2, Unicode from a ToUnicode CMap or the character collection.
class GfxCIDFont : public GfxFont {
public:
  GfxCIDFont(CrossRefTable* xref, const char* tag, PdfRef id, ByteString* name, int type, PdfRef embeddedRef,
             PdfDict* fontDict);
  ~GfxCIDFont() override;

  bool isCIDFont() override;
  int getWritingMode() override;
  int getNextChar(const char* bytes, int length, unsigned* code, unsigned* unicode, int unicodeCapacity,
                  int* unicodeCount, double* dx, double* dy, double* originX, double* originY) override;

  ToUnicodeMap* getToUnicode();
  // The collection of the CMap (which may differ from the descriptor's), or null.
  const ByteString* getCollection() const;
  bool getCIDMetrics(unsigned cid, double* width, double* height, double* vx, double* vy);

  // A CIDToGIDMap longer than this many glyphs is cut: no font addresses more CIDs than
  // two-byte codes can reach, several times over.
  static constexpr int maxCidToGid = 0x100000;

  ByteString* collection;
  PdfCMap* cmap;
  ToUnicodeMap* toUnicode;
  int toUnicodeByCode;
  double defaultWidth;
  double defaultHeight;
  double defaultVY;
  GfxFontCIDWidthRange* widthRanges;
  int widthRangeCount;
  GfxFontCIDVerticalRange* verticalRanges;
  int verticalRangeCount;
  int* cidToGid;
  int cidToGidLength;

private:
  void readWidths(PdfDict* descendant);
  void readVerticalMetrics(PdfDict* descendant);
  void readCidToGid(PdfDict* descendant);
  const GfxFontCIDWidthRange* findWidthRange(unsigned cid) const;
  const GfxFontCIDVerticalRange* findVerticalRange(unsigned cid) const;
};
