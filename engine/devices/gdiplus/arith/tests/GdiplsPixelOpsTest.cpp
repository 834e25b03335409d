// The GDI+ device's pixel work on plain buffers: the mask downscaler and reduction, software
// mask placement, content splitting, soft masks, palettes, the draw state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/content/function/Function.h"
#include "engine/devices/gdiplus/arith/GdiplsContentSplit.h"
#include "engine/devices/gdiplus/arith/GdiplsDrawState.h"
#include "engine/devices/gdiplus/arith/GdiplsMaskMath.h"
#include "engine/devices/gdiplus/arith/GdiplsMaskPlacement.h"
#include "engine/devices/gdiplus/arith/GdiplsPixelOps.h"
#include "engine/devices/gdiplus/arith/MaskDownscaler.h"

namespace {

// A buffer with its view.
struct Buffer {
  std::vector<unsigned char> bytes;
  GdiplsPixels px;
  Buffer(int w, int h, int bpp, unsigned char fill = 0) {
    int stride = bpp == 1 ? (w + 7) / 8 : w * bpp / 8;
    bytes.assign((size_t)stride * h, fill);
    px = GdiplsPixels{bytes.data(), stride, w, h, bpp};
  }
  unsigned char* at(int x, int y) { return px.row(y) + x * (px.bitsPerPixel / 8); }
};

// f(x) = 1 - x.
class InvertFunction : public Function {
public:
  InvertFunction() {
    m = 1;
    n = 1;
  }
  Function* copy() override { return new InvertFunction(); }
  int getType() override { return 2; }
  void transform(const double* in, double* out) override { out[0] = 1 - in[0]; }
  bool isOk() override { return true; }
};

}  // namespace

TEST(MaskDownscaler, CountsSetBitsPerBlock) {
  MaskDownscaler ds;
  ASSERT_TRUE(ds.init(8, 16, 8));
  EXPECT_EQ(ds.outWidth, 2);
  EXPECT_EQ(ds.rowStride, 4);
  unsigned char row[2] = {0xC0, 0xFF};  // two bits in block 0, eight in block 1
  for (int y = 0; y < 7; ++y) EXPECT_FALSE(ds.feedRow(row, 2));
  ASSERT_TRUE(ds.feedRow(row, 2));
  EXPECT_EQ(ds.row[0], 16 * 255 / 64);  // 16 set bits of 64: 63
  EXPECT_EQ(ds.row[1], 255);
  EXPECT_FALSE(ds.finishBand());  // nothing left over

  // Factor 12 feeds bit by bit; a last band of 3 rows is averaged over what it holds.
  ASSERT_TRUE(ds.init(12, 12, 15));
  unsigned char full[2] = {0xFF, 0xF0};
  for (int y = 0; y < 12; ++y) ds.feedRow(full, 2);
  EXPECT_EQ(ds.row[0], 255);
  for (int y = 0; y < 3; ++y) EXPECT_FALSE(ds.feedRow(full, 2));
  ASSERT_TRUE(ds.finishBand());
  EXPECT_EQ(ds.row[0], 255);
  EXPECT_EQ(MaskDownscaler::chooseFactor(40000, 30000), 16);  // 8 would leave 18.75 M pixels
}

