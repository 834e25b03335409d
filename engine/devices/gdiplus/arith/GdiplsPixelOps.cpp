/*
 * Works directly on the bytes of pixel views: glyph palettes and coverage, soft masks, blending
 * and sample narrowing. All soft-mask values come from softMaskByte, whether for a group's pixels
 * or for the area around it, so both follow the same formula. Where two views are combined, only
 * their common top-left part is processed. Views are written in place, and the caller keeps their
 * memory.
 */
#include "engine/devices/gdiplus/arith/GdiplsPixelOps.h"

#include <algorithm>
#include <cstring>

#include "engine/content/function/Function.h"

int boldAlpha(int j, int percent) { return std::min(j * percent / 100, 255); }

// The alpha byte of argb is dropped; opacity alone scales the entries and must lie within 0 to 1
// for the result to fit a byte. At 150 percent, entry 200 is capped at 255, and opacity 0.5 makes
// it 127.
void glyphPaletteEntries(unsigned int argb, double opacity, int percent, unsigned int* entries) {
  unsigned int rgb = argb & 0x00FFFFFF;
  for (int j = 0; j < 256; ++j) {
    unsigned int a = (unsigned int)(int)(boldAlpha(j, percent) * opacity);
    entries[j] = (a << 24) | rgb;
  }
}

void multiplyAlphaByMask(const GdiplsPixels& layer, const GdiplsPixels& mask) {
  int w = std::min(layer.width, mask.width), h = std::min(layer.height, mask.height);
  for (int y = 0; y < h; ++y) {
    unsigned char* p = layer.row(y);
    const unsigned char* m = mask.row(y);
    for (int x = 0; x < w; ++x) p[x * 4 + 3] = (unsigned char)(p[x * 4 + 3] * m[x] / 255);
  }
}

namespace {

// The mask byte of one group pixel (blue, green, red, alpha).
unsigned char softMaskByte(const unsigned char* px, Function* transfer, const unsigned char* backdrop,
                           bool alpha) {
  double value;
  if (alpha) {
    value = px[3] / 255.0;
  } else if (backdrop) {
    // Composites the pixel over the backdrop first, then takes the luminosity. A wholly
    // transparent pixel over white therefore gives 1.0 and a mask byte of 255. Note the order: px
    // is blue first, backdrop red first.
    double a = px[3] / 255.0;
    double r = px[2] * a + backdrop[0] * (1 - a), g = px[1] * a + backdrop[1] * (1 - a),
           b = px[0] * a + backdrop[2] * (1 - a);
    value = (0.3 / 255) * r + (0.59 / 255) * g + (0.11 / 255) * b;
  } else {
    value = (px[3] / 255.0) * ((0.3 / 255) * px[2] + (0.59 / 255) * px[1] + (0.11 / 255) * px[0]);
  }
  if (transfer) {
    // The arrays have the largest size a function may use and start at zero; only the first input
    // is set and only the first output is read.
    double in[functionMaxInputs] = {};
    double out[functionMaxOutputs] = {};
    in[0] = value;
    transfer->transform(in, out);
    value = out[0];
  }
  // Rounds to nearest and limits to 0..255. A NaN from the transfer function fails both
  // comparisons and becomes 0.
  double v = value * 255 + 0.5;
  return (unsigned char)(v >= 255 ? 255 : v > 0 ? (int)v : 0);
}

}  // namespace

void softMaskFromGroup(const GdiplsPixels& group, Function* transfer, const GdiplsPixels& mask,
                       const unsigned char* backdrop, bool alpha) {
  int w = std::min(group.width, mask.width), h = std::min(group.height, mask.height);
  for (int y = 0; y < h; ++y) {
    const unsigned char* p = group.row(y);
    unsigned char* m = mask.row(y);
    for (int x = 0; x < w; ++x) m[x] = softMaskByte(p + x * 4, transfer, backdrop, alpha);
  }
}

unsigned char softMaskOutside(Function* transfer, const unsigned char* backdrop, bool alpha) {
  if (alpha) return 0;
  // Where the group is wholly transparent its mask is the backdrop's: the same byte.
  const unsigned char clear[4] = {0, 0, 0, 0};
  return softMaskByte(clear, transfer, backdrop, false);
}

