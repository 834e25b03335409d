/*
 * Builds a composite font from a Type 0 dictionary and its first descendant, then turns string
 * bytes into CIDs, Unicode values and metrics. A CMap decodes bytes to a CID; the CID selects
 * widths and vertical metrics, while Unicode is looked up by character code or by CID depending on
 * where the map came from. The metric arrays are read into ranges sorted by first CID, an order
 * that the lookup functions depend on. Construction can stop early, and ok becomes 1 only once
 * everything has been read.
 */
#include "engine/content/font/GfxCIDFont.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/cmap/PdfCMap.h"
#include "engine/content/cmap/ToUnicodeMap.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"

GfxCIDFont::GfxCIDFont(CrossRefTable* xref, const char* tagIn, PdfRef idIn, ByteString* nameIn, int typeIn,
                       PdfRef embeddedRefIn, PdfDict* fontDict)
    : GfxFont(tagIn, idIn, nameIn, typeIn, embeddedRefIn),
      collection(nullptr),
      cmap(nullptr),
      toUnicode(nullptr),
      toUnicodeByCode(1),
      defaultWidth(1.0),
      defaultHeight(-1.0),
      defaultVY(0.88),
      widthRanges(nullptr),
      widthRangeCount(0),
      verticalRanges(nullptr),
      verticalRangeCount(0),
      cidToGid(nullptr),
      cidToGidLength(0) {
  PdfObject descendants, descendantObj;
  fontDict->lookup("DescendantFonts", &descendants);
  // Only the first descendant is used; further ones are ignored.
  if (!descendants.isArray() || descendants.getArray()->getLength() == 0) {
    reportError(errSyntaxError, -1, "Missing or empty DescendantFonts entry in Type 0 font");
    descendants.release();
    return;
  }
  if (!descendants.getArray()->get(0, &descendantObj)->isDict()) {
    reportError(errSyntaxError, -1, "Bad descendant font in Type 0 font");
    descendantObj.release();
    descendants.release();
    return;
  }
  PdfDict* descendant = descendantObj.getDict();
  // The descriptor belongs to the descendant, not to the Type 0 dictionary.
  loadDescriptor(xref, descendant);

  PdfObject info, registry, ordering;
  bool infoOk = false;
  if (!descendant->lookup("CIDSystemInfo", &info)->isDict()) {
    reportError(errSyntaxError, -1, "Missing CIDSystemInfo dictionary in Type 0 descendant font");
  } else if (!info.getDict()->lookup("Registry", &registry)->isString() ||
             !info.getDict()->lookup("Ordering", &ordering)->isString()) {
    reportError(errSyntaxError, -1, "Invalid CIDSystemInfo dictionary in Type 0 descendant font");
  } else {
    // Registry "Adobe" and Ordering "Identity" give "Adobe-Identity", the form compared and looked
    // up below.
    collection = registry.getString()->copy();
    collection->append('-');
    collection->append(ordering.getString());
    infoOk = true;
  }
  registry.release();
  ordering.release();
  info.release();
  if (!infoOk) {
    descendantObj.release();
    descendants.release();
    return;
  }

  EngineSettings* settings = gEngineSettings;
  toUnicode = loadToUnicode(fontDict, 16, nullptr);
  if (!toUnicode) {
    // The font's own ToUnicode map is keyed by character code, but the replacements below are
    // keyed by CID. getNextChar chooses its key by this flag.
    toUnicodeByCode = 0;
    if (!strcmp(collection->data, "Adobe-Identity") || !strcmp(collection->data, "Adobe-UCS")) {
      toUnicode = ToUnicodeMap::makeIdentity();
    } else {
      // With no map for the collection the font still loads; it just reports no Unicode values.
      toUnicode = settings ? settings->getToUnicodeFromFile(collection) : nullptr;
      if (!toUnicode) reportError(errSyntaxError, -1, "Unknown character collection '{0:t}'", collection);
    }
  }

  ToUnicodeMap* remap = name && settings ? settings->getUnicodeToUnicode(name) : nullptr;
  if (remap) {
    if (toUnicode) {
      // The map may be the collection's, cached and shared with every font and thread that
      // uses it: remap a copy that belongs to this font.
      ToUnicodeMap* own = toUnicode->copy();
      toUnicode->release();
      toUnicode = own;
      int n = toUnicode->getLength();
      for (int code = 0; code < n; ++code) {
        unsigned first[ToUnicodeEntry::maxValues];
        if (toUnicode->mapToUnicode((unsigned)code, first, ToUnicodeEntry::maxValues) < 1) continue;
        unsigned out[ToUnicodeEntry::maxValues];
        int m = remap->mapToUnicode(first[0], out, ToUnicodeEntry::maxValues);
        // Entries the remapping does not know keep the value they had in the copy.
        if (m > 0) toUnicode->setMapping((unsigned)code, out, m);
      }
      remap->release();
    } else {
      // The font takes over the reference to remap, which is why it is not released in this
      // branch.
      toUnicode = remap;
    }
  }

  PdfObject encodingObj;
  fontDict->lookup("Encoding", &encodingObj);
  if (encodingObj.isNull() || encodingObj.isNone()) {
    reportError(errSyntaxError, -1, "Missing Encoding entry in Type 0 font");
    encodingObj.release();
    descendantObj.release();
    descendants.release();
    return;
  }
  cmap = PdfCMap::parse(collection, &encodingObj);
  encodingObj.release();
  // Without a CMap no string can be decoded, so the font is left not ok.
  if (!cmap) {
    descendantObj.release();
    descendants.release();
    return;
  }

  if (type == gfxFontCIDType2 || type == gfxFontCIDType0COT) readCidToGid(descendant);

  PdfObject dw;
  // Thousandths of the em, so 500 gives 0.5. A DW that is absent or not an integer leaves the
  // default of 1.0.
  if (descendant->lookup("DW", &dw)->isInt()) defaultWidth = dw.getInt() * 0.001;
  dw.release();
  readWidths(descendant);
  readVerticalMetrics(descendant);

  descendantObj.release();
  descendants.release();
  ok = 1;
}

