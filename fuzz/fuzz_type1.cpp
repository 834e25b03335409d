// Type 1 clear-text parsing (name, encoding lines, font matrix, binary segments) and the
// identification of font files.
#include <cstddef>
#include <cstdint>

#include "engine/content/fontfile/FontFileReader.h"
#include "engine/content/fontfile/FontFileType1.h"

namespace {
struct Source {
  const uint8_t* data;
  size_t size;
  size_t next;
  static int getChar(void* self) {
    Source* s = (Source*)self;
    return s->next < s->size ? s->data[s->next++] : -1;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  Source source{data, size, 0};
  StreamReader reader(&Source::getChar, &source);
  reader.identifyFontType();

  FontFileType1* font = FontFileType1::make(data, (int)size);
  const char* name = font->getName();
  const char* const* encoding = font->getEncoding();
  unsigned sum = name ? (unsigned char)name[0] : 0;
  for (int code = 0; encoding && code < 256; ++code) {
    if (encoding[code]) sum += (unsigned char)encoding[code][0];
  }
  sum += (unsigned)font->getFontMatrix()[0];
  delete font;
  return (int)(sum & 0);
}
