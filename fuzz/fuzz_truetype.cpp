// TrueType and OpenType parsing: table directory, cmap lookups, post names, the CFF table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/content/fontfile/FontFileIdentifier.h"
#include "engine/content/fontfile/FontFileTrueType.h"
#include "engine/content/fontfile/FontFileType1C.h"
#include "fuzz/FuzzFontIdentify.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  identifyFuzzFont(data, size);

  for (int face = 0; face < 2; ++face) {
    FontFileTrueType* font = FontFileTrueType::make(data, (int)size, face);
    if (!font) continue;
    static const int codes[] = {0, 1, 0x20, 0x41, 0xFF, 0x100, 0x4E00, 0xAC01, 0xFFFE, 0xFFFF, 0x10000, -1};
    for (int i = -1; i <= font->getCmapCount(); ++i) {
      for (int code : codes) font->mapCodeToGid(i, code);
    }
    static const char* const wanted[] = {"A", "custom.one", nullptr, "g100"};
    font->loadPostNames(face ? wanted : nullptr, 4);
    font->lookupGlyphName("A");
    font->lookupGlyphName("custom.one");
    const unsigned char* cff;
    int cffLength;
    if (font->getCffBlock(&cff, &cffLength)) {
      FontFileType1C* program = FontFileType1C::make(cff, cffLength);
      if (program) {
        int count;
        free(program->getCidToGidMap(&count));
        delete program;
      }
    }
    delete font;
  }
  return 0;
}
