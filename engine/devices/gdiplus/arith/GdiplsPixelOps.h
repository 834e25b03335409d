#pragma once
// Per-pixel work of the GDI+ device that GDI+ cannot do for it: palettes, soft masks, blend
// layers, Type 3 glyph coverage and JPX sample narrowing. 32-bit pixels are stored blue,
// green, red, alpha.

#include <vector>

#include "engine/devices/gdiplus/arith/GdiplsGeometry.h"
#include "engine/devices/gdiplus/arith/GdiplsPixels.h"
#include "engine/rasterizer/SoftwareBlend.h"

class Function;

// Alpha of palette entry j of an emboldening palette: min(j * percent / 100, 255).
int boldAlpha(int j, int percent);
// The 256 ARGB entries of an anti-aliased glyph palette for a colour (its alpha byte is the
// fill opacity as a byte) at an emboldening percent.
void glyphPaletteEntries(unsigned int argb, double opacity, int percent, unsigned int* entries);

// Soft-mask layer: each layer alpha times the mask byte / 255 (truncating).
void multiplyAlphaByMask(const GdiplsPixels& layer, const GdiplsPixels& mask);

// Soft mask of a group bitmap: alpha times the luminosity (0.3, 0.59, 0.11), through the
// transfer function when there is one, as bytes. With a backdrop colour (red, green, blue)
// the group is seen over it (where the group is transparent the mask is the backdrop's
// luminosity); an alpha mask takes the group's alpha alone.
void softMaskFromGroup(const GdiplsPixels& group, Function* transfer, const GdiplsPixels& mask,
                       const unsigned char* backdrop = nullptr, bool alpha = false);
// What such a mask is outside its group's box, where nothing of the group reaches: 0 for an
// alpha mask; for a luminosity mask the transfer of the backdrop's luminosity (of black
// without a backdrop colour), which hides nothing under a white backdrop.
unsigned char softMaskOutside(Function* transfer, const unsigned char* backdrop, bool alpha);
// The mask over a whole area (a mask view of its size) of a group whose pixel (0, 0) lies at
// groupX, groupY in it: the group's part inside the area as softMaskFromGroup makes it, the
// rest softMaskOutside.
void softMaskOverArea(const GdiplsPixels& group, int groupX, int groupY, Function* transfer,
                      const GdiplsPixels& mask, const unsigned char* backdrop, bool alpha);

// Coverage of a glyph drawn black on white: 255 - (blue + green + red) / 3 per pixel of a
// 24-bit view, rows of `width` bytes.
void invertedGrayFromRgb(const GdiplsPixels& rgb, unsigned char* out);

// The ink of a glyph image as rectangles in its pixels: the runs of set pixels of a 1-bit view
// (first pixel in the high bit) or of coverage of at least 128 of an 8-bit view, each run
// carried down while the rows below hold the very same run. A printer takes these as plain
// fills, where an image with a transparent palette entry reaches it as an opaque box.
void glyphInkRects(const GdiplsPixels& glyph, std::vector<GdiplsRect>* out);

// Blends every pixel pair whose alphas are both non-zero: the source pixel's colour over the
// backdrop's, the result written into the backdrop pixel or the source pixel, alpha untouched.
void blendPixels(BlendFunction blend, const GdiplsPixels& source, const GdiplsPixels& backdrop,
                 bool intoBackdrop);

// Pixel component c of a sample premultiplied over the matte colour at alpha a, divided back
// out: matte + (c - matte) * 255 / a, within 0..255 (the matte itself where a is 0).
inline unsigned char unmatte(int c, int matte, int a) {
  if (a <= 0) return (unsigned char)matte;
  int v = matte + ((c - matte) * 255 + (c >= matte ? a / 2 : -(a / 2))) / a;
  return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
}

// A colour (red, green, blue) with alpha a as a 32-bit pixel (blue, green, red, alpha); with a
// matte colour, each component is first divided out of the matte.
inline void putMattedPixel(unsigned char* bgra, const unsigned char* rgb, int a, const unsigned char* matte) {
  if (matte) {
    bgra[2] = unmatte(rgb[0], matte[0], a);
    bgra[1] = unmatte(rgb[1], matte[1], a);
    bgra[0] = unmatte(rgb[2], matte[2], a);
  } else {
    bgra[2] = rgb[0];
    bgra[1] = rgb[1];
    bgra[0] = rgb[2];
  }
  bgra[3] = (unsigned char)a;
}

// A decoded JPX sample as a byte: signed samples moved into the unsigned range, then shifted
// to 8 bits of precision.
unsigned char jpxSampleByte(int value, int precision, bool isSigned);
