// What a skin picture's first bytes must show before the system is asked to load it. Skin
// pictures are untrusted (a skin may come from a web server), and the system's loaders allocate
// what a header asks for: a few bytes could otherwise claim gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kv::reader {

constexpr uint64_t kSkinPictureMaxFileSize = uint64_t(32) << 20;
constexpr uint64_t kSkinPictureMaxPixels = uint64_t(16) << 20;
constexpr int64_t kSkinPictureMaxSide = 16384;
// The bytes a check needs at most: every header it reads lies in them (a JPEG's frame header
// may follow long tables; one further away is refused).
constexpr size_t kSkinPictureHeadBytes = 64 * 1024;

enum class SkinPictureFormat { Bmp, Png, Gif, Jpeg };

struct SkinPictureInfo {
  SkinPictureFormat format = SkinPictureFormat::Bmp;
  int width = 0;
  int height = 0;  // always positive (a top-down BMP's rows counted as they are)
};

// head: the file's first bytes (at most kSkinPictureHeadBytes, fewer only when the file is
// shorter); fileSize: the whole file's length. Nothing when the file is empty or larger than
// 32 MB, the format is none of BMP, PNG, GIF and JPEG, the header is cut or damaged, or the
// picture has more than 16 M pixels or a side above 16,384 pixels.
std::optional<SkinPictureInfo> CheckSkinPictureHeader(const uint8_t* head, size_t headSize,
                                                      uint64_t fileSize);

}  // namespace kv::reader
