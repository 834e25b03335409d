#include <gtest/gtest.h>

#include "engine/core/filters/jbig2/JBIG2ArithDecoder.h"
#include "engine/core/filters/jbig2/tests/JBIG2TestEncoder.h"
#include "engine/core/stream/Stream.h"
#include "tests/support/StreamTestUtil.h"

namespace {
// A decoder over coded bytes, attached and initialised.
struct Decoding {
  Stream* stream;
  JBIG2ArithDecoder decoder;
  explicit Decoding(const JBBytes& data) : stream(makeMemStream(Bytes(data.begin(), data.end()))) {
    stream->reset();
    decoder.attachStream(stream);
    decoder.initDecoder();
  }
  ~Decoding() { delete stream; }
};

unsigned nextRandom(unsigned& s) {
  s = s * 1103515245u + 12345u;
  return (s >> 16) & 0x7FFF;
}

TEST(JBIG2ArithDecoder, DecodesBitsOfEverySkewInManyContexts) {
  for (int permille : {1, 20, 300, 500, 800, 999}) {
    MQEncoder encoder;
    std::vector<uint8_t> encoderContexts(64, 0);
    std::vector<int> bits;
    unsigned s = (unsigned)permille;
    for (int i = 0; i < 20000; ++i) {
      bits.push_back((int)(nextRandom(s) % 1000) < permille);
      encoder.encode(encoderContexts, (unsigned)i % 64, bits.back());
    }
    Decoding d(encoder.finish());
    JBIG2ArithContexts contexts(64);
    int firstWrong = -1;
    for (int i = 0; i < 20000 && firstWrong < 0; ++i)
      if (d.decoder.decodeBit((unsigned)i % 64, &contexts) != bits[i]) firstWrong = i;
    EXPECT_EQ(firstWrong, -1) << "probability " << permille << "/1000";
  }
}

TEST(JBIG2ArithDecoder, DecodesIntegersOfEveryPrefixRangeAndOutOfBand) {
  const std::vector<int> values = {0,   1,   3,    4,     19,     20,     83,         84,
                                   339, 340, 4435, 4436,  100000, -1,     -3,         -4,
                                   -20, -84, -340, -4435, -4436,  -99999, 0x7FFFFFFF, -0x7FFFFFFF};
  MQEncoder encoder;
  std::vector<uint8_t> ctx(512, 0);
  for (int v : values) {
    encoder.encodeInteger(ctx, v);
    encoder.encodeOOB(ctx);
  }
  Decoding d(encoder.finish());
  JBIG2ArithContexts contexts(512);
  for (int v : values) {
    int got = 12345;
    ASSERT_TRUE(d.decoder.decodeInteger(&got, &contexts));
    EXPECT_EQ(got, v);
    int untouched = 777;
    EXPECT_FALSE(d.decoder.decodeInteger(&untouched, &contexts));
    EXPECT_EQ(untouched, 777);
  }
}

TEST(JBIG2ArithDecoder, DecodesSymbolIds) {
  for (unsigned length : {0u, 1u, 5u, 12u}) {
    MQEncoder encoder;
    std::vector<uint8_t> ctx((size_t)2 << length, 0);
    std::vector<unsigned> ids;
    unsigned s = length + 3;
    for (int i = 0; i < 300; ++i) {
      ids.push_back(length ? nextRandom(s) % (1u << length) : 0);
      encoder.encodeSymbolId(ctx, ids.back(), length);
    }
    Decoding d(encoder.finish());
    JBIG2ArithContexts contexts(2 << length);
    for (unsigned id : ids) EXPECT_EQ(d.decoder.decodeSymbolId(length, &contexts), id);
  }
}

TEST(JBIG2ArithDecoder, EarlyEndReadsAsOnesAndAMarkerStopsReading) {
  MQEncoder encoder;
  std::vector<uint8_t> ctx(4, 0);
  unsigned s = 9;
  std::vector<int> bits;
  for (int i = 0; i < 3000; ++i) {
    bits.push_back(nextRandom(s) % 3 == 0);
    encoder.encode(ctx, (unsigned)i % 4, bits.back());
  }
  JBBytes plain = encoder.finish(false);
  JBBytes padded = plain;
  padded.insert(padded.end(), 8, 0xFF);
  JBBytes marked = plain;
  marked.push_back(0xFF);
  marked.push_back(0xAC);
  marked.insert(marked.end(), 100, 0x00);  // after the marker: never read
  Decoding a(plain), b(padded), c(marked);
  JBIG2ArithContexts ca(4), cb(4), cc(4);
  for (int i = 0; i < 3000; ++i) {
    int bit = a.decoder.decodeBit((unsigned)i % 4, &ca);
    ASSERT_EQ(bit, b.decoder.decodeBit((unsigned)i % 4, &cb));
    ASSERT_EQ(bit, c.decoder.decodeBit((unsigned)i % 4, &cc));
    ASSERT_EQ(bit, bits[i]);
  }
  // Decoding on past the data never reads beyond the marker.
  for (int i = 0; i < 1000; ++i) c.decoder.decodeBit(0, &cc);
  EXPECT_LE(c.decoder.byteCount(), marked.size() - 100);
}

// Past the end of its data the decoder reads 1-bits; a context worn down to its most skewed
// state then yields tens of thousands of decisions per bit, so the decisions themselves are
// counted: a segment or a whole stream of nothing but fill stops within a bounded count.
TEST(JBIG2ArithDecoder, FillAfterTheDataIsBoundedPerSegmentAndPerStream) {
  Decoding d(JBBytes{0xFF, 0xAC});
  JBIG2ArithContexts ctx(1);
  unsigned long long n = 0;
  while (!d.decoder.exhausted() && n < (1ull << 26)) d.decoder.decodeBit(0, &ctx), ++n;
  EXPECT_TRUE(d.decoder.exhausted());
  EXPECT_LE(n, (unsigned long long)JBIG2ArithDecoder::maxFillDecisions + 1);
  EXPECT_GT(n, 100000u);  // far above what real data decodes after its marker

  // Many segments, each under its own budget, still end at the stream's.
  unsigned long long total = n;
  for (int segment = 0; segment < 100 && total < (1ull << 26); ++segment) {
    d.decoder.initDecoder();
    while (!d.decoder.exhausted()) d.decoder.decodeBit(0, &ctx), ++total;
  }
  EXPECT_LE(total, JBIG2ArithDecoder::maxStreamFillDecisions + 2);
  d.decoder.initDecoder();
  EXPECT_TRUE(d.decoder.exhausted());
  d.decoder.resetFillBudget();
  EXPECT_FALSE(d.decoder.exhausted());
}

TEST(JBIG2ArithContexts, CopyResetAndCopyFrom) {
  JBIG2ArithContexts a(8);
  a.states[3] = 17;
  JBIG2ArithContexts* b = a.copy();
  EXPECT_EQ(b->getCount(), 8);
  EXPECT_EQ(b->states[3], 17);
  a.reset();
  EXPECT_EQ(a.states[3], 0);
  a.copyFrom(b);
  EXPECT_EQ(a.states[3], 17);
  JBIG2ArithContexts other(4);
  other.copyFrom(b);  // sizes differ: nothing copied
  EXPECT_EQ(other.states[3], 0);
  delete b;
}
}  // namespace
