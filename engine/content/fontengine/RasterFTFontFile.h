#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "engine/content/fontengine/RasterFontFile.h"
#include "engine/content/fontfile/SfntVerticalSubstitution.h"

class RasterFTFontManager;
class ToUnicodeMap;

// A font program opened as a FreeType face, with the code-to-glyph map the fonts use.
class RasterFTFontFile : public RasterFontFile {
public:
  // Takes over the face and codeToGid.
  RasterFTFontFile(RasterFTFontManager* engine, RasterFontFileKey* key, ByteString* pathOrData,
                   bool fromMemory, FT_Face face, int* codeToGid, int codeToGidLength, bool trueType,
                   bool type1);
  ~RasterFTFontFile() override;

  RasterFont* makeFont(const double* matrix, const double* textMatrix) override;

  // The glyph of a code: through the map when it covers the code, else the code itself.
  int mapCodeToGid(int code);
  // Makes the map's entries (all unknownGid) be looked up through the Unicode of each code
  // in toUnicode (a reference is kept) and the Unicode cmap, selected already, of lookups
  // (taken over; null: the face itself), when the code is first asked for: a page of a CJK
  // font draws a few hundred of the 18,000 CIDs of its collection.
  void mapThroughUnicode(ToUnicodeMap* toUnicode, bool vertical, FT_Face lookups);
  // TrueType files read from disk never draw glyph 0 (it stands for a missing character).
  bool skipsGlyphZero() const { return trueType && !fromMemory; }

  RasterFTFontManager* engine;
  FT_Face face;
  int* codeToGid;
  int codeToGidLength;
  int trueType;
  int type1;
  // An entry of codeToGid not looked up yet.
  static constexpr int unknownGid = -0x7fffffff;
  ToUnicodeMap* unicodeOfCodes;  // null, or the map that mapThroughUnicode keeps
  bool verticalForms;
  SfntVerticalSubstitution fontVerticalForms;  // the face's own, read when verticalForms is set
  FT_Face lookupFace;                          // another face of the file whose cmap maps the codes, or null
  // The bytes the face reads when it was opened from a copy of part of the file's program
  // (freed after the face); empty otherwise.
  std::string program;
};
