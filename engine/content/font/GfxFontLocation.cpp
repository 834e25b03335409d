/*
 * Starts a location as embedded, without a reference or substitute, and frees its two strings when
 * it is destroyed.
 */
#include "engine/content/font/GfxFontLocation.h"

#include "engine/core/base/ByteString.h"

GfxFontLocation::GfxFontLocation()
    : kind(embedded),
      fontType(0),
      embeddedRef{-1, -1},
      path(nullptr),
      faceIndex(0),
      encodingName(nullptr),
      writingMode(0),
      substituteIndex(-1) {}

GfxFontLocation::~GfxFontLocation() {
  delete path;
  delete encodingName;
}
