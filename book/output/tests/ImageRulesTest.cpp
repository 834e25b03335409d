/*
 * Checks the rules for storing images: finding a JPEG's frame header, judging whether that header
 * can be used and believed, and working out pixel depths, row sizes, converted rows and attachment
 * values. The JPEG parsing tests assemble input from byte segments with Cat and Frame and read it
 * through Over, which also counts the bytes taken, so that a test can tell where reading stopped.
 * The other tests call plain functions with literal values. The only data shared between tests is
 * constant.
 */
#include "book/output/ImageRules.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace kv::book;

namespace {

typedef std::vector<unsigned char> Bytes;

// A reader over bytes that hands out at most `step` bytes a call, as a file read in pieces may.
ByteReader Over(const Bytes& data, size_t step, size_t* consumed) {
  *consumed = 0;
  // The reader refers to data and writes through consumed, so both must outlive it. A temporary
  // from Cat lasts until the end of the full expression, which is long enough for a read made in
  // that same expression.
  return [&data, step, consumed](unsigned char* buffer, size_t n) {
    const size_t got = std::min({n, step, data.size() - *consumed});
    // An empty vector may return a null data(), which memcpy must not be given even for 0 bytes.
    if (got > 0) std::memcpy(buffer, data.data() + *consumed, got);
    *consumed += got;
    return got;
  };
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const Bytes kSoi = {0xFF, 0xD8};
// The two bytes after a marker are a big-endian length that counts itself but not the marker:
// 0x0010 is 16, 2 for the length and 14 of content.
const Bytes kJfif = {0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
const Bytes kAdobe = {0xFF, 0xEE, 0x00, 0x0E, 'A', 'd', 'o', 'b', 'e', 0, 100, 0, 0, 0, 0, 2};
const Bytes kDht = {0xFF, 0xC4, 0x00, 0x04, 0x00, 0x00};
const Bytes kSos = {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00};

// A frame header of marker with n components of precision bits and a 0x0110 x 8 image.
Bytes Frame(unsigned char marker, unsigned char n, unsigned char precision = 8, unsigned char height = 8) {
  // The length is 2 for itself, 1 for the precision, 2 each for height and width, 1 for the count
  // and 3 per component, so 17 for three components. The two width bytes differ, so reading them
  // in the wrong order would give 0x1001 instead of 0x0110.
  Bytes frame = {0xFF, marker, 0x00, static_cast<unsigned char>(8 + 3 * n), precision, 0, height,
                 0x01, 0x10,   n};
  for (unsigned char i = 1; i <= n; ++i) frame.insert(frame.end(), {i, 0x11, 0});
  return frame;
}

// The component count ReadJpegFrame finds, 0 when it finds no frame.
int Components(const Bytes& data, size_t step, size_t* consumed) {
  JpegFrame frame;
  return ReadJpegFrame(Over(data, step, consumed), &frame) ? frame.components : 0;
}

}  // namespace

TEST(ReadJpegFrame, FindsTheFirstFrameHeader) {
  struct Case {
    const char* what;
    Bytes data;
    // 0 means that no frame may be found. Several of those rows have an intact three-component
    // frame behind the obstacle, so a reader that carried on past it would return 3 and fail the
    // test.
    int want;
  } cases[] = {
      {"grey baseline", Cat({kSoi, kJfif, Frame(0xC0, 1), kSos}), 1},
      {"colour baseline", Cat({kSoi, kJfif, Frame(0xC0, 3), kSos}), 3},
      {"CMYK progressive behind an Adobe marker", Cat({kSoi, kAdobe, Frame(0xC2, 4), kSos}), 4},
      {"a table segment is no frame", Cat({kSoi, kDht, Frame(0xC1, 3)}), 3},
      {"fill bytes before a marker", Cat({kSoi, {0xFF, 0xFF, 0xFF}, Frame(0xC0, 4)}), 4},
      {"restart markers stand alone", Cat({kSoi, {0xFF, 0xD0}, Frame(0xC0, 1)}), 1},
      {"not JPEG", Cat({{0x89, 'P', 'N', 'G'}, Frame(0xC0, 3)}), 0},
      {"empty", {}, 0},
      {"scan data before any frame", Cat({kSoi, kSos, Frame(0xC0, 3)}), 0},
      {"the end before any frame", Cat({kSoi, kJfif, {0xFF, 0xD9}, Frame(0xC0, 3)}), 0},
      {"a segment longer than the file", Cat({kSoi, {0xFF, 0xE1, 0xFF, 0xF0, 1, 2, 3}}), 0},
      {"a segment length below 2", Cat({kSoi, {0xFF, 0xE1, 0x00, 0x01}, Frame(0xC0, 3)}), 0},
      {"a frame header too short to hold the count", Cat({kSoi, {0xFF, 0xC0, 0x00, 0x07, 8, 0, 8, 0, 8, 3}}),
       0},
      {"a frame header cut short", Cat({kSoi, {0xFF, 0xC0, 0x00, 0x11, 8, 0}}), 0},
      {"garbage where a marker belongs", Cat({kSoi, {0x12, 0x34}, Frame(0xC0, 3)}), 0},
  };
  for (const Case& c : cases) {
    // One byte a call splits each two-byte field across reads, while 4096 is more than any of
    // these inputs holds.
    for (size_t step : {size_t(1), size_t(4096)}) {
      size_t consumed;
      EXPECT_EQ(Components(c.data, step, &consumed), c.want) << c.what << ", step " << step;
    }
  }
}

TEST(ReadJpegFrame, SkipsLargeSegmentsAndStopsAtTheFrameHeader) {
  // A 60000-byte metadata segment ahead of the frame; nothing after the frame header is read.
  Bytes exif = {0xFF, 0xE1, 0xEA, 0x62};
  // The length 0xEA62 is 60002, the 60000 bytes plus its own 2. Filling with 0xFF catches a reader
  // that searches the segment for markers instead of skipping it by its length.
  exif.resize(exif.size() + 60000, 0xFF);
  const Bytes header = Frame(0xC0, 3);
  Bytes data = Cat({kSoi, exif, header, kSos});
  data.resize(data.size() + 100000, 0);
  size_t consumed;
  JpegFrame frame;
  // 40960 bytes a call is less than the segment, so skipping it takes more than one read.
  ASSERT_TRUE(ReadJpegFrame(Over(data, 40960, &consumed), &frame));
  // The 10 bytes are the marker, the length, and the 6 bytes from the precision to the component
  // count; the component entries behind them stay unread.
  EXPECT_EQ(consumed, kSoi.size() + exif.size() + 10);
  EXPECT_EQ(frame.marker, 0xC0);
  EXPECT_EQ(frame.precision, 8);
  EXPECT_EQ(frame.width, 0x0110);
  EXPECT_EQ(frame.height, 8);
  EXPECT_EQ(frame.components, 3);
}

TEST(IsRgbJpegFrame, OnlyEightBitThreeComponentHuffmanDataOfAKnownSize) {
  struct Case {
    const char* what;
    Bytes frame;
    bool want;
  } cases[] = {
      {"baseline", Frame(0xC0, 3), true},
      {"extended", Frame(0xC1, 3), true},
      {"progressive", Frame(0xC2, 3), true},
      {"grey", Frame(0xC0, 1), false},
      {"CMYK or YCCK", Frame(0xC2, 4), false},
      {"12-bit samples", Frame(0xC1, 3, 12), false},
      {"lossless", Frame(0xC3, 3), false},
      {"arithmetic coding", Frame(0xC9, 3), false},
      {"the height left to a later marker", Frame(0xC0, 3, 8, 0), false},
  };
  for (const Case& c : cases) {
    size_t consumed;
    JpegFrame frame;
    // The frame must be found in each row, even for kinds that are then turned down, so a false
    // below comes from IsRgbJpegFrame and not from a failed read.
    ASSERT_TRUE(ReadJpegFrame(Over(Cat({kSoi, c.frame}), 4096, &consumed), &frame)) << c.what;
    EXPECT_EQ(IsRgbJpegFrame(frame), c.want) << c.what;
  }
}

TEST(JpegFrameFitsFile, AHeaderThatLiesAboutASmallFileIsNotBelieved) {
  JpegFrame frame;
  frame.marker = 0xC0;
  frame.precision = 8;
  frame.components = 3;
  struct Case {
    int width, height;
    // The 4000 x 3000 rows lie on both sides of the limit: 36,000,000 / 4096 is about 8789, so
    // 12000 bytes pass and 8000 do not.
    long long fileSize;
    bool want;
  } cases[] = {
      {3600, 2400, 10000000, true},                               // a photograph
      {4000, 3000, 12000, true},                                  // a flat page: 36,000,000 / 4096 < 12,000
      {4000, 3000, 8000, false},    {65535, 65535, 2000, false},  // a few hundred bytes claiming 12 GB
      {65535, 65535, 0, false},     {0, 100, 5000, false},
  };
  for (const Case& c : cases) {
    frame.width = c.width;
    frame.height = c.height;
    EXPECT_EQ(JpegFrameFitsFile(frame, c.fileSize), c.want)
        << c.width << " x " << c.height << " in " << c.fileSize;
  }
}

TEST(StoredBitsPerPixel, IndexedAndAlphaFormatsStayEverythingElseIsRgb) {
  EXPECT_EQ(StoredBitsPerPixel(kPixelFormat1bppIndexed), 1);
  EXPECT_EQ(StoredBitsPerPixel(kPixelFormat8bppIndexed), 8);
  EXPECT_EQ(StoredBitsPerPixel(kPixelFormat32bppARGB), 32);
  EXPECT_EQ(StoredBitsPerPixel(kPixelFormat24bppRGB), 24);
  for (int other :
       {0x00101004 /* 16-bit grey */, 0x00030402 /* 4-bit indexed */, 0x000E200B /* 32-bit PARGB */,
        0x0034400D /* 64-bit ARGB */, 0x00022009 /* 32-bit RGB */, 0, -1})
    EXPECT_EQ(StoredBitsPerPixel(other), 24) << std::hex << other;
}

TEST(StoredRowBytes, ComputedIn64BitsAndBoundedByOneStream) {
  struct Case {
    int width, height, bits;
    // 0 means refused. 32 bits give 3 bytes a pixel just as 24 do, 8000 x 3 = 24000, without the
    // alpha byte. One-bit rows round up to whole bytes, (9 + 7) / 8 = 2; for INT_MAX pixels that
    // sum would overflow an int before the division brings it down to 268435456.
    long long want;
  } cases[] = {
      {8000, 8000, 32, 24000},
      {8000, 8000, 24, 24000},
      {9, 1, 1, 2},
      {9, 1, 8, 9},
      {1, 1, 24, 3},
      {0, 5, 24, 0},
      {5, 0, 24, 0},
      {-3, 5, 8, 0},
      {INT_MAX, 1, 24, 0},
      {INT_MAX, 1, 8, INT_MAX},
      {INT_MAX, 1, 1, 268435456},
      {50000, 50000, 24, 0},
      {65536, 10922, 24, 196608},  // 2147352576 bytes in all: still fits
      {65536, 10923, 24, 0},       // 2147549184: one stream no longer holds it
  };
  for (const Case& c : cases)
    EXPECT_EQ(StoredRowBytes(c.width, c.height, c.bits), c.want)
        << c.width << " x " << c.height << " x " << c.bits;
}

TEST(RowConversion, LockedPixelsBecomeStoredRows) {
  // In memory a pixel is blue, green, red, alpha, so 0x10 0x20 0x30 0x40 gives the colour 0x30
  // 0x20 0x10 and the alpha 0x40.
  const unsigned char bgra[] = {0x10, 0x20, 0x30, 0x40, 0xA0, 0xB0, 0xC0, 0xD0};
  unsigned char rgb[6], alpha[2];
  BgraRowToRgb(bgra, 2, rgb);
  BgraRowToAlpha(bgra, 2, alpha);
  // The extra parentheses keep the preprocessor from splitting the braced list at its commas into
  // further macro arguments.
  EXPECT_EQ(Bytes(rgb, rgb + 6), (Bytes{0x30, 0x20, 0x10, 0xC0, 0xB0, 0xA0}));
  EXPECT_EQ(Bytes(alpha, alpha + 2), (Bytes{0x40, 0xD0}));
  const unsigned char bgr[] = {1, 2, 3, 4, 5, 6};
  BgrRowToRgb(bgr, 2, rgb);
  EXPECT_EQ(Bytes(rgb, rgb + 6), (Bytes{3, 2, 1, 6, 5, 4}));
}

TEST(Attachment, SizeAndDatesAsParamsCarryThem) {
  EXPECT_EQ(AttachmentSize(0), 0);
  EXPECT_EQ(AttachmentSize(-1), 0);
  EXPECT_EQ(AttachmentSize(1), 1);
  EXPECT_EQ(AttachmentSize(INT_MAX), INT_MAX);
  // 1LL makes this a 64-bit sum, since INT_MAX + 1 overflows an int. The result 0 therefore stands
  // for an empty attachment as well as for a size that is negative or too large.
  EXPECT_EQ(AttachmentSize(INT_MAX + 1LL), 0);
  EXPECT_EQ(AttachmentDateText(2026, 3, 7, 9, 5, 0), "2026-03-07 09:05:00");
  EXPECT_EQ(AttachmentDateText(1999, 12, 31, 23, 59, 59), "1999-12-31 23:59:59");
}
