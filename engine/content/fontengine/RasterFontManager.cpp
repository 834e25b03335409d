/*
 * Keeps loaded font files and the fonts made from them in two arrays ordered by recent use, and
 * passes the actual loading to the FreeType engine. A caller tries getFontFile first, runs a
 * loader on a miss, then hands the file to makeFont for a sized font. Each occupied slot owns one
 * reference, separate from the one handed to the caller, so eviction never takes away an object a
 * device still holds. Lookups, loaders and makeFont don't lock, while addRef, release and
 * dropIdleOutlines lock for themselves.
 */
#include "engine/content/fontengine/RasterFontManager.h"

#include <cmath>
#include <cstring>

#include "engine/content/fontengine/RasterFTFontManager.h"
#include "engine/content/fontengine/RasterFont.h"
#include "engine/content/fontengine/RasterFontFile.h"
#include "engine/content/fontengine/RasterGlyphCache.h"

namespace {
// Text matrices that collapse glyphs below this determinant are drawn at this scale.
const double minDeterminant = 0.01;
}  // namespace

// The creator owns the initial reference. With FreeType disabled the engine stays null and every
// loader returns null.
RasterFontManager::RasterFontManager(bool enableFreeType, bool disableHinting, bool antialias)
    : refCount(1), fonts{}, files{}, engine(nullptr), glyphCache(nullptr) {
  OsLockGuard guard(&lock);
  if (enableFreeType) engine = RasterFTFontManager::make(antialias, disableHinting);
  glyphCache = new RasterGlyphCache(RasterGlyphCache::defaultBudget);
}

RasterFontManager::~RasterFontManager() { releaseAll(); }

// Fonts go before the files they point to, and the engine and glyph cache go last. Only the slots'
// references are dropped.
void RasterFontManager::releaseAll() {
  OsLockGuard guard(&lock);
  for (RasterFont*& font : fonts) {
    if (font && --font->refCount == 0) delete font;
    font = nullptr;
  }
  for (RasterFontFile*& file : files) {
    if (file) file->decRef();
    file = nullptr;
  }
  delete engine;
  engine = nullptr;
  delete glyphCache;
  glyphCache = nullptr;
}

void RasterFontManager::addRef() {
  OsLockGuard guard(&lock);
  ++refCount;
}

void RasterFontManager::release() {
  bool last;
  {
    // The guard must end before the delete: the destructor takes this lock again in releaseAll,
    // and the lock is itself a member.
    OsLockGuard guard(&lock);
    last = --refCount == 0;
  }
  if (last) delete this;
}

void RasterFontManager::dropIdleOutlines() {
  OsLockGuard guard(&lock);
  for (RasterFont* font : fonts) {
    if (font) font->dropIdleOutlines();
  }
}

void RasterFontManager::pushFile(RasterFontFile* file) {
  // The shift overwrites the last slot, so its reference has to be dropped first.
  if (files[fileCacheSize - 1]) files[fileCacheSize - 1]->decRef();
  memmove(files + 1, files, (fileCacheSize - 1) * sizeof files[0]);
  files[0] = file;
  file->incRef();
}

RasterFontFile* RasterFontManager::getFontFile(const RasterFontFileKey* key) {
  // Entries are packed from the front, so the first null ends the search.
  for (int i = 0; i < fileCacheSize && files[i]; ++i) {
    if (*files[i]->key == *key) {
      RasterFontFile* file = files[i];
      // A hit at index 3 moves slots 0..2 to 1..3 and then takes slot 0; the slot's own reference
      // is unchanged.
      memmove(files + 1, files, (size_t)i * sizeof files[0]);
      files[0] = file;
      file->incRef();
      return file;
    }
  }
  // A file pushed out of the file cache may still serve a cached font. Finding it here avoids
  // loading it twice; pushFile counts the slot's reference, incRef the caller's.
  for (RasterFont* font : fonts) {
    if (font && *font->fontFile->key == *key) {
      RasterFontFile* file = font->fontFile;
      pushFile(file);
      file->incRef();
      return file;
    }
  }
  return nullptr;
}

RasterFontFile* RasterFontManager::loadType1Font(RasterFontFileKey* key, ByteString* pathOrData,
                                                 bool fromMemory, const char* const* encoding,
                                                 const ToUnicodeMap* toUnicode) {
  if (!engine) return nullptr;
  RasterFontFile* file = engine->loadType1Font(key, pathOrData, fromMemory, encoding, toUnicode);
  if (file) pushFile(file);
  return file;
}

