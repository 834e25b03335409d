#include "engine/content/fontengine/RasterFontLoader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/content/cmap/PdfCMap.h"
#include "engine/content/cmap/ToUnicodeMap.h"
#include "engine/content/font/Gfx8BitFont.h"
#include "engine/content/font/GfxCIDFont.h"
#include "engine/content/font/GfxFontLocation.h"
#include "engine/content/font/SystemFontEntry.h"
#include "engine/content/fontengine/RasterFTFontManager.h"
#include "engine/content/fontengine/RasterFontFile.h"
#include "engine/content/fontengine/RasterFontManager.h"
#include "engine/content/fontfile/FontFileTrueType.h"
#include "engine/content/fontfile/tables/BuiltinFontTables.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"

namespace {
// Embedded programs beyond this are refused rather than read into memory: no real font
// comes near it, and a compressed stream could otherwise expand without limit.
const long long maxEmbeddedProgramBytes = 256LL * 1024 * 1024;

const char* fontName(GfxFont* font) {
  const ByteString* name = font->getName();
  return name ? name->data : "(unnamed)";
}

// What one load holds until a font file takes it over.
struct LoadState {
  RasterFontFileKey* key = nullptr;
  ByteString* source = nullptr;  // embedded bytes or a file path
  bool fromMemory = false;
  ToUnicodeMap* toUnicode = nullptr;
  GfxFontLocation* loc = nullptr;

