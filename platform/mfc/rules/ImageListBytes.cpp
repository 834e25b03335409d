/*
 * Checks a saved image list and measures its length without looking at pixels.
 * MeasureImageListForm reads the list header, then steps over one bitmap, or two when the header
 * has a mask, adding up their sizes. Outputs are reset on entry and filled in on success, so a
 * failed call leaves defaults or 0 behind.
 */
#include "platform/mfc/rules/ImageListBytes.h"

namespace kv::mfc {

namespace {

uint16_t ReadLe16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}

uint32_t ReadLe32(const uint8_t* p)
{
    // Widened before shifting, because a top byte of 0x80 or more shifted by 24 would not fit a
    // signed int.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

}  // namespace

ImageListFormStatus ReadImageListHeader(const uint8_t* data, size_t size, ImageListHeader& header)
{
    header = ImageListHeader();
    if (size < kImageListHeaderBytes)
        return ImageListFormStatus::kTruncated;
    // Filled apart from the caller's header, which is assigned once every check has passed.
    ImageListHeader h;
    if (ReadLe16(data) != 0x4C49)
        return ImageListFormStatus::kBadHeader;  // "IL"
    h.version = ReadLe16(data + 2);
    h.current = ReadLe16(data + 4);
    h.maximum = ReadLe16(data + 6);
    h.grow = ReadLe16(data + 8);
    h.cx = ReadLe16(data + 10);
    h.cy = ReadLe16(data + 12);
    h.flags = ReadLe16(data + 18);
    if (h.version != 0x101 && h.version != 0x600)
        return ImageListFormStatus::kBadHeader;
    for (uint16_t n : {h.current, h.maximum, h.grow})
        if (n > kImageListMaxImages)
            return ImageListFormStatus::kBadHeader;
    if (h.current > h.maximum)
        return ImageListFormStatus::kBadHeader;
    for (uint16_t side : {h.cx, h.cy})
        if (side < 1 || side > kImageListMaxImageSize)
            return ImageListFormStatus::kBadHeader;
    header = h;
    return ImageListFormStatus::kOk;
}

// size covers the headers at data, while bytesLeft is what follows them; palette and pixels are
// measured against bytesLeft.
ImageListFormStatus CheckBitmapHeader(const uint8_t* data, size_t size, uint64_t bytesLeft, size_t* rest)
{
    if (rest)
        *rest = 0;
    if (size < kBitmapHeaderBytes)
        return ImageListFormStatus::kTruncated;
    if (ReadLe16(data) != 0x4D42)
        return ImageListFormStatus::kBadHeader;  // "BM"
    // The info header follows the 14 bytes of the file header.
    const uint8_t* info = data + 14;
    const int32_t width = int32_t(ReadLe32(info + 4));
    const int32_t height = int32_t(ReadLe32(info + 8));
    const uint16_t planes = ReadLe16(info + 12);
    const uint16_t bits = ReadLe16(info + 14);
    // Accepts the 40-byte info header with one plane and compression 0, for which the pixel size
    // follows from the dimensions.
    if (ReadLe32(info) != 40 || planes != 1 || ReadLe32(info + 16) != 0)
        return ImageListFormStatus::kBadHeader;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return ImageListFormStatus::kBadHeader;
    // A negative height means rows stored from the top down. It is widened before the minus sign,
    // as the lowest 32-bit value has no positive counterpart.
    const int64_t rows = height < 0 ? -int64_t(height) : int64_t(height);
    if (width < 1 || uint32_t(width) > kBitmapMaxSide || rows < 1 || rows > kBitmapMaxSide)
        return ImageListFormStatus::kBadHeader;
    // Up to 8 bits a full palette of 4-byte entries is counted: 8 bits give 256 * 4 = 1024 bytes.
    const uint64_t palette = bits <= 8 ? (uint64_t(1) << bits) * 4 : 0;
    // Rows are padded to 4 bytes: 17 pixels of 24 bits are 51 bytes, and (408 + 31) / 8 = 54
    // rounds down to 52.
    const uint64_t stride = ((uint64_t(width) * bits + 31) / 8) & ~uint64_t(3);
    const uint64_t total = palette + stride * uint64_t(rows);
    // Tested before the remaining bytes, so an oversized bitmap is a bad header even when the data
    // is cut too.
    if (total > kBitmapMaxBytes)
        return ImageListFormStatus::kBadHeader;
    if (total > bytesLeft)
        return ImageListFormStatus::kTruncated;
    if (rest)
        *rest = size_t(total);
    return ImageListFormStatus::kOk;
}

ImageListFormStatus MeasureImageListForm(const uint8_t* data, size_t size, size_t* used)
{
    if (used)
        *used = 0;
    ImageListHeader header;
    const ImageListFormStatus status = ReadImageListHeader(data, size, header);
    if (status != ImageListFormStatus::kOk)
        return status;
    size_t pos = kImageListHeaderBytes;
    for (int bitmap = 0; bitmap < (header.mask() ? 2 : 1); ++bitmap) {
        // pos never exceeds size, since each bitmap was checked against the bytes left, so the
        // subtraction cannot wrap.
        if (size - pos < kBitmapHeaderBytes)
            return ImageListFormStatus::kTruncated;
        size_t rest = 0;
        const ImageListFormStatus s =
            CheckBitmapHeader(data + pos, kBitmapHeaderBytes, size - pos - kBitmapHeaderBytes, &rest);
        if (s != ImageListFormStatus::kOk)
            return s;
        pos += kBitmapHeaderBytes + rest;
    }
    if (used)
        *used = pos;
    return ImageListFormStatus::kOk;
}

}  // namespace kv::mfc
