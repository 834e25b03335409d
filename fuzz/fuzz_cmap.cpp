// CMap text and ToUnicode CMap text. The first byte chooses the reader; the rest is the
// text. The text is also stored as the CMap file "Fuzz-H" (and the ToUnicode file
// "Fuzz-UCS2"), so that "/Fuzz-H usecmap" and friends reach the usecmap paths, cycles included.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <string>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/cmap/PdfCMap.h"
#include "engine/content/cmap/PdfCMapCache.h"
#include "engine/content/cmap/ToUnicodeMap.h"
#include "engine/content/cmap/ToUnicodeMapCache.h"
#include "engine/core/base/ByteString.h"

namespace {

std::string folder;
EngineSettings* settings;

void setUp() {
  folder = (std::filesystem::temp_directory_path() / ("kv_fuzz_cmap_" + std::to_string((long long)getpid())))
               .string();
  std::filesystem::create_directories(folder);
  std::string config = folder + "/ovixrc";
  FILE* f = fopen(config.c_str(), "w");
  fprintf(f, "cMapDir Fuzz \"%s\"\ntoUnicodeDir \"%s\"\n", folder.c_str(), folder.c_str());
  fclose(f);
  settings = new EngineSettings(config.c_str());
  gEngineSettings = settings;
}

void store(const std::string& name, const uint8_t* data, size_t size) {
  FILE* f = fopen((folder + "/" + name).c_str(), "wb");
  fwrite(data, 1, size, f);
  fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!settings) {
    setUp();
  }
  if (size < 1) {
    return 0;
  }
  int mode = data[0] % 4;
  std::string text((const char*)data + 1, size - 1);
  store("Fuzz-H", data + 1, size - 1);
  store("Fuzz-UCS2", data + 1, size - 1);
  if (mode == 0) {
    // A file CMap through a fresh cache (the settings' cache would keep an old "Fuzz-H").
    ByteString collection("Fuzz");
    ByteString name("Fuzz-H");
    PdfCMapCache* saved = settings->cMapCache;
    settings->cMapCache = new PdfCMapCache();
    PdfCMap* cmap = settings->getCMap(&collection, &name);
    if (cmap) {
      unsigned code;
      int used;
      for (size_t i = 0; i < text.size(); i += used) {
        cmap->getCID(text.data() + i, (int)(text.size() - i), &code, &used);
        if (used < 1) {
          abort();
        }
      }
      cmap->release();
    }
    delete settings->cMapCache;
    settings->cMapCache = saved;
  } else {
    int bits = mode == 1 ? 8 : mode == 2 ? 16 : 32;
    // A fresh collection-map cache, so that each input reads "Fuzz-UCS2" itself.
    delete settings->cidToUnicodeCache;
    settings->cidToUnicodeCache = new ToUnicodeMapCache();
    ToUnicodeMap* map = new ToUnicodeMap();
    const char* p = text.c_str();
    map->mergeCMap(readTextChar, &p, bits);
    unsigned out[8];
    for (unsigned code = 0; code < 0x120; ++code) {
      map->mapToUnicode(code, out, 8);
    }
    map->looksKorean();
    map->release();
  }
  return 0;
}
