/*
 * Converts colours between 8-bit channels and hue, luminance and saturation, and maps those
 * fractions to pixels and back. Fractions coming in are clamped to 0 to 1 first, so channels and
 * positions stay in range. Rows count downwards while saturation and luminance grow upwards, hence
 * the "1 -" in the vertical mappings.
 */
#include "platform/mfc/rules/ColorPickerMath.h"

#include <algorithm>
#include <cmath>

namespace kv::mfc {

namespace {

double UnitInterval(double v)
{
    // std::clamp would let NaN through, so it is caught first; infinities become 0 as well, not 1.
    return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

// m1 is the lowest channel value and m2 the highest. Around the hue circle a channel rises for a
// sixth, stays at m2 until a half, falls until two thirds and then rests at m1. Callers shift hue
// by at most a third, so one wrap is enough.
double HlsHueToChannel(double m1, double m2, double hue)
{
    if (hue < 0)
        hue += 1;
    if (hue > 1)
        hue -= 1;
    if (hue * 6 < 1)
        return m1 + (m2 - m1) * hue * 6;
    if (hue * 2 < 1)
        return m2;
    if (hue * 3 < 2)
        return m1 + (m2 - m1) * (2.0 / 3 - hue) * 6;
    return m1;
}

uint8_t ChannelByte(double v)
{
    return uint8_t(std::lround(UnitInterval(v) * 255));
}

// The fraction of a position along a span of that many pixels (the last pixel is 1).
double FractionAlong(int at, int span)
{
    if (span <= 1)
        return 0;
    return UnitInterval(double(at) / double(span - 1));
}

}  // namespace

Hls RgbToHls(uint8_t red, uint8_t green, uint8_t blue)
{
    const double r = red / 255.0, g = green / 255.0, b = blue / 255.0;
    const double hi = std::max({r, g, b}), lo = std::min({r, g, b});
    Hls out;
    out.luminance = (hi + lo) / 2;
    // Leaving here also keeps the divisions below from dividing by zero, as black would.
    if (hi == lo)
        return out;  // a grey: no hue, no saturation
    const double d = hi - lo;
    out.saturation = out.luminance <= 0.5 ? d / (hi + lo) : d / (2 - hi - lo);
    double h;
    if (hi == r)
        h = (g - b) / d;
    else if (hi == g)
        h = 2 + (b - r) / d;
    else
        h = 4 + (r - g) / d;
    h /= 6;
    // Reds leaning to blue come out negative: (255, 0, 128) gives about -0.084, which wraps to
    // 0.916.
    if (h < 0)
        h += 1;
    out.hue = h;
    return out;
}

uint32_t HlsToColorRef(const Hls& hls)
{
    const double h = UnitInterval(hls.hue), l = UnitInterval(hls.luminance), s = UnitInterval(hls.saturation);
    double r = l, g = l, b = l;
    if (s > 0) {
        // Pure red (hue 0, luminance 0.5, saturation 1) gives m2 = 1 and m1 = 0, so the channels
        // are 1, 0, 0 and the result is 0x000000FF.
        const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
        const double m1 = 2 * l - m2;
        r = HlsHueToChannel(m1, m2, h + 1.0 / 3);
        g = HlsHueToChannel(m1, m2, h);
        b = HlsHueToChannel(m1, m2, h - 1.0 / 3);
    }
    return uint32_t(ChannelByte(r)) | (uint32_t(ChannelByte(g)) << 8) | (uint32_t(ChannelByte(b)) << 16);
}

Hls ColorRefToHls(uint32_t color)
{
    return RgbToHls(uint8_t(color & 0xFF), uint8_t((color >> 8) & 0xFF), uint8_t((color >> 16) & 0xFF));
}

Hls FieldColorAt(int x, int y, int width, int height, double luminance)
{
    Hls out;
    out.hue = FractionAlong(x, width);
    out.saturation = 1 - FractionAlong(y, height);
    out.luminance = UnitInterval(luminance);
    return out;
}

void FieldPoint(const Hls& hls, int width, int height, int& x, int& y)
{
    // Rounding to the nearest pixel undoes FieldColorAt: in a width of 101, pixel 50 is hue 0.5
    // and comes back as 50.
    x = width > 1 ? int(std::lround(UnitInterval(hls.hue) * (width - 1))) : 0;
    y = height > 1 ? int(std::lround((1 - UnitInterval(hls.saturation)) * (height - 1))) : 0;
}

double LuminanceAt(int y, int height)
{
    return 1 - FractionAlong(y, height);
}

int LuminanceRow(double luminance, int height)
{
    return height > 1 ? int(std::lround((1 - UnitInterval(luminance)) * (height - 1))) : 0;
}

}  // namespace kv::mfc
