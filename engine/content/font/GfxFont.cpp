/*
 * Turns a PDF font dictionary into a reference-counted font object and reads what simple and
 * composite fonts share. makeFont settles the kind through determineFontType, which weighs the
 * dictionary, the descriptor and the program's own bytes, and then constructs a Gfx8BitFont or a
 * GfxCIDFont. The remaining loaders take their data from the dictionary or from embeddedRef:
 * loadDescriptor for metrics, loadToUnicode for the text map, readEmbeddedFile for the program.
 * The cache reaches fonts through the four callbacks in cacheOps, and reference counts change only
 * under the shared lock.
 */
#include "engine/content/font/GfxFont.h"

#include <cstdlib>
#include <cstring>
#include <string>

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

// The cache holds its items as void*, so these callbacks cast straight back to GfxFont*. An item
// must therefore be stored as a GfxFont*, not as a pointer to some other type.
void fontAddRef(void* item) { ((GfxFont*)item)->incRef(); }
void fontRelease(void* item) { ((GfxFont*)item)->release(); }
int fontCost(void*) { return GfxFont::cacheCost; }
PdfRef fontKey(void* item) { return ((GfxFont*)item)->getID(); }

// The reference an entry stands for: a plain reference, or a writer-held object's original.
bool entryRef(const PdfObject& raw, PdfRef* ref) { return raw.getSourceRef(ref); }

const char* nameOrUnknown(const PdfObject& obj) { return obj.isName() ? obj.getName() : "???"; }

// Simple fonts that some Chinese and Korean producers write without a program, named in the
// system's legacy code page ("宋体" in GBK, "바탕" in EUC-KR) and encoded in it too: their
// strings are double-byte text, not WinAnsi codes. Such a font is read as the composite font
// it really is: the code page's CMap over the script's collection, drawn with the substitute
// of the Latin name.
struct LegacyCjkName {
  const char* bytes;  // the BaseFont as it stands in the file
  const char* latin;
  // Picks the pair used together: Korea1 with KSCms-UHC-H when true, GB1 with GBKp-EUC-H when
  // false. The two must agree, since the CMap's CIDs index that collection.
  bool korean;
};
// The whole stem has to match, so the order of rows does not matter and a name that merely begins
// like another is not confused with it. A hex escape swallows every hex digit after it:
// "\xE5_GB2312" works because the underscore ends it, while a suffix starting with A to F or a
// digit would need a split literal.
const LegacyCjkName legacyCjkNames[] = {
    {"\xCB\xCE\xCC\xE5", "SimSun", false},                  // 宋体
    {"\xD0\xC2\xCB\xCE\xCC\xE5", "NSimSun", false},         // 新宋体
    {"\xBA\xDA\xCC\xE5", "SimHei", false},                  // 黑体
    {"\xBF\xAC\xCC\xE5", "KaiTi", false},                   // 楷体
    {"\xBF\xAC\xCC\xE5_GB2312", "KaiTi_GB2312", false},     // 楷体_GB2312
    {"\xB7\xC2\xCB\xCE", "FangSong", false},                // 仿宋
    {"\xB7\xC2\xCB\xCE_GB2312", "FangSong_GB2312", false},  // 仿宋_GB2312
    {"\xC1\xA5\xCA\xE9", "SimLi", false},                   // 隶书
    {"\xB9\xD9\xC5\xC1", "Batang", true},                   // 바탕
    {"\xB9\xD9\xC5\xC1\xC3\xBC", "BatangChe", true},        // 바탕체
    {"\xB1\xBC\xB8\xB2", "Gulim", true},                    // 굴림
    {"\xB1\xBC\xB8\xB2\xC3\xBC", "GulimChe", true},         // 굴림체
    {"\xB5\xB8\xBF\xF2", "Dotum", true},                    // 돋움
    {"\xB5\xB8\xBF\xF2\xC3\xBC", "DotumChe", true},         // 돋움체
    {"\xB1\xC3\xBC\xAD", "Gungsuh", true},                  // 궁서
    {"\xB1\xC3\xBC\xAD\xC3\xBC", "GungsuhChe", true},       // 궁서체
};

// The legacy name a font's BaseFont is, with or without a style suffix (",Bold"); null else.
const LegacyCjkName* legacyCjkName(const ByteString* name) {
  if (!name) return nullptr;
  size_t length = (size_t)name->length;
  // A comma cannot be half of a character here, because trail bytes in these code pages start
  // above 0x2C. For "\xCB\xCE\xCC\xE5,Bold" the stem is 4 bytes long and matches the SimSun row.
  const char* comma = (const char*)memchr(name->data, ',', length);
  size_t stem = comma ? (size_t)(comma - name->data) : length;
  for (const LegacyCjkName& entry : legacyCjkNames) {
    // Lengths are compared first, so memcmp never runs past the shorter string and a mere prefix
    // does not count. An empty stem matches no row.
    if (strlen(entry.bytes) == stem && !memcmp(entry.bytes, name->data, stem)) return &entry;
  }
  return nullptr;
}