TEST(GdiplsMaskMath, ReductionKeepsAreasAndSpreadsBorders) {
  // 7.5 x 7.5 (49 < 64): the area filter keeps a half-white mask's halves exactly.
  Buffer src150(150, 150, 8), dst150(20, 20, 8);
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 75; ++x) *src150.at(x, y) = 255;
  ASSERT_TRUE(scaleMaskPixels(src150.px, dst150.px));
  EXPECT_EQ(*dst150.at(9, 5), 255);
  EXPECT_EQ(*dst150.at(10, 5), 0);
  // 8 x 8 (64): the box average over the columns the index map gives each destination
  // (round(i / 8)), so destination 10 holds source columns 76 to 83, half of them white.
  Buffer src160(160, 160, 8), dst160(20, 20, 8);
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 80; ++x) *src160.at(x, y) = 255;
  ASSERT_TRUE(scaleMaskPixels(src160.px, dst160.px));
  EXPECT_EQ(*dst160.at(9, 5), 255);
  EXPECT_EQ(*dst160.at(10, 5), 127);
  EXPECT_EQ(*dst160.at(11, 5), 0);
  // One source column straddling a border at 7.5 gives half of itself to each side.
  Buffer src(150, 150, 8), dst(20, 20, 8);
  for (int y = 0; y < 150; ++y) *src.at(7, y) = 255;
  ASSERT_TRUE(scaleMaskPixels(src.px, dst.px));
  EXPECT_EQ(*dst.at(0, 3), *dst.at(1, 3));
  EXPECT_NEAR(*dst.at(0, 3), 255 / 15, 1);

  // 1-bit input gives 8-bit coverage.
  Buffer bits(16, 16, 1, 0xFF), out(4, 4, 8);
  for (int y = 0; y < 16; ++y) bits.px.row(y)[1] = 0;  // right half clear
  ASSERT_TRUE(scaleMaskPixels(bits.px, out.px));
  EXPECT_EQ(*out.at(1, 0), 255);
  EXPECT_EQ(*out.at(2, 3), 0);
  // A side that grows takes the nearest source pixels.
  Buffer wide(40, 4, 8, 200), tall(10, 8, 8);
  ASSERT_TRUE(scaleMaskPixels(wide.px, tall.px));
  EXPECT_EQ(*tall.at(9, 7), 200);
}

TEST(GdiplsMaskPlacement, BlendsTheFillAtTheCoverage) {
  // A 2 x 2 mask at 1:1 (extent 3 x 3 pixels): opaque black over white.
  Buffer target(10, 10, 32, 255);
  Buffer mask(2, 2, 8);
  *mask.at(0, 0) = 255;
  *mask.at(1, 0) = 128;
  GdiplsMaskView view(mask.px);
  const double m[6] = {2, 0, 0, 2, 4, 4};
  int calls = placeMaskPixels(target.px, GdiplsPoint{0, 0}, view, m, 0xFF000000, GdiplsRect{4, 4, 2, 2},
                              [](int, int) { return true; });
  ASSERT_EQ(calls, 1);
  // Enlarging: 3 x 3 smoothing, so the fully covered pixel is not untouched white.
  EXPECT_LT(target.at(4, 4)[0], 255);
  EXPECT_EQ(target.at(4, 4)[3], 255);
  EXPECT_EQ(target.at(0, 0)[0], 255);  // outside the work area

  // Exact size (mask W x H): coverage straight from the mask.
  Buffer t2(10, 10, 32, 255), m2(3, 3, 8);
  *m2.at(0, 0) = 255;
  *m2.at(1, 0) = 128;
  GdiplsMaskView v2(m2.px);
  const double exact[6] = {2, 0, 0, 2, 4, 4};
  ASSERT_EQ(placeMaskPixels(t2.px, GdiplsPoint{0, 0}, v2, exact, 0xFF000000, GdiplsRect{4, 4, 3, 3},
                            [](int, int) { return true; }),
            1);
  EXPECT_EQ(t2.at(4, 4)[0], 0);  // full coverage: the fill colour, alpha 255
  EXPECT_EQ(t2.at(4, 4)[3], 255);
  EXPECT_EQ(t2.at(5, 4)[0], 255 * 127 / 255);  // 128 over white with black
  EXPECT_EQ(t2.at(4, 5)[0], 255);              // mask 0 leaves the pixel alone

  // The clip answers per pixel.
  Buffer t3(10, 10, 32, 255);
  GdiplsMaskView v3(m2.px);
  placeMaskPixels(t3.px, GdiplsPoint{0, 0}, v3, exact, 0xFF000000, GdiplsRect{4, 4, 3, 3},
                  [](int x, int) { return x != 4; });
  EXPECT_EQ(t3.at(4, 4)[0], 255);

  // A quarter turn at exact size: the first axis runs up from the origin.
  Buffer t4(20, 20, 32, 255), m4(3, 2, 8);
  *m4.at(2, 0) = 255;  // last column of the first row
  GdiplsMaskView v4(m4.px);
  const double turned[6] = {0, -2, 1, 0, 8, 10};  // first axis up, second to the right
  ASSERT_EQ(placeMaskPixels(t4.px, GdiplsPoint{0, 0}, v4, turned, 0xFF000000, GdiplsRect{8, 8, 2, 3},
                            [](int, int) { return true; }),
            1);
  bool found = false;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      if (t4.at(x, y)[0] == 0) {
        found = true;
        EXPECT_LE(y, 9);  // the far end of the first axis lies above the origin
      }
  EXPECT_TRUE(found);

  const double singular[6] = {0, 0, 0, 0, 1, 1};
  EXPECT_EQ(placeMaskPixels(t4.px, GdiplsPoint{0, 0}, v4, singular, 0xFF000000, GdiplsRect{0, 0, 1, 1},
                            [](int, int) { return true; }),
            0);
}

