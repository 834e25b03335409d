#pragma once
#include "engine/core/objects/PdfObject.h"

class ByteString;

// Where the program of a font lives: an embedded stream or a file on disk, and which kind of
// program it is (which may differ from the font's own type).
class GfxFontLocation {
public:
  GfxFontLocation();
  ~GfxFontLocation();
  GfxFontLocation(const GfxFontLocation&) = delete;
  GfxFontLocation& operator=(const GfxFontLocation&) = delete;

  enum { embedded = 0, externalFile = 1 };

  int kind;
  int fontType;  // GfxFontType
  PdfRef embeddedRef;
  ByteString* path;  // owned, kind 1
  int faceIndex;
  ByteString* encodingName;  // owned; always null here
  int writingMode;
  int substituteIndex;  // -1, or the row of the standard substitute chosen for a simple font
};
