/*
 * Finds font files by name or CID collection, opens them through FreeType and keeps a list of
 * entries with which text can be written into a PDF. selectFont loads the default entries on first
 * use and settles on an index into that list; the entry then answers for codes, widths and glyphs
 * of single UTF-16 units. writeFonts comes after the text, when the characters used are known.
 * Entries borrow their faces from the embedder's cache, which has to outlive them.
 */
#include "writer/fonts/FontEmbedder.h"

#include <algorithm>
#include <cstring>

#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include "engine/content/cmap/PdfCMap.h"
#include "engine/content/fontfile/FontFileIdentifier.h"
#include "engine/content/fontfile/FreeTypeFile.h"
#include "engine/content/fontfile/tables/BuiltinEncodings.h"
#include "engine/content/fontfile/tables/BuiltinFontTables.h"
#include "engine/content/fontfile/tables/StandardFontWidthTable.h"
#include "engine/content/font/GfxCIDFont.h"
#include "engine/content/font/GfxFont.h"
#include "engine/content/font/GfxFontDict.h"
#include "engine/content/font/SystemFontEntry.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfDocEncoding.h"
#include "engine/core/objects/PdfObject.h"

namespace {

// The CID collections and the UCS-2 CMaps through which their fonts are addressed.
struct CollectionRow {
  const char* collection;
  const char* ucs2CMap;
};
const CollectionRow collectionRows[] = {{"Adobe-Korea1", "UniKS-UCS2-H"},
                                        {"Adobe-Japan1", "UniJIS-UCS2-H"},
                                        {"Adobe-CNS1", "UniCNS-UCS2-H"},
                                        {"Adobe-GB1", "UniGB-UCS2-H"}};

// Null for a collection outside the table, the empty name included; useCollectionFont then takes
// PDFDocEncoding and loadDefaultFonts adds no extra font.
const char* ucs2CMapOf(const std::string& collection) {
  for (const CollectionRow& r : collectionRows)
    if (collection == r.collection) return r.ucs2CMap;
  return nullptr;
}

// Face units in thousandths of the em; a broken font's units per em of 0 counts as 1000.
int toThousandths(long value, FT_Face face) {
  long upem = face && face->units_per_EM ? face->units_per_EM : 1000;
  // With 2048 units per em, 1024 becomes 500; the division truncates towards zero, so -434 becomes
  // -211.
  return (int)(value * 1000 / upem);
}

// Null is not a wildcard: it matches only an entry that was made without that value.
bool sameOptional(const char* a, bool hasB, const std::string& b) {
  if (!a) return !hasB;
  return hasB && b == a;
}

// Takes over the string and deletes it; null becomes an empty result, which the callers read as
// "no file found".
std::string owned(ByteString* s) {
  std::string out;
  if (s) {
    out.assign(s->data, (size_t)s->length);
    delete s;
  }
  return out;
}

// Looked up like any other font name. Once an entry carries it, selectFont prefers that entry to
// the name asked for.
const char* defaultName = "__DEFAULT_EMBEDDING_TT__";

}  // namespace

// The has-flags keep a name that was not given apart from an empty one, which the comparison in
// addFont depends on.
FontEntry::FontEntry(FT_Face faceA, const char* fontNameA, const char* collectionA, const char* encodingNameA,
                     const char* fontFilePathA, StandardFontRecord* standardFontA)
    : face(faceA), standardFont(standardFontA) {
  if (fontNameA) fontName = fontNameA, hasFontName = true;
  if (encodingNameA) encodingName = encodingNameA, hasEncodingName = true;
  if (collectionA) collection = collectionA;
  if (fontFilePathA) fontFilePath = fontFilePathA;
  // Only a collection font with a named encoding needs a CMap; with Identity-H the codes are glyph
  // indices taken from the face.
  if (!collection.empty() && hasEncodingName && encodingName != "Identity-H" && gEngineSettings) {
    ByteString c(collection.c_str()), e(encodingName.c_str());
    cmap = gEngineSettings->getCMap(&c, &e);
  }
}

// The face is left open, because the embedder's cache owns it and another entry may be using it.
FontEntry::~FontEntry() {
  if (cmap) cmap->release();
  if (fontObject) {
    fontObject->release();
    delete fontObject;
  }
}

// The face's own metrics go before those of the standard record; with neither the result is 0.
int FontEntry::ascent() const {
  if (face) return toThousandths(face->ascender, face);
  return standardFont ? standardFont->ascent : 0;
}