TEST(GdiplsContentSplit, TransparentBandsSplitLargeRegions) {
  // Two opaque blocks separated by 300 transparent rows.
  Buffer px(800, 1000, 32);
  for (int y = 0; y < 1000; ++y) {
    if (y >= 350 && y < 650) continue;
    for (int x = 50; x < 750; ++x) px.at(x, y)[3] = 255;
  }
  std::vector<GdiplsRect> rects;
  GdiplsRect all = trimToContent(px.px, GdiplsRect{0, 0, 800, 1000});
  EXPECT_EQ(all.x, 50);
  EXPECT_EQ(all.w, 700);
  EXPECT_EQ(all.h, 1000);
  EXPECT_EQ(splitIntoContentRects(rects, all, 1, px.px), 1);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].y, 0);
  EXPECT_EQ(rects[0].h, 350);
  EXPECT_EQ(rects[1].y, 650);
  EXPECT_EQ(rects[1].h, 350);

  // Not wider (higher) than 600: never split.
  rects.clear();
  EXPECT_EQ(splitIntoContentRects(rects, GdiplsRect{50, 0, 600, 1000}, 1, px.px), 0);
  EXPECT_EQ(rects.size(), 1u);
  EXPECT_EQ(findEmptyRowRun(px.px, GdiplsRect{0, 200, 800, 600}), -1);
  EXPECT_EQ(findEmptyRowRun(px.px, GdiplsRect{0, 200, 800, 601}), 400);  // searched from 200 rows inside

  Buffer empty(10, 10, 32);
  GdiplsRect r = trimToContent(empty.px, GdiplsRect{2, 2, 5, 5});
  EXPECT_EQ(r.x, 2);
  EXPECT_EQ(r.w, 5);
}

