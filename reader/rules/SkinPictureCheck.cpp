/*
 * Finds a picture's format and size from its leading bytes without decoding it.
 * CheckSkinPictureHeader first bounds the byte count, then picks one format check by signature.
 * Each check proves that the bytes it needs are present before reading them and ends in
 * SkinPictureWithin, the one place where the side and pixel limits are applied. The byte readers
 * do no bounds checks of their own, so a new read needs a matching size test before it.
 */
#include "reader/rules/SkinPictureCheck.h"

#include <cstring>

#include "toolkit/foundation/rules/BmpBlock.h"

namespace kv::reader {

namespace {

// Building the value byte by byte avoids unaligned reads and dependence on the machine's byte
// order. The casts come before the shifts so that a high top byte is not shifted into the sign of
// an int.
uint32_t SkinLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t SkinLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t SkinBe32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
uint16_t SkinBe16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

std::optional<SkinPictureInfo> SkinPictureWithin(SkinPictureFormat format, int64_t width, int64_t height) {
  // The sides arrive as 64-bit values so that unsigned PNG sides and a negated INT32_MIN fit.
  // Passing this test also means the product below cannot overflow.
  if (width <= 0 || height <= 0 || width > kSkinPictureMaxSide || height > kSkinPictureMaxSide)
    return std::nullopt;
  // Both limits are needed: 16384 x 16384 passes the side test but is far too many pixels, while
  // 4096 x 4096 is exactly 16,777,216 and is accepted.
  if (uint64_t(width) * uint64_t(height) > kSkinPictureMaxPixels) return std::nullopt;
  return SkinPictureInfo{format, int(width), int(height)};
}

std::optional<SkinPictureInfo> CheckSkinBmp(const uint8_t* head, size_t size, uint64_t fileSize) {
  const std::optional<kv::toolkit::BmpFileHeader> file = kv::toolkit::ReadBmpFileHeader(head, size);
  // 18 bytes are the 14-byte file header and the 4-byte size of the header that follows, which
  // decides the layout.
  if (!file || size < 18) return std::nullopt;
  const uint32_t headerSize = SkinLe32(head + 14);
  int64_t width = 0, height = 0;
  uint16_t planes = 0, bitCount = 0;
  // The short 12-byte header stores its sides as unsigned 16-bit values, so it has no top-down
  // form.
  if (headerSize == 12) {
    if (size < 26) return std::nullopt;
    width = SkinLe16(head + 18);
    height = SkinLe16(head + 20);
    planes = SkinLe16(head + 22);
    bitCount = SkinLe16(head + 24);
  } else if (headerSize >= 40 && headerSize <= 124) {
    // At least 54 bytes are present after this test, which covers the fixed fields read below.
    if (size < 14 + uint64_t(headerSize)) return std::nullopt;
    // The cast to int32_t restores the sign before widening: 0xFFFFFF9C is a height of -100, not
    // 4294967196. A negative width is refused later by SkinPictureWithin.
    width = int32_t(SkinLe32(head + 18));
    height = int32_t(SkinLe32(head + 22));
    planes = SkinLe16(head + 26);
    bitCount = SkinLe16(head + 28);
    const uint32_t compression = SkinLe32(head + 30);
    // Plain rows, run lengths (4 and 8 bits) and bit-field masks are what the bitmap loader
    // reads from a file; embedded JPEG and PNG pictures are not taken.
    if (compression > 3) return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (planes != 1) return std::nullopt;
  switch (bitCount) {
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
  if (height < 0) height = -height;  // top-down rows; INT32_MIN stays above the side limit
  // The rows begin after the headers and inside the file.
  if (file->pixelOffset < 14 + uint64_t(headerSize) || file->pixelOffset >= fileSize) return std::nullopt;
  return SkinPictureWithin(SkinPictureFormat::Bmp, width, height);
}

std::optional<SkinPictureInfo> CheckSkinPng(const uint8_t* head, size_t size) {
  // The signature, then the first chunk, which must be a 13-byte IHDR.
  if (size < 33 || SkinBe32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0) return std::nullopt;
  // The 33 bytes required above are the signature (8), chunk length (4), type (4), data (13) and
  // checksum (4). The checksum has to be present but is not compared.
  const uint32_t width = SkinBe32(head + 16);
  const uint32_t height = SkinBe32(head + 20);
  return SkinPictureWithin(SkinPictureFormat::Png, width, height);
}

std::optional<SkinPictureInfo> CheckSkinGif(const uint8_t* head, size_t size) {
  if (size < 13) return std::nullopt;
  // The size taken is that of the logical screen, which directly follows the 6-byte signature; the
  // 13 bytes reach to the end of the screen descriptor.
  return SkinPictureWithin(SkinPictureFormat::Gif, SkinLe16(head + 6), SkinLe16(head + 8));
}

std::optional<SkinPictureInfo> CheckSkinJpeg(const uint8_t* head, size_t size) {
  // Segments from after the start marker up to the first frame header.
  size_t p = 2;
  // At the top of each round p stands where a marker should begin; four bytes hold the marker and
  // its segment length.
  while (p + 4 <= size) {
    if (head[p] != 0xFF) return std::nullopt;
    const uint8_t marker = head[p + 1];
    if (marker == 0xFF) {  // fill byte
      // Moves one byte, not two, because the second 0xFF may itself begin the real marker, as in
      // FF FF C0.
      ++p;
      continue;
    }
    if (marker == 0xD8 || marker == 0xD9 || marker == 0xDA || (marker >= 0xD0 && marker <= 0xD7) ||
        marker == 0x01)
      return std::nullopt;  // no frame header before the data or the end
    const uint16_t length = SkinBe16(head + p + 2);
    // The length counts its own two bytes, so a smaller value is damage. Past this test p moves on
    // by at least 4, and the loop must end.
    if (length < 2) return std::nullopt;
    // C4, C8 and CC lie within the frame range but are no frame headers: Huffman tables, a
    // reserved code and arithmetic coding conditions.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (length < 8 || p + 2 + size_t(length) > size) return std::nullopt;
      // After marker, length and one precision byte the height comes before the width, hence
      // offset 5 for the height and 7 for the width.
      return SkinPictureWithin(SkinPictureFormat::Jpeg, SkinBe16(head + p + 7), SkinBe16(head + p + 5));
    }
    // The extra 2 is the marker, which the length leaves out: from p = 2 a segment of length 16
    // leads to p = 20.
    p += 2 + size_t(length);
  }
  return std::nullopt;
}

}  // namespace

std::optional<SkinPictureInfo> CheckSkinPictureHeader(const uint8_t* head, size_t headSize,
                                                      uint64_t fileSize) {
  if (!head || fileSize == 0 || fileSize > kSkinPictureMaxFileSize) return std::nullopt;
  // Both cuts come before the signature tests, so no check counts bytes beyond the file's stated
  // length or the head limit.
  if (headSize > fileSize) headSize = size_t(fileSize);
  if (headSize > kSkinPictureHeadBytes) headSize = kSkinPictureHeadBytes;
  if (headSize >= 2 && head[0] == 'B' && head[1] == 'M') return CheckSkinBmp(head, headSize, fileSize);
  static const uint8_t kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (headSize >= 8 && std::memcmp(head, kPng, 8) == 0) return CheckSkinPng(head, headSize);
  if (headSize >= 6 && (std::memcmp(head, "GIF87a", 6) == 0 || std::memcmp(head, "GIF89a", 6) == 0))
    return CheckSkinGif(head, headSize);
  // The third byte already belongs to the first segment's marker, which is why CheckSkinJpeg
  // starts at offset 2.
  if (headSize >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF)
    return CheckSkinJpeg(head, headSize);
  return std::nullopt;
}

}  // namespace kv::reader