// Also runs for a font whose construction stopped early; the pointers start as null, and free
// accepts null.
GfxCIDFont::~GfxCIDFont() {
  delete collection;
  if (cmap) cmap->release();
  if (toUnicode) toUnicode->release();
  free(widthRanges);
  free(verticalRanges);
  free(cidToGid);
}

// Reads a stream of two-byte glyph indexes, high byte first, one per CID from 0: bytes 01 2C as
// the first pair map CID 0 to glyph 300. For "Identity" or a missing entry cidToGid stays null
// with length 0.
void GfxCIDFont::readCidToGid(PdfDict* descendant) {
  PdfObject obj;
  descendant->lookup("CIDToGIDMap", &obj);
  if (obj.isStream()) {
    Stream* s = obj.getStream();
    s->reset();
    int capacity = 64;
    cidToGid = (int*)memAllocArray(capacity, (int)sizeof(int));
    int hi;
    while ((hi = s->readChar()) >= 0) {
      int lo = s->readChar();
      // A lone byte at the end of the stream is dropped.
      if (lo < 0) break;
      // Bounds the memory a stream can claim; the entries read so far are kept.
      if (cidToGidLength >= maxCidToGid) {
        reportError(errSyntaxError, -1, "CIDToGIDMap stream is too long");
        break;
      }
      if (cidToGidLength == capacity) {
        capacity *= 2;
        cidToGid = (int*)memReallocArray(cidToGid, capacity, (int)sizeof(int));
      }
      cidToGid[cidToGidLength++] = (hi << 8) | lo;
    }
    s->close();
  } else if (!obj.isName("Identity") && !obj.isNull() && !obj.isNone()) {
    reportError(errSyntaxError, -1, "Invalid CIDToGIDMap entry in CID font");
  }
  obj.release();
}

