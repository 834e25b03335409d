// The checks of a BMP file read from an archive: the file header, then the block after it in
// file layout and the whole input in resource layout. Every layout answered must lie inside
// the bytes given, which the reads below touch.
#include <cstddef>
#include <cstdint>

#include "toolkit/foundation/rules/BmpBlock.h"

namespace {

void touch(const uint8_t* block, size_t size, const kv::toolkit::BmpBlockLayout& l) {
  if (l.infoSize > size || l.pixelOffset > size || l.copySize > size - l.pixelOffset) __builtin_trap();
  volatile uint8_t sum = 0;
  for (size_t i = 0; i < l.infoSize; ++i) sum = uint8_t(sum + block[i]);
  for (size_t i = 0; i < l.copySize; ++i) sum = uint8_t(sum + block[l.pixelOffset + i]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kv::toolkit;
  if (auto file = ReadBmpFileHeader(data, size)) {
    const uint8_t* block = data + kBmpFileHeaderSize;
    const size_t blockSize = size - kBmpFileHeaderSize;
    if (auto l = CheckBmpBlock(block, blockSize, file->pixelOffset)) touch(block, blockSize, *l);
  }
  if (auto l = CheckBmpBlock(data, size, std::nullopt)) touch(data, size, *l);
  return 0;
}
