#include "engine/content/font/GfxFont.h"

#include <cstdlib>
#include <cstring>

#include "engine/content/fontfile/FontFileIdentifier.h"
#include "engine/content/font/Gfx8BitFont.h"
#include "engine/content/font/GfxCIDFont.h"
#include "engine/content/cmap/ToUnicodeMap.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/stream/Stream.h"
#include "engine/core/cache/XRefObjectCache.h"

namespace {

// Embedded programs beyond this are not fonts anyone can use; refusing them keeps a hostile
// stream from growing the buffer past what an int can count.
constexpr long long maxEmbeddedFontBytes = 256LL * 1024 * 1024;

void cacheAddRef(void* item) { ((GfxFont*)item)->incRef(); }
void cacheRelease(void* item) { ((GfxFont*)item)->release(); }
int cacheCostOf(void*) { return GfxFont::cacheCost; }
PdfRef cacheGetKey(void* item) { return ((GfxFont*)item)->getID(); }

// The reference an entry stands for: a plain reference, or a writer-held object's original.
bool entryRef(const PdfObject& raw, PdfRef* ref) { return raw.getSourceRef(ref); }

const char* nameOrUnknown(const PdfObject& obj) { return obj.isName() ? obj.getName() : "???"; }

}  // namespace

const XRefCacheItemOps GfxFont::cacheOps = {cacheAddRef, cacheRelease, cacheCostOf, cacheGetKey};

GfxFont::GfxFont(const char* tagIn, PdfRef idIn, ByteString* nameIn, int typeIn, PdfRef embeddedRefIn)
    : tag(new ByteString(tagIn ? tagIn : "")),
      id(idIn),
      name(nameIn),
      type(typeIn),
      flags(gfxFontSerif),
      embeddedName(nullptr),
      embeddedRef(embeddedRefIn),
      fontMatrix{1, 0, 0, 1, 0, 0},
      fontBBox{0, 0, 0, 0},
      missingWidth(0),
      ascent(0.95),
      descent(-0.35),
      ok(0),
      refCount(1) {}

GfxFont::~GfxFont() {
  delete tag;
  delete name;
  delete embeddedName;
}

bool GfxFont::isCIDFont() { return false; }

int GfxFont::getWritingMode() { return 0; }

const char* GfxFont::getStandardAliasName() { return nullptr; }

void GfxFont::incRef() {
  RefCountLockGuard guard;
  ++refCount;
}

void GfxFont::release() {
  bool last;
  {
    RefCountLockGuard guard;
    last = --refCount == 0;
  }
  if (last) delete this;
}

GfxFont* GfxFont::makeFont(CrossRefTable* xref, const char* tag, PdfDict* fontDict, int idNum, int idGen) {
  ByteString* name = nullptr;
  PdfObject obj;
  fontDict->lookup("BaseFont", &obj);
  if (obj.isName()) {
    name = new ByteString(obj.getName());
  } else if (obj.isString()) {
    name = obj.getString()->copy();
  }
  obj.release();

  PdfRef embedded;
  int type = determineFontType(xref, fontDict, &embedded);
  PdfRef id = {idNum, idGen};
  GfxFont* font;
  if (type >= gfxFontCIDType0) {
    font = new GfxCIDFont(xref, tag, id, name, type, embedded, fontDict);
  } else {
    font = new Gfx8BitFont(xref, tag, id, name, type, embedded, fontDict);
  }
  // A remote document whose data could not be fetched would give a font built from holes.
  if (xref && xref->baseStream && xref->baseStream->getErrorCode() != 0) {
    font->release();
    return nullptr;
  }
  return font;
}

int GfxFont::typeForFileKind(int kind, bool composite) {
  switch (kind) {
    case fontFileType1PFA:
    case fontFileType1PFB:
      return gfxFontType1;
    case fontFileCff8Bit:
      return composite ? gfxFontCIDType0C : gfxFontType1C;
    case fontFileCffCid:
      return gfxFontCIDType0C;
    case fontFileTrueType:
    case fontFileTrueTypeCollection:
      return composite ? gfxFontCIDType2 : gfxFontTrueType;
    case fontFileOpenTypeCff8Bit:
      return composite ? gfxFontCIDType0COT : gfxFontType1COT;
    case fontFileOpenTypeCffCid:
      return gfxFontCIDType0COT;
    default:
      return -1;
  }
}

