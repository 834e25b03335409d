#include <gtest/gtest.h>

#include <map>
#include <random>

#include "engine/core/filters/LZWStream.h"
#include "engine/core/base/ByteString.h"
#include "tests/support/StreamTestUtil.h"

namespace {
// A small LZW encoder written from the format, independent of the decoder: codes MSB first,
// the width following the decoder's table (which lags one entry behind the encoder's).
struct LzwEncoder {
  int early = 1;
  bool initialClear = true;
  // Never emit a clear code: restart the table exactly where a decoder must give up on it
  // (after its 3839th entry), as a damaged file would force it to.
  bool overflowWithoutClear = false;
  // Otherwise emit a clear code before the table fills up, as encoders do.

  Bytes out;
  unsigned long long bitBuf = 0;
  int bitCount = 0;

  void put(int code, int width) {
    bitBuf = (bitBuf << width) | (unsigned)code;
    bitCount += width;
    while (bitCount >= 8) {
      out.push_back((unsigned char)(bitBuf >> (bitCount - 8)));
      bitCount -= 8;
    }
  }
  static int widthFor(long long decoderNext) {
    return decoderNext < 512 ? 9 : decoderNext < 1024 ? 10 : decoderNext < 2048 ? 11 : 12;
  }

  Bytes encode(const Bytes& in) {
    std::map<std::pair<int, int>, int> dict;
    int entries = 0;  // added since the last restart
    int width = 9;
    if (initialClear) put(256, 9);
    size_t pos = 0;
    while (pos < in.size()) {
      if (overflowWithoutClear && entries == 4097 - 258 + 1) {
        dict.clear();
        entries = 0;  // the decoder restarts on this code, still read at the old width
      } else if (!overflowWithoutClear && entries >= 3800) {
        put(256, widthFor(258 + entries - 1 + early));
        dict.clear();
        entries = 0;
        width = 9;
      } else {
        width = widthFor(258 + (entries > 0 ? entries - 1 : 0) + early);
      }
      int code = in[pos++];
      while (pos < in.size()) {
        auto it = dict.find({code, in[pos]});
        if (it == dict.end()) break;
        code = it->second;
        ++pos;
      }
      put(code, width);
      if (pos < in.size() && 258 + entries < 4097) {
        dict[{code, in[pos]}] = 258 + entries;
        ++entries;
      } else if (pos < in.size()) {
        ++entries;
      }
    }
    put(257, widthFor(258 + (entries > 0 ? entries - 1 : 0) + early));
    if (bitCount > 0) put(0, 8 - bitCount);
    return out;
  }
};

Bytes decodeLzw(const Bytes& data, int early, int chunk) {
  LZWStream stream(makeMemStream(data), 1, 1, 1, 8, early);
  return readAll(&stream, chunk);
}

TEST(LZWStream, RoundTripsBothEarlyChanges) {
  Bytes source = sampleData(60000, 7);
  for (int early = 0; early <= 1; ++early) {
    for (bool initialClear : {true, false}) {  // without an initial clear the first code decodes
      LzwEncoder encoder;
      encoder.early = early;
      encoder.initialClear = initialClear;
      Bytes encoded = encoder.encode(source);
      ErrorCapture errors;
      EXPECT_EQ(decodeLzw(encoded, early, 0), source) << early;
      EXPECT_EQ(decodeLzw(encoded, early, 1000), source) << early;
      EXPECT_TRUE(errors.empty());
    }
  }
}

TEST(LZWStream, WidthChangesOneCodeEarlierWithEarlyChange) {
  // 300 distinct pairs make the table grow past entry 511; decoding with the other
  // EarlyChange value must go wrong right where the widths differ.
  Bytes source;
  for (int i = 0; i < 2000; ++i) source.push_back((unsigned char)((i * 7919) >> 3));
  LzwEncoder late;
  late.early = 0;
  Bytes encoded = late.encode(source);
  ErrorCapture errors;
  EXPECT_EQ(decodeLzw(encoded, 0, 0), source);
  EXPECT_NE(decodeLzw(encoded, 1, 0), source);
}

TEST(LZWStream, TableOverflowWithoutClearCodeRestartsOnce) {
  // Noise: about one code per byte, so the table overflows once.
  Bytes source;
  std::mt19937 rng(9);
  for (int i = 0; i < 6000; ++i) source.push_back((unsigned char)rng());
  LzwEncoder encoder;
  encoder.overflowWithoutClear = true;
  Bytes encoded = encoder.encode(source);
  ErrorCapture errors;
  EXPECT_EQ(decodeLzw(encoded, 1, 0), source);
  EXPECT_EQ(errors.count("Bad LZW stream - expected clear-table code"), 1);
}

TEST(LZWStream, UnexpectedCodeEndsTheData) {
  LzwEncoder encoder;
  encoder.put(256, 9);
  encoder.put('A', 9);
  encoder.put(300, 9);  // far beyond the table
  encoder.put('B', 9);
  encoder.put(0, 7);
  ErrorCapture errors;
  EXPECT_EQ(decodeLzw(encoder.out, 1, 0), Bytes({'A'}));
  EXPECT_EQ(errors.count("Bad LZW stream - unexpected code"), 1);
}

TEST(LZWStream, FilterTextNamesEarlyChange) {
  LZWStream late(makeMemStream({}), 1, 1, 1, 8, 0);
  ByteString* text = late.getFilterText(2, "  ");
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->data, "  << /EarlyChange 0 >> /LZWDecode filter\n");
  delete text;
  LZWStream early(makeMemStream({}), 1, 1, 1, 8, 1);
  text = early.getFilterText(2, "");
  EXPECT_STREQ(text->data, "<< >> /LZWDecode filter\n");
  delete text;
  EXPECT_EQ(early.getFilterText(1, ""), nullptr);
  LZWStream predicted(makeMemStream({}), 12, 4, 1, 8, 1);
  EXPECT_EQ(predicted.getFilterText(3, ""), nullptr);
}
}  // namespace
