#pragma once
#include "engine/core/objects/PdfObject.h"

class ByteString;
class CrossRefTable;
class EngineSettings;
class GfxFontLocation;
class PdfDict;
class ToUnicodeMap;
struct XRefCacheItemOps;

// The kind of a font. Codes from gfxFontCIDType0 on are composite fonts.
enum GfxFontType {
  gfxFontUnknown = 0,
  gfxFontType1 = 1,
  gfxFontType1C = 2,
  gfxFontType1COT = 3,
  gfxFontType3 = 4,
  gfxFontTrueType = 5,
  gfxFontTrueTypeOT = 6,
  gfxFontCIDType0 = 7,
  gfxFontCIDType0C = 8,
  gfxFontCIDType0COT = 9,
  gfxFontCIDType2 = 10,
  gfxFontCIDType2OT = 11
};

// Font descriptor flags the engine looks at.
enum {
  gfxFontFixedWidth = 0x1,
  gfxFontSerif = 0x2,
  gfxFontSymbolic = 0x4,
  gfxFontItalic = 0x40,
  gfxFontBold = 0x40000
};

// One PDF font dictionary read for drawing and text: its kind, where its program lives, its
// descriptor metrics and the decoding of text bytes into codes, Unicode and advances.
// Shared by reference count (under refCountLock); read-only after construction.
class GfxFont {
public:
  // Builds the font of a dictionary; null when the document's data could not be read. The
  // caller tests ok.
  static GfxFont* makeFont(CrossRefTable* xref, const char* tag, PdfDict* fontDict, int idNum, int idGen);
  static int determineFontType(CrossRefTable* xref, PdfDict* fontDict, PdfRef* embeddedRefOut);
  // Maps an identified program kind (FontFileKind) to a font type; -1 when none fits.
  static int typeForFileKind(int kind, bool composite);

  virtual ~GfxFont();
  GfxFont(const GfxFont&) = delete;
  GfxFont& operator=(const GfxFont&) = delete;

  virtual bool isCIDFont();
  virtual int getWritingMode();
  // Decodes the next character of bytes (see the simple and composite fonts). Advances are
  // in text space before font size and scaling. Answers the bytes used.
  virtual int getNextChar(const char* bytes, int length, unsigned* code, unsigned* unicode,
                          int unicodeCapacity, int* unicodeCount, double* dx, double* dy, double* originX,
                          double* originY) = 0;

  void incRef();
  void release();

  GfxFontLocation* locateFont(CrossRefTable* xref);
  static GfxFontLocation* locationForFile(ByteString* path, bool composite);
  // The embedded program's decoded bytes (memAlloc'ed, caller frees) or null.
  unsigned char* readEmbeddedFile(CrossRefTable* xref, int* length);

  void loadDescriptor(CrossRefTable* xref, PdfDict* fontDict);
  // Merges the ToUnicode CMap of fontDict into map (or a new map when null); null when the
  // dictionary has none and no map was given.
  ToUnicodeMap* loadToUnicode(PdfDict* fontDict, int bits, ToUnicodeMap* map);

  const ByteString* getTag() const { return tag; }
  const ByteString* getName() const { return name; }
  PdfRef getID() const { return id; }
  int getType() const { return type; }
  bool isOk() const { return ok != 0; }
  const double* getFontMatrix() const { return fontMatrix; }

  static const XRefCacheItemOps cacheOps;
  // Bytes one font counts toward the font cache's budget.
  static constexpr int cacheCost = 172;

  ByteString* tag;
  PdfRef id;
  ByteString* name;
  int type;
  int flags;
  int weight = 0;  // the descriptor's FontWeight (100 to 900), 0 when it gives none
  ByteString* embeddedName;
  PdfRef embeddedRef;
  double fontMatrix[6];
  double fontBBox[4];
  double missingWidth;
  double ascent;
  double descent;
  int ok;
  int refCount;

protected:
  GfxFont(const char* tag, PdfRef id, ByteString* name, int type, PdfRef embeddedRef);
  // The standard-14 alias row's standard name this font matched; null for composite fonts.
  virtual const char* getStandardAliasName();

private:
  GfxFontLocation* locateCompositeSubstitute(EngineSettings* settings);
};
