#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

class ByteString;
class GfxFontDict;
class PdfArray;
class PdfCMap;
class PdfDict;
class PdfObject;
class Stream;
class XBuffer;
class XPDObj;
class XPDUpdater;
struct StandardFontRecord;

// One font that generated text may use: a standard font, a simple TrueType font in
// PDFDocEncoding, a non-embedded CID font over a UCS-2 CMap, or a TrueType font embedded as a
// subset with Identity-H codes (glyph indices).
class FontEntry {
public:
  // Copies the strings (null stays null); loads the CMap for a collection with a CMap name.
  FontEntry(FT_Face faceA, const char* fontNameA, const char* collectionA, const char* encodingNameA,
            const char* fontFilePathA, StandardFontRecord* standardFontA);
  ~FontEntry();
  FontEntry(const FontEntry&) = delete;
  FontEntry& operator=(const FontEntry&) = delete;

  bool isTwoByte() const { return !collection.empty() || !fontFilePath.empty(); }
  bool isIdentity() const { return !fontFilePath.empty() && encodingName == "Identity-H"; }
  // Metrics in thousandths of the em.
  int ascent() const;
  int descent() const;
  // The standard font's name, else the PostScript name, else fontName, else the family name.
  std::string baseFontName() const;

  // The code that shows UTF-16 unit u: its PDFDocEncoding byte (simple fonts), u itself (CMap
  // fonts) or its glyph index (Identity fonts). Two-byte fonts remember what they answered.
  int charCode(unsigned u);
  // The advance of u in thousandths of the em.
  int charWidth(unsigned u) const;
  bool hasGlyph(unsigned u) const;

  // The font dictionary (made on first use: standard Type 1 and simple TrueType fonts in
  // PDFDocEncoding, Identity fonts), or null.
  PdfObject* getFontObject(XPDUpdater* updater, const char* resourceNameA);
  // Rewrites a CMap font's W with every character used when one of them above U+00FF has an
  // advance other than 1000 and no width yet; true when W was rewritten.
  bool updateCMapWidths(XPDUpdater* updater);
  // Fills an Identity font's CIDSet, FontFile2, W and ToUnicode from the characters used so
  // far and renames it after its subset. True when every part was made.
  bool finishIdentityFont(XPDUpdater* updater);
  // The CID of UTF-16 unit u through the cmap, 0 without one.
  unsigned cidOf(unsigned u) const;

  // Fields (see the class comment); null strings are kept empty with a flag.
  std::string fontName;
  bool hasFontName = false;
  std::string encodingName;
  bool hasEncodingName = false;
  std::string collection;
  std::string resourceName;
  FT_Face face = nullptr;
  PdfCMap* cmap = nullptr;
  StandardFontRecord* standardFont = nullptr;
  PdfObject* fontObject = nullptr;  // an xpdobj, owned here
  bool hasUsedChars = false;
  std::unordered_map<unsigned, int> usedChars;  // UTF-16 unit -> code
  std::string fontFilePath;
  int pendingWrite = 0;

private:
  bool makeType0IdentityFont(XPDUpdater* updater, const char* resourceNameA);
  bool makeType1Font(XPDUpdater* updater, const char* resourceNameA);
  bool makeType0CMapFont(XPDUpdater* updater, const char* resourceNameA);
  bool makeTrueTypeFont(XPDUpdater* updater, const char* resourceNameA);
  // The entry's font object becomes the held dictionary, registered in the form's resources;
  // false when nothing was held.
  bool adoptFontObject(XPDUpdater* updater, XPDObj* held);
  // The font descriptor (CID fonts: FontStretch and the CIDSet and FontFile2 placeholders;
  // simple fonts: AvgWidth and MissingWidth, whose value goes to missingWidth).
  XPDObj* makeDescriptor(XPDUpdater* updater, bool cid, XPDObj* cidSet, XPDObj* fontFile, int* missingWidth);
  Stream* makeCIDSetStream(XPDUpdater* updater, char* tag);
  Stream* makeToUnicodeStream(XPDUpdater* updater);
  Stream* makeFontFile2Stream(XPDUpdater* updater, const char* subsetName);
  // Advance of a glyph in thousandths of the em; 1000 when FreeType has none.
  int glyphWidth(unsigned glyph) const;
  int measureChar(unsigned u) const;
  // charWidth's answers: a character measured once costs a lookup afterwards.
  mutable std::unordered_map<unsigned, int> widths;
};

// Layout flags of FontEmbedder::drawText.
enum {
  TextAlignCenter = 0x1,
  TextAlignRight = 0x2,  // wins over centre
  TextVCenter = 0x4,
  TextVBottom = 0x8,   // wins over vertical centre
  TextEmLines = 0x10,  // the first baseline 0.8 em below the top, lines 1.2 em apart
  TextSingleLine = 0x20,
  TextNoClip = 0x100,
  TextAllowOverflow = 0x400,  // wrapped lines go on below the box
  TextJustify = 0x1000000,
  TextBreakAnywhere = 0x2000000,
  TextFit = 0x4000000,
  TextFitWidthOnly = 0x8000000,
};

