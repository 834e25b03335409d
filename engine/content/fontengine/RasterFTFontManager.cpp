#include "engine/content/fontengine/RasterFTFontManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/fontfile/FontFileTrueType.h"
#include "engine/content/fontfile/FontFileType1C.h"
#include "engine/content/fontfile/FreeTypeFile.h"
#include "engine/content/fontfile/SfntFaceNames.h"
#include "engine/content/fontfile/SfntVerticalSubstitution.h"
#include "engine/content/fontfile/Type1GlyphSubset.h"
#include "engine/content/fontfile/tables/BuiltinEncodings.h"
#include "engine/content/fontfile/tables/BuiltinFontTables.h"
#include "engine/content/fontfile/tables/GlyphNameTable.h"
#include "engine/content/fontengine/RasterFTFontFile.h"
#include "engine/content/cmap/ToUnicodeMap.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EngineFiles.h"
#include "engine/core/base/Memory.h"

namespace {
// 1024 pixels per em at 72 dpi, in 26.6 units.
const FT_F26Dot6 faceCharSize = 65536;

unsigned unicodeOfName(const char* name) {
  return gEngineSettings ? gEngineSettings->mapNameToUnicode(name) : 0;
}

// The single value of a code in a ToUnicode map, or 0.
unsigned singleValue(const ToUnicodeMap* map, int code) {
  unsigned values[2];
  return map && code >= 0 && map->mapToUnicode((unsigned)code, values, 2) == 1 ? values[0] : 0;
}

// The first value of a code in a ToUnicode map, or 0: a code for a ligature or a character
// with combining marks is drawn with its base character's glyph.
unsigned firstValue(const ToUnicodeMap* map, int code) {
  unsigned values[ToUnicodeEntry::maxValues];
  return map && code >= 0 && map->mapToUnicode((unsigned)code, values, ToUnicodeEntry::maxValues) >= 1
             ? values[0]
             : 0;
}

// The vertical presentation form of a character set in vertical lines (full-width and ASCII
// punctuation, brackets and dashes), or 0 when it keeps its shape. ASCII brackets, commas and
// full stops in a vertical line are set as the full-width ones are: a substituted font that
// draws them upright would leave a horizontal bracket in the column.
unsigned verticalForm(unsigned u) {
  static const unsigned forms[][2] = {
      {0x0021, 0xFE15}, {0x0028, 0xFE35}, {0x0029, 0xFE36}, {0x002C, 0xFE10}, {0x002E, 0xFE12},
      {0x003A, 0xFE13}, {0x003B, 0xFE14}, {0x003F, 0xFE16}, {0x005B, 0xFE47}, {0x005D, 0xFE48},
      {0x007B, 0xFE37}, {0x007D, 0xFE38}, {0x2013, 0xFE32}, {0x2014, 0xFE31}, {0x2025, 0xFE30},
      {0x2026, 0xFE19}, {0x3001, 0xFE11}, {0x3002, 0xFE12}, {0x3008, 0xFE3F}, {0x3009, 0xFE40},
      {0x300A, 0xFE3D}, {0x300B, 0xFE3E}, {0x300C, 0xFE41}, {0x300D, 0xFE42}, {0x300E, 0xFE43},
      {0x300F, 0xFE44}, {0x3010, 0xFE3B}, {0x3011, 0xFE3C}, {0x3014, 0xFE39}, {0x3015, 0xFE3A},
      {0x3016, 0xFE17}, {0x3017, 0xFE18}, {0xFF01, 0xFE15}, {0xFF08, 0xFE35}, {0xFF09, 0xFE36},
      {0xFF0C, 0xFE10}, {0xFF1A, 0xFE13}, {0xFF1B, 0xFE14}, {0xFF1F, 0xFE16}, {0xFF3B, 0xFE47},
      {0xFF3D, 0xFE48}, {0xFF3F, 0xFE33}, {0xFF5B, 0xFE37}, {0xFF5D, 0xFE38},
  };
  for (const auto& f : forms) {
    if (f[0] == u) return f[1];
  }
  return 0;
}

// FT_Get_Name_Index over a table. A Type 1 face answers it by comparing the name with every
// glyph's in turn, which for an installed standard font's 850-odd glyphs and an encoding's
// 200-odd names costs more than opening the face. The names are read once; the first glyph of
// a name wins, as there. A face whose names cannot all be read whole asks FreeType.
class FaceGlyphNames {
public:
  explicit FaceGlyphNames(FT_Face face) : face(face), complete(false) {
    if (!FT_HAS_GLYPH_NAMES(face) || face->num_glyphs <= 0) return;
    // The names side by side in one block, which the table points into.
    std::vector<size_t> starts((size_t)face->num_glyphs);
    char name[256];
    for (FT_Long gid = 0; gid < face->num_glyphs; ++gid) {
      if (FT_Get_Glyph_Name(face, (FT_UInt)gid, name, sizeof name) != 0) return;
      size_t length = strlen(name);
      if (length >= sizeof name - 1) return;
      starts[(size_t)gid] = names.size();
      names.append(name, length + 1);
    }
    table.reserve((int)std::min<FT_Long>(face->num_glyphs, 1 << 22));
    // Backwards: a later add of a name replaces the code, so the first glyph stays.
    for (FT_Long gid = face->num_glyphs - 1; gid >= 0; --gid)
      table.addStatic(names.data() + starts[(size_t)gid], (int)gid);
    complete = true;
  }
  int find(const char* name) const {
    return complete ? table.lookup(name) : (int)FT_Get_Name_Index(face, name);
  }

private:
  FT_Face face;
  bool complete;
  std::string names;
  GlyphNameTable table;
};

// Whether cutting an installed program down to the encoding's glyphs will take: every name of
// the encoding is one of the standard Latin fonts' (their width table lists them), which the
// installed programs all have. Other encodings (a TeX font's, a symbol font's) name glyphs
// such programs may lack, and the whole program is opened without reading it twice.
bool encodingLikelyCut(const char* const* encoding) {
  const StandardFontWidthTable* latin = standardFontWidths(findStandardFontRecord("Helvetica"));
  if (!latin) return true;
  int width;
  for (int code = 0; code < 256; ++code) {
    if (encoding[code] && !latin->getWidth(encoding[code], &width)) return false;
  }
  return true;
}

// The whole file at path, or false (a font file past this size is opened as it is).
bool readSmallFile(const char* path, std::string* bytes) {
  const long maxBytes = 16L << 20;
  FILE* f = openFileUtf8(path, "rb");
  if (!f) return false;
  bool ok = false;
  if (fseek(f, 0, SEEK_END) == 0) {
    long size = ftell(f);
    if (size > 0 && size <= maxBytes && fseek(f, 0, SEEK_SET) == 0) {
      bytes->resize((size_t)size);
      ok = fread(&(*bytes)[0], 1, (size_t)size, f) == (size_t)size;
    }
  }
  fclose(f);
  return ok;
}

int* cidMapOfCff(const unsigned char* bytes, int length, int* count) {
  *count = 0;
  FontFileType1C* cff = FontFileType1C::make(bytes, length);
  if (!cff) return nullptr;
  int* map = cff->getCidToGidMap(count);
  delete cff;
  return map;
}
}  // namespace

