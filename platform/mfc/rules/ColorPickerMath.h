// The colour picker control's arithmetic: hue, luminance and saturation (each 0 to 1) to and from
// red, green and blue, and the places of a colour in the picker's field (hue across, saturation
// up) and on its luminance bar (luminance up).
#pragma once

#include <cstdint>

namespace kv::mfc {

struct Hls
{
    double hue = 0, luminance = 0, saturation = 0;
};

Hls RgbToHls(uint8_t red, uint8_t green, uint8_t blue);
// 0x00BBGGRR, as the system keeps colours.
uint32_t HlsToColorRef(const Hls& hls);
Hls ColorRefToHls(uint32_t color);

// The hue and saturation at a point of a field of width x height (kept inside it), and back.
Hls FieldColorAt(int x, int y, int width, int height, double luminance);
void FieldPoint(const Hls& hls, int width, int height, int& x, int& y);
// The luminance at a row of a bar of that height (kept inside it), and back.
double LuminanceAt(int y, int height);
int LuminanceRow(double luminance, int height);

}  // namespace kv::mfc
