// Type 1 clear-text parsing (name, encoding lines, font matrix, binary segments), the
// identification of font files and the copy of a program cut down to some of its glyphs.
#include <cstddef>
#include <cstdint>

#include <string>

#include "engine/content/fontfile/FontFileType1.h"
#include "engine/content/fontfile/Type1GlyphSubset.h"
#include "engine/content/fontfile/tables/BuiltinEncodings.h"
#include "fuzz/FuzzFontIdentify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  identifyFuzzFont(data, size);

  FontFileType1* font = FontFileType1::make(data, (int)size);
  const char* name = font->getName();
  const char* const* encoding = font->getEncoding();
  unsigned sum = name ? (unsigned char)name[0] : 0;
  for (int code = 0; encoding && code < 256; ++code) {
    if (encoding[code]) sum += (unsigned char)encoding[code][0];
  }
  sum += (unsigned)font->getFontMatrix()[0];
  delete font;

  const char* const required[] = {"A"};
  std::string cut;
  if (subsetType1Program(data, size, required, 1, standardEncoding, 256, &cut)) sum += (unsigned)cut.size();
  return (int)(sum & 0);
}