bool RasterFTFontManager::versionUsesCIDs(int major, int minor, int patch) {
  return major > 2 || (major == 2 && (minor > 1 || (minor == 1 && patch > 7)));
}

RasterFTFontManager::RasterFTFontManager(FT_Library library, bool antialias, bool disableHinting)
    : antialias(antialias ? 1 : 0), disableHinting(disableHinting ? 1 : 0), library(library), useCIDs(0) {
  FT_Int major = 0, minor = 0, patch = 0;
  FT_Library_Version(library, &major, &minor, &patch);
  useCIDs = versionUsesCIDs(major, minor, patch) ? 1 : 0;
}

RasterFTFontManager* RasterFTFontManager::make(bool antialias, bool disableHinting) {
  FT_Library library;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  return new RasterFTFontManager(library, antialias, disableHinting);
}

RasterFTFontManager::~RasterFTFontManager() { FT_Done_FreeType(library); }

FT_Face RasterFTFontManager::openFace(const ByteString* pathOrData, bool fromMemory, int faceIndex) {
  FT_Face face = nullptr;
  FT_Error error;
  if (fromMemory) {
    error =
        FT_New_Memory_Face(library, (const FT_Byte*)pathOrData->data, pathOrData->length, faceIndex, &face);
  } else {
    error = openFreeTypeFace(library, pathOrData->data, faceIndex, &face);
  }
  return error ? nullptr : face;
}

RasterFontFile* RasterFTFontManager::finish(FT_Face face, RasterFontFileKey* key, ByteString* pathOrData,
                                            bool fromMemory, int* codeToGid, int codeToGidLength,
                                            bool trueType, bool type1) {
  if (FT_Set_Char_Size(face, 0, faceCharSize, 72, 72) != 0) {
    FT_Done_Face(face);
    free(codeToGid);
    return nullptr;
  }
  return new RasterFTFontFile(this, key, pathOrData, fromMemory, face, codeToGid, codeToGidLength, trueType,
                              type1);
}