// The composite font dictionary standing for a simple font with a legacy CJK name, or false
// when the font is not one: it has a program, a ToUnicode map or an encoding with its own
// glyph names, any of which says its producer meant the codes as single bytes.
bool legacyCjkComposite(CrossRefTable* xref, PdfDict* fontDict, const ByteString* name, PdfObject* out,
                        ByteString** latinName) {
  // Checks the name, ToUnicode and Encoding only; that no program is embedded is tested by
  // makeFont before the call. On false, out and latinName are left untouched. On true the caller
  // owns both.
  const LegacyCjkName* entry = legacyCjkName(name);
  if (!entry) return false;
  PdfObject obj;
  bool plain = !fontDict->lookup("ToUnicode", &obj)->isStream();
  obj.release();
  fontDict->lookup("Encoding", &obj);
  // A predefined encoding name such as WinAnsiEncoding does not rule the font out, since these
  // producers write one regardless. An encoding dictionary does.
  plain = plain && (obj.isNull() || obj.isNone() || obj.isName());
  obj.release();
  if (!plain) return false;

  // The style suffix is carried over, comma included, so the SimSun row with ",Bold" gives
  // "SimSun,Bold" and the substitute can still be chosen by style.
  std::string latin = entry->latin;
  if (const char* comma = (const char*)memchr(name->data, ',', (size_t)name->length))
    latin.append(comma, (size_t)(name->data + name->length - comma));

  PdfObject descendant, item;
  descendant.makeDict(xref);
  PdfDict* d = descendant.getDict();
  d->set("Type", item.makeName("Font"));
  d->set("Subtype", item.makeName("CIDFontType2"));
  d->set("BaseFont", item.makeName(latin.c_str()));
  PdfObject info;
  info.makeDict(xref);
  info.getDict()->set("Registry", item.makeString(new ByteString("Adobe")));
  info.getDict()->set("Ordering", item.makeString(new ByteString(entry->korean ? "Korea1" : "GB1")));
  info.getDict()->set("Supplement", item.makeInt(0));
  d->set("CIDSystemInfo", &info);
  // Copied in raw form, so a reference stays a reference and the flags and metrics of the original
  // descriptor still reach the new font.
  if (fontDict->lookupRaw("FontDescriptor", &item)) d->set("FontDescriptor", &item);
  d->set("DW", item.makeInt(1000));
  // The collections' first CIDs are the proportional Latin set the single bytes map to.
  PdfObject widths;
  // W in its "first last width" form: CIDs 1 to 95 are 500 wide, and the others fall back to DW, a
  // full em of 1000. Byte 0x41, for instance, becomes CID 34 and advances half an em.
  widths.makeArray(xref);
  widths.getArray()->add(item.makeInt(1));
  widths.getArray()->add(item.makeInt(95));
  widths.getArray()->add(item.makeInt(500));
  d->set("W", &widths);

  out->makeDict(xref);
  PdfDict* f = out->getDict();
  f->set("Type", item.makeName("Font"));
  f->set("Subtype", item.makeName("Type0"));
  f->set("BaseFont", item.makeName(latin.c_str()));
  f->set("Encoding", item.makeName(entry->korean ? "KSCms-UHC-H" : "GBKp-EUC-H"));
  PdfObject descendants;
  descendants.makeArray(xref);
  descendants.getArray()->add(&descendant);
  f->set("DescendantFonts", &descendants);
  *latinName = new ByteString(latin.c_str());
  return true;
}

}  // namespace

const XRefCacheItemOps GfxFont::cacheOps = {fontAddRef, fontRelease, fontCost, fontKey};

// Takes ownership of nameIn, which may be null, but copies the tag. The count starts at 1 for the
// creator, and ok starts at 0, so a font is unusable until a derived constructor sets it. The
// ascent and descent given here stay in force when the descriptor has no usable values.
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

// Whether this was the last reference is decided under the lock, so exactly one thread sees zero.
// The delete waits until the guard's scope has ended, so the destructor does not run with the lock
// held.
void GfxFont::release() {
  bool last;
  {
    RefCountLockGuard guard;
    last = --refCount == 0;
  }
  if (last) delete this;
}

