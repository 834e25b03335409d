/*
 * Owns a FreeType face and the table that turns character codes into glyph ids for the fonts made
 * from it. The table is either complete from the start or, after mapThroughUnicode, filled in by
 * mapCodeToGid as codes are asked for.
 */
#include "engine/content/fontengine/RasterFTFontFile.h"

#include <atomic>
#include <cstdlib>

#include "engine/content/cmap/ToUnicodeMap.h"
#include "engine/content/fontengine/RasterFTFont.h"
#include "engine/content/fontengine/RasterFTFontManager.h"

RasterFTFontFile::RasterFTFontFile(RasterFTFontManager* engine, RasterFontFileKey* key,
                                   ByteString* pathOrData, bool fromMemory, FT_Face face, int* codeToGid,
                                   int codeToGidLength, bool trueType, bool type1)
    : RasterFontFile(key, pathOrData, fromMemory),
      engine(engine),
      face(face),
      codeToGid(codeToGid),
      codeToGidLength(codeToGid ? codeToGidLength : 0),
      trueType(trueType ? 1 : 0),
      type1(type1 ? 1 : 0),
      unicodeOfCodes(nullptr),
      verticalForms(false),
      lookupFace(nullptr) {}

RasterFTFontFile::~RasterFTFontFile() {
  FT_Done_Face(face);
  if (lookupFace) FT_Done_Face(lookupFace);
  // Released with free, so the table handed to the constructor must come from malloc.
  free(codeToGid);
  if (unicodeOfCodes) unicodeOfCodes->release();
}

void RasterFTFontFile::mapThroughUnicode(ToUnicodeMap* toUnicode, bool vertical, FT_Face lookups) {
  // The new reference is taken before the old one is released, so passing the map already held
  // does not destroy it.
  toUnicode->addRef();
  if (unicodeOfCodes) unicodeOfCodes->release();
  unicodeOfCodes = toUnicode;
  verticalForms = vertical;
  if (lookupFace) FT_Done_Face(lookupFace);
  lookupFace = lookups;
  fontVerticalForms = SfntVerticalSubstitution();
  if (vertical) RasterFTFontManager::readVerticalForms(lookupFace ? lookupFace : face, &fontVerticalForms);
}

RasterFont* RasterFTFontFile::makeFont(const double* matrix, const double* textMatrix) {
  return new RasterFTFont(this, matrix, textMatrix);
}

// Codes outside the table come back unchanged: with 100 entries, code 250 gives glyph 250.
int RasterFTFontFile::mapCodeToGid(int code) {
  if (!codeToGid || code < 0 || code >= codeToGidLength) return code;
  if (!unicodeOfCodes) return codeToGid[code];
  // Entries are filled in as codes are first drawn, on whichever thread draws them; the face
  // is shared by every size, and its lock (taken again where held) guards the lookup.
  std::atomic_ref<int> entry(codeToGid[code]);
  int gid = entry.load(std::memory_order_relaxed);
  if (gid != unknownGid) return gid;
  OsLockGuard guard(&engine->lock);
  // Read again under the lock, as another thread may have filled the entry meanwhile. Relaxed
  // order is enough because the entry publishes nothing but its own value.
  gid = entry.load(std::memory_order_relaxed);
  if (gid == unknownGid) {
    gid = RasterFTFontManager::unicodeGlyph(lookupFace ? lookupFace : face, unicodeOfCodes, code,
                                            verticalForms, &fontVerticalForms);
    entry.store(gid, std::memory_order_relaxed);
  }
  return gid;
}