// One text to lay out in a box (points; the text hangs from y1 and starts at x0).
struct DrawTextRequest {
  PdfDict* fontResources = nullptr;  // receives every font used; null: no font objects are made
  XBuffer* out = nullptr;            // the operators; null measures only
  uint16_t* text = nullptr;          // UTF-16 units, changed in place (tabs become spaces)
  int length = 0;                    // below 1: up to the terminating 0
  int flags = 0;
  double* outWidth = nullptr;
  double* outHeight = nullptr;
  double* outFontSize = nullptr;
  int combCells = 0;  // single-line mode only; below 1 for none
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Whether a line may break between the characters a and b.
bool canBreakBetween(unsigned a, unsigned b);

// The fonts that generated text may use in one document: faces opened once per file, face
// index and purpose, and the registered entries (an entry's index is its position).
class FontEmbedder {
public:
  explicit FontEmbedder(XPDUpdater* updaterA);
  ~FontEmbedder();
  FontEmbedder(const FontEmbedder&) = delete;
  FontEmbedder& operator=(const FontEmbedder&) = delete;

  void setPreferredCollection(const char* name);
  // Registers the default fonts while no font is registered; the number of entries.
  int loadDefaultFonts();
  // A face of a font file, from the cache or newly opened; for embedding, a font that does not
  // allow it (no OS/2 table, or restricted-licence embedding) gives null.
  FT_Face openFace(const char* path, int faceIndex, bool forEmbedding);
  // The entry for the font (existing or new), or null when it cannot be found or opened.
  FontEntry* addFont(const char* fontName, const char* collection, const char* encodingName);
  // The entry of one of the 14 standard fonts, or null.
  FontEntry* addStandardFont(const char* name, const char* encodingName);
  // The font index for a DA font name (looked up in fontDict, the form's DR fonts, when
  // given), also stored in selected; -1 when none. A configured default font wins over the name.
  int selectFont(GfxFontDict* fontDict, const char* daFontName);
  // A standard font with its font object under resourceName; -1 for none or a symbol font.
  int useStandardFont(const char* name, const char* resourceName);
  // The font of a collection (or a name) in the encoding the embedding mode asks for.
  int useCollectionFont(const char* collection, const char* fontName);
  // Whether the embedding mode lets generated text use the entry.
  bool admissible(const FontEntry* e) const;
  // Completes every pending two-byte font.
  void writeFonts();

  // Lays the text out in the box and writes its operators; 1, or 0 when there is no text.
  int drawText(DrawTextRequest* request);
  // Writes the characters first..last-1 of a line starting at (x, y); fontIndex is the font
  // last set within the current drawing (-1: none) and is updated.
  void emitLine(XBuffer* out, const uint16_t* text, int* codes, double* advances, int* fonts, int* fontIndex,
                int first, int last, bool rightToLeft, double x, double y, double size);
  // Writes count codes of one font starting at (x, y).
  void emitRun(FontEntry* e, XBuffer* out, const int* codes, int count, const double* advances, double x,
               double y);

  int entryCount() const { return (int)entries.size(); }
  FontEntry* entry(int index) const {
    return index >= 0 && index < (int)entries.size() ? entries[(size_t)index] : nullptr;
  }
  int indexOf(const FontEntry* e) const;

  FT_Library library = nullptr;
  std::unordered_map<std::string, FT_Face> faces;
  std::vector<FontEntry*> entries;
  double fontSize = 12.0;
  double targetCharWidth = 0;
  int selected = -1;
  int lineSpacing = 120;
  int embeddingMode = 1;
  int deferWrite = 0;
  int allowStandard = 0;
  std::string preferredCollection;
  int hasDefaultFont = 0;
  int renderMode = 0;
  double lineWidth = 0;
  XPDUpdater* updater;
  int faceOpens = 0;     // FreeType opens so far (each file, face index and purpose once)
  int layoutPasses = 0;  // layouts of the text in the last drawText (fitting passes included)

private:
  // The visual order of a right-to-left line, reused by every line.
  std::vector<int> scratchCodes, scratchFonts;
  std::vector<double> scratchAdvances;
  FontEntry* addEmbeddingFont(const char* fontName, const char* collection);
  FontEntry* append(FontEntry* e);
};

// Helpers of the generated fonts, exposed for their tests.
// The W array of (code, width) pairs: sorted, widths 0, 1000 and 65535 left out, runs of
// consecutive codes as "c [w ...]".
PdfArray* buildWidthArray(std::vector<std::pair<unsigned, unsigned>> pairs);
// The six letters of a subset tag from the CIDSet bytes, written over tag[0..5].
void makeSubsetTag(const unsigned char* bytes, int count, char* tag);
// The text of a ToUnicode CMap for (glyph, Unicode) pairs.
std::string toUnicodeCMapText(std::vector<std::pair<unsigned, unsigned>> pairs);
// The CID collection whose font a font name asks for ("Batang": "Adobe-Korea1"), or null.
const char* collectionOfFontName(const char* name);
// The glyph name of a PDFDocEncoding code, null where there is none (code 173 is ".notdef").
const char* pdfDocGlyphName(int code);
// The raw value (ref or xpdobj) of a font of the form's default resources under resourceName
// with this BaseFont, Subtype and encoding (null: none), into out; false when none matches.
bool findFormFont(XPDUpdater* updater, const char* resourceName, const char* baseName, const char* subtype,
                  const char* encodingName, PdfObject* out);
// The raw value of DR -> Encoding -> name, into out; false when there is none.
bool findFormEncoding(XPDUpdater* updater, const char* name, PdfObject* out);
// Stores the entry's font in the form's default resources (and a PDFDocEncoding encoding
// object beside it), gives the form its DA when it has none, and mirrors both into the
// catalog's form dictionary held in memory.
void registerFormFont(XPDUpdater* updater, FontEntry* entry);
