/*
 * Builds the table of fonts for one resource dictionary, giving each entry an identity, asking the
 * document's cache for it and calling GfxFont::makeFont on a miss. A per-thread path of fonts
 * under construction stops a font from being built inside itself. Only usable fonts are kept,
 * packed at the front of parallel arrays, and the destructor gives back one reference for each.
 */
#include "engine/content/font/GfxFontDict.h"

#include <cstdlib>
#include <cstring>

#include "engine/content/font/GfxFont.h"
#include "engine/content/graphics/GfxResources.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/Memory.h"
#include "engine/core/base/ScopedLoopGuard.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/cache/XRefObjectCache.h"

namespace {

// Shared by every document: two documents on two threads may take numbers at once.
std::atomic<int> syntheticCounter{GfxFontDict::syntheticBase};

// Fonts being built on this thread. A Type 3 font's resources may name the font itself, or a
// font whose resources name it back; building such a font again would never end.
constexpr int maxFontNesting = 8;
thread_local LoopPath<PdfRef, maxFontNesting> fontsInProgress;

}  // namespace

// Without a document there is no cache, and the constructor then builds each font afresh.
XRefObjectCache* GfxFontDict::getCache(CrossRefTable* xref) {
  if (!xref) return nullptr;
  return XRefObjectCache::installOnce(&xref->fontCache, &GfxFont::cacheOps);
}

GfxFontDict::GfxFontDict(CrossRefTable* xref, const PdfRef* fontDictRef, PdfDict* fontDict)
    : fonts(nullptr), count(0), tags(nullptr) {
  int n = fontDict ? fontDict->getLength() : 0;
  if (n <= 0) return;
  fonts = (GfxFont**)memAllocArray(n, (int)sizeof(GfxFont*));
  tags = (ByteString**)memAllocArray(n, (int)sizeof(ByteString*));
  XRefObjectCache* cache = getCache(xref);
  for (int i = 0; i < n; ++i) {
    PdfObject raw, value;
    fontDict->getValueRaw(i, &raw);
    raw.fetch(xref, &value);
    if (!value.isDict()) {
      reportError(errSyntaxError, -1, "font resource is not a dictionary");
      value.release();
      raw.release();
      continue;
    }
    PdfRef id;
    bool haveId = false;
    if (raw.getSourceRef(&id)) haveId = true;
    if (!haveId) {
      if (fontDictRef) {
        id.num = fontDictRef->num + syntheticBase;
        // Stable across visits, so the cache can find the font again: entry 3 of Font dictionary
        // 12 gets number 8388619 and generation 100003. The counter below starts at syntheticBase
        // itself, which keeps its numbers, from 16777214 up, apart from these.
        id.gen = 100000 + i;
      } else {
        id.num = syntheticBase + syntheticCounter.fetch_add(1, std::memory_order_relaxed);
        id.gen = 100000;
      }
    }
    const char* key = fontDict->getKey(i);
    GfxFont* font = cache ? (GfxFont*)cache->lookup(id) : nullptr;
    if (!font) {
      // The guard covers only the makeFont block, so the same font may be built again later, just
      // not while it is still under construction.
      ScopedLoopGuard building(fontsInProgress, id);
      if (!building.entered()) {
        reportError(errSyntaxError, -1, "Font '{0:s}' refers to itself through its resources", key);
      } else {
        font = GfxFont::makeFont(xref, key, value.getDict(), id.num, id.gen);
        if (font && font->isOk() && cache) cache->insert(font);
      }
    }
    value.release();
    raw.release();
    if (!font) continue;
    if (!font->isOk()) {
      font->release();
      continue;
    }
    // Skipped entries leave no gap, so an index here may differ from the entry's index in the
    // dictionary.
    fonts[count] = font;
    tags[count] = new ByteString(key);
    ++count;
  }
}

GfxFontDict::~GfxFontDict() {
  for (int i = 0; i < count; ++i) {
    fonts[i]->release();
    delete tags[i];
  }
  free(fonts);
  free(tags);
}

GfxFont* GfxFontDict::lookup(const char* tagText) const {
  for (int i = 0; i < count; ++i) {
    if (!strcmp(tags[i]->data, tagText)) return fonts[i];
  }
  return nullptr;
}

GfxFontDict* GfxResources::makeFontDict(CrossRefTable* xref, const PdfRef* ref, PdfDict* dict) {
  return new GfxFontDict(xref, ref, dict);
}

// Deletion needs the complete type for the destructor to run and release the fonts; null is
// accepted.
void GfxResources::deleteFontDict(GfxFontDict* fonts) { delete fonts; }
