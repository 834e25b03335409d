// Kept parsed copies of installed map files, as a damaged cache folder could hand them over:
// the entry envelope and the compact form of a CMap. The first byte chooses the reader.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/content/cmap/PdfCMap.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ParsedFileCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string bytes((const char*)data + 1, size - 1);
  if (data[0] % 2 == 0) {
    std::vector<ParsedFileCache::Source> sources;
    std::string payload;
    if (ParsedFileCache::decode(bytes, &sources, &payload) &&
        (sources.empty() || ParsedFileCache::encode(sources, payload) != bytes)) {
      abort();
    }
    return 0;
  }
  PdfCMap* cmap = PdfCMap::fromCompactForm(new ByteString("Fuzz"), new ByteString("Fuzz-H"), bytes);
  if (!cmap) return 0;
  // A rebuilt map's own form rebuilds to the same form, and the map answers every code.
  std::string form = cmap->compactForm();
  PdfCMap* again = PdfCMap::fromCompactForm(new ByteString("Fuzz"), new ByteString("Fuzz-H"), form);
  if (!again || again->compactForm() != form) abort();
  again->release();
  unsigned code;
  int used;
  for (size_t i = 0; i < bytes.size(); i += used) {
    cmap->getCID(bytes.data() + i, (int)(bytes.size() - i), &code, &used);
    if (used < 1) abort();
  }
  cmap->release();
  return 0;
}