TEST(GdiplsPixelOps, SoftMasks) {
  Buffer layer(2, 1, 32, 255), mask(2, 1, 8);
  *mask.at(0, 0) = 128;
  *mask.at(1, 0) = 0;
  multiplyAlphaByMask(layer.px, mask.px);
  EXPECT_EQ(layer.at(0, 0)[3], 128);  // an opaque pixel under 128 ends at 128
  EXPECT_EQ(layer.at(1, 0)[3], 0);

  Buffer group(3, 1, 32), out(3, 1, 8);
  unsigned char white[4] = {255, 255, 255, 255}, black[4] = {0, 0, 0, 255}, clear[4] = {255, 255, 255, 0};
  memcpy(group.at(0, 0), white, 4);
  memcpy(group.at(1, 0), black, 4);
  memcpy(group.at(2, 0), clear, 4);
  softMaskFromGroup(group.px, nullptr, out.px);
  EXPECT_EQ(*out.at(0, 0), 255);
  EXPECT_EQ(*out.at(1, 0), 0);
  EXPECT_EQ(*out.at(2, 0), 0);
  InvertFunction invert;
  softMaskFromGroup(group.px, &invert, out.px);
  EXPECT_EQ(*out.at(0, 0), 0);
  EXPECT_EQ(*out.at(1, 0), 255);
  // An alpha mask takes the group's alpha, whatever its colour.
  softMaskFromGroup(group.px, nullptr, out.px, nullptr, true);
  EXPECT_EQ(*out.at(1, 0), 255);
  EXPECT_EQ(*out.at(2, 0), 0);
  // A white backdrop shows where the group is transparent.
  const unsigned char whiteBackdrop[3] = {255, 255, 255};
  softMaskFromGroup(group.px, nullptr, out.px, whiteBackdrop);
  EXPECT_EQ(*out.at(1, 0), 0);
  EXPECT_EQ(*out.at(2, 0), 255);
}

// Outside its group's box a luminosity mask is the backdrop's luminosity through the
// transfer, an alpha mask 0; the group's own pixels keep their values wherever the group lies
// against the area, partly outside it included.
TEST(GdiplsPixelOps, SoftMaskOutsideTheGroupBox) {
  const unsigned char white[3] = {255, 255, 255}, green[3] = {0, 255, 0};
  InvertFunction invert;
  struct Case {
    const char* what;
    Function* transfer;
    const unsigned char* backdrop;
    bool alpha;
    int outside;
  } cases[] = {
      {"luminosity over white", nullptr, white, false, 255},
      {"luminosity without a backdrop colour", nullptr, nullptr, false, 0},
      {"luminosity over green", nullptr, green, false, 150},  // 0.59 * 255 rounded
      {"luminosity over white, inverted", &invert, white, false, 0},
      {"luminosity without backdrop, inverted", &invert, nullptr, false, 255},
      {"alpha", nullptr, white, true, 0},
      {"alpha, inverted", &invert, nullptr, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(softMaskOutside(c.transfer, c.backdrop, c.alpha), c.outside);
    // A black opaque group of 2 x 2 pixels at each of these places in a 4 x 3 area.
    Buffer group(2, 2, 32);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) group.at(x, y)[3] = 255;
    int inside = c.alpha ? (c.transfer ? 0 : 255) : (c.transfer ? 255 : 0);
    const int places[][2] = {{1, 1}, {-1, 0}, {3, 2}, {-2, 0}, {4, 1}, {-100000, 5}};
    for (const auto& at : places) {
      Buffer mask(4, 3, 8, 99);
      softMaskOverArea(group.px, at[0], at[1], c.transfer, mask.px, c.backdrop, c.alpha);
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 4; ++x) {
          bool inGroup = x >= at[0] && x < at[0] + 2 && y >= at[1] && y < at[1] + 2;
          EXPECT_EQ(*mask.at(x, y), inGroup ? inside : c.outside)
              << at[0] << "," << at[1] << " pixel " << x << "," << y;
        }
      }
    }
  }
}

TEST(GdiplsPixelOps, GlyphPalettes) {
  unsigned int entries[256];
  glyphPaletteEntries(0xFF102030, 1.0, 200, entries);
  EXPECT_EQ(entries[100] >> 24, 200u);
  EXPECT_EQ(entries[200] >> 24, 255u);
  EXPECT_EQ(entries[200] & 0xFFFFFF, 0x102030u);
  EXPECT_EQ(boldAlpha(1, 200), 2);
  EXPECT_EQ(boldAlpha(127, 200), 254);
  EXPECT_EQ(boldAlpha(128, 200), 255);
  glyphPaletteEntries(0x80102030, 0.5, 100, entries);
  EXPECT_EQ(entries[255] >> 24, 127u);
}