int FontEntry::descent() const {
  if (face) return toThousandths(face->descender, face);
  return standardFont ? standardFont->descent : 0;
}

// The PostScript name goes before the requested one, so a lookup name such as defaultName is
// returned only when the face has no PostScript name.
std::string FontEntry::baseFontName() const {
  if (standardFont) return standardFont->name;
  if (face) {
    const char* ps = FT_Get_Postscript_Name(face);
    if (ps && *ps) return ps;
  }
  if (hasFontName) return fontName;
  if (face && face->family_name) return face->family_name;
  return std::string();
}

int FontEntry::charCode(unsigned u) {
  u &= 0xffff;
  if (!isTwoByte()) return unicodeToPdfDocEncoding(u);
  if (hasUsedChars) {
    auto it = usedChars.find(u);
    if (it != usedChars.end()) return it->second;
  }
  if (cmap) {
    if (hasUsedChars) {
      char bytes[2] = {(char)(u >> 8), (char)u};
      unsigned code;
      int used;
      unsigned cid = cmap->getCID(bytes, 2, &code, &used);
      if (u == 0 || cid != 0) usedChars[u] = (int)cid;
    }
    return (int)u;
  }
  // Without a CMap the code is the glyph index. A character the face lacks gives 0 and is not
  // recorded as used, except for unit 0 itself.
  int glyph = face ? (int)FT_Get_Char_Index(face, u) : 0;
  if (hasUsedChars && (u == 0 || glyph != 0)) usedChars[u] = glyph;
  return glyph;
}

// Unscaled loading gives the advance in font units, so no size has to be set on the face. A
// missing face or a failed read counts as one full em, 1000.
int FontEntry::glyphWidth(unsigned glyph) const {
  FT_Fixed advance = 0;
  if (!face || FT_Get_Advance(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_IGNORE_TRANSFORM,
                              &advance) != 0)
    return 1000;
  return toThousandths((long)advance, face);
}

// Measured once per UTF-16 unit and then served from the cache; the mask keeps the keys within 0
// to 0xffff.
int FontEntry::charWidth(unsigned u) const {
  u &= 0xffff;
  auto known = widths.find(u);
  if (known != widths.end()) return known->second;
  return widths[u] = measureChar(u);
}

int FontEntry::measureChar(unsigned u) const {
  // The standard record decides even when a face is open: unit to PDFDocEncoding code, to glyph
  // name, to table width, and 0 if a step finds nothing.
  if (standardFont) {
    const char* name = pdfDocGlyphName(unicodeToPdfDocEncoding(u));
    int width = 0;
    const StandardFontWidthTable* widths = standardFontWidths(standardFont);
    return name && widths && widths->getWidth(name, &width) ? width : 0;
  }
  if (face) {
    unsigned glyph = FT_Get_Char_Index(face, u);
    if (u == 0 || glyph != 0) return glyphWidth(glyph);
    // A character without a glyph gets the font's average width so that it still takes up room.
    // FreeType marks an absent OS/2 table with version 0xFFFF.
    const TT_OS2* os2 = (const TT_OS2*)FT_Get_Sfnt_Table(face, FT_SFNT_OS2);
    return os2 && os2->version != 0xFFFF ? toThousandths(os2->xAvgCharWidth, face) : 0;
  }
  return 0;
}

// A two-byte font needs a glyph in the face and, with a CMap, a CID other than 0 as well. A
// one-byte font needs a PDFDocEncoding code first; a standard font is then taken to have the
// glyph, and other fonts ask the face. Unit 0 stands outside the zero tests, since 0 is its own
// code.
bool FontEntry::hasGlyph(unsigned u) const {
  u &= 0xffff;
  if (isTwoByte()) {
    if (u != 0 && (!face || FT_Get_Char_Index(face, u) == 0)) return false;
    if (u == 0) return true;
    if (cmap) {
      // The CMap reads big-endian codes: U+AC00 goes in as the bytes AC 00.
      char bytes[2] = {(char)(u >> 8), (char)u};
      unsigned code;
      int used;
      return cmap->getCID(bytes, 2, &code, &used) != 0;
    }
    return true;
  }
  if (u != 0 && unicodeToPdfDocEncoding(u) == 0) return false;
  if (standardFont) return true;
  if (!face) return false;
  return u == 0 || FT_Get_Char_Index(face, u) != 0;
}

