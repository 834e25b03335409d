#include "engine/devices/raster/RasterImageDownsample.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/content/function/Function.h"
#include "engine/core/cache/CFileBlockCache.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/stream/MemStream.h"
#include "tests/support/TestTempDir.h"

namespace {

// A stream over bytes the test keeps.
struct SampleBytes {
  std::string data;
  MemStream* stream;
  explicit SampleBytes(const std::string& d) : data(d) {
    stream = new MemStream((char*)data.data(), 0, (int)data.size(), nullptr);
    stream->reset();
  }
  ~SampleBytes() { delete stream; }
};

// v -> 1 - v, or v unchanged: one input, one output, never the identity function.
struct TestFunction : Function {
  bool invert;
  explicit TestFunction(bool inv) : invert(inv) {
    m = 1;
    n = 1;
  }
  Function* copy() override { return new TestFunction(invert); }
  int getType() override { return 2; }
  void transform(const double* in, double* out) override { out[0] = invert ? 1 - in[0] : in[0]; }
  bool isOk() override { return true; }
};

std::vector<unsigned char> take(unsigned char* p, size_t n) {
  std::vector<unsigned char> v;
  if (p) v.assign(p, p + n);
  free(p);
  return v;
}

}  // namespace

TEST(RasterImageDownsample, PackedRows) {
  // Width 9 at 1 bit: two bytes, sixteen samples unpacked, the first nine used.
  SampleBytes one(std::string("\xA5\x80", 2));
  unsigned char row[2], out[16];
  memset(out, 9, sizeof out);
  ASSERT_EQ(readPackedImageRow(one.stream, row, 2, 1, 9, out), out);
  const unsigned char bits[16] = {1, 0, 1, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(out, bits, 16), 0);
  SampleBytes two(std::string("\xE4\x1B", 2));
  ASSERT_NE(readPackedImageRow(two.stream, row, 2, 2, 8, out), nullptr);
  const unsigned char pairs[8] = {3, 2, 1, 0, 0, 1, 2, 3};
  EXPECT_EQ(memcmp(out, pairs, 8), 0);
  SampleBytes four(std::string("\x9F\x30", 2));
  ASSERT_NE(readPackedImageRow(four.stream, row, 2, 4, 3, out), nullptr);
  EXPECT_EQ(out[0], 9);
  EXPECT_EQ(out[1], 15);
  EXPECT_EQ(out[2], 3);
  SampleBytes shortRow(std::string("\x01", 1));
  EXPECT_EQ(readPackedImageRow(shortRow.stream, row, 2, 1, 9, out), nullptr);
}

TEST(RasterImageDownsample, CmykTransferInEveryMethod) {
  // Paper white CMYK (0, 0, 0, 0); inverting black makes it black in every method.
  TestFunction keep(false), invert(true);
  Function* transfer[4] = {&keep, &keep, &keep, &invert};
  struct Method {
    int srcW, dstW;
    bool smooth;
  } methods[] = {{4, 4, false}, {4, 2, false}, {3, 2, true}};
  for (const Method& m : methods) {
    for (int withTransfer = 0; withTransfer < 2; ++withTransfer) {
      SampleBytes src(std::string((size_t)m.srcW * 4 * 2, '\0'));
      std::vector<unsigned char> got =
          take(downsampleImageStream(src.stream, m.srcW, 2, m.dstW, 2, 4, withTransfer ? transfer : nullptr,
                                     0, 0, 0, 0, false, nullptr, nullptr, m.smooth),
               (size_t)m.dstW * 2 * 3);
      ASSERT_EQ(got.size(), (size_t)m.dstW * 6);
      for (unsigned char v : got) ASSERT_EQ(v, withTransfer ? 0 : 255) << m.srcW << "->" << m.dstW;
    }
  }
  // One identity function among the needed ones leaves the image untransformed.
  struct Identity : TestFunction {
    Identity() : TestFunction(true) {}
    int getType() override { return -1; }
  } identity;
  Function* partial[4] = {&identity, &keep, &keep, &invert};
  SampleBytes src(std::string(4 * 4, '\0'));
  EXPECT_EQ(take(downsampleImageStream(src.stream, 4, 1, 4, 1, 4, partial, 0, 0, 0, 0, false, nullptr,
                                       nullptr, false),
                 12),
            std::vector<unsigned char>(12, 255));
}

