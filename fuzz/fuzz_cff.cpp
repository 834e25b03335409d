// CFF parsing: INDEXes, DICTs, charsets, encodings, FDSelect and the CID-to-glyph map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/content/fontfile/FontFileType1C.h"

// Parses the bytes as a font and, when make returns one, follows its charset, encoding and CID map
// entry by entry, so that the tables are read as well as built.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  FontFileType1C* font = FontFileType1C::make(data, (int)size);
  if (!font) return 0;
  char text[256];
  const uint16_t* charset = font->getCharset();
  for (int gid = 0; charset && gid < font->getGlyphCount(); ++gid) font->getString(charset[gid], text);
  const char* const* encoding = font->getEncoding();
  unsigned sum = 0;
  for (int code = 0; encoding && code < 256; ++code) {
    if (encoding[code]) sum += (unsigned char)encoding[code][0];
  }
  int count;
  // The array comes back to the caller, who releases it with free, not delete.
  int* map = font->getCidToGidMap(&count);
  for (int cid = 0; cid < count; ++cid) sum += (unsigned)map[cid];
  free(map);
  delete font;
  // Masking with 0 returns 0 whatever sum holds.
  return (int)(sum & 0);
}
