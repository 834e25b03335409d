#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/os/Lock.h"

class ByteString;
class RasterFontFile;
class SfntVerticalSubstitution;
class ToUnicodeMap;
struct RasterFontFileKey;

// The FreeType back end of the font manager: the library, and the loaders that open font
// programs (from memory or from files) as faces set to 1024 pixels per em. Glyph work on
// the faces runs under this object's lock, because one face serves every size.
class RasterFTFontManager {
public:
  // Null when FreeType cannot start.
  static RasterFTFontManager* make(bool antialias, bool disableHinting);
  ~RasterFTFontManager();
  RasterFTFontManager(const RasterFTFontManager&) = delete;
  RasterFTFontManager& operator=(const RasterFTFontManager&) = delete;

  // CID-keyed CFF programs are addressed by CID from FreeType 2.1.8 on.
  static bool versionUsesCIDs(int major, int minor, int patch);

  // Each loader takes over key and pathOrData when it succeeds (the caller keeps them
  // otherwise) and answers a file with one reference, or null.
  RasterFontFile* loadType1Font(RasterFontFileKey* key, ByteString* pathOrData, bool fromMemory,
                                const char* const* encoding, const ToUnicodeMap* toUnicode);
  RasterFontFile* loadCIDFont(RasterFontFileKey* key, ByteString* pathOrData, bool fromMemory);
  // Takes over cidToGid (freed when loading fails).
  RasterFontFile* loadOpenTypeCFFFont(RasterFontFileKey* key, ByteString* pathOrData, bool fromMemory,
                                      int* cidToGid, int cidToGidLength);
  // Takes over codeToGid (freed when loading fails).
  RasterFontFile* loadTrueTypeFont(RasterFontFileKey* key, ByteString* pathOrData, int faceIndex,
                                   bool fromMemory, int* codeToGid, int codeToGidLength);

  // A code-to-glyph array through the face's Unicode character map (memAllocArray, freed
  // by the caller), or null when the face cannot be opened or has no Unicode map. For
  // vertical text, punctuation and brackets take their vertical forms where the face has them.
  int* loadUnicodeMappedFont(const ByteString* pathOrData, int faceIndex, bool fromMemory,
                             const ToUnicodeMap* toUnicode, const char* const* encoding, int* length,
                             bool vertical = false);

  // A program standing in through Unicode: the face at glyphFace of the installed file at
  // path, with TrueType outlines or (trueType false) CFF ones, whose codes map to glyphs as
  // loadUnicodeMappedFont maps them through the face at mapFace, each when it is first drawn.
  // Null (key and path still the caller's) when a face cannot be opened, the map face has no
  // Unicode cmap or toUnicode no codes.
  RasterFontFile* loadUnicodeMappedFile(RasterFontFileKey* key, ByteString* path, int mapFace, int glyphFace,
                                        ToUnicodeMap* toUnicode, bool vertical, bool trueType);
  // The glyph of code through the Unicode toUnicode gives it in the face's selected Unicode
  // cmap; 0 when there is none. In vertical text its vertical form: the one the font itself
  // substitutes (fontForms, read by readVerticalForms), else the glyph of the character's
  // vertical presentation form where the face has one.
  static int unicodeGlyph(FT_Face face, const ToUnicodeMap* toUnicode, int code, bool vertical,
                          const SfntVerticalSubstitution* fontForms = nullptr);
  // The face's own vertical substitutions (its GSUB table); false where it has none.
  static bool readVerticalForms(FT_Face face, SfntVerticalSubstitution* out);

  OsLock lock;
  int antialias;
  int disableHinting;
  FT_Library library;
  int useCIDs;

private:
  RasterFTFontManager(FT_Library library, bool antialias, bool disableHinting);
  FT_Face openFace(const ByteString* pathOrData, bool fromMemory, int faceIndex);
  RasterFontFile* finish(FT_Face face, RasterFontFileKey* key, ByteString* pathOrData, bool fromMemory,
                         int* codeToGid, int codeToGidLength, bool trueType, bool type1);
};