namespace {

const char* widthsError = "Bad widths array in Type 0 font";
const char* verticalError = "Bad widths (W2) array in Type 0 font";

// CIDs come from file integers; negative ones cannot name a glyph.
bool cidValue(const PdfObject& obj, unsigned* cid) {
  if (!obj.isInt() || obj.getInt() < 0) return false;
  *cid = (unsigned)obj.getInt();
  return true;
}

// Appends a range, growing the block by 16 when full. The capacity lives with the caller because
// it matters only while reading. Elements are moved by reallocation, so Range must stay a plain
// struct.
template <typename Range>
void addRange(Range** ranges, int* count, int* capacity, const Range& range) {
  if (*count == *capacity) {
    *capacity += 16;
    *ranges = (Range*)memReallocArray(*ranges, *capacity, (int)sizeof(Range));
  }
  (*ranges)[(*count)++] = range;
}

// Reads k numbers from array[at..at+k) into values, scaled from glyph space; false when one is
// not a number.
bool readScaledNumbers(PdfArray* array, int at, int k, double* values) {
  // Goes through all k items even after a bad one, so on false the values may be partly
  // overwritten and must not be used.
  bool numbers = true;
  for (int j = 0; j < k; ++j) {
    PdfObject item;
    if (array->get(at + j, &item)->isNum())
      values[j] = item.getNum() * 0.001;
    else
      numbers = false;
    item.release();
  }
  return numbers;
}

// Walks a W (k = 1 value per CID) or W2 (k = 3) array: "first last v1..vk" gives the range
// first..last, "first [v1..vk v1..vk ...]" gives consecutive CIDs from first. Calls
// add(first, last, values) for each; a bad entry is reported and skipped, and the walk goes on.
template <typename Add>
void walkCIDMetrics(PdfArray* array, int k, const char* error, Add add) {
  // Sized for the larger of the two layouts; k must not exceed 3.
  double values[3];
  int i = 0;
  int n = array->getLength();
  while (i + 1 < n) {
    PdfObject a, b;
    array->get(i, &a);
    array->get(i + 1, &b);
    unsigned first, last;
    if (cidValue(a, &first) && b.isInt()) {
      // The last value of this form sits at i + k + 1, which must exist. On failure the walk moves
      // a single element, trying to pick up the next valid entry.
      if (i + k + 1 >= n || !cidValue(b, &last)) {
        reportError(errSyntaxError, -1, error);
        ++i;
      } else {
        if (readScaledNumbers(array, i + 2, k, values))
          add(first, last, values);
        else
          reportError(errSyntaxError, -1, error);
        // Skips both CIDs and the values: three elements for W, five for W2.
        i += 2 + k;
      }
    } else if (cidValue(a, &first) && b.isArray()) {
      PdfArray* list = b.getArray();
      unsigned cid = first;
      // Each group of k numbers belongs to the next CID: "120 [400 325]" gives 0.4 to CID 120 and
      // 0.325 to CID 121.
      for (int j = 0; j < list->getLength(); j += k) {
        if (j + k > list->getLength()) {
          reportError(errSyntaxError, -1, error);
          break;
        }
        if (readScaledNumbers(list, j, k, values)) {
          add(cid, cid, values);
          ++cid;
        } else {
          reportError(errSyntaxError, -1, error);
        }
      }
      i += 2;
    } else {
      reportError(errSyntaxError, -1, error);
      ++i;
    }
    // The list above is borrowed from b, so b is released only after the walk through it.
    a.release();
    b.release();
  }
}

}  // namespace

void GfxCIDFont::readWidths(PdfDict* descendant) {
  PdfObject w;
  if (!descendant->lookup("W", &w)->isArray()) {
    w.release();
    return;
  }
  int capacity = 0;
  walkCIDMetrics(w.getArray(), 1, widthsError, [&](unsigned first, unsigned last, const double* v) {
    addRange(&widthRanges, &widthRangeCount, &capacity, GfxFontCIDWidthRange{first, last, v[0]});
  });
  w.release();
  // The search needs ascending first CIDs. Stability keeps file order among ranges with the same
  // first CID, and since the search settles on the last of these, the later entry wins.
  std::stable_sort(
      widthRanges, widthRanges + widthRangeCount,
      [](const GfxFontCIDWidthRange& x, const GfxFontCIDWidthRange& y) { return x.first < y.first; });
}

void GfxCIDFont::readVerticalMetrics(PdfDict* descendant) {
  PdfObject dw2;
  if (descendant->lookup("DW2", &dw2)->isArray() && dw2.getArray()->getLength() == 2) {
    PdfObject item;
    // DW2 holds the vertical origin, then the advance: [880 -1000] gives 0.88 and -1.0, the same
    // as the built-in defaults. An element that is not a number leaves its default.
    if (dw2.getArray()->get(0, &item)->isNum()) defaultVY = item.getNum() * 0.001;
    item.release();
    if (dw2.getArray()->get(1, &item)->isNum()) defaultHeight = item.getNum() * 0.001;
    item.release();
  }
  dw2.release();

  PdfObject w2;
  if (!descendant->lookup("W2", &w2)->isArray()) {
    w2.release();
    return;
  }
  int capacity = 0;
  // Three numbers per entry, in file order: the vertical advance, then the x and y of the origin.
  walkCIDMetrics(w2.getArray(), 3, verticalError, [&](unsigned first, unsigned last, const double* v) {
    addRange(&verticalRanges, &verticalRangeCount, &capacity,
             GfxFontCIDVerticalRange{first, last, v[0], v[1], v[2]});
  });
  w2.release();
  // Same order and stability as for the widths, needed by findVerticalRange.
  std::stable_sort(
      verticalRanges, verticalRanges + verticalRangeCount,
      [](const GfxFontCIDVerticalRange& x, const GfxFontCIDVerticalRange& y) { return x.first < y.first; });
}

bool GfxCIDFont::isCIDFont() { return true; }

// Without a CMap the font counts as horizontal.
int GfxCIDFont::getWritingMode() { return cmap ? cmap->getWMode() : 0; }

