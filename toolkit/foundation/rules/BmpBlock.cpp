#include "toolkit/foundation/rules/BmpBlock.h"

namespace kv::toolkit {

namespace {

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

std::optional<BmpFileHeader> ReadBmpFileHeader(const uint8_t* bytes, size_t size) {
  if (!bytes || size < kBmpFileHeaderSize || le16(bytes) != 0x4D42) return std::nullopt;
  return BmpFileHeader{le32(bytes + 2), le32(bytes + 10)};
}

std::optional<BmpBlockLayout> CheckBmpBlock(const uint8_t* block, size_t size,
                                            std::optional<uint32_t> fileOffset) {
  if (!block || size < 40) return std::nullopt;
  BmpBlockLayout l;
  l.headerSize = le32(block);
  if (l.headerSize < 40 || l.headerSize > size) return std::nullopt;
  l.width = int32_t(le32(block + 4));
  l.height = int32_t(le32(block + 8));
  l.bitCount = le16(block + 14);
  l.compression = le32(block + 16);
  const uint32_t used = le32(block + 32);
  if (l.width <= 0 || l.height == 0 || l.height == INT32_MIN) return std::nullopt;
  const uint64_t rows = uint64_t(l.height < 0 ? -int64_t(l.height) : int64_t(l.height));
  if (uint64_t(l.width) * rows >= kBmpMaxPixels) return std::nullopt;
  switch (l.bitCount) {
    case 1:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32:
      break;
    default:
      return std::nullopt;
  }
  // Rows are copied as they are, so only uncompressed rows and bit-field masks (16 and
  // 32 bits) can be taken; run-length and embedded images cannot.
  if (l.compression != 0 && !(l.compression == 3 && (l.bitCount == 16 || l.bitCount == 32)))
    return std::nullopt;
  if (l.bitCount <= 8) {
    const uint32_t full = 1u << l.bitCount;
    l.colorCount = used != 0 && used < full ? used : full;
  } else {
    l.colorCount = 0;
  }
  const uint64_t masks = l.compression == 3 && l.headerSize == 40 ? 12 : 0;
  const uint64_t info = uint64_t(l.headerSize) + masks + 4ull * l.colorCount;
  if (info > size) return std::nullopt;
  l.infoSize = size_t(info);
  uint64_t pixels = info;
  if (fileOffset) {
    if (*fileOffset < kBmpFileHeaderSize) return std::nullopt;
    pixels = uint64_t(*fileOffset) - kBmpFileHeaderSize;
    // The rows may not overlap the header and the colour table the bitmap is made from.
    if (pixels < info) return std::nullopt;
  }
  if (pixels > size) return std::nullopt;
  l.pixelOffset = size_t(pixels);
  const uint64_t stride = (uint64_t(l.width) * l.bitCount + 31) / 32 * 4;
  const uint64_t image = stride * rows;
  const uint64_t rest = size - pixels;
  // The section is as large as the header says: rows the bytes do not hold stay black, but
  // only up to a small amount, so that a few bytes can never ask for a large section.
  if (image > rest && image - rest > kBmpMaxMissingBytes) return std::nullopt;
  l.imageSize = size_t(image);
  l.copySize = size_t(rest < l.imageSize ? rest : l.imageSize);
  return l;
}

}  // namespace kv::toolkit