  ~LoadState() {
    delete key;
    delete source;
    if (toUnicode) toUnicode->release();
    delete loc;
  }
  // The font file took the key and the source.
  void taken() {
    key = nullptr;
    source = nullptr;
  }
};

// The Unicode of each glyph index of the font's codes-to-glyphs map: for a composite font that
// index is the CID. A ToUnicode map is keyed by code, which is the CID only under an identity
// CMap; under another CMap the collection's CID-to-Unicode map says what each CID is.
ToUnicodeMap* toUnicodeOf(GfxFont* font) {
  if (!font->isCIDFont()) return ((Gfx8BitFont*)font)->getToUnicode();
  GfxCIDFont* cid = (GfxCIDFont*)font;
  if (cid->toUnicodeByCode && cid->cmap && !cid->cmap->isIdentity() && cid->collection && gEngineSettings) {
    if (ToUnicodeMap* byCid = gEngineSettings->getToUnicodeFromFile(cid->collection)) return byCid;
  }
  return cid->getToUnicode();
}

int* copyCidToGid(GfxFont* font, int* length) {
  *length = 0;
  if (!font->isCIDFont()) return nullptr;
  GfxCIDFont* cid = (GfxCIDFont*)font;
  if (!cid->cidToGid || cid->cidToGidLength <= 0) return nullptr;
  int* map = (int*)memAllocArray(cid->cidToGidLength, sizeof(int));
  memcpy(map, cid->cidToGid, (size_t)cid->cidToGidLength * sizeof(int));
  *length = cid->cidToGidLength;
  return map;
}

// Reads the embedded program of font. False when the object is not a stream (reported);
// otherwise *out is the bytes, empty when the stream holds none.
bool readEmbeddedProgram(GfxFont* font, CrossRefTable* xref, ByteString** out) {
  *out = nullptr;
  PdfObject refObj, obj;
  refObj.makeRef(font->embeddedRef.num, font->embeddedRef.gen);
  if (xref) xref->lock();
  refObj.fetch(xref, &obj);
  bool ok = obj.isStream();
  if (ok) {
    ByteString* bytes = new ByteString();
    Stream* s = obj.getStream();
    s->reset();
    char block[4096];
    int n;
    while ((n = s->readBlock(block, (int)sizeof block)) > 0) {
      if ((long long)bytes->length + n > maxEmbeddedProgramBytes) {
        reportError(errSyntaxError, -1, "Embedded font file is too large");
        bytes->clear();
        break;
      }
      bytes->append(block, n);
    }
    s->close();
    *out = bytes;
  }
  obj.release();
  if (xref) xref->unlock();
  if (!ok) reportError(errSyntaxError, -1, "Embedded font object is wrong type");
  return ok;
}

// A code-to-glyph map of a simple font for a TrueType program, or null.
int* trueTypeCodeMap(GfxFont* font, const LoadState& st) {
  if (font->isCIDFont()) return nullptr;
  FontFileTrueType* tt =
      st.fromMemory ? FontFileTrueType::make((const unsigned char*)st.source->data, st.source->length, 0)
                    : FontFileTrueType::load(st.source->data, st.loc->faceIndex);
  if (!tt) return nullptr;
  int* map = ((Gfx8BitFont*)font)->getCodeToGIDMap(tt);
  delete tt;
  if (map && font->getType() != gfxFontTrueType && font->getType() != gfxFontTrueTypeOT) {
    // A TrueType program standing in for another kind of font: glyph 0 means "missing".
    for (int i = 0; i < 256; ++i) {
      if (map[i] == 0) map[i] = -1;
    }
  }
  return map;
}

// An installed TrueType program of the style of a standard substitute row (Courier, Helvetica,
// Times; regular, italic, bold, bold italic): the Windows family of that style, or the free
// family of its metrics where Windows' is not installed; null when neither is there.
ByteString* trueTypeOfSubstituteStyle(int row, int* faceIndex) {
  static const char* const families[] = {"CourierNew", "Arial", "TimesNewRoman"};
  static const char* const styles[] = {"", ",Italic", ",Bold", ",BoldItalic"};
  if (!gEngineSettings || row < 0 || row >= standardFontSubstituteCount) return nullptr;
  ByteString name(families[row / 4]);
  name.append(styles[row % 4]);
  int kind = 0;
  ByteString* path = gEngineSettings->findSystemFontFile(&name, &kind, faceIndex);
  if (path && kind != systemFontTrueType && kind != systemFontTrueTypeCollection) {
    delete path;
    path = nullptr;
  }
  return path;
}

// The installed program st.source (its face glyphFace) standing in for font through the
// Unicode of its codes (st.toUnicode) in the cmap of its face mapFace, each code's glyph
// looked up when it is first drawn; null when the map face has no Unicode cmap or a face
// does not open (st then still owns the key and the source).
RasterFontFile* throughUnicode(RasterFontManager* manager, GfxFont* font, LoadState& st, int mapFace,
                               int glyphFace, bool trueType) {
  if (!st.toUnicode) return nullptr;
  return manager->loadUnicodeMappedFile(st.key, st.source, mapFace, glyphFace, st.toUnicode,
                                        font->getWritingMode() == 1, trueType);
}

// Loads the located program of font; null when it does not load (the state still owns the
// key and the source then).
RasterFontFile* loadLocated(RasterFontManager* manager, GfxFont* font, LoadState& st) {
  if (st.loc->substituteIndex >= 0) st.key->extra = st.loc->substituteIndex;
  RasterFontFile* file = nullptr;
  bool external = st.loc->kind != GfxFontLocation::embedded;
  if (font->isCIDFont() && external && st.loc->fontType < gfxFontCIDType0) {
    // A simple font's program standing in for a composite font: its glyphs are found by the
    // Unicode of each CID.
    st.toUnicode = toUnicodeOf(font);
    file = throughUnicode(manager, font, st, st.loc->faceIndex, st.loc->faceIndex, true);
    // A TrueType composite font without a usable Unicode of its CIDs (none, or the identity of
    // an Identity font, which says nothing of its characters) addresses glyphs only through
    // its CIDToGIDMap: the substitute of its style draws those glyphs, as the peers draw them,
    // rather than nothing at all. Glyph numbers address no Type 1 or CFF program, so where
    // the standard substitute is one, the TrueType family of the same style stands in.
    if (!file && font->getType() == gfxFontCIDType2 && st.loc->substituteIndex >= 0 &&
        st.loc->fontType != gfxFontTrueType && st.loc->fontType != gfxFontTrueTypeOT) {
      int faceIndex = 0;
      if (ByteString* path = trueTypeOfSubstituteStyle(st.loc->substituteIndex, &faceIndex)) {
        delete st.source;
        st.source = path;
        st.loc->faceIndex = faceIndex;
        st.loc->fontType = gfxFontTrueType;
      }
    }
    if (!file && font->getType() == gfxFontCIDType2 &&
        (st.loc->fontType == gfxFontTrueType || st.loc->fontType == gfxFontTrueTypeOT)) {
      int length = 0;
      int* map = copyCidToGid(font, &length);
      file = manager->loadTrueTypeFont(st.key, st.source, st.loc->faceIndex, false, map, length);
    }
    if (file) st.taken();
    return file;
  }
  switch (st.loc->fontType) {
    case gfxFontType1:
    case gfxFontType1C:
    case gfxFontType1COT: {
      if (font->isCIDFont()) break;
      Gfx8BitFont* simple = (Gfx8BitFont*)font;
      st.toUnicode = simple->getToUnicode();
      file = manager->loadType1Font(st.key, st.source, st.fromMemory, simple->encoding, st.toUnicode);
      break;
    }
    case gfxFontTrueType:
    case gfxFontTrueTypeOT: {
      int* map = trueTypeCodeMap(font, st);
      file =
          manager->loadTrueTypeFont(st.key, st.source, st.loc->faceIndex, st.fromMemory, map, map ? 256 : 0);
      break;
    }
    case gfxFontCIDType0:
    case gfxFontCIDType0C:
      file = manager->loadCIDFont(st.key, st.source, st.fromMemory);
      break;
    case gfxFontCIDType0COT: {
      int length = 0;
      int* map = copyCidToGid(font, &length);
      // An embedded OpenType program addresses its glyphs by CID through its CFF charset
      // (worked out when the font file loads); an installed one stands in through Unicode.
      if (!map && external) {
        st.toUnicode = toUnicodeOf(font);
        // The glyphs come from the file's first face, whichever face's cmap maps the codes.
        file = throughUnicode(manager, font, st, st.loc->faceIndex, 0, false);
        if (file) break;
      }
      file = manager->loadOpenTypeCFFFont(st.key, st.source, st.fromMemory, map, length);
      break;
    }
    case gfxFontCIDType2:
    case gfxFontCIDType2OT: {
      int length = 0;
      int* map = nullptr;
      if (st.fromMemory) {
        map = copyCidToGid(font, &length);
      } else {
        st.toUnicode = toUnicodeOf(font);
        if (st.toUnicode) {
          file = throughUnicode(manager, font, st, st.loc->faceIndex, st.loc->faceIndex, true);
          if (file) break;
        } else {
          reportError(errSyntaxError, -1, "Couldn't find a mapping to Unicode for font '{0:s}'",
                      fontName(font));
        }
        // An installed program of the font's own family has the glyph order the file's
        // CIDToGIDMap was made for (an Identity map, or none, addresses glyphs by CID).
        map = copyCidToGid(font, &length);
      }
      file = manager->loadTrueTypeFont(st.key, st.source, st.loc->faceIndex, st.fromMemory, map, length);
      break;
    }
    default:
      return nullptr;
  }
  if (file) st.taken();
  return file;
}

}  // namespace