FontEmbedder::FontEmbedder(XPDUpdater* updaterA) : updater(updaterA) {
  entries.reserve(8);
  // If FreeType does not start, openFace returns null for each file, but standard fonts that need
  // no face can still be added.
  if (FT_Init_FreeType(&library) != 0) library = nullptr;
}

// The order matters: entries refer to faces, and closing the library would destroy faces that are
// still open.
FontEmbedder::~FontEmbedder() {
  for (FontEntry* e : entries) delete e;
  for (auto& f : faces) FT_Done_Face(f.second);
  if (library) FT_Done_FreeType(library);
}

void FontEmbedder::setPreferredCollection(const char* name) { preferredCollection = name ? name : ""; }

int FontEmbedder::indexOf(const FontEntry* e) const {
  auto it = std::find(entries.begin(), entries.end(), e);
  return it == entries.end() ? -1 : (int)(it - entries.begin());
}

// The list takes ownership; an entry is freed by the destructor or on removal in useStandardFont.
FontEntry* FontEmbedder::append(FontEntry* e) {
  entries.push_back(e);
  return e;
}

FT_Face FontEmbedder::openFace(const char* path, int faceIndex, bool forEmbedding) {
  if (!library || !path) return nullptr;
  std::string key = path;
  // The last digit keeps the two uses of a file apart, "path::0-1" for embedding and "path::0-0"
  // otherwise. A face opened without the permission check is therefore never returned for
  // embedding.
  key += "::" + std::to_string(faceIndex) + "-" + (forEmbedding ? "1" : "0");
  auto it = faces.find(key);
  if (it != faces.end()) return it->second;
  FT_Face face = nullptr;
  // Counts attempts to open, not cache hits. Failures are not cached, so a later request tries the
  // file and reports it again.
  ++faceOpens;
  if (openFreeTypeFace(library, path, faceIndex, &face) != 0 || !face) {
    reportError(errIOError, -1, "Couldn't open font file '{0:s}'", path);
    return nullptr;
  }
  if (forEmbedding) {
    // A font without an OS/2 table states no permissions and is refused too; an fsType of 8
    // passes, since bit 1 is clear.
    const TT_OS2* os2 = (const TT_OS2*)FT_Get_Sfnt_Table(face, FT_SFNT_OS2);
    // Restricted-licence embedding (fsType bit 1) forbids putting the font into a document.
    if (!os2 || os2->version == 0xFFFF || (os2->fsType & 2)) {
      reportError(errPermissionError, -1, "Font file '{0:s}' may not be embedded", path);
      FT_Done_Face(face);
      return nullptr;
    }
  }
  faces[key] = face;
  return face;
}

// Looks for a TrueType file by name in the settings, then among the system fonts, then under the
// name prefixed with "__TTF__" if no collection was given. A collection alone goes to the
// collection lookup. Returns null when nothing suitable is found or the face may not be embedded.
FontEntry* FontEmbedder::addEmbeddingFont(const char* fontName, const char* collection) {
  if (!gEngineSettings) return nullptr;
  std::string path;
  int faceIndex = 0;
  if (fontName) {
    ByteString name(fontName);
    path = owned(gEngineSettings->findFontFile(&name, &faceIndex));
    int kind = path.empty() ? fontFileCannotOpen : identifyFontFile(path.c_str());
    if (kind != fontFileTrueType && kind != fontFileTrueTypeCollection) {
      int systemKind = 0;
      path = owned(gEngineSettings->findSystemFontFile(&name, &systemKind, &faceIndex));
      // Clearing a path of another kind lets the prefixed lookup below have its turn.
      if (systemKind != systemFontTrueType && systemKind != systemFontTrueTypeCollection) path.clear();
    }
    if (path.empty() && !collection) {
      ByteString ttfName("__TTF__");
      ttfName.append(fontName);
      path = owned(gEngineSettings->findFontFile(&ttfName, &faceIndex));
    }
  } else if (collection) {
    ByteString c(collection);
    path = owned(gEngineSettings->findCollectionFontFile(&c, &faceIndex));
  }
  if (path.empty()) return nullptr;
  int kind = identifyFontFile(path.c_str());
  if (kind != fontFileTrueType && kind != fontFileTrueTypeCollection) {
    reportError(errSyntaxError, -1, "Font file '{0:s}' is not a TrueType font", path.c_str());
    return nullptr;
  }
  FT_Face face = openFace(path.c_str(), faceIndex, true);
  if (!face) return nullptr;
  // Entries are matched by file and face, not by name. Two names that lead to one file share the
  // first entry, which keeps its first name and collection, so a search by the second name does
  // not find it.
  for (FontEntry* e : entries)
    if (e->fontFilePath == path && e->face == face) return e;
  return append(new FontEntry(face, fontName, collection, "Identity-H", path.c_str(), nullptr));
}

