// The common controls' image-list form as bytes, plain code in both builds: the checks an
// archive's image list passes before the system reads it. The form is a 28-byte header ("IL",
// version, image counts, image size, background, flags, overlays), then a bitmap file (file
// header, info header, palette, bits) and, with the mask flag, a second one for the mask. The
// caps keep a hostile header from making the system reserve more than an image list of a grid
// or a tool bar can need.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::mfc {

enum class ImageListFormStatus {
    kOk,
    kTruncated,  // the data ends inside the form
    kBadHeader,  // a header the system must not see
};

constexpr size_t kImageListHeaderBytes = 28;
constexpr size_t kBitmapHeaderBytes = 54;  // file header and info header
constexpr uint32_t kImageListMaxImages = 4096;
constexpr uint32_t kImageListMaxImageSize = 256;
constexpr uint32_t kBitmapMaxSide = 32768;
constexpr uint64_t kBitmapMaxBytes = 64u << 20;

struct ImageListHeader
{
    uint16_t version = 0;
    uint16_t current = 0, maximum = 0, grow = 0, cx = 0, cy = 0;
    uint16_t flags = 0;
    bool mask() const { return (flags & 0x1) != 0; }
};

// The header: magic "IL", version 0x101 or 0x600, counts within kImageListMaxImages (the
// current count not above the maximum) and an image size of 1 to kImageListMaxImageSize.
ImageListFormStatus ReadImageListHeader(const uint8_t* data, size_t size, ImageListHeader& header);
// A bitmap's file and info headers (54 bytes): "BM", a 40-byte info header, one plane, 1, 4, 8,
// 16, 24 or 32 bits, uncompressed, sides within kBitmapMaxSide; rest receives the palette and
// bits that follow, at most kBitmapMaxBytes and never more than bytesLeft.
ImageListFormStatus CheckBitmapHeader(const uint8_t* data, size_t size, uint64_t bytesLeft, size_t* rest);
// The whole form at the front of data: used receives its size (0 on failure).
ImageListFormStatus MeasureImageListForm(const uint8_t* data, size_t size, size_t* used);

}  // namespace kv::mfc
