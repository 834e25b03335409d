// TrueType and OpenType parsing: table directory, cmap lookups, post names, the CFF table; the
// face names and CFF-face coverage that the system font list reads from the file itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/content/fontfile/FontFileIdentifier.h"
#include "engine/content/fontfile/FontFileTrueType.h"
#include "engine/content/fontfile/FontFileType1C.h"
#include "engine/content/fontfile/SfntFaceNames.h"
#include "engine/core/base/EnginePaths.h"
#include "fuzz/FuzzFontIdentify.h"

namespace {
// The readers that take a path get the input as a file of this process's own.
void readAsFile(const uint8_t* data, size_t size) {
  // Created on the first call and kept for the life of the process; a failed FT_Init_FreeType
  // leaves null, and the coverage step below is then skipped.
  static FT_Library library = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  // The process id in the name keeps fuzzers running side by side from overwriting one another's
  // file. The path is built once, so later inputs reuse it.
  static const std::string path = std::string(tempDirPath[0] ? tempDirPath : "/tmp") + "/fuzz_truetype_" +
                                  std::to_string((int)getpid()) + ".ttf";
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return;
  bool written = fwrite(data, 1, size, f) == size;
  // fclose stands first in the condition, so the handle is closed even after a short write. Its
  // own result counts too, because buffered bytes may fail to reach the disk until then.
  if (fclose(f) != 0 || !written) return;
  std::vector<SfntFaceNames> faces;
  uint32_t format = 0;
  readSfntFaceNames(path.c_str(), &format, &faces);
  static const unsigned sample[] = {0x41, 0xAC01, 0x10000};
  if (library) {
    for (int face = 0; face < 2; ++face) sfntCoversText(library, path.c_str(), face, sample, 3);
  }
  remove(path.c_str());
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The 1 MiB cap also keeps the casts of size to int below lossless.
  if (size > (1 << 20)) return 0;
  identifyFuzzFont(data, size);
  readAsFile(data, size);

  for (int face = 0; face < 2; ++face) {
    FontFileTrueType* font = FontFileTrueType::make(data, (int)size, face);
    if (!font) continue;
    static const int codes[] = {0, 1, 0x20, 0x41, 0xFF, 0x100, 0x4E00, 0xAC01, 0xFFFE, 0xFFFF, 0x10000, -1};
    // Runs one index past both ends: with two cmaps, i takes -1, 0, 1 and 2, so the lookup also
    // meets indexes that name no cmap.
    for (int i = -1; i <= font->getCmapCount(); ++i) {
      for (int code : codes) font->mapCodeToGid(i, code);
    }
    static const char* const wanted[] = {"A", "custom.one", nullptr, "g100"};
    // Face 0 passes a null list together with the count 4; face 1 passes the list, whose third
    // entry is null.
    font->loadPostNames(face ? wanted : nullptr, 4);
    font->lookupGlyphName("A");
    font->lookupGlyphName("custom.one");
    const unsigned char* cff;
    int cffLength;
    if (font->getCffBlock(&cff, &cffLength)) {
      FontFileType1C* program = FontFileType1C::make(cff, cffLength);
      if (program) {
        int count;
        // The map is a malloc block that the caller owns, hence free and not delete; free accepts
        // null. The program goes before the font that supplied its CFF bytes.
        free(program->getCidToGidMap(&count));
        delete program;
      }
    }
    delete font;
  }
  return 0;
}