void softMaskOverArea(const GdiplsPixels& group, int groupX, int groupY, Function* transfer,
                      const GdiplsPixels& mask, const unsigned char* backdrop, bool alpha) {
  unsigned char outside = softMaskOutside(transfer, backdrop, alpha);
  // The whole area gets the outside value first, and the group's part then overwrites it, so the
  // early return below still leaves a complete mask.
  for (int y = 0; y < mask.height; ++y) memset(mask.row(y), outside, (size_t)std::max(mask.width, 0));
  // The part of the group inside the area, in 64 bits: positions come from the page.
  long long x0 = std::max<long long>(groupX, 0), y0 = std::max<long long>(groupY, 0);
  long long x1 = std::min<long long>((long long)groupX + group.width, mask.width);
  long long y1 = std::min<long long>((long long)groupY + group.height, mask.height);
  if (x0 >= x1 || y0 >= y1) return;
  // Shifts the group's start to the first pixel inside the area. A group 100 wide at groupX = -30
  // over an area 50 wide gives x0 = 0 and x1 = 50, and reading starts 30 pixels, or 120 bytes,
  // into the row.
  GdiplsPixels from{group.row((int)(y0 - groupY)) + (x0 - groupX) * 4, group.stride, (int)(x1 - x0),
                    (int)(y1 - y0), 32};
  GdiplsPixels to{mask.row((int)y0) + x0, mask.stride, (int)(x1 - x0), (int)(y1 - y0), 8};
  softMaskFromGroup(from, transfer, to, backdrop, alpha);
}

// out needs width * height bytes, packed without padding whatever the stride of the view.
void invertedGrayFromRgb(const GdiplsPixels& rgb, unsigned char* out) {
  for (int y = 0; y < rgb.height; ++y) {
    const unsigned char* p = rgb.row(y);
    unsigned char* o = out + (long long)y * rgb.width;
    for (int x = 0; x < rgb.width; ++x)
      o[x] = (unsigned char)(255 - (p[x * 3] + p[x * 3 + 1] + p[x * 3 + 2]) / 3);
  }
}

// Three rows with runs at 2..4, 2..4 and 2..5 give two rectangles: x 2, y 0, size 3 x 2, and x 2,
// y 2, size 4 x 1. Indexes are kept instead of pointers because push_back may move the rectangles.
void glyphInkRects(const GdiplsPixels& glyph, std::vector<GdiplsRect>* out) {
  out->clear();
  if (!glyph.scan0 || glyph.width <= 0 || glyph.height <= 0) return;
  const bool bits = glyph.bitsPerPixel == 1;
  // Indexes into *out of the rectangles that reach the row above, left to right.
  std::vector<size_t> open, reaching;
  for (int y = 0; y < glyph.height; ++y) {
    const unsigned char* row = glyph.row(y);
    auto ink = [&](int x) { return bits ? ((row[x >> 3] >> (7 - (x & 7))) & 1) != 0 : row[x] >= 128; };
    reaching.clear();
    // Runs and open rectangles are both ordered left to right, so k only moves forward through the
    // row.
    size_t k = 0;
    for (int x = 0; x < glyph.width;) {
      while (x < glyph.width && !ink(x)) ++x;
      if (x >= glyph.width) break;
      const int start = x;
      while (x < glyph.width && ink(x)) ++x;
      while (k < open.size() && (*out)[open[k]].x < start) ++k;
      if (k < open.size() && (*out)[open[k]].x == start && (*out)[open[k]].w == x - start) {
        ++(*out)[open[k]].h;
        reaching.push_back(open[k++]);
      } else {
        out->push_back(GdiplsRect{start, y, x - start, 1});
        reaching.push_back(out->size() - 1);
      }
    }
    // Rectangles not continued in this row drop out here and can no longer grow.
    open.swap(reaching);
  }
}

void blendPixels(BlendFunction blend, const GdiplsPixels& source, const GdiplsPixels& backdrop,
                 bool intoBackdrop) {
  int w = std::min(source.width, backdrop.width), h = std::min(source.height, backdrop.height);
  for (int y = 0; y < h; ++y) {
    unsigned char* s = source.row(y);
    unsigned char* b = backdrop.row(y);
    for (int x = 0; x < w; ++x, s += 4, b += 4) {
      if (!s[3] || !b[3]) continue;
      // The blend function works in red, green, blue order, so the stored bytes are swapped on the
      // way in and again on the way out.
      unsigned char src[3] = {s[2], s[1], s[0]};
      unsigned char bd[3] = {b[2], b[1], b[0]};
      unsigned char r[3];
      blend(src, bd, r, rgb8);
      unsigned char* d = intoBackdrop ? b : s;
      d[0] = r[2];
      d[1] = r[1];
      d[2] = r[0];
    }
  }
}

// Sums and shifts use 64 bits so that 31-bit precision cannot overflow. A signed 12-bit 0 becomes
// 2048 and, shifted right by 4, 128; an unsigned 4-bit 15 becomes 240, not 255. A precision
// outside 1..31 gives 0.
unsigned char jpxSampleByte(int value, int precision, bool isSigned) {
  if (precision <= 0 || precision > 31) return 0;
  long long v = value;
  if (isSigned) v += 1LL << (precision - 1);
  long long top = (1LL << precision) - 1;
  v = std::clamp(v, 0LL, top);
  if (precision > 8)
    v >>= precision - 8;
  else if (precision < 8)
    v <<= 8 - precision;
  return (unsigned char)std::min(v, 255LL);
}