RasterFontFile* RasterFontLoader::loadFontFile(RasterFontManager* manager, GfxFont* font,
                                               CrossRefTable* xref) {
  if (!font || font->getType() == gfxFontType3) return nullptr;
  LoadState st;
  st.key = new RasterFontFileKey{font->getID().num, font->getID().gen, -1};
  if (RasterFontFile* cached = manager->getFontFile(st.key)) return cached;
  // A file loaded for a standard substitute carries the substitute's row in its key; it is
  // the file this font would load again.
  for (int row = 0; row < standardFontSubstituteCount; ++row) {
    RasterFontFileKey substituteKey{st.key->num, st.key->gen, row};
    if (RasterFontFile* cached = manager->getFontFile(&substituteKey)) return cached;
  }

  st.loc = font->locateFont(xref);
  for (;;) {
    if (!st.loc) {
      reportError(errSyntaxError, -1, "Couldn't find a font for '{0:s}'", fontName(font));
      return nullptr;
    }
    if (st.loc->kind != GfxFontLocation::embedded) {
      if (!st.loc->path) return nullptr;
      st.source = new ByteString(st.loc->path);
      break;
    }
    ByteString* bytes = nullptr;
    if (!readEmbeddedProgram(font, xref, &bytes)) return nullptr;
    if (bytes->length > 0) {
      st.source = bytes;
      st.fromMemory = true;
      break;
    }
    // An empty program: draw with whatever stands in for a font without one.
    delete bytes;
    delete st.loc;
    font->embeddedRef.num = -1;
    st.loc = font->locateFont(xref);
  }
  RasterFontFile* file = loadLocated(manager, font, st);
  if (file) return file;
  reportError(errSyntaxError, -1, "Couldn't create a font for '{0:s}'", fontName(font));
  if (st.loc->kind == GfxFontLocation::embedded) {
    // A program that does not load draws nothing at all: the text is drawn as that of a font
    // without a program would be, by its name and flags.
    delete st.source;
    st.source = nullptr;
    st.fromMemory = false;
    if (st.toUnicode) st.toUnicode->release();
    st.toUnicode = nullptr;
    delete st.loc;
    font->embeddedRef.num = -1;
    st.loc = font->locateFont(xref);
    if (!st.loc || !st.loc->path) {
      reportError(errSyntaxError, -1, "Couldn't find a font for '{0:s}'", fontName(font));
      return nullptr;
    }
    st.source = new ByteString(st.loc->path);
    file = loadLocated(manager, font, st);
  }
  return file;
}

