/*
 * Checks MeasureImageListForm against an image list built in memory. ImageListBytes writes a valid
 * form, with or without a mask bitmap, and the test then shortens it or patches single fields.
 * Damage to a field has to give kBadHeader, while data that merely stops early has to give
 * kTruncated.
 */
#include "platform/mfc/rules/ImageListBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace kv::mfc {
namespace {

using ImageBytes = std::vector<uint8_t>;

// Least significant byte first, as the bitmap headers store their numbers.
void AppendLe32(ImageBytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Builds a form of 2 images with room for 4, each 16 by 16; the bitmap is therefore 64 wide. The
// mask argument sets the flag and adds the second bitmap together, so the two agree.
ImageBytes ImageListBytes(bool mask, uint16_t bits = 4)
{
    ImageBytes b = {
        'I', 'L', 0x01, 0x01, 2, 0, 4, 0, 4, 0, 16, 0, 16, 0, 0xFF, 0xFF, 0xFF, 0xFF, uint8_t(mask ? 1 : 0),
        0};
    b.insert(b.end(), 8, 0xFF);  // overlays
    auto bitmap = [&](uint16_t bpp) {
        const int32_t width = 64, height = 16;
        // Four bytes for each palette colour, up to 8 bits: 64 bytes at 4 bits, 8 bytes at 1 bit,
        // none at 32.
        const uint32_t palette = bpp <= 8 ? (1u << bpp) * 4 : 0;
        // Rows are rounded up to 4 bytes. At 4 bits, (64 * 4 + 31) / 8 is 35, cut to 32; at 1 bit,
        // 11 is cut to 8.
        const uint32_t stride = ((width * bpp + 31) / 8) & ~3u;
        b.push_back('B'), b.push_back('M');
        AppendLe32(b, 54 + palette + stride * height);
        AppendLe32(b, 0);
        AppendLe32(b, 54 + palette);
        AppendLe32(b, 40);
        AppendLe32(b, uint32_t(width));
        AppendLe32(b, uint32_t(height));
        b.push_back(1), b.push_back(0);
        b.push_back(uint8_t(bpp)), b.push_back(0);
        // The rest of the info header; the first of these is the compression field, where zero
        // means uncompressed.
        for (int i = 0; i < 6; ++i)
            AppendLe32(b, 0);
        b.insert(b.end(), palette + stride * height, 0x11);
    };
    bitmap(bits);
    if (mask)
        bitmap(1);
    return b;
}

TEST(ImageListBytes, MeasuredAndChecked)
{
    for (bool mask : {false, true}) {
        const ImageBytes b = ImageListBytes(mask);
        size_t used = 0;
        EXPECT_EQ(MeasureImageListForm(b.data(), b.size(), &used), ImageListFormStatus::kOk);
        EXPECT_EQ(used, b.size());
        // One byte short is enough to fail, and used must go back to 0 from the size the call
        // before left in it.
        EXPECT_EQ(MeasureImageListForm(b.data(), b.size() - 1, &used), ImageListFormStatus::kTruncated);
        EXPECT_EQ(used, 0u);
    }
    // Each patch overwrites a few bytes at an offset of a form that is otherwise valid. The image
    // list header takes 28 bytes and the bitmap's file header 14, so the info header starts at 42.
    struct Case
    {
        const char* name;
        size_t offset;
        std::vector<uint8_t> patch;
    } cases[] = {
        {"magic", 0, {'X'}},
        {"version", 2, {0x02}},
        {"more images than room", 4, {5}},
        {"image count past the cap", 6, {0xFF, 0xFF}},
        {"zero width", 10, {0, 0}},
        {"width past the cap", 10, {0x01, 0x01}},
        {"bitmap type", 28, {'X'}},
        {"info header size", 28 + 14, {12}},
        {"planes", 28 + 14 + 12, {2}},
        {"bits", 28 + 14 + 14, {3}},
        {"compressed", 28 + 14 + 16, {1}},
        {"zero bitmap width", 28 + 14 + 4, {0, 0, 0, 0}},
        {"bitmap height past the cap", 28 + 14 + 8, {0, 0, 0, 0x7F}},
    };
    for (const Case& c : cases) {
        ImageBytes b = ImageListBytes(false);
        std::copy(c.patch.begin(), c.patch.end(), b.begin() + c.offset);
        size_t used = 0;
        EXPECT_EQ(MeasureImageListForm(b.data(), b.size(), &used), ImageListFormStatus::kBadHeader) << c.name;
    }
    // A bitmap whose bits would exceed what is left is cut, however large it claims to be.
    ImageBytes wide = ImageListBytes(false, 32);
    // At 32 bits the bitmap needs 256 * 16 = 4096 bytes of bits but only 100 are left. The headers
    // themselves are valid, hence kTruncated.
    wide.resize(28 + 54 + 100);
    size_t used = 0;
    EXPECT_EQ(MeasureImageListForm(wide.data(), wide.size(), &used), ImageListFormStatus::kTruncated);
}

}  // namespace
}  // namespace kv::mfc