RasterFontFile* RasterFTFontManager::loadType1Font(RasterFontFileKey* key, ByteString* pathOrData,
                                                   bool fromMemory, const char* const* encoding,
                                                   const ToUnicodeMap* toUnicode) {
  // An installed program (a standard font's substitute, mostly) is opened as a copy of the
  // glyphs the encoding names, and the letters and accents that accented glyphs are made of:
  // every code then finds its glyph by name, as in the whole program. When a name is missing
  // the whole program is opened, whose other glyphs the code may find through Unicode.
  std::string subset;
  FT_Face face = nullptr;
  if (!fromMemory && encoding && encodingLikelyCut(encoding)) {
    std::string program;
    if (readSmallFile(pathOrData->data, &program) &&
        subsetType1Program((const unsigned char*)program.data(), program.size(), encoding, 256,
                           standardEncoding, 256, &subset)) {
      if (FT_New_Memory_Face(library, (const FT_Byte*)subset.data(), (FT_Long)subset.size(), 0, &face) != 0) {
        face = nullptr;
        subset.clear();
      }
    }
  }
  if (!face) face = openFace(pathOrData, fromMemory, 0);
  if (!face) return nullptr;
  FaceGlyphNames names(face);
  int* codeToGid = (int*)memAllocArray(256, sizeof(int));
  for (int code = 0; code < 256; ++code) {
    codeToGid[code] = 0;
    const char* name = encoding ? encoding[code] : nullptr;
    if (!name) continue;
    int gid = names.find(name);
    if (gid == 0) {
      unsigned u = unicodeOfName(name);
      if (u) gid = (int)FT_Get_Char_Index(face, u);
    }
    if (gid == 0) {
      unsigned u = singleValue(toUnicode, code);
      if (u) gid = (int)FT_Get_Char_Index(face, u);
    }
    codeToGid[code] = gid;
  }
  RasterFontFile* file = finish(face, key, pathOrData, fromMemory, codeToGid, 256, false, true);
  if (file) ((RasterFTFontFile*)file)->program.swap(subset);
  return file;
}

RasterFontFile* RasterFTFontManager::loadCIDFont(RasterFontFileKey* key, ByteString* pathOrData,
                                                 bool fromMemory) {
  int* cidToGid = nullptr;
  int length = 0;
  if (!useCIDs) {
    if (fromMemory) {
      cidToGid = cidMapOfCff((const unsigned char*)pathOrData->data, pathOrData->length, &length);
    } else {
      FontFileType1C* cff = FontFileType1C::load(pathOrData->data);
      if (cff) {
        cidToGid = cff->getCidToGidMap(&length);
        delete cff;
      }
    }
  }
  FT_Face face = openFace(pathOrData, fromMemory, 0);
  if (!face) {
    free(cidToGid);
    return nullptr;
  }
  return finish(face, key, pathOrData, fromMemory, cidToGid, length, false, false);
}

RasterFontFile* RasterFTFontManager::loadOpenTypeCFFFont(RasterFontFileKey* key, ByteString* pathOrData,
                                                         bool fromMemory, int* cidToGid, int cidToGidLength) {
  // FreeType takes the glyph indices of a wrapped CFF program as they are, never as CIDs: a
  // CID-keyed program is mapped through its charset here (a name-keyed one uses CID = GID).
  if (!cidToGid) {
    FontFileTrueType* otf =
        fromMemory ? FontFileTrueType::make((const unsigned char*)pathOrData->data, pathOrData->length, 0)
                   : FontFileTrueType::load(pathOrData->data, 0);
    const unsigned char* cff;
    int cffLength;
    if (otf && otf->getCffBlock(&cff, &cffLength)) cidToGid = cidMapOfCff(cff, cffLength, &cidToGidLength);
    delete otf;
  }
  FT_Face face = openFace(pathOrData, fromMemory, 0);
  if (!face) {
    free(cidToGid);
    return nullptr;
  }
  return finish(face, key, pathOrData, fromMemory, cidToGid, cidToGid ? cidToGidLength : 0, false, false);
}

RasterFontFile* RasterFTFontManager::loadTrueTypeFont(RasterFontFileKey* key, ByteString* pathOrData,
                                                      int faceIndex, bool fromMemory, int* codeToGid,
                                                      int codeToGidLength) {
  FT_Face face = openFace(pathOrData, fromMemory, fromMemory ? 0 : faceIndex);
  if (!face) {
    free(codeToGid);
    return nullptr;
  }
  return finish(face, key, pathOrData, fromMemory, codeToGid, codeToGid ? codeToGidLength : 0, true, false);
}

