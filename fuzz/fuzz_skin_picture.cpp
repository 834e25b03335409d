// The header checks a skin picture passes before the system loads it, over any bytes and any
// file length: an answer is always within the caps, and a file the caps refuse is never taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "reader/rules/SkinPictureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::reader;
  // The input is the file's head; the length the file claims comes from the same bytes, so that
  // heads of longer (and empty, and oversized) files are tried too.
  const uint64_t lengths[] = {size, size + (size > 0 ? data[0] : 0) * uint64_t(4096), kSkinPictureMaxFileSize,
                              kSkinPictureMaxFileSize + 1, 0};
  for (uint64_t fileSize : lengths) {
    if (fileSize < size) continue;
    const auto info = CheckSkinPictureHeader(data, size, fileSize);
    if (!info) continue;
    if (fileSize == 0 || fileSize > kSkinPictureMaxFileSize) std::abort();
    if (info->width <= 0 || info->height <= 0 || info->width > kSkinPictureMaxSide ||
        info->height > kSkinPictureMaxSide ||
        uint64_t(info->width) * uint64_t(info->height) > kSkinPictureMaxPixels)
      std::abort();
  }
  return 0;
}
