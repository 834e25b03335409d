#pragma once

class CrossRefTable;
class GfxFont;
class GfxGraphicsState;
class RasterFontFile;
class RasterFontManager;

// Chooses and loads the program a PDF font is drawn with, for the page devices: the embedded
// program, else a configured, installed or substitute font file, and for characters that a
// non-embedded composite font lacks a separate fallback font. Every operation expects the
// font manager's lock to be held by the caller.
class RasterFontLoader {
public:
  // The font file of font, found in the manager's cache or newly loaded, with one reference
  // for the caller; null with a reported reason (nothing reported for Type 3 fonts and
  // fonts of unknown type).
  static RasterFontFile* loadFontFile(RasterFontManager* manager, GfxFont* font, CrossRefTable* xref);

  // The fallback font file for a non-embedded composite font, with one reference for the
  // caller; null when there is none or it could not add glyphs the font lacks.
  static RasterFontFile* loadFallbackFontFile(RasterFontManager* manager, GfxFont* font, CrossRefTable* xref);

  // The 2 x 2 matrix a font is made with: the text matrix scaled by the font size (and the
  // horizontal scaling in its first column).
  static void textFontMatrix(const GfxGraphicsState* state, double m[4]);

  // The factor (at most 1) by which a standard font standing in for the simple font font
  // (substitute row 0..11) is narrowed so that its letters and digits keep the document's
  // widths; 1 when nothing is to change.
  static double substituteWidthScale(GfxFont* font, int substitute);

  // Whether glyphs at the state's size are drawn at all: transformed sizes beyond
  // 10 x (horizontal + vertical DPI) are not.
  static bool sizeIsDrawable(const GfxGraphicsState* state);

  // Key generation of the fallback font of a font (its own reference number, this
  // generation), so the two never share a cached file.
  static constexpr int fallbackGeneration = -1000;
};
