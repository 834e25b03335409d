/*
 * Holds a loaded font program's key and source, owned from construction until the last reference
 * goes and the object deletes itself.
 */
#include "engine/content/fontengine/RasterFontFile.h"

#include "engine/core/base/ByteString.h"

RasterFontFile::RasterFontFile(RasterFontFileKey* key, ByteString* pathOrData, bool fromMemory)
    : key(key), pathOrData(pathOrData), fromMemory(fromMemory ? 1 : 0), refCount(1) {}

RasterFontFile::~RasterFontFile() {
  delete key;
  delete pathOrData;
}

bool RasterFontFile::decRef() {
  if (--refCount > 0) return false;
  delete this;
  return true;
}