FontEntry* FontEmbedder::addFont(const char* fontName, const char* collection, const char* encodingName) {
  if (encodingName && !strcmp(encodingName, "Identity-H")) return addEmbeddingFont(fontName, collection);
  // Compared before any file lookup, so asking again for a loaded combination costs no disk
  // access.
  for (FontEntry* e : entries) {
    if (sameOptional(collection, !e->collection.empty(), e->collection) &&
        sameOptional(encodingName, e->hasEncodingName, e->encodingName) &&
        sameOptional(fontName, e->hasFontName, e->fontName))
      return e;
  }
  if (!gEngineSettings) return nullptr;
  std::string path;
  int faceIndex = 0;
  StandardFontRecord* standard = nullptr;
  if (fontName) {
    ByteString name(fontName);
    path = owned(gEngineSettings->findFontFile(&name, &faceIndex));
    if (!path.empty()) standard = findStandardFontRecord(fontName);
    if (path.empty()) {
      int systemKind = 0;
      path = owned(gEngineSettings->findSystemFontFile(&name, &systemKind, &faceIndex));
    }
  } else if (collection) {
    ByteString c(collection);
    path = owned(gEngineSettings->findCollectionFontFile(&c, &faceIndex));
  } else {
    return nullptr;
  }
  int kind = path.empty() ? fontFileCannotOpen : identifyFontFile(path.c_str());
  FT_Face face = nullptr;
  // A Type 1 file keeps the record, which goes on supplying the widths, and the entry survives
  // even if the face does not open. A TrueType file replaces the record, so metrics come from the
  // face and a failed open leaves nothing to use.
  if (standard) {
    if (kind == fontFileType1PFA || kind == fontFileType1PFB) {
      face = openFace(path.c_str(), faceIndex, false);
    } else if (kind == fontFileTrueType || kind == fontFileTrueTypeCollection) {
      face = openFace(path.c_str(), faceIndex, false);
      standard = nullptr;
    }
  } else if (kind == fontFileTrueType || kind == fontFileTrueTypeCollection ||
             kind == fontFileOpenTypeCffCid) {
    face = openFace(path.c_str(), faceIndex, false);
  }
  bool usableKind =
      kind == fontFileTrueType || kind == fontFileTrueTypeCollection || kind == fontFileOpenTypeCffCid;
  if (!face && !standard) {
    // A face that failed to open has been reported already.
    if (!path.empty() && !usableKind)
      reportError(errSyntaxError, -1, "Font file '{0:s}' cannot be used", path.c_str());
    return nullptr;
  }
  // No path is stored, so the search by file in addEmbeddingFont cannot pick up an entry that was
  // opened without the permission check.
  return append(new FontEntry(face, fontName, collection, encodingName, nullptr, standard));
}

// Needs no font file: the entry has no face and lives on the built-in record.
FontEntry* FontEmbedder::addStandardFont(const char* name, const char* encodingName) {
  StandardFontRecord* record = name ? findStandardFontRecord(name) : nullptr;
  if (!record) return nullptr;
  // Fonts with the standard Latin encoding are written in PDFDocEncoding; the symbol fonts
  // keep their own encoding (none is named).
  if (!encodingName && record->defaultEncoding == standardEncoding) encodingName = "PDFDocEncoding";
  // The record alone decides, so an existing entry is returned with the encoding it already has,
  // whatever was asked for.
  for (FontEntry* e : entries)
    if (e->standardFont == record) return e;
  return append(new FontEntry(nullptr, name, nullptr, encodingName, nullptr, record));
}

