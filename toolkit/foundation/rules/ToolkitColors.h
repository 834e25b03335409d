// The paint managers' colour arithmetic, free of any window system: mixing, inversion,
// HSL both ways, the half-tone brush blends and their low-colour patterns, the XP look's
// colour table, the classic translated-colour map and the 252-colour palette. Colours
// use the system's COLORREF layout (red in the low byte) so the Windows code passes its
// values straight through.
#pragma once

#include <array>
#include <cstdint>

namespace kv::toolkit {

using Rgb = uint32_t;

constexpr Rgb makeRgb(int r, int g, int b) {
  return Rgb(r & 0xFF) | (Rgb(g & 0xFF) << 8) | (Rgb(b & 0xFF) << 16);
}
constexpr int redOf(Rgb c) { return int(c & 0xFF); }
constexpr int greenOf(Rgb c) { return int((c >> 8) & 0xFF); }
constexpr int blueOf(Rgb c) { return int((c >> 16) & 0xFF); }

// System colour indices the paint managers read.
enum SysIndex : int {
  kWindow = 5,
  kWindowText = 8,
  kHighlight = 13,
  kHighlightText = 14,
  kBtnFace = 15,
  kBtnShadow = 16,
  kBtnText = 18,
  kBtnHighlight = 20,
  k3dDkShadow = 21,
  k3dLight = 22,
};
constexpr int kSysColorCount = 50;

// Weighted mix per channel: a weight below 100 is a percentage, from 100 on per mille
// (165 takes 16.5 % of the first colour). Rounds halves up; each channel keeps its low byte.
Rgb MixColors(Rgb first, Rgb second, int weight);
Rgb InvertColor(Rgb color);

// Hue, saturation and luminance in 0..1.
void RGBtoHSL(Rgb color, double& hue, double& saturation, double& luminance);
// Note the argument order: hue, luminance, saturation.
Rgb HSLtoRGB(double hue, double luminance, double saturation);
// The same with the hue in degrees.
Rgb HSLtoRGBDegrees(double hue, double luminance, double saturation);
// Moves each component toward 1 (positive percent) or 0 (negative), percents in -1..1.
Rgb AdjustColorHSL(Rgb color, double huePercent, double luminancePercent, double saturationPercent);

// Whether each channel lies between the key's same channel and that plus the tolerance's
// (at most 255): the transparent range of the bitmap utilities.
bool inKeyRange(Rgb color, Rgb key, Rgb tolerance);

// The system's MulDiv: the product in 64 bits, rounded half away from zero; -1 for a zero
// divisor or a result outside 32 bits.
int MulDivRound(int number, int numerator, int denominator);

// One pixel of the 16 x 16 pattern bitmaps, colours already resolved (no -1 left).
Rgb DitherPixel(int x, int y, Rgb background, Rgb foreground, int columnMask, int rowMask, int columnSkipMask,
                int rowSkipMask, Rgb skipColor);

// The four colours every half-tone brush is made from: button face, highlight, shadow and
// the dark shadow (brushes 10 and 11 use it in their low-colour checker).
struct BrushInputs {
  Rgb face = 0, highlight = 0, shadow = 0, darkShadow = 0;
};
constexpr int kHalftoneBrushCount = 12;
// The solid colour of half-tone brush n (0..11) above 8 bits per pixel: signed per-channel
// differences, halves truncated toward zero, fifths through MulDiv.
Rgb HalftoneBrushColor(int brush, const BrushInputs& in);
// The arguments of its 16 x 16 pattern at 8 bits per pixel or fewer.
struct DitherSpec {
  Rgb first = 0, second = 0;
  int gapMaskX = 0, gapMaskY = 0;
  Rgb gapColor = 0;
};
DitherSpec HalftoneBrushPattern(int brush, const BrushInputs& in);
// The order in which the brushes are built: translated before system ones.
constexpr std::array<int, kHalftoneBrushCount> kHalftoneBuildOrder = {0, 4, 8, 2, 6, 10, 1, 5, 9, 3, 7, 11};
constexpr bool isTranslatedBrush(int brush) { return brush % 2 == 0; }

// The five ids that answer fixed colours in every look, before any map is consulted.
bool fixedColor(int id, Rgb& color);

// The classic look's translated-colour map: id to colour-table index.
struct ColorMapEntry {
  int id;
  int index;
};
constexpr std::array<ColorMapEntry, 18> kClassicColorMap = {{
    {1000, 15},
    {1001, 15},
    {2000, 15},  // button face: the general background
    {1002, 22},
    {1003, 22},
    {2002, 22},  // 3-D light
    {1004, 20},
    {1005, 20},
    {2004, 20},  // button highlight: light edges
    {1006, 16},
    {1007, 16},
    {2006, 16},  // button shadow: dark edges
    {1008, 21},
    {1009, 21},
    {2008, 21},  // dark shadow
    {1010, 8},
    {1011, 8},  // window text: glyphs of arrows and marks
    {2010, 16},
}};

// The system colours the XP look blends, and the display depth.
struct XpInputs {
  Rgb window = 0, face = 0, highlight = 0, shadow = 0, darkShadow = 0, text = 0, selection = 0;
  int bitsPerPixel = 32;
};
// The XP values in the order they are appended to the colour table (entries 50 on), with
// the ids that point at each; the edge value serves 1002 to 1009.
struct XpValue {
  int id;  // the first id of the entry (1002 for the edge)
  Rgb color;
};
constexpr int kXpValueCount = 14;
std::array<XpValue, kXpValueCount> XpColorValues(const XpInputs& in);
// Ids the XP look points straight at system indices.
constexpr std::array<ColorMapEntry, 3> kXpDirectMap = {{{1010, 8}, {2006, 14}, {2010, 15}}};

// The 252 palette colours: seven red levels, six green, six blue, blue fastest.
constexpr int kPaletteSize = 252;
std::array<Rgb, kPaletteSize> PaletteColors();

// A small font's height: heights below -11 become -11, the others stay.
constexpr int smallFontHeight(int height) { return height < -11 ? -11 : height; }

}  // namespace kv::toolkit
