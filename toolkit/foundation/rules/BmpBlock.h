// The checks a BMP image read from an archive or a resource passes before any bitmap is
// made from it. The bytes are untrusted (command icons come from profile archives), so
// every size is checked against the block and a pixel cap before it is used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kv::toolkit {

// Larger images load as no bitmap (width x height, computed in 64 bits).
constexpr uint64_t kBmpMaxPixels = uint64_t(1) << 26;
// Rows cut short load with what there is, but an image whose rows need more than this many
// bytes beyond the block's loads as no bitmap.
constexpr uint64_t kBmpMaxMissingBytes = 64 * 1024;
constexpr uint32_t kBmpFileHeaderSize = 14;

// Where the parts of a checked block lie. The block is what follows the 14-byte file
// header (file layout) or the whole resource (resource layout).
struct BmpBlockLayout {
  uint32_t headerSize = 0;
  int32_t width = 0;
  int32_t height = 0;  // negative: top-down rows
  uint16_t bitCount = 0;
  uint32_t compression = 0;  // 0 plain rows, 3 bit-field masks after a 40-byte header
  uint32_t colorCount = 0;   // colour-table entries (the used count when the header gives one)
  size_t infoSize = 0;       // header, masks and colour table: what the DIB section is made from
  size_t pixelOffset = 0;    // from the block's start
  size_t imageSize = 0;      // the bytes of the DIB section's rows
  size_t copySize = 0;       // what is copied: the block's rest, at most the image size
};

// The 14-byte file header: the "BM" type and the pixel offset. Nothing when it is short or
// of another type.
struct BmpFileHeader {
  uint32_t fileSize = 0;
  uint32_t pixelOffset = 0;
};
std::optional<BmpFileHeader> ReadBmpFileHeader(const uint8_t* bytes, size_t size);

// fileOffset: the file header's pixel offset (file layout) or nothing (resource layout:
// the rows follow the colour table).
std::optional<BmpBlockLayout> CheckBmpBlock(const uint8_t* block, size_t size,
                                            std::optional<uint32_t> fileOffset);

}  // namespace kv::toolkit