// Does its work only while the list is empty. Rows whose font is not found add nothing, and their
// order is the order of preference when selectFont searches the list.
int FontEmbedder::loadDefaultFonts() {
  if (!entries.empty()) return (int)entries.size();
  struct Row {
    const char* fontName;
    const char* collection;
    const char* encoding;
  };
  const Row before[] = {
      {defaultName, nullptr, "PDFDocEncoding"},       {defaultName, "Adobe-Korea1", "UniKS-UCS2-H"},
      {defaultName, "Adobe-Japan1", "UniJIS-UCS2-H"}, {defaultName, "Adobe-CNS1", "UniCNS-UCS2-H"},
      {defaultName, "Adobe-GB1", "UniGB-UCS2-H"},     {"Helvetica", nullptr, "PDFDocEncoding"}};
  for (const Row& r : before) addFont(r.fontName, r.collection, r.encoding);
  // The preferred collection is read here once, so it has to be set before the first load to get
  // its own entry.
  if (const char* cmapName = ucs2CMapOf(preferredCollection))
    addFont(nullptr, preferredCollection.c_str(), cmapName);
  const Row after[] = {
      {defaultName, nullptr, "Identity-H"},           {defaultName, "Adobe-Korea1", "Identity-H"},
      {defaultName, "Adobe-Japan1", "Identity-H"},    {defaultName, "Adobe-CNS1", "Identity-H"},
      {defaultName, "Adobe-GB1", "Identity-H"},       {"Helvetica", nullptr, "Identity-H"},
      {nullptr, "Adobe-Korea1", "Identity-H"},        {nullptr, "Adobe-Japan1", "Identity-H"},
      {nullptr, "Adobe-CNS1", "Identity-H"},          {nullptr, "Adobe-GB1", "Identity-H"},
      {"__TTF__Adobe-Korea1", nullptr, "Identity-H"}, {"__TTF__Adobe-Japan1", nullptr, "Identity-H"},
      {"__TTF__Adobe-CNS1", nullptr, "Identity-H"},   {"__TTF__Adobe-GB1", nullptr, "Identity-H"},
      {"NanumGothic", nullptr, "Identity-H"},         {"DroidSansFallback", nullptr, "Identity-H"}};
  for (const Row& r : after) addFont(r.fontName, r.collection, r.encoding);
  // Last resort without any file, which also keeps later calls from repeating all the lookups
  // above.
  if (entries.empty()) addStandardFont("Helvetica", "PDFDocEncoding");
  for (FontEntry* e : entries)
    if (e->hasFontName && e->fontName == defaultName) hasDefaultFont = 1;
  return (int)entries.size();
}

// Mode 0 takes only fonts that are not Identity-H, mode 2 only Identity-H ones plus standard fonts
// if allowStandard is set, and other modes take both. An entry without an encoding name is refused
// in each mode.
bool FontEmbedder::admissible(const FontEntry* e) const {
  if (!e->hasEncodingName) return false;
  bool identity = e->encodingName == "Identity-H";
  if (embeddingMode == 0) return !identity;
  if (embeddingMode == 2) return identity || (allowStandard && e->standardFont);
  return true;
}

int FontEmbedder::useStandardFont(const char* name, const char* resourceName) {
  // Has to come first: a standard font added to an empty list would make loadDefaultFonts return
  // at once, and the defaults would never be loaded.
  loadDefaultFonts();
  FontEntry* e = addStandardFont(name, nullptr);
  if (!e) return -1;
  e->getFontObject(updater, resourceName);
  int index = indexOf(e);
  if (e->hasEncodingName) return index;
  // A symbol font cannot show text from Unicode: it was only just added, so it goes again.
  entries.erase(entries.begin() + index);
  delete e;
  return -1;
}

int FontEmbedder::useCollectionFont(const char* collection, const char* fontName) {
  const char* cmapName = collection ? ucs2CMapOf(collection) : nullptr;
  // Adobe-Korea1 gives Identity-H in mode 2 and UniKS-UCS2-H otherwise; without a known collection
  // it is PDFDocEncoding.
  const char* encoding = embeddingMode == 2 ? "Identity-H" : cmapName ? cmapName : "PDFDocEncoding";
  FontEntry* e = addFont(fontName, collection, encoding);
  if (!e) return -1;
  e->getFontObject(updater, nullptr);
  return indexOf(e);
}