// The returned font carries one reference owned by the caller. The name built here passes to the
// font, which deletes it, so it must not be freed on the ordinary paths.
GfxFont* GfxFont::makeFont(CrossRefTable* xref, const char* tag, PdfDict* fontDict, int idNum, int idGen) {
  ByteString* name = nullptr;
  PdfObject obj;
  fontDict->lookup("BaseFont", &obj);
  if (obj.isName()) {
    name = new ByteString(obj.getName());
  } else if (obj.isString()) {
    // Some files write BaseFont as a string instead of a name. It is copied because obj is
    // released before the font is made.
    name = obj.getString()->copy();
  }
  obj.release();

  PdfRef embedded;
  int type = determineFontType(xref, fontDict, &embedded);
  PdfRef id = {idNum, idGen};
  GfxFont* font;
  PdfObject composite;
  ByteString* latinName = nullptr;
  if (type >= gfxFontCIDType0) {
    font = new GfxCIDFont(xref, tag, id, name, type, embedded, fontDict);
  } else if ((type == gfxFontType1 || type == gfxFontTrueType) && embedded.num < 0 &&
             legacyCjkComposite(xref, fontDict, name, &composite, &latinName)) {
    // The original name had to live until legacyCjkComposite had read it. The new font owns
    // latinName instead, so the old one is freed here.
    delete name;
    font = new GfxCIDFont(xref, tag, id, latinName, gfxFontCIDType2, embedded, composite.getDict());
    composite.release();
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

// A bare CFF or TrueType program fits either sort of dictionary, so composite decides between
// them. CID-keyed CFF gives a composite type whatever the dictionary says, and makeFont then takes
// the GfxCIDFont branch.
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

// Evidence is gathered from weakest to strongest: Subtype, then which FontFile key is present,
// then the program's bytes. Contradictions only cause a warning. embeddedRefOut keeps num -1 when
// no program is referenced, and makeFont relies on that.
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
      // A composite font keeps its descriptor in the descendant. dict only borrows from the
      // descendant object, so that object must stay unreleased until the descriptor has been
      // looked up.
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
    // The keys are tried in the order FontFile, FontFile2, FontFile3, and the first one that
    // yields a reference wins. A missing entry makes entryRef answer false and moves on to the
    // next key.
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
            // Each branch separates a refinement from a contradiction. Type1 with a Type1C stream
            // quietly becomes gfxFontType1C, while TrueType with a Type1C stream becomes the same
            // type but sets mismatch.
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
      // Identification consumes bytes from the stream, hence the reset before and the close after;
      // readEmbeddedFile resets again before its own reading.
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

  // The bytes outrank the dictionary. A simple font declared Type1 whose program is really
  // TrueType comes out as gfxFontTrueType with a warning; an unrecognised program leaves the
  // declared type standing.
  int result = fileType >= 0 ? fileType : type;
  if ((fileType >= 0 && fileType != type) || mismatch) {
    reportError(errSyntaxWarning, -1, "Mismatch between font type and embedded font file");
  }
  return result;
}

// Flags and missing width are reset first, while ascent and descent keep their earlier values
// unless the descriptor supplies something plausible.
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
    if (desc->lookup("FontWeight", &obj)->isNum() && obj.getNum() > 0 && obj.getNum() < 1000)
      weight = (int)obj.getNum();
    obj.release();
    if (desc->lookup("FontName", &obj)->isName()) {
      // Frees any earlier name, so loading a descriptor again does not leak.
      delete embeddedName;
      embeddedName = new ByteString(obj.getName());
    }
    obj.release();
    // Kept in glyph units of a thousandth of an em, unlike ascent, descent and the box, which are
    // scaled by 0.001 below.
    if (desc->lookup("MissingWidth", &obj)->isNum()) missingWidth = obj.getNum();
    obj.release();

    bool ascentZero = false, descentZero = false;
    if (desc->lookup("Ascent", &obj)->isNum()) {
      double t;
      // Some producers write a negative 16-bit number as unsigned. 65336 has bit 15 set and is
      // read back as -200; a plain -200 passes through the same cast unchanged.
      if (obj.isInt() && (obj.getInt() & 0x8000)) {
        t = (double)(int16_t)(obj.getInt() & 0xFFFF);
      } else {
        t = obj.getNum();
      }
      t *= 0.001;
      // The sign is forced, positive for ascent and negative for descent further down, since files
      // mix them up. Sizes of 3 em or more are ignored, and zero is only noted for the box
      // fallback.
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
    // A zero in either entry replaces both values by the box's top and bottom. Ascent 0 with a box
    // of [-100 -250 1100 900] gives 0.9 and -0.25, even if Descent was valid.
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
  // The cast keeps bytes from 0x80 up positive, so that byte 0xFF is not taken for the -1 that
  // marks the end.
  return (unsigned char)*s->p++;
}

}  // namespace

// Takes over the caller's reference to map: the identity case releases it and answers a different
// object. Callers must continue with the returned pointer only.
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
    // source points into text without copying, so the merge has to finish before text goes out of
    // scope.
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
    // Marks the font as having no program, so that code testing the number no longer sees an
    // embedded file.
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
    // Tested before the buffer grows, in 64-bit arithmetic, which keeps the int casts below in
    // range. Past the cap, the bytes already read are still returned; an empty stream gives null
    // and length 0.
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