// A glyph drawn as text rows ('#' ink, '+' coverage 128, '-' coverage 127, '.' none) in the
// 8-bit and the 1-bit layout; the 1-bit rows' padding bits are set, as a glyph cache may leave
// them, and must not print.
struct GlyphPicture {
  std::vector<unsigned char> gray, bits;
  int w = 0, h = 0;
  explicit GlyphPicture(const std::vector<std::string>& rows) {
    h = (int)rows.size();
    w = h ? (int)rows[0].size() : 0;
    const int stride = (w + 7) / 8 + 1;
    gray.assign((size_t)w * h, 0);
    bits.assign((size_t)stride * h, 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const char c = rows[(size_t)y][(size_t)x];
        gray[(size_t)y * w + x] = c == '#' ? 255 : c == '+' ? 128 : c == '-' ? 127 : 0;
        if (c == '#' || c == '+') bits[(size_t)y * stride + x / 8] |= (unsigned char)(0x80 >> (x % 8));
      }
      for (int x = w; x < stride * 8; ++x)
        bits[(size_t)y * stride + x / 8] |= (unsigned char)(0x80 >> (x % 8));
    }
  }
  GdiplsPixels grayView() { return GdiplsPixels{gray.data(), w, w, h, 8}; }
  GdiplsPixels bitView() { return GdiplsPixels{bits.data(), (w + 7) / 8 + 1, w, h, 1}; }
};

TEST(GdiplsPixelOps, GlyphInkRects) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    std::vector<GdiplsRect> rects;  // x, y, w, h in the order they start
  };
  const std::vector<Case> cases = {
      {"blank", {"....", "...."}, {}},
      {"block", {"###", "###", "###"}, {{0, 0, 3, 3}}},
      {"L: the stem carried down, the foot of its own", {"#..", "#..", "###"}, {{0, 0, 1, 2}, {0, 2, 3, 1}}},
      {"H: two stems across the bar",
       {"#.#", "###", "#.#"},
       {{0, 0, 1, 1}, {2, 0, 1, 1}, {0, 1, 3, 1}, {0, 2, 1, 1}, {2, 2, 1, 1}}},
      {"two columns side by side", {"##.##", "##.##"}, {{0, 0, 2, 2}, {3, 0, 2, 2}}},
      {"a run that moves starts anew", {".##.", "..##", "..##"}, {{1, 0, 2, 1}, {2, 1, 2, 2}}},
      {"a gap ends a column", {"#", ".", "#"}, {{0, 0, 1, 1}, {0, 2, 1, 1}}},
      {"half coverage prints, less does not", {"+-+", "---"}, {{0, 0, 1, 1}, {2, 0, 1, 1}}},
      {"ink in the last pixel of a row past a byte", {"........##", "........##"}, {{8, 0, 2, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GlyphPicture picture(c.rows);
    for (bool oneBit : {false, true}) {
      SCOPED_TRACE(oneBit ? "1-bit" : "8-bit");
      std::vector<GdiplsRect> rects = {{9, 9, 9, 9}};  // left over from a glyph before
      glyphInkRects(oneBit ? picture.bitView() : picture.grayView(), &rects);
      ASSERT_EQ(rects.size(), c.rects.size());
      for (size_t i = 0; i < rects.size(); ++i) {
        EXPECT_EQ(rects[i].x, c.rects[i].x) << i;
        EXPECT_EQ(rects[i].y, c.rects[i].y) << i;
        EXPECT_EQ(rects[i].w, c.rects[i].w) << i;
        EXPECT_EQ(rects[i].h, c.rects[i].h) << i;
      }
    }
  }
  // Nothing to read: nothing to print.
  std::vector<GdiplsRect> rects = {{1, 1, 1, 1}};
  glyphInkRects(GdiplsPixels{nullptr, 4, 4, 4, 8}, &rects);
  EXPECT_TRUE(rects.empty());
}

TEST(GdiplsPixelOps, BlendsAndSamples) {
  Buffer src(1, 1, 32), dst(1, 1, 32);
  unsigned char s[4] = {0, 0, 200, 255}, b[4] = {100, 100, 100, 255};  // blue, green, red, alpha
  memcpy(src.at(0, 0), s, 4);
  memcpy(dst.at(0, 0), b, 4);
  blendPixels(blendScreen, src.px, dst.px, false);
  EXPECT_EQ(src.at(0, 0)[2], 200 + 100 - 200 * 100 / 255);  // written into the source
  EXPECT_EQ(src.at(0, 0)[0], 100);
  EXPECT_EQ(dst.at(0, 0)[2], 100);

  Buffer rgb(2, 1, 24);
  rgb.at(1, 0)[0] = rgb.at(1, 0)[1] = rgb.at(1, 0)[2] = 255;
  unsigned char gray[2];
  invertedGrayFromRgb(rgb.px, gray);
  EXPECT_EQ(gray[0], 255);
  EXPECT_EQ(gray[1], 0);

  EXPECT_EQ(jpxSampleByte(0xABCD, 16, false), 0xAB);
  EXPECT_EQ(jpxSampleByte(15, 4, false), 240);
  EXPECT_EQ(jpxSampleByte(-128, 8, true), 0);
  EXPECT_EQ(jpxSampleByte(127, 8, true), 255);
  EXPECT_EQ(jpxSampleByte(300, 8, false), 255);  // beyond the precision: clamped
  EXPECT_EQ(unmatte(0, 255, 0), 255);
  EXPECT_EQ(unmatte(10, 255, 255), 10);
  EXPECT_EQ(unmatte(200, 255, 128), 145);  // 200 was 145 premultiplied over white at 128
  EXPECT_EQ(unmatte(100, 0, 64), 255);     // clamped
  // Red, green, blue into blue, green, red, alpha; with a matte, divided out of it first.
  const unsigned char colour[3] = {200, 100, 0}, grey[3] = {50, 50, 50};
  unsigned char px[4];
  putMattedPixel(px, colour, 128, nullptr);
  EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{0, 100, 200, 128}));
  putMattedPixel(px, colour, 0, grey);
  EXPECT_EQ(std::vector<int>(px, px + 4), (std::vector<int>{50, 50, 50, 0}));
}