int* RasterFTFontManager::loadUnicodeMappedFont(const ByteString* pathOrData, int faceIndex, bool fromMemory,
                                                const ToUnicodeMap* toUnicode, const char* const* encoding,
                                                int* length, bool vertical) {
  *length = 0;
  FT_Face face = openFace(pathOrData, fromMemory, faceIndex);
  if (!face) return nullptr;
  if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
    FT_Done_Face(face);
    return nullptr;
  }
  int n = (encoding || !toUnicode) ? 256 : toUnicode->getLength();
  SfntVerticalSubstitution fontForms;
  if (vertical && toUnicode && !encoding) readVerticalForms(face, &fontForms);
  int* map = n > 0 ? (int*)memAllocArray(n, sizeof(int)) : nullptr;
  for (int code = 0; code < n; ++code) {
    int gid = 0;
    const char* name = encoding ? encoding[code] : nullptr;
    if (name) {
      unsigned u = unicodeOfName(name);
      if (u) gid = (int)FT_Get_Char_Index(face, u);
      if (gid == 0) gid = (int)FT_Get_Name_Index(face, name);
    } else if (!toUnicode) {
      gid = (int)FT_Get_Char_Index(face, (FT_ULong)code);
    } else {
      gid = unicodeGlyph(face, toUnicode, code, vertical, &fontForms);
    }
    map[code] = gid;
  }
  FT_Done_Face(face);
  *length = n;
  return map;
}

int RasterFTFontManager::unicodeGlyph(FT_Face face, const ToUnicodeMap* toUnicode, int code, bool vertical,
                                      const SfntVerticalSubstitution* fontForms) {
  unsigned u = firstValue(toUnicode, code);
  if (!u) return 0;
  int gid = (int)FT_Get_Char_Index(face, u);
  if (!vertical) return gid;
  // The font's own vertical form first: it is drawn to match the font's other glyphs, and it
  // covers what the presentation forms leave out (small kana, long vowel marks, ...).
  if (gid > 0 && fontForms && !fontForms->empty()) {
    int v = fontForms->substitute(gid);
    if (v != gid && v > 0 && v < face->num_glyphs) return v;
  }
  unsigned form = verticalForm(u);
  int v = form ? (int)FT_Get_Char_Index(face, form) : 0;
  return v ? v : gid;
}

bool RasterFTFontManager::readVerticalForms(FT_Face face, SfntVerticalSubstitution* out) {
  if (!FT_IS_SFNT(face)) return false;
  FT_ULong length = 0;
  if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, nullptr, &length) != 0 || length == 0) return false;
  // The reader takes no table past its own bound; one beyond it is not copied at all.
  if (length > ((FT_ULong)1 << 28)) return false;
  std::vector<unsigned char> table(length);
  if (FT_Load_Sfnt_Table(face, TTAG_GSUB, 0, table.data(), &length) != 0) return false;
  return out->read(table.data(), table.size());
}

RasterFontFile* RasterFTFontManager::loadUnicodeMappedFile(RasterFontFileKey* key, ByteString* path,
                                                           int mapFace, int glyphFace,
                                                           ToUnicodeMap* toUnicode, bool vertical,
                                                           bool trueType) {
  int n = toUnicode ? toUnicode->getLength() : 0;
  if (n <= 0) return nullptr;
  // Opening a face of a large CJK collection reads its whole CFF charset: faces that share
  // their glyph tables are one face here, which serves both the lookups and the glyphs.
  if (mapFace != glyphFace && sfntFacesShareGlyphs(path->data, mapFace, glyphFace)) glyphFace = mapFace;
  FT_Face face = openFace(path, false, glyphFace);
  if (!face) return nullptr;
  FT_Face lookups = mapFace == glyphFace ? face : openFace(path, false, mapFace);
  if (!lookups || FT_Select_Charmap(lookups, FT_ENCODING_UNICODE) != 0) {
    if (lookups && lookups != face) FT_Done_Face(lookups);
    FT_Done_Face(face);
    return nullptr;
  }
  int* map = (int*)memAllocArray(n, sizeof(int));
  for (int code = 0; code < n; ++code) map[code] = RasterFTFontFile::unknownGid;
  RasterFontFile* file = finish(face, key, path, false, map, n, trueType, false);
  if (file) {
    ((RasterFTFontFile*)file)->mapThroughUnicode(toUnicode, vertical, lookups != face ? lookups : nullptr);
  } else if (lookups != face) {
    FT_Done_Face(lookups);
  }
  return file;
}