RasterFontFile* RasterFontManager::loadCIDFont(RasterFontFileKey* key, ByteString* pathOrData,
                                               bool fromMemory) {
  if (!engine) return nullptr;
  RasterFontFile* file = engine->loadCIDFont(key, pathOrData, fromMemory);
  if (file) pushFile(file);
  return file;
}

RasterFontFile* RasterFontManager::loadOpenTypeCFFFont(RasterFontFileKey* key, ByteString* pathOrData,
                                                       bool fromMemory, int* cidToGid, int cidToGidLength) {
  if (!engine) {
    // The table belongs to this call even without an engine, so the caller must not free it
    // afterwards.
    free(cidToGid);
    return nullptr;
  }
  RasterFontFile* file = engine->loadOpenTypeCFFFont(key, pathOrData, fromMemory, cidToGid, cidToGidLength);
  if (file) pushFile(file);
  return file;
}

RasterFontFile* RasterFontManager::loadTrueTypeFont(RasterFontFileKey* key, ByteString* pathOrData,
                                                    int faceIndex, bool fromMemory, int* codeToGid,
                                                    int codeToGidLength) {
  if (!engine) {
    free(codeToGid);
    return nullptr;
  }
  RasterFontFile* file =
      engine->loadTrueTypeFont(key, pathOrData, faceIndex, fromMemory, codeToGid, codeToGidLength);
  if (file) pushFile(file);
  return file;
}

RasterFontFile* RasterFontManager::loadUnicodeMappedFile(RasterFontFileKey* key, ByteString* path,
                                                         int mapFace, int glyphFace, ToUnicodeMap* toUnicode,
                                                         bool vertical, bool trueType) {
  if (!engine) return nullptr;
  RasterFontFile* file =
      engine->loadUnicodeMappedFile(key, path, mapFace, glyphFace, toUnicode, vertical, trueType);
  if (file) pushFile(file);
  return file;
}

// Multiplies text by device matrix and negates the second column: t = 12 0 0 12 with c = 2 0 0 -2
// gives a scale of 24 both ways.
RasterFont* RasterFontManager::makeFont(RasterFontFile* fontFile, const double* t, const double* c) {
  double m[4];
  m[0] = t[0] * c[0] + t[1] * c[2];
  m[1] = -(t[0] * c[1] + t[1] * c[3]);
  m[2] = t[2] * c[0] + t[3] * c[2];
  m[3] = -(t[2] * c[1] + t[3] * c[3]);
  // A uniform scale of 0.05 gives 0.0025 and is replaced; 0.2 gives 0.04 and stays. The negated
  // comparison below also catches NaN.
  double det = m[0] * m[3] - m[1] * m[2];
  // Collapsed (or unusable) matrices draw at a tiny scale instead of failing.
  if (!(std::fabs(det) >= minDeterminant) || !std::isfinite(det)) {
    m[0] = m[3] = minDeterminant;
    m[1] = m[2] = 0;
  }
  // Different text and device matrices can share one product, so the text matrix must match too.
  // Comparison is bytewise: 0 and -0 differ, which only costs another font.
  for (int i = 0; i < fontCacheSize; ++i) {
    RasterFont* font = fonts[i];
    if (font && font->fontFile == fontFile && memcmp(font->matrix, m, sizeof m) == 0 &&
        memcmp(font->textMatrix, t, sizeof font->textMatrix) == 0) {
      memmove(fonts + 1, fonts, (size_t)i * sizeof fonts[0]);
      fonts[0] = font;
      ++font->refCount;
      return font;
    }
  }
  RasterFont* font = fontFile->makeFont(m, t);
  if (fonts[fontCacheSize - 1]) releaseFont(fonts[fontCacheSize - 1]);
  memmove(fonts + 1, fonts, (fontCacheSize - 1) * sizeof fonts[0]);
  fonts[0] = font;
  font->setGlyphCache(glyphCache);
  // As on a hit, the caller's reference comes on top of the slot's.
  ++font->refCount;
  return font;
}

void RasterFontManager::releaseFont(RasterFont* font) {
  if (--font->refCount == 0) delete font;
}

void RasterFontManager::releaseFontFile(RasterFontFile* file) { file->decRef(); }
