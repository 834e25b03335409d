#pragma once

#include "platform/os/Lock.h"

class ByteString;
class RasterFont;
class RasterFontFile;
class RasterFTFontManager;
class RasterGlyphCache;
class ToUnicodeMap;
struct RasterFontFileKey;

// The font engine of a document, shared by its page devices: the loaded font programs and
// the fonts sized for text matrices in small most-recently-used caches, the FreeType back
// end, and the glyph bitmap cache.
//
// The devices hold `lock` around getFontFile, the loaders, makeFont and releaseFont; those
// operations assume it is held. Glyph rendering takes the back end's lock and the glyph
// cache its own; only dropIdleOutlines holds two of the three (the manager's, then the back
// end's, an order no other operation takes them in).
class RasterFontManager {
public:
  static constexpr int fontCacheSize = 64;
  static constexpr int fileCacheSize = 32;

  RasterFontManager(bool enableFreeType, bool disableHinting, bool antialias);
  RasterFontManager(const RasterFontManager&) = delete;
  RasterFontManager& operator=(const RasterFontManager&) = delete;

  // One more device shares the manager.
  void addRef();
  // Drops a device's reference under the lock; the last one destroys the manager.
  void release();

  // A loaded file with that key, with one reference for the caller, or null.
  RasterFontFile* getFontFile(const RasterFontFileKey* key);

  // The loaders answer a new file with one reference for the caller (the file cache holds
  // another) or null; on success the key and pathOrData belong to the file.
  RasterFontFile* loadType1Font(RasterFontFileKey* key, ByteString* pathOrData, bool fromMemory,
                                const char* const* encoding, const ToUnicodeMap* toUnicode);
  RasterFontFile* loadCIDFont(RasterFontFileKey* key, ByteString* pathOrData, bool fromMemory);
  // Takes over cidToGid.
  RasterFontFile* loadOpenTypeCFFFont(RasterFontFileKey* key, ByteString* pathOrData, bool fromMemory,
                                      int* cidToGid, int cidToGidLength);
  // Takes over codeToGid (freed when loading fails).
  RasterFontFile* loadTrueTypeFont(RasterFontFileKey* key, ByteString* pathOrData, int faceIndex,
                                   bool fromMemory, int* codeToGid, int codeToGidLength);

  // See RasterFTFontManager::loadUnicodeMappedFile.
  RasterFontFile* loadUnicodeMappedFile(RasterFontFileKey* key, ByteString* path, int mapFace, int glyphFace,
                                        ToUnicodeMap* toUnicode, bool vertical, bool trueType);

  // The font of a file for a text matrix and a device matrix (4 values each), with one
  // reference for the caller.
  RasterFont* makeFont(RasterFontFile* fontFile, const double* textMatrix, const double* deviceMatrix);
  // Drops a reference the caller holds on a font (deleting it at 0); with the lock held.
  void releaseFont(RasterFont* font);
  // Drops a reference the caller holds on a file; with the lock held.
  void releaseFontFile(RasterFontFile* file);

  // Fonts that drew nothing since the last call let go of the outlines they keep for the
  // quarter-pixel positions of their glyphs (the glyph cache holds the bitmaps): called at a
  // page's end, so that a document whose every page brings fonts of its own does not keep
  // each one's outlines to the end, while fonts page after page use keep theirs. Takes the
  // lock.
  void dropIdleOutlines();

  RasterFTFontManager* getEngine() { return engine; }
  RasterGlyphCache* getGlyphCache() { return glyphCache; }

  int refCount;
  OsLock lock;
  RasterFont* fonts[fontCacheSize];
  RasterFontFile* files[fileCacheSize];
  RasterFTFontManager* engine;
  RasterGlyphCache* glyphCache;

private:
  ~RasterFontManager();
  void releaseAll();
  void pushFile(RasterFontFile* file);
};