TEST(GdiplsDrawState, CopiesAndTransfer) {
  GdiplsDrawState bottom;
  const double dash[2] = {3, 4};
  bottom.setDash(1, dash, 2);
  GdiplsDrawState copy(&bottom);
  EXPECT_NE(copy.dashArray, bottom.dashArray);
  EXPECT_EQ(copy.dashArray[1], 4);
  EXPECT_EQ(copy.ownsSoftMask, 0);
  EXPECT_EQ(copy.next, nullptr);

  InvertFunction invert;
  Function* funcs[4] = {&invert, &invert, &invert, nullptr};
  bottom.setTransfer(funcs);
  EXPECT_EQ(bottom.transferTables[0][255], 0);  // evaluated at 1.0
  EXPECT_EQ(bottom.transferTables[0][0], 255);
  EXPECT_EQ(bottom.transferTables[3][7], 7);  // missing: identity
  EXPECT_TRUE(bottom.appliesTransfer(2));
  EXPECT_FALSE(bottom.appliesTransfer(4));
  GdiplsDrawState second(&bottom);
  EXPECT_EQ(second.transferTables[1][0], 255);
  Function* one[4] = {&invert, nullptr, nullptr, nullptr};  // a single /TR function
  second.setTransfer(one);
  EXPECT_TRUE(second.appliesTransfer(2));
  EXPECT_EQ(second.transferTables[2][0], 255);
  bottom.setTransfer(nullptr);
  EXPECT_FALSE(bottom.appliesTransfer(2));
  EXPECT_EQ(bottom.transferTables[0][0], 255);  // tables left alone
}
