#pragma once
// Shared by the font-program fuzz targets: the font type identification reading the input one
// byte at a time, as it reads a font file.
#include <cstddef>
#include <cstdint>

#include "engine/content/fontfile/FontFileReader.h"

inline void identifyFuzzFont(const uint8_t* data, size_t size) {
  struct Source {
    const uint8_t* data;
    size_t size;
    size_t next;
    static int getChar(void* self) {
      Source* s = (Source*)self;
      return s->next < s->size ? s->data[s->next++] : -1;
    }
  };
  Source source{data, size, 0};
  StreamReader reader(&Source::getChar, &source);
  reader.identifyFontType();
}
