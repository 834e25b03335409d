#pragma once

class ByteString;
class RasterFont;

// The identity of a loaded font program: the font's object reference (or 0 0) and, when a
// standard font was loaded in its place, the substitute row (else -1).
struct RasterFontFileKey {
  int num;
  int gen;
  int extra;

  bool operator==(const RasterFontFileKey& o) const {
    return num == o.num && gen == o.gen && extra == o.extra;
  }
};

// A loaded font program, shared by the fonts made from it at various sizes. Reference
// counts change under the font manager's lock.
class RasterFontFile {
public:
  // Takes over key and pathOrData (the program's bytes, or the path of its file).
  RasterFontFile(RasterFontFileKey* key, ByteString* pathOrData, bool fromMemory);
  virtual ~RasterFontFile();
  RasterFontFile(const RasterFontFile&) = delete;
  RasterFontFile& operator=(const RasterFontFile&) = delete;

  // A new font of this program for a glyph-to-device matrix and a text matrix (4 each).
  virtual RasterFont* makeFont(const double* matrix, const double* textMatrix) = 0;

  void incRef() { ++refCount; }
  // Drops one reference; deletes the file at 0. Answers whether it was deleted.
  bool decRef();

  RasterFontFileKey* key;
  ByteString* pathOrData;
  int fromMemory;
  int refCount;
};
