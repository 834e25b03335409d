/*
 * Checks that FlateStream and LZWStream undo row prediction, and that ImageSampleReader unpacks
 * samples from plain memory streams. The round-trip tests run raw rows through a predictor encoder
 * written here, deflate the result and expect the raw rows back; the smaller tests use tagged rows
 * written by hand. The encoders predict from raw neighbours, because those are the values a
 * decoder has already rebuilt when it needs them.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/filters/FlateStream.h"
#include "engine/core/stream/ImageSampleReader.h"
#include "engine/core/filters/LZWStream.h"
#include "engine/core/filters/StreamPredictor.h"
#include "tests/support/StreamTestUtil.h"

#include <zlib.h>

namespace {
Bytes deflateBytes(const Bytes& data) {
  uLongf size = compressBound((uLong)data.size());
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), (uLong)data.size(), 6), Z_OK);
  out.resize(size);
  return out;
}

// Test-side PNG encoder: each row gets its tag byte (cycling through the five algorithms when
// tag is -1) and the differences against the row above and the pixel to the left.
Bytes pngEncode(const Bytes& raw, int rowBytes, int pixBytes, int tag) {
  Bytes out;
  // The row above the first one counts as zeros, so Up leaves the first row unchanged.
  Bytes prev(rowBytes, 0);
  int rows = (int)raw.size() / rowBytes;
  for (int r = 0; r < rows; ++r) {
    const unsigned char* row = &raw[(size_t)r * rowBytes];
    int t = tag < 0 ? r % 5 : tag;
    out.push_back((unsigned char)t);
    for (int i = 0; i < rowBytes; ++i) {
      // The neighbour is one whole pixel back, not one byte, so that a component is predicted from
      // the same component; the first pixel has zeros to its left.
      int left = i >= pixBytes ? row[i - pixBytes] : 0;
      int up = prev[i];
      int upLeft = i >= pixBytes ? prev[i - pixBytes] : 0;
      int predicted = 0;
      switch (t) {
        case 1:
          predicted = left;
          break;
        case 2:
          predicted = up;
          break;
        case 3:
          // The sum is an int and keeps its ninth bit: 200 and 100 average to 150, where a byte
          // sum would wrap to 44 and give 22.
          predicted = (left + up) / 2;
          break;
        case 4: {
          int p = left + up - upLeft;
          int pa = abs(p - left), pb = abs(p - up), pc = abs(p - upLeft);
          // Picks the neighbour nearest to p, with ties going to left, then up. For left 10, up 20
          // and upLeft 12, p is 18 and the distances are 8, 2 and 6, so up is taken. A different
          // tie order would no longer match the decoder.
          predicted = (pa <= pb && pa <= pc) ? left : (pb <= pc) ? up : upLeft;
          break;
        }
        default:
          break;
      }
      // The cast keeps the difference modulo 256: 5 - 10 is stored as 251, and adding 10 back
      // wraps to 5.
      out.push_back((unsigned char)(row[i] - predicted));
    }
    prev.assign(row, row + rowBytes);
  }
  return out;
}

// Test-side TIFF predictor 2 encoder for any depth: per component, each sample minus the one
// before it in the row, modulo 2^bits; packed MSB first, rows padded to whole bytes.
Bytes tiffEncode(const Bytes& raw, int width, int comps, int bits) {
  // Rounds up to whole bytes: 13 pixels of 3 one-bit components are 39 bits, so 5 bytes.
  int rowBytes = (width * comps * bits + 7) / 8;
  int rows = (int)raw.size() / rowBytes;
  Bytes out;
  unsigned mask = (1u << bits) - 1;
  for (int r = 0; r < rows; ++r) {
    const unsigned char* row = &raw[(size_t)r * rowBytes];
    std::vector<unsigned> samples;
    for (int s = 0; s < width * comps; ++s) {
      unsigned v = 0;
      for (int b = 0; b < bits; ++b) {
        // Bit 0 of a row is the top bit of its first byte; a sample is built from its high bit
        // down.
        int bit = s * bits + b;
        v = (v << 1) | ((row[bit >> 3] >> (7 - (bit & 7))) & 1);
      }
      samples.push_back(v);
    }
    Bytes packed(rowBytes, 0);
    for (int s = 0; s < width * comps; ++s) {
      unsigned before = s >= comps ? samples[s - comps] : 0;
      // The mask wraps negative differences into the sample width: with 4 bits, 2 - 5 becomes 13,
      // and 13 + 5 is 2 again modulo 16.
      unsigned d = (samples[s] - before) & mask;
      for (int b = 0; b < bits; ++b) {
        int bit = s * bits + b;
        if ((d >> (bits - 1 - b)) & 1) packed[bit >> 3] |= (unsigned char)(0x80 >> (bit & 7));
      }
    }
    // Padding bits at the row end are carried over unchanged.
    int usedBits = width * comps * bits;
    if (usedBits % 8) {
      // With 39 bits used, one padding bit is left and keep is 1. The random raw rows have bits
      // set there, and the tests compare whole bytes, so dropping them would break the comparison.
      unsigned keep = (1u << (8 - usedBits % 8)) - 1;
      packed[rowBytes - 1] |= row[rowBytes - 1] & keep;
    }
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

Bytes decodeFlate(const Bytes& encoded, int predictor, int columns, int colors, int bits, int chunk) {
  FlateStream stream(makeMemStream(encoded), predictor, columns, colors, bits);
  return readAll(&stream, chunk);
}

TEST(StreamPredictor, PngRowsOfEveryTag) {
  for (int predictor : {10, 11, 12, 13, 14, 15}) {
    for (int colors : {1, 3, 4}) {
      int columns = 33;
      int rowBytes = columns * colors;
      Bytes raw = sampleData(rowBytes * 20, 11 + colors);
      // Predictors 10 to 14 use the one tag 0 to 4 for the whole image; 15 mixes the five tags row
      // by row.
      Bytes encoded = pngEncode(raw, rowBytes, colors, predictor == 15 ? -1 : predictor - 10);
      EXPECT_EQ(decodeFlate(deflateBytes(encoded), predictor, columns, colors, 8, 0), raw);
      EXPECT_EQ(decodeFlate(deflateBytes(encoded), predictor, columns, colors, 8, 100), raw);
    }
  }
}

TEST(StreamPredictor, PngSixteenBitPixels) {
  int columns = 10, colors = 3;
  int rowBytes = columns * colors * 2;
  Bytes raw = sampleData(rowBytes * 8, 5);
  // A pixel here is 3 components of 2 bytes, so the left neighbour lies 6 bytes back.
  Bytes encoded = pngEncode(raw, rowBytes, colors * 2, -1);
  EXPECT_EQ(decodeFlate(deflateBytes(encoded), 15, columns, colors, 16, 64), raw);
}

TEST(StreamPredictor, TiffEveryDepth) {
  for (int bits : {1, 2, 4, 8, 16}) {
    for (int colors : {1, 3}) {
      // An odd width leaves padding bits in the rows at 1, 2 and 4 bits, for one colour and for
      // three.
      int columns = 13;
      int rowBytes = (columns * colors * bits + 7) / 8;
      Bytes raw = sampleData(rowBytes * 9, 100 + bits);
      Bytes encoded = tiffEncode(raw, columns, colors, bits);
      EXPECT_EQ(decodeFlate(deflateBytes(encoded), 2, columns, colors, bits, 0), raw)
          << bits << " bits, " << colors << " colors";
    }
  }
}

TEST(StreamPredictor, LzwCarriesThePredictorToo) {
  // A trivial LZW stream of 9-bit literal codes, with the end code.
  Bytes rows{2, 1, 1, 1, 2, 1, 1, 1};  // PNG Up: second row adds to the first
  Bytes encoded;
  unsigned long long buf = 0;
  int count = 0;
  // Nine bits are enough for every code: table entries start at 258, and eight literals add far
  // too few to reach 512.
  auto put = [&](int code) {
    buf = (buf << 9) | (unsigned)code;
    count += 9;
    while (count >= 8) {
      encoded.push_back((unsigned char)(buf >> (count - 8)));
      count -= 8;
    }
  };
  put(256);
  for (unsigned char b : rows) put(b);  // never repeats a pair that would need a table code
  put(257);
  // Ten codes make 90 bits, so 2 are left over; they move to the top of the last byte and zeros
  // fill the rest.
  if (count) encoded.push_back((unsigned char)(buf << (8 - count)));
  LZWStream stream(makeMemStream(encoded), 12, 3, 1, 8, 1);
  EXPECT_EQ(readAll(&stream, 0), Bytes({1, 1, 1, 2, 2, 2}));
}

TEST(StreamPredictor, TagAboveFourPassesTheRowThrough) {
  // The tags 5 and 9 are removed like any other tag, but the row data is not changed.
  Bytes encoded{5, 10, 20, 30, 9, 1, 2, 3};
  EXPECT_EQ(decodeFlate(deflateBytes(encoded), 15, 3, 1, 8, 0), Bytes({10, 20, 30, 1, 2, 3}));
}

TEST(StreamPredictor, RowCutShortKeepsTheRowAbove) {
  // Second row (Up) delivers one byte of three; the other two keep the first row's values.
  Bytes encoded{0, 10, 20, 30, 2, 5};
  ErrorCapture errors;
  // The byte that arrived is still predicted, 10 + 5 = 15, and the row is delivered at full
  // length.
  EXPECT_EQ(decodeFlate(deflateBytes(encoded), 15, 3, 1, 8, 0), Bytes({10, 20, 30, 15, 20, 30}));
}

TEST(StreamPredictor, RefusedParametersReadWithoutPrediction) {
  Bytes encoded{2, 1, 2, 3};
  // The values are predictor, columns, colors and bits. Each set has one value out of range, and
  // the data comes back with its tag byte 2 still in front.
  for (auto params : {std::vector<int>{12, 3, 33, 8}, std::vector<int>{12, 3, 1, 32},
                      std::vector<int>{12, 0, 1, 8}, std::vector<int>{12, -4, 1, 8}}) {
    EXPECT_EQ(decodeFlate(deflateBytes(encoded), params[0], params[1], params[2], params[3], 0), encoded);
  }
}

// Unlike refused parameters, which let the data through, a row too large to hold leaves the stream
// empty with one message.
TEST(StreamPredictor, ImpossibleRowSizeFailsTheStream) {
  ErrorCapture errors;
  Bytes encoded{2, 1, 2, 3};
  // Columns x Colors x bits stays inside the int checks but asks for a 128 MiB row.
  EXPECT_EQ(decodeFlate(deflateBytes(encoded), 12, 1 << 27, 1, 8, 0), Bytes());
  EXPECT_EQ(errors.count("Predictor row of"), 1);
}

TEST(ImageSampleReader, UnpacksEveryDepth) {
  // Samples come out one per byte and unscaled: 0x1B is 00 01 10 11 and gives 0 1 2 3. Of a 16-bit
  // sample only the high byte is kept, so 0x1234 gives 0x12.
  struct Case {
    int bits;
    Bytes packed;
    Bytes samples;
  } cases[] = {
      {1, {0xA5, 0x80}, {1, 0, 1, 0, 0, 1, 0, 1, 1}},
      {2, {0x1B, 0xC0}, {0, 1, 2, 3, 3}},
      {4, {0x12, 0x3F}, {1, 2, 3}},
      {8, {7, 200, 9}, {7, 200, 9}},
      {16, {0x12, 0x34, 0xAB, 0xCD}, {0x12, 0xAB}},
  };
  for (const Case& c : cases) {
    Stream* data = makeMemStream(c.packed);
    data->reset();
    ImageSampleReader reader(data, (int)c.samples.size(), 1, c.bits);
    unsigned char* line = reader.nextLine();
    ASSERT_NE(line, nullptr) << c.bits;
    EXPECT_EQ(Bytes(line, line + c.samples.size()), c.samples) << c.bits;
    // The data holds one row only, so a second line has to be refused.
    EXPECT_EQ(reader.nextLine(), nullptr);
    delete data;
  }
}

TEST(ImageSampleReader, PixelsAndShortRows) {
  Stream* data = makeMemStream({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});  // one byte short of two rows
  data->reset();
  ImageSampleReader reader(data, 2, 3, 8);
  unsigned char pixel[3];
  ASSERT_TRUE(reader.nextPixel(pixel));
  EXPECT_EQ(Bytes(pixel, pixel + 3), Bytes({1, 2, 3}));
  ASSERT_TRUE(reader.nextPixel(pixel));
  EXPECT_EQ(Bytes(pixel, pixel + 3), Bytes({4, 5, 6}));
  // The third pixel starts the second row, which has 5 of its 6 bytes. It is refused although its
  // own bytes 7, 8 and 9 are there, as a row counts only when complete.
  EXPECT_FALSE(reader.nextPixel(pixel));
  delete data;
}

TEST(ImageSampleReader, ImpossibleSizeIsRefusedNotFatal) {
  ErrorCapture errors;
  Stream* data = makeMemStream({1, 2, 3});
  // In order: a sample count beyond int, a negative width, a row of 200 million bytes, and zero
  // bits.
  for (auto size : {std::vector<int>{0x7FFFFFFF, 4, 8}, std::vector<int>{-1, 1, 8},
                    std::vector<int>{100000, 1000, 16}, std::vector<int>{4, 1, 0}}) {
    ImageSampleReader reader(data, size[0], size[1], size[2]);
    EXPECT_FALSE(reader.isOk());
    EXPECT_EQ(reader.nextLine(), nullptr);
  }
  // One message per reader: calling nextLine on a refused reader adds none.
  EXPECT_EQ(errors.count("Bad image size"), 4);
  delete data;
}
}  // namespace
