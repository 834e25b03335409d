#include "engine/content/fontengine/RasterFTFontFile.h"

#include <cstdlib>

#include "engine/content/fontengine/RasterFTFont.h"

RasterFTFontFile::RasterFTFontFile(RasterFTFontManager* engine, RasterFontFileKey* key,
                                   ByteString* pathOrData, bool fromMemory, FT_Face face, int* codeToGid,
                                   int codeToGidLength, bool trueType, bool type1)
    : RasterFontFile(key, pathOrData, fromMemory),
      engine(engine),
      face(face),
      codeToGid(codeToGid),
      codeToGidLength(codeToGid ? codeToGidLength : 0),
      trueType(trueType ? 1 : 0),
      type1(type1 ? 1 : 0) {}

RasterFTFontFile::~RasterFTFontFile() {
  FT_Done_Face(face);
  free(codeToGid);
}

RasterFont* RasterFTFontFile::makeFont(const double* matrix, const double* textMatrix) {
  return new RasterFTFont(this, matrix, textMatrix);
}

int RasterFTFontFile::mapCodeToGid(int code) const {
  if (codeToGid && code >= 0 && code < codeToGidLength) return codeToGid[code];
  return code;
}