// Compares whole names, case included, then looks for "Korean" or "Japanese" anywhere in the name.
// Korean is tested first, so it wins if both occur. Null means that the name gives no hint.
const char* collectionOfFontName(const char* name) {
  static const char* const korean[] = {"Gulim",        "GulimChe",    "Dotum",         "DotumChe",
                                       "Batang",       "BatangChe",   "Gungsuh",       "GungsuhChe",
                                       "MalgunGothic", "NanumGothic", "NanumMyeongjo", "SamsungKorean"};
  static const char* const japanese[] = {"DroidSansJapanese", "MSGothic", "MSPGothic", "MSMincho",
                                         "MSPMincho"};
  static const char* const traditional[] = {"MingLiU", "PMingLiU"};
  if (!name) return nullptr;
  for (const char* n : korean)
    if (!strcmp(name, n)) return "Adobe-Korea1";
  if (strstr(name, "Korean")) return "Adobe-Korea1";
  for (const char* n : japanese)
    if (!strcmp(name, n)) return "Adobe-Japan1";
  if (strstr(name, "Japanese")) return "Adobe-Japan1";
  for (const char* n : traditional)
    if (!strcmp(name, n)) return "Adobe-CNS1";
  if (!strcmp(name, "SimHei")) return "Adobe-GB1";
  return nullptr;
}

// Tries in turn the default font, the font resource of that name, a standard font, a loaded entry
// of that name and at last a font for a collection. The result is an index into entries, or -1 for
// an empty name or when all of these fail.
int FontEmbedder::selectFont(GfxFontDict* fontDict, const char* daFontName) {
  if (!daFontName || !*daFontName) return selected = -1;
  loadDefaultFonts();
  selected = -1;
  // With a default font loaded the requested name no longer matters, and there is no fallback: if
  // no default entry is admissible the result stays -1.
  if (hasDefaultFont) {
    for (size_t i = 0; i < entries.size(); ++i) {
      FontEntry* e = entries[i];
      if (!e->hasFontName || e->fontName != defaultName || !admissible(e)) continue;
      // With Adobe-Korea1 preferred and mode 0, the PDFDocEncoding default is passed over, having
      // no collection, and the UniKS-UCS2-H one is taken.
      if (!preferredCollection.empty() && e->encodingName != "Identity-H" &&
          e->collection != preferredCollection)
        continue;
      return selected = (int)i;
    }
    return selected;
  }
  int found = -1;
  std::string fontCollection;
  bool haveFontCollection = false;
  if (GfxFont* font = fontDict ? fontDict->lookup(daFontName) : nullptr) {
    std::string base =
        font->getName() ? std::string(font->getName()->data, (size_t)font->getName()->length) : "";
    bool cid = font->isCIDFont();
    if (cid) {
      // The cast relies on the isCIDFont test just above.
      const ByteString* c = static_cast<GfxCIDFont*>(font)->getCollection();
      if (c) fontCollection.assign(c->data, (size_t)c->length), haveFontCollection = true;
    }
    // A CID font skips this, and so does mode 2 without allowStandard, where a standard font would
    // not be admissible.
    if (!cid && (embeddingMode != 2 || allowStandard)) found = useStandardFont(base.c_str(), daFontName);
    if (found < 0)
      found = useCollectionFont(haveFontCollection ? fontCollection.c_str() : nullptr,
                                base.empty() ? nullptr : base.c_str());
  }
  if (found < 0 && findStandardFontRecord(daFontName)) found = useCollectionFont(nullptr, daFontName);
  if (found < 0) {
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i]->hasFontName && entries[i]->fontName == daFontName && admissible(entries[i])) {
        found = (int)i;
        break;
      }
  }
  if (found < 0) {
    // The collection named by the font resource goes first, then the one its name suggests, then
    // the preferred one.
    const char* collection = haveFontCollection ? fontCollection.c_str() : collectionOfFontName(daFontName);
    if (!collection && !preferredCollection.empty()) collection = preferredCollection.c_str();
    found = useCollectionFont(collection, daFontName);
  }
  return selected = found;
}

// One-byte fonts are passed over. Clearing the flag keeps a second call from writing a font again
// until it is marked once more.
void FontEmbedder::writeFonts() {
  for (FontEntry* e : entries) {
    if (!e->isTwoByte() || !e->pendingWrite) continue;
    // A CMap font gets its widths updated and an identity font is finished; a two-byte font that
    // is neither just loses its flag.
    if (e->cmap)
      e->updateCMapWidths(updater);
    else if (e->isIdentity())
      e->finishIdentityFont(updater);
    e->pendingWrite = 0;
  }
}
