// The book's JPEG frame-header reader over hostile image files, read in pieces whose size the
// first byte chooses.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "book/output/ImageRules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t step = 1 + data[0] % 64;
  size_t at = 1;
  kv::book::JpegFrame frame;
  kv::book::ReadJpegFrame(
      [&](unsigned char* buffer, size_t n) {
        const size_t got = std::min({n, step, size - at});
        if (got > 0) std::memcpy(buffer, data + at, got);
        at += got;
        return got;
      },
      &frame);
  kv::book::IsRgbJpegFrame(frame);
  return 0;
}