ToUnicodeMap* GfxCIDFont::getToUnicode() {
  if (toUnicode) toUnicode->addRef();
  return toUnicode;
}

const ByteString* GfxCIDFont::getCollection() const { return cmap ? cmap->getCollection() : nullptr; }

// Finds the last range whose first CID is not above cid, then checks that it reaches that far.
// With ranges starting at 1, 10 and 20, CID 15 settles on the one at 10 and matches only if its
// last is 15 or more. nullptr means the caller applies the default.
const GfxFontCIDWidthRange* GfxCIDFont::findWidthRange(unsigned cid) const {
  // Besides the empty case, this makes sure range 0 starts at or below cid, which the loop relies
  // on for lo.
  if (widthRangeCount == 0 || cid < widthRanges[0].first) return nullptr;
  int lo = 0, hi = widthRangeCount - 1;
  while (lo < hi) {
    // Rounds up, because lo = mid would never advance with a midpoint rounded down: for lo 0 and
    // hi 1 it would stay at 0.
    int mid = lo + (hi - lo + 1) / 2;
    if (widthRanges[mid].first <= cid) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return cid <= widthRanges[lo].last ? &widthRanges[lo] : nullptr;
}

// Same search as findWidthRange, over the vertical ranges.
const GfxFontCIDVerticalRange* GfxCIDFont::findVerticalRange(unsigned cid) const {
  if (verticalRangeCount == 0 || cid < verticalRanges[0].first) return nullptr;
  int lo = 0, hi = verticalRangeCount - 1;
  while (lo < hi) {
    int mid = lo + (hi - lo + 1) / 2;
    if (verticalRanges[mid].first <= cid) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return cid <= verticalRanges[lo].last ? &verticalRanges[lo] : nullptr;
}

// Decodes one character and returns the number of bytes used. Without bytes or a Unicode buffer it
// is a metrics query for the CID in *code, and returns 2.
int GfxCIDFont::getNextChar(const char* bytes, int length, unsigned* code, unsigned* unicode,
                            int unicodeCapacity, int* unicodeCount, double* dx, double* dy, double* originX,
                            double* originY) {
  if (!cmap) {
    *code = 0;
    if (unicodeCount) *unicodeCount = 0;
    *dx = *dy = 0;
    // One byte is reported as used, so a caller looping over a string still moves on.
    return 1;
  }
  int used = 2;
  unsigned cid;
  if (bytes && unicode) {
    unsigned charCode = 0;
    used = 0;
    cid = cmap->getCID(bytes, length, &charCode, &used);
    // Guards the same progress when the CMap consumed nothing.
    if (used < 1) used = 1;
    *code = cid;
    int n = 0;
    // CID 0 yields no Unicode when no program is embedded, leaving the count at 0.
    if (toUnicode && !(embeddedRef.num < 1 && cid == 0)) {
      n = toUnicode->mapToUnicode(toUnicodeByCode ? charCode : cid, unicode, unicodeCapacity);
      if (n < 0) n = 0;
    }
    *unicodeCount = n;
  } else {
    cid = *code;
  }
  const GfxFontCIDWidthRange* range = findWidthRange(cid);
  double w = range ? range->width : defaultWidth;
  if (getWritingMode() == 0) {
    *dx = w;
    *dy = *originX = *originY = 0;
  } else {
    *dx = 0;
    *dy = defaultHeight;
    *originX = w / 2;
    *originY = defaultVY;
    // The defaults above centre the origin on the glyph: width 1.0 puts it at 0.5. An explicit
    // entry replaces all three values.
    const GfxFontCIDVerticalRange* v = findVerticalRange(cid);
    if (v) {
      *dy = v->height;
      *originX = v->vx;
      *originY = v->vy;
    }
  }
  return used;
}

// Fills the outputs in either case, from defaults where needed, and returns whether the font gives
// this CID metrics of its own. In vertical mode a width range or a vertical range is enough for
// true; in horizontal mode only widths count.
bool GfxCIDFont::getCIDMetrics(unsigned cid, double* width, double* height, double* vx, double* vy) {
  const GfxFontCIDWidthRange* range = findWidthRange(cid);
  double w = range ? range->width : defaultWidth;
  bool covered = range != nullptr;
  if (getWritingMode() == 0) {
    *width = w;
    *height = *vx = *vy = 0;
  } else {
    *width = 0;
    *height = defaultHeight;
    *vx = w / 2;
    *vy = defaultVY;
    const GfxFontCIDVerticalRange* v = findVerticalRange(cid);
    if (v) {
      *height = v->height;
      *vx = v->vx;
      *vy = v->vy;
      covered = true;
    }
  }
  return covered;
}