int GfxFont::determineFontType(CrossRefTable* xref, PdfDict* fontDict, PdfRef* embeddedRefOut) {
  *embeddedRefOut = {-1, -1};
  bool mismatch = false;
  bool composite = false;
  int type = gfxFontUnknown;

  PdfObject subtype;
  fontDict->lookup("Subtype", &subtype);
  if (subtype.isName("Type1") || subtype.isName("MMType1")) {
    type = gfxFontType1;
  } else if (subtype.isName("Type1C")) {
    type = gfxFontType1C;
  } else if (subtype.isName("Type3")) {
    type = gfxFontType3;
  } else if (subtype.isName("TrueType")) {
    type = gfxFontTrueType;
  } else if (subtype.isName("Type0")) {
    composite = true;
  } else {
    reportError(errSyntaxWarning, -1, "Unknown font type: '{0:s}'", nameOrUnknown(subtype));
  }
  subtype.release();

  PdfDict* dict = fontDict;
  PdfObject descendants, descendant;
  fontDict->lookup("DescendantFonts", &descendants);
  if (descendants.isArray()) {
    if (descendants.getArray()->getLength() == 0) {
      reportError(errSyntaxWarning, -1, "Empty DescendantFonts array in font");
    } else if (descendants.getArray()->get(0, &descendant)->isDict()) {
      if (!composite) reportError(errSyntaxWarning, -1, "Non-CID font with DescendantFonts array");
      dict = descendant.getDict();
      PdfObject sub;
      dict->lookup("Subtype", &sub);
      if (composite && sub.isName("CIDFontType0")) type = gfxFontCIDType0;
      if (composite && sub.isName("CIDFontType2")) type = gfxFontCIDType2;
      sub.release();
    }
  }

  PdfRef embedded = {-1, -1};
  bool haveEmbedded = false;
  PdfObject descriptor;
  dict->lookup("FontDescriptor", &descriptor);
  if (descriptor.isDict()) {
    PdfDict* desc = descriptor.getDict();
    PdfObject raw;
    if (entryRef(*desc->lookupRaw("FontFile", &raw), &embedded)) {
      haveEmbedded = true;
      if (type != gfxFontType1) mismatch = true;
    } else {
      raw.release();
      if (entryRef(*desc->lookupRaw("FontFile2", &raw), &embedded)) {
        haveEmbedded = true;
        if (composite) {
          type = gfxFontCIDType2;
        } else if (type != gfxFontTrueType) {
          mismatch = true;
        }
      } else {
        raw.release();
        if (entryRef(*desc->lookupRaw("FontFile3", &raw), &embedded)) {
          haveEmbedded = true;
          PdfObject stream;
          raw.fetch(xref, &stream);
          if (stream.isStream()) {
            PdfObject sub;
            stream.getStream()->getDictionary()->lookup("Subtype", &sub);
            if (sub.isName("Type1")) {
              if (type != gfxFontType1) {
                type = composite ? gfxFontCIDType0 : gfxFontType1;
                mismatch = true;
              }
            } else if (sub.isName("Type1C")) {
              if (type == gfxFontType1) {
                type = gfxFontType1C;
              } else if (type != gfxFontType1C) {
                type = composite ? gfxFontCIDType0C : gfxFontType1C;
                mismatch = true;
              }
            } else if (sub.isName("TrueType")) {
              if (type != gfxFontTrueType) {
                type = composite ? gfxFontCIDType2 : gfxFontTrueType;
                mismatch = true;
              }
            } else if (sub.isName("CIDFontType0C")) {
              if (type == gfxFontCIDType0) {
                type = gfxFontCIDType0C;
              } else {
                type = composite ? gfxFontCIDType0C : gfxFontType1C;
                mismatch = true;
              }
            } else if (sub.isName("OpenType")) {
              if (type == gfxFontTrueType) {
                type = gfxFontTrueTypeOT;
              } else if (type == gfxFontType1) {
                type = gfxFontType1COT;
              } else if (type == gfxFontCIDType0) {
                type = gfxFontCIDType0COT;
              } else if (type == gfxFontCIDType2) {
                type = gfxFontCIDType2OT;
              } else {
                mismatch = true;
              }
            } else {
              reportError(errSyntaxError, -1, "Unknown font type '{0:s}'", nameOrUnknown(sub));
            }
            sub.release();
          }
          stream.release();
        }
      }
    }
    raw.release();
  }
  descriptor.release();

  int fileType = -1;
  if (haveEmbedded) {
    PdfObject stream;
    PdfObject refObj;
    refObj.makeRef(embedded.num, embedded.gen);
    refObj.fetch(xref, &stream);
    if (stream.isStream()) {
      Stream* s = stream.getStream();
      s->reset();
      int kind = identifyFontStream(s);
      s->close();
      fileType = typeForFileKind(kind, composite);
      if (fileType < 0) reportError(errSyntaxError, -1, "Embedded font file may be invalid");
    }
    stream.release();
    *embeddedRefOut = embedded;
  }
  descendant.release();
  descendants.release();

  int result = fileType >= 0 ? fileType : type;
  if ((fileType >= 0 && fileType != type) || mismatch) {
    reportError(errSyntaxWarning, -1, "Mismatch between font type and embedded font file");
  }
  return result;
}