TEST(RasterImageDownsample, StreamResultsAreRowInterleaved) {
  TestTempDir dir;
  CFileBlockCache cache(dir.path("blocks").c_str(), 0, 4, 0, 64);
  CachedBlockStream pixels(&cache, nullptr);
  // Two rows of two grey pixels with alpha: 10 20 | 0 255, 30 40 | 255 0.
  SampleBytes src(std::string("\x0A\x14\x00\xFF\x1E\x28\xFF\x00", 8));
  EXPECT_EQ(
      downsampleImageStream(src.stream, 2, 2, 2, 2, 1, nullptr, 0, 0, 0, 0, true, &pixels, nullptr, false),
      nullptr);
  pixels.setPos(0, 0);
  char back[8];
  ASSERT_EQ(pixels.readBlock(back, 8), 8);
  EXPECT_EQ(std::string(back, 8), src.data);
  // The same into memory: colour rows first, then the alpha plane.
  SampleBytes again(src.data);
  EXPECT_EQ(take(downsampleImageStream(again.stream, 2, 2, 2, 2, 1, nullptr, 0, 0, 0, 0, true, nullptr,
                                       nullptr, false),
                 8),
            std::vector<unsigned char>({10, 20, 30, 40, 0, 255, 255, 0}));
  // Rows before the window are skipped on a block-cached source; the window is read.
  pixels.setPos(0, 0);
  EXPECT_EQ(
      take(downsampleImageStream(&pixels, 2, 2, 2, 2, 1, nullptr, 1, 1, 2, 2, true, nullptr, nullptr, false),
           2),
      std::vector<unsigned char>({40, 0}));
}

TEST(RasterImageDownsample, PackedImagesThroughALookup) {
  // A 1-bit mask through the mask table (bit 0 paints), 8 x 2 reduced to 4 x 1.
  const unsigned char table[2] = {255, 0};
  SampleBytes mask(std::string("\x0F\x3F", 2));
  EXPECT_EQ(
      take(downsamplePackedImage(mask.stream, 8, 2, 4, 1, 1, 1, table, 0, 0, 0, 0, nullptr, nullptr, false),
           4),
      std::vector<unsigned char>({255, 127, 0, 0}));
  // 4-bit grey samples through a three-byte table.
  unsigned char rgb[16 * 3];
  for (int v = 0; v < 16; ++v) rgb[3 * v] = rgb[3 * v + 1] = rgb[3 * v + 2] = (unsigned char)(v * 17);
  SampleBytes grey(std::string("\x0F", 1));
  EXPECT_EQ(
      take(downsamplePackedImage(grey.stream, 2, 1, 2, 1, 3, 4, rgb, 0, 0, 0, 0, nullptr, nullptr, true), 6),
      std::vector<unsigned char>({0, 0, 0, 255, 255, 255}));
  // Three components need a table: without one a memory result stays blank.
  SampleBytes none(std::string("\xFF", 1));
  EXPECT_EQ(
      take(downsamplePackedImage(none.stream, 8, 1, 8, 1, 3, 1, nullptr, 0, 0, 0, 0, nullptr, nullptr, false),
           24),
      std::vector<unsigned char>(24, 0));
}

