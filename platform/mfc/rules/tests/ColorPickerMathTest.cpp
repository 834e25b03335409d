#include "platform/mfc/rules/ColorPickerMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace color_picker_math_test {

using namespace kv::mfc;

TEST(ColorPickerMath, HlsOfKnownColoursAndBack)
{
    struct Case
    {
        uint32_t color;  // 0x00BBGGRR
        double hue, luminance, saturation;
    };
    const Case cases[] = {
        {0x000000FF, 0.0, 0.5, 1.0},          // red
        {0x0000FF00, 1.0 / 3, 0.5, 1.0},      // green
        {0x00FF0000, 2.0 / 3, 0.5, 1.0},      // blue
        {0x00FFFFFF, 0.0, 1.0, 0.0},          // white
        {0x00000000, 0.0, 0.0, 0.0},          // black
        {0x00808080, 0.0, 128 / 255.0, 0.0},  // grey
        {0x00C57D00, 0.5609, 0.3863, 1.0},    // the title blue, RGB(0, 125, 197)
    };
    for (const Case& c : cases) {
        const Hls hls = ColorRefToHls(c.color);
        EXPECT_NEAR(hls.hue, c.hue, 1e-3) << std::hex << c.color;
        EXPECT_NEAR(hls.luminance, c.luminance, 1e-3) << std::hex << c.color;
        EXPECT_NEAR(hls.saturation, c.saturation, 1e-3) << std::hex << c.color;
        EXPECT_EQ(HlsToColorRef(hls), c.color) << std::hex << c.color;
    }
    // Every colour of a coarse grid survives the round trip.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 15)
            for (int b = 0; b < 256; b += 15) {
                const uint32_t color = uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
                EXPECT_EQ(HlsToColorRef(ColorRefToHls(color)), color);
            }
    // Values out of range or not numbers give a colour, never a fault.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(HlsToColorRef({nan, nan, nan}), 0u);
    EXPECT_EQ(HlsToColorRef({5, 2, -1}), 0x00FFFFFFu);
}

TEST(ColorPickerMath, FieldAndBarPlaces)
{
    // Hue across, saturation up; the corners are the ends of both.
    Hls h = FieldColorAt(0, 0, 101, 51, 0.5);
    EXPECT_DOUBLE_EQ(h.hue, 0);
    EXPECT_DOUBLE_EQ(h.saturation, 1);
    h = FieldColorAt(100, 50, 101, 51, 0.5);
    EXPECT_DOUBLE_EQ(h.hue, 1);
    EXPECT_DOUBLE_EQ(h.saturation, 0);
    h = FieldColorAt(-20, 500, 101, 51, 0.25);  // outside: kept to the edge
    EXPECT_DOUBLE_EQ(h.hue, 0);
    EXPECT_DOUBLE_EQ(h.saturation, 0);
    EXPECT_DOUBLE_EQ(h.luminance, 0.25);
    int x = 0, y = 0;
    FieldPoint(FieldColorAt(25, 10, 101, 51, 0.5), 101, 51, x, y);
    EXPECT_EQ(x, 25);
    EXPECT_EQ(y, 10);
    FieldPoint(Hls{}, 0, 0, x, y);  // an empty field
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    EXPECT_DOUBLE_EQ(LuminanceAt(0, 101), 1);
    EXPECT_DOUBLE_EQ(LuminanceAt(100, 101), 0);
    EXPECT_DOUBLE_EQ(LuminanceAt(50, 101), 0.5);
    EXPECT_EQ(LuminanceRow(0.5, 101), 50);
    EXPECT_EQ(LuminanceRow(LuminanceAt(37, 101), 101), 37);
    EXPECT_EQ(LuminanceRow(0.5, 1), 0);
}

}  // namespace color_picker_math_test