void GfxFont::loadDescriptor(CrossRefTable*, PdfDict* fontDict) {
  flags = gfxFontSerif;
  missingWidth = 0;
  PdfObject descriptor;
  fontDict->lookup("FontDescriptor", &descriptor);
  if (descriptor.isDict()) {
    PdfDict* desc = descriptor.getDict();
    PdfObject obj;
    if (desc->lookup("Flags", &obj)->isInt()) flags = obj.getInt();
    obj.release();
    if (desc->lookup("FontName", &obj)->isName()) {
      delete embeddedName;
      embeddedName = new ByteString(obj.getName());
    }
    obj.release();
    if (desc->lookup("MissingWidth", &obj)->isNum()) missingWidth = obj.getNum();
    obj.release();

    bool ascentZero = false, descentZero = false;
    if (desc->lookup("Ascent", &obj)->isNum()) {
      double t;
      if (obj.isInt() && (obj.getInt() & 0x8000)) {
        t = (double)(int16_t)(obj.getInt() & 0xFFFF);
      } else {
        t = obj.getNum();
      }
      t *= 0.001;
      if (t < 0) t = -t;
      if (t == 0) {
        ascentZero = true;
      } else if (t < 3) {
        ascent = t;
      }
    }
    obj.release();
    if (desc->lookup("Descent", &obj)->isNum()) {
      double t;
      if (obj.isInt() && (obj.getInt() & 0x8000)) {
        t = (double)(int16_t)(obj.getInt() & 0xFFFF);
      } else {
        t = obj.getNum();
      }
      t *= 0.001;
      if (t > 0) t = -t;
      if (t == 0) {
        descentZero = true;
      } else if (t > -3) {
        descent = t;
      }
    }
    obj.release();

    bool haveBox = false;
    if (desc->lookup("FontBBox", &obj)->isArray()) {
      for (int i = 0; i < 4 && i < obj.getArray()->getLength(); ++i) {
        PdfObject item;
        if (obj.getArray()->get(i, &item)->isNum()) {
          fontBBox[i] = item.getNum() * 0.001;
          haveBox = true;
        }
        item.release();
      }
    }
    obj.release();
    if (haveBox && (ascentZero || descentZero)) {
      ascent = fontBBox[3];
      descent = fontBBox[1];
    }
  }
  descriptor.release();
}

namespace {

struct TextSource {
  const char* p;
  const char* end;
};

int readTextSource(void* source) {
  TextSource* s = (TextSource*)source;
  if (s->p >= s->end) return -1;
  return (unsigned char)*s->p++;
}

}  // namespace

ToUnicodeMap* GfxFont::loadToUnicode(PdfDict* fontDict, int bits, ToUnicodeMap* map) {
  PdfObject obj;
  fontDict->lookup("ToUnicode", &obj);
  if (obj.isStream()) {
    ByteString text;
    Stream* s = obj.getStream();
    s->reset();
    char block[1024];
    int n;
    while ((n = s->readBlock(block, (int)sizeof block)) > 0) {
      // A ToUnicode CMap of this size is hostile; what was read still maps.
      if ((long long)text.length + n > maxEmbeddedFontBytes) break;
      text.append(block, n);
    }
    s->close();
    if (!map) map = new ToUnicodeMap();
    TextSource source = {text.data, text.data + text.length};
    map->mergeCMap(readTextSource, &source, bits);
  } else if (obj.isName("Identity-H") || obj.isName("Identity-V")) {
    obj.release();
    if (map) map->release();
    return ToUnicodeMap::makeIdentity();
  }
  obj.release();
  return map;
}

unsigned char* GfxFont::readEmbeddedFile(CrossRefTable* xref, int* length) {
  *length = 0;
  PdfObject refObj, obj;
  refObj.makeRef(embeddedRef.num, embeddedRef.gen);
  refObj.fetch(xref, &obj);
  if (!obj.isStream()) {
    reportError(errSyntaxError, -1, "Embedded font file is not a stream");
    obj.release();
    embeddedRef.num = -1;
    return nullptr;
  }
  Stream* s = obj.getStream();
  s->reset();
  unsigned char* buffer = nullptr;
  long long size = 0;
  char block[4096];
  int n;
  while ((n = s->readBlock(block, (int)sizeof block)) > 0) {
    if (size + n > maxEmbeddedFontBytes) {
      reportError(errSyntaxError, -1, "Embedded font file is too large");
      break;
    }
    buffer = (unsigned char*)memRealloc(buffer, (int)(size + n));
    memcpy(buffer + size, block, (size_t)n);
    size += n;
  }
  s->close();
  obj.release();
  *length = (int)size;
  return buffer;
}