RasterFontFile* RasterFontLoader::loadFallbackFontFile(RasterFontManager* manager, GfxFont* font,
                                                       CrossRefTable* xref) {
  if (!font || font->getType() == gfxFontType3 || font->embeddedRef.num >= 0 || !font->isCIDFont()) {
    return nullptr;
  }
  EngineSettings* settings = gEngineSettings;
  LoadState st;
  st.key = new RasterFontFileKey{font->getID().num, fallbackGeneration, -1};
  if (RasterFontFile* cached = manager->getFontFile(st.key)) return cached;
  if (!settings) return nullptr;

  ByteString fallbackName("DroidSansFallback");
  int faceIndex = 0;
  ByteString* path = settings->findFontFile(&fallbackName, &faceIndex);
  if (!path) {
    int kind = 0;
    path = settings->findSystemFontFile(&fallbackName, &kind, &faceIndex);
    if (path && kind != systemFontTrueType && kind != systemFontTrueTypeCollection) {
      delete path;
      path = nullptr;
    }
  }
  if (!path) return nullptr;
  st.source = path;

  // The fallback adds nothing when the font is drawn with that very file already.
  GfxFontLocation* own = font->locateFont(xref);
  bool same = own && own->path && own->path->compare(path->data) == 0 && own->faceIndex == faceIndex;
  delete own;
  if (same) {
    const ByteString* collection = ((GfxCIDFont*)font)->getCollection();
    int otherFace = 0;
    ByteString* other = collection ? settings->findCollectionFontFile(collection, &otherFace) : nullptr;
    if (!other) return nullptr;
    if (other->compare(path->data) == 0 && otherFace == faceIndex) {
      delete other;
      return nullptr;
    }
    delete st.source;
    st.source = other;
    faceIndex = otherFace;
  }

  st.toUnicode = ((GfxCIDFont*)font)->getToUnicode();
  RasterFontFile* file = nullptr;
  if (st.toUnicode) {
    file = throughUnicode(manager, font, st, faceIndex, faceIndex, true);
  } else {
    reportError(errSyntaxError, -1, "Couldn't find a mapping to Unicode for font '{0:s}'", fontName(font));
  }
  // Without a Unicode cmap the codes are taken as the file's glyph indices.
  if (!file) file = manager->loadTrueTypeFont(st.key, st.source, faceIndex, false, nullptr, 0);
  if (!file) {
    reportError(errSyntaxError, -1, "Couldn't create a font for '{0:s}'", fontName(font));
    return nullptr;
  }
  st.taken();
  return file;
}

void RasterFontLoader::textFontMatrix(const GfxGraphicsState* state, double m[4]) {
  const double* t = state->textMatrix;
  double s = state->fontSize, h = state->horizScaling;
  m[0] = t[0] * s * h;
  m[1] = t[1] * s * h;
  m[2] = t[2] * s;
  m[3] = t[3] * s;
}

double RasterFontLoader::substituteWidthScale(GfxFont* font, int substitute) {
  if (!font || font->isCIDFont() || substitute < 0 || substitute >= standardFontSubstituteCount) return 1.0;
  const StandardFontWidthTable* table = standardFontWidths(standardFontSubstitutes[substitute].record);
  if (!table) return 1.0;
  Gfx8BitFont* simple = (Gfx8BitFont*)font;
  double minRatio = 1.0, sum = 0;
  int count = 0;
  for (int code = 0; code < 256; ++code) {
    const char* name = simple->encoding[code];
    if (!name || name[0] == 0 || name[1] != 0) continue;
    char ch = name[0];
    bool alnum = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
    if (!alnum) continue;
    int standardWidth = 0;
    if (!table->getWidth(name, &standardWidth)) continue;
    double w = simple->widths[code];
    if (w > 0.01 && standardWidth > 10) {
      double r = w / (standardWidth * 0.001);
      if (r < minRatio) minRatio = r;
      sum += r;
      ++count;
    }
  }
  if (count == 0 || sum / count >= 1.0) return 1.0;
  return (sum / count + minRatio) * 0.5;
}

bool RasterFontLoader::sizeIsDrawable(const GfxGraphicsState* state) {
  double size = state->getTransformedFontSize();
  // NaN sizes are not drawable either.
  return size <= 10 * (state->hDPI + state->vDPI);
}