// A table whose entries are all grey reduces one channel and spreads it; a table that differs
// only in the last component of one entry reduces all three. Their first two components must
// agree for every method (copy, area, box), every window and into a stream as well.
TEST(RasterImageDownsample, GreyTablesGiveWhatThreeComponentsGive) {
  // rows: how many whole rows the data holds; a short source repeats its last whole row.
  struct Case {
    int bits, srcW, srcH, dstW, dstH, x0, y0, x1, y1;
    bool smooth;
    int rows;
  } cases[] = {
      {1, 23, 17, 23, 17, 0, 0, 0, 0, false, 17},   // copy
      {1, 23, 17, 17, 13, 0, 0, 0, 0, true, 17},    // area, a mild reduction
      {1, 64, 40, 4, 4, 0, 0, 0, 0, true, 40},      // box: the area method takes no large ratios
      {1, 16, 12, 12, 9, 0, 0, 0, 0, true, 5},      // short
      {1, 9, 4, 9, 4, 0, 0, 0, 0, false, 0},        // nothing at all
      {4, 30, 20, 11, 7, 0, 0, 0, 0, false, 20},    // box
      {8, 29, 19, 20, 15, 3, 2, 17, 11, true, 19},  // area over a window
      {2, 31, 9, 16, 5, 5, 1, 12, 4, false, 9},
  };
  for (const Case& c : cases) {
    const int entries = 1 << c.bits;
    std::vector<unsigned char> grey((size_t)entries * 3), almost;
    for (int v = 0; v < entries; ++v) {
      unsigned char g = (unsigned char)(v * 255 / (entries - 1));
      grey[3 * v] = grey[3 * v + 1] = grey[3 * v + 2] = g;
    }
    almost = grey;
    almost[2] ^= 1;  // entry 0's blue
    const int rowBytes = (c.srcW * c.bits + 7) / 8;
    std::string data;
    unsigned seed = 12345u + (unsigned)c.bits;
    for (int i = 0; i < rowBytes * c.rows + rowBytes / 2; ++i) {
      seed = seed * 1103515245u + 12345u;
      data.push_back((char)(seed >> 16));
    }
    const int winW = (c.x1 > c.x0 ? c.x1 - c.x0 : c.dstW), winH = (c.y1 > c.y0 ? c.y1 - c.y0 : c.dstH);
    const size_t n = (size_t)winW * winH * 3;
    SampleBytes a(data), b(data);
    std::vector<unsigned char> fast =
        take(downsamplePackedImage(a.stream, c.srcW, c.srcH, c.dstW, c.dstH, 3, c.bits, grey.data(), c.x0,
                                   c.y0, c.x1, c.y1, nullptr, nullptr, c.smooth),
             n);
    std::vector<unsigned char> slow =
        take(downsamplePackedImage(b.stream, c.srcW, c.srcH, c.dstW, c.dstH, 3, c.bits, almost.data(), c.x0,
                                   c.y0, c.x1, c.y1, nullptr, nullptr, c.smooth),
             n);
    ASSERT_EQ(fast.size(), n) << c.bits << " " << c.dstW;
    ASSERT_EQ(slow.size(), n);
    bool spread = true, same = true;
    for (size_t i = 0; i < n; i += 3) {
      spread = spread && fast[i] == fast[i + 1] && fast[i] == fast[i + 2];
      same = same && fast[i] == slow[i] && fast[i + 1] == slow[i + 1];
    }
    EXPECT_TRUE(spread) << c.bits << " " << c.dstW;
    EXPECT_TRUE(same) << c.bits << " " << c.dstW;

    // A caller that places grey itself gets the one channel, the same values; a table that
    // is not grey still gives three components.
    int greyComps = 0, almostComps = 0;
    SampleBytes g1(data), a1(data);
    std::vector<unsigned char> kept =
        take(downsamplePackedImage(g1.stream, c.srcW, c.srcH, c.dstW, c.dstH, 3, c.bits, grey.data(), c.x0,
                                   c.y0, c.x1, c.y1, nullptr, nullptr, c.smooth, &greyComps),
             n / 3);
    EXPECT_EQ(greyComps, 1);
    ASSERT_EQ(kept.size(), n / 3);
    for (size_t i = 0; i < n / 3; ++i)
      ASSERT_EQ(kept[i], fast[3 * i]) << c.bits << " " << c.dstW << " at " << i;
    EXPECT_EQ(take(downsamplePackedImage(a1.stream, c.srcW, c.srcH, c.dstW, c.dstH, 3, c.bits, almost.data(),
                                         c.x0, c.y0, c.x1, c.y1, nullptr, nullptr, c.smooth, &almostComps),
                   n),
              slow);
    EXPECT_EQ(almostComps, 3);

    // Into a stream: the same bytes as the memory result.
    TestTempDir dir;
    CFileBlockCache cache(dir.path("blocks").c_str(), 0, 4, 0, 64);
    CachedBlockStream pixels(&cache, nullptr);
    SampleBytes again(data);
    EXPECT_EQ(downsamplePackedImage(again.stream, c.srcW, c.srcH, c.dstW, c.dstH, 3, c.bits, grey.data(),
                                    c.x0, c.y0, c.x1, c.y1, &pixels, nullptr, c.smooth),
              nullptr);
    pixels.setPos(0, 0);
    std::vector<unsigned char> back(n);
    ASSERT_EQ(pixels.readBlock((char*)back.data(), (int)n), (int)n);
    EXPECT_EQ(back, fast);
  }
}
