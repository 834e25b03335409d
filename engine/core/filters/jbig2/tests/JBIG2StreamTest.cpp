#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/filters/jbig2/JBIG2Bitmap.h"
#include "engine/core/filters/jbig2/JBIG2Stream.h"
#include "engine/core/filters/jbig2/tests/JBIG2TestStreams.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/stream/Stream.h"
#include "tests/support/StreamTestUtil.h"

namespace {
Bytes toBytesOf(const JBBytes& b) { return Bytes(b.begin(), b.end()); }

// Decodes a page stream (with an optional globals stream) through the filter.
Bytes decodeJbig2(const JBBytes& page, const JBBytes& globals = {}, int chunk = 4096) {
  PdfObject globalsObject;
  if (globals.empty())
    globalsObject.makeNull();
  else
    globalsObject.makeStream(makeMemStream(toBytesOf(globals)));
  JBIG2Stream stream(makeMemStream(toBytesOf(page)), &globalsObject);
  globalsObject.release();
  return readAll(&stream, chunk);
}

const std::vector<JBTestStream>& testStreams() { return jbig2TestStreams(); }

class JBIG2StreamDecodes : public ::testing::TestWithParam<size_t> {};

TEST_P(JBIG2StreamDecodes, BitExact) {
  const JBTestStream& t = testStreams()[GetParam()];
  Bytes expected = toBytesOf(filterBytes(t.expected));
  ErrorCapture errors;
  EXPECT_EQ(decodeJbig2(t.page, t.globals), expected);
  EXPECT_EQ(decodeJbig2(t.page, t.globals, 0), expected);  // byte by byte
  EXPECT_EQ(decodeJbig2(t.page, t.globals, 7), expected);
  for (const CapturedError& e : errors.all())
    EXPECT_EQ(e.text, "Unknown segment type in JBIG2 stream");  // the end-of-page segments
}

// Every truncation of every stream decodes to something without a fault (the sanitizer build
// checks the memory side).
TEST_P(JBIG2StreamDecodes, EveryTruncationIsSafe) {
  const JBTestStream& t = testStreams()[GetParam()];
  ErrorCapture errors;
  for (size_t n = 0; n < t.page.size(); n += 1 + t.page.size() / 400) {
    JBBytes cut(t.page.begin(), t.page.begin() + n);
    Bytes got = decodeJbig2(cut, t.globals);
    EXPECT_TRUE(got.empty() || got.size() % ((t.expected.width + 7) / 8) == 0);
  }
}

// The stream with the end marker (0xFF 0xAC) taken off the data of every arithmetically coded
// segment, as encoders that leave it out write them: the decoder reads on into the next
// segment's header unless it stops at its own segment's end.
JBBytes withoutEndMarkers(const JBBytes& in) {
  auto u32 = [&](size_t at) {
    return (uint32_t)in[at] << 24 | (uint32_t)in[at + 1] << 16 | (uint32_t)in[at + 2] << 8 | in[at + 3];
  };
  JBBytes out;
  size_t pos = 0;
  while (pos + 6 <= in.size()) {
    size_t start = pos;
    uint32_t number = u32(pos);
    unsigned flags = in[pos + 4];
    unsigned type = flags & 0x3F;
    pos += 5;
    uint32_t refs = in[pos] >> 5;
    if (refs == 7) {
      refs = u32(pos) & 0x1FFFFFFF;
      pos += 4 + (refs + 8) / 8;
    } else {
      pos += 1;
    }
    pos += refs * (number <= 256 ? 1 : number <= 65536 ? 2 : 4) + (flags & 0x40 ? 4 : 1);
    uint32_t length = u32(pos);
    size_t lengthAt = pos;
    pos += 4;
    if (length == 0xFFFFFFFFu || pos + length > in.size()) {
      out.insert(out.end(), in.begin() + start, in.end());
      return out;
    }
    const uint8_t* data = in.data() + pos;
    // The coding flag of each kind of segment: set for MMR or Huffman data.
    bool huffmanOrMmr = false;
    if (type == 0) huffmanOrMmr = length >= 2 && (data[1] & 1);
    if (type == 4 || type == 6 || type == 7) huffmanOrMmr = length >= 19 && (data[18] & 1);
    if (type == 16) huffmanOrMmr = length >= 1 && (data[0] & 1);
    if (type == 20 || type == 22 || type == 23 || type == 36 || type == 38 || type == 39)
      huffmanOrMmr = length >= 18 && (data[17] & 1);
    bool arithmetic =
        (type == 0 || type == 4 || type == 6 || type == 7 || type == 16 || type == 20 || type == 22 ||
         type == 23 || type == 36 || type == 38 || type == 39 || type == 40 || type == 42 || type == 43) &&
        !huffmanOrMmr;
    uint32_t kept = length;
    if (arithmetic && length >= 2 && data[length - 2] == 0xFF && data[length - 1] == 0xAC) kept -= 2;
    out.insert(out.end(), in.begin() + start, in.begin() + lengthAt);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((uint8_t)(kept >> shift));
    out.insert(out.end(), data, data + kept);
    pos += length;
  }
  out.insert(out.end(), in.begin() + pos, in.end());
  return out;
}

// Arithmetic data that ends without its marker is read as if 0xFF followed it at its segment's
// end, as the encoder's flush assumes, not the next segment's header: the page is the same, and
// the segments after it are still decoded. (jbig2dec, and so mutool and Ghostscript, decode the
// last few pixels of some of these regions otherwise.)
TEST_P(JBIG2StreamDecodes, ArithmeticDataWithoutItsEndMarkerEndsAtItsSegment) {
  const JBTestStream& t = testStreams()[GetParam()];
  JBBytes page = withoutEndMarkers(t.page), globals = withoutEndMarkers(t.globals);
  ErrorCapture errors;
  EXPECT_EQ(decodeJbig2(page, globals), toBytesOf(filterBytes(t.expected)));
  EXPECT_EQ(errors.count("Invalid segment length in JBIG2 stream"), 0);
}

std::string streamName(const ::testing::TestParamInfo<size_t>& info) {
  std::string name = testStreams()[info.param].name;
  for (char& c : name)
    if (c == '-') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(Streams, JBIG2StreamDecodes, ::testing::Range<size_t>(0, jbig2TestStreams().size()),
                         streamName);

const int atx0[4] = {3, -3, 2, -2}, aty0[4] = {-1, -1, -2, -2};

TEST(JBIG2Stream, ServesWhitePaddingAndReadsThroughEveryInterface) {
  JBImage image = makeTestImage(13, 5, 4);
  JBSegmentWriter w;
  w.pageInfo(0, 13, 5);
  w.segment(1, 38, {}, genericRegionData(image, 0, 0, 0, false, 0, false, atx0, aty0));
  JBIG2Stream stream(makeMemStream(toBytesOf(w.out)), nullptr);
  stream.reset();
  EXPECT_EQ(stream.getStreamKind(), streamKindJBIG2);
  int first = stream.peekChar();
  EXPECT_EQ(stream.readChar(), first);
  EXPECT_EQ(first, filterBytes(image)[0]);
  EXPECT_EQ(stream.readChar() & 0x07, 0x07);  // the three bits right of column 12 are white
  char block[100];
  EXPECT_EQ(stream.readBlock(block, 0), 0);
  EXPECT_EQ(stream.readBlock(block, 100), 8);
  EXPECT_EQ(stream.readChar(), -1);
  EXPECT_EQ(stream.getFilterText(3, " "), nullptr);
  Stream* clone = stream.clone();
  EXPECT_EQ(readAll(clone), toBytesOf(filterBytes(image)));
  delete clone;
  stream.close();
  EXPECT_EQ(stream.readChar(), -1);
}

TEST(JBIG2Stream, RegionBeforePageInformationGivesNoDataAndOneMessage) {
  JBImage image = makeTestImage(16, 4, 1);
  JBSegmentWriter w;
  w.segment(0, 38, {}, genericRegionData(image, 0, 0, 0, false, 0, false, atx0, aty0));
  w.pageInfo(1, 16, 4);
  ErrorCapture errors;
  EXPECT_TRUE(decodeJbig2(w.out).empty());
  EXPECT_EQ(errors.all().size(), 1u);
  EXPECT_EQ(errors.count("First JBIG2 segment associated with a page must be a page information segment"), 1);
}

TEST(JBIG2Stream, PageSizesAreBoundedInBothDirections) {
  struct Case {
    uint32_t width, height;
    unsigned striping;
  } cases[] = {{0, 10, 0},
               {10, 0, 0},
               {0x7FFFFFF9u, 1, 0},
               {8, 0x7FFFFFFFu, 0},
               {0x40000, 0x40000, 0},
               {8, 0xFFFFFFFFu, 0x8000}};
  for (const Case& c : cases) {
    JBSegmentWriter w;
    w.pageInfo(0, c.width, c.height, 0, c.striping);
    ErrorCapture errors;
    EXPECT_TRUE(decodeJbig2(w.out).empty()) << c.width << "x" << c.height;
    EXPECT_EQ(errors.count("Bad page size in JBIG2 stream"), 1) << c.width << "x" << c.height;
  }
}

// All bitmaps alive at once share one budget: a region that would pass it is left out with
// one report, the page keeps what it had, and a stream gives back what it held when it goes.
TEST(JBIG2Stream, BitmapsAliveTogetherStayWithinTheBudget) {
  JBImage image = makeTestImage(512, 512, 1);
  JBSegmentWriter w;
  w.pageInfo(0, 512, 512);
  w.segment(1, 38, {}, genericRegionData(image, 0, 0, 0, false, 0, false, atx0, aty0));
  long long before = JBIG2Bitmap::liveBytes();
  EXPECT_EQ(decodeJbig2(w.out), toBytesOf(filterBytes(image)));
  EXPECT_EQ(JBIG2Bitmap::liveBytes(), before);

  const long long bitmapBytes = 512 * 64 + 1;
  JBIG2Bitmap::setTotalLimit(before + bitmapBytes + bitmapBytes / 2);  // the page, not the region
  ErrorCapture errors;
  Bytes got = decodeJbig2(w.out);
  JBIG2Bitmap::setTotalLimit(0);
  EXPECT_EQ(got, toBytesOf(filterBytes(JBImage(512, 512))));
  EXPECT_EQ(errors.count("Bad bitmap size in JBIG2 generic region segment"), 1);
  EXPECT_EQ(errors.all().size(), 1u);
  EXPECT_EQ(JBIG2Bitmap::liveBytes(), before);
}

TEST(JBIG2Stream, EndOfFileStopsParsingAndUnknownSegmentsAreSkipped) {
  JBImage a = makeTestImage(24, 8, 2), b = makeTestImage(24, 8, 3);
  JBSegmentWriter w;
  w.pageInfo(0, 24, 8);
  w.segment(1, 49, {}, {1, 2, 3});  // end of page: unknown here, skipped whole
  w.segment(2, 38, {}, genericRegionData(a, 0, 0, 0, false, 0, false, atx0, aty0));
  w.endOfFile(3);
  w.segment(4, 38, {}, genericRegionData(b, 0, 0, 2, false, 0, false, atx0, aty0));
  ErrorCapture errors;
  EXPECT_EQ(decodeJbig2(w.out), toBytesOf(filterBytes(a)));
  EXPECT_EQ(errors.count("Unknown segment type in JBIG2 stream"), 1);
  EXPECT_EQ(errors.all().size(), 1u);
}

TEST(JBIG2Stream, LongFormReferralsAreSkippedExactly) {
  // A refinement region referring to five segments (long form with one retention byte) is
  // refused, and the next segment is still found.
  JBImage a = makeTestImage(24, 8, 5);
  JBSegmentWriter r;
  r.bytes(regionInfo(24, 8, 0, 0, 0));
  r.u8(1);
  JBSegmentWriter w;
  w.pageInfo(0, 24, 8);
  w.segment(1, 42, {0, 0, 0, 0, 0}, r.out);
  w.segment(2, 38, {}, genericRegionData(a, 0, 0, 0, false, 0, false, atx0, aty0));
  ErrorCapture errors;
  EXPECT_EQ(decodeJbig2(w.out), toBytesOf(filterBytes(a)));
  EXPECT_EQ(errors.count("Bad reference in JBIG2 generic refinement segment"), 1);
}

TEST(JBIG2Stream, SegmentLengthThatDisagreesEndsParsing) {
  JBImage a = makeTestImage(24, 8, 6), b = makeTestImage(24, 8, 7);
  JBBytes data = genericRegionData(a, 0, 0, 0, false, 0, false, atx0, aty0);
  JBSegmentWriter w;
  w.pageInfo(0, 24, 8);
  w.segment(1, 38, {}, data, 20);  // claims less than the decoder reads
  w.segment(2, 38, {}, genericRegionData(b, 0, 0, 0, false, 0, false, atx0, aty0));
  ErrorCapture errors;
  decodeJbig2(w.out);
  EXPECT_EQ(errors.count("Invalid segment length in JBIG2 stream"), 1);
}

TEST(JBIG2Stream, BadCodeTablesFailTheirSegmentOnly) {
  JBImage a = makeTestImage(24, 8, 8);
  JBSegmentWriter w;
  w.pageInfo(0, 24, 8);
  {
    // Range bits 8: a range length of 40 cannot be stepped in 32 bits.
    JBSegmentWriter t;
    t.u8(1 | (7 << 4));
    t.u32(0);
    t.u32(100);
    HuffWriter hw;
    hw.bits(2, 1);
    hw.bits(40, 8);
    t.bytes(hw.finish());
    t.bytes(JBBytes(8, 0));
    w.segment(1, 53, {}, t.out);
  }
  {
    // A span of 2^32 values in lines of one value each: more lines than the data holds.
    JBSegmentWriter t;
    t.u8(0);
    t.u32(0x80000000u);
    t.u32(0x7FFFFFFFu);
    t.bytes(JBBytes(16, 0x55));
    w.segment(2, 53, {}, t.out);
  }
  w.segment(3, 38, {}, genericRegionData(a, 0, 0, 0, false, 0, false, atx0, aty0));
  ErrorCapture errors;
  EXPECT_EQ(decodeJbig2(w.out), toBytesOf(filterBytes(a)));
  EXPECT_EQ(errors.count("Bad code table in JBIG2 stream"), 2);
}

TEST(JBIG2Stream, CodeTableWithOutOfBandDecodesItAsFalse) {
  // A table for 0..3 (range 2 bits, prefix 1 bit) with OOB.
  JBSegmentWriter t;
  t.u8(1 | (0 << 1) | (1 << 4));
  t.u32(0);
  t.u32(4);
  HuffWriter hw;
  hw.bits(1, 1), hw.bits(2, 2);  // [0..3]: prefix length 1, range length 2
  hw.bits(0, 1);                 // lower range: no code
  hw.bits(0, 1);                 // upper range: no code
  hw.bits(1, 1);                 // OOB: prefix length 1
  t.bytes(hw.finish());
  // The two 1-bit lines get codes 0 and 1: value line first, OOB second.
  HuffWriter values;
  values.bits(0, 1), values.bits(2, 2);
  values.bits(1, 1);
  JBBytes coded = values.finish();
  Stream* data = makeMemStream(toBytesOf(coded));
  data->reset();
  JBIG2HuffReader reader;
  reader.attachStream(data);
  JBIG2HuffLine lines[] = {{0, 1, 2, 0},
                           {-1, 0, jbig2HuffLow, 0},
                           {4, 0, 32, 0},
                           {0, 1, jbig2HuffOOB, 0},
                           {0, 0, jbig2HuffEOT, 0}};
  JBIG2HuffReader::assignPrefixes(lines, 4);
  int v = -7;
  EXPECT_TRUE(reader.decodeValue(&v, lines));
  EXPECT_EQ(v, 2);
  EXPECT_FALSE(reader.decodeValue(&v, lines));
  delete data;
  // The same table as a segment parses without complaint.
  JBSegmentWriter w;
  w.pageInfo(0, 8, 1);
  w.segment(1, 53, {}, t.out);
  ErrorCapture errors;
  EXPECT_EQ(decodeJbig2(w.out).size(), 1u);
  EXPECT_TRUE(errors.empty());
}

TEST(JBIG2Stream, HalftoneGrayValueBeyondThePatternsFailsTheRegion) {
  // Three patterns need two bits per value; a cell with value 3 has no pattern.
  JBSegmentWriter pd;
  pd.u8(0);
  pd.u8(2);
  pd.u8(2);
  pd.u32(2);
  {
    JBImage collective(6, 2);
    collective.set(2, 0, 1), collective.set(4, 0, 1), collective.set(5, 1, 1);
    int atx[4] = {-2, -3, 2, -2}, aty[4] = {0, -1, -2, -2};
    MQEncoder enc;
    std::vector<uint8_t> contexts(1 << 16, 0);
    encodeGeneric(enc, contexts, collective, 0, false, atx, aty);
    pd.bytes(enc.finish());
  }
  JBSegmentWriter hr;
  hr.bytes(regionInfo(8, 8, 0, 0, 0));
  hr.u8(0);
  hr.u32(4);
  hr.u32(4);
  hr.u32(0);
  hr.u32(0);
  hr.u16(2 * 256);
  hr.u16(0);
  {
    MQEncoder enc;
    std::vector<uint8_t> contexts(1 << 16, 0);
    JBImage plane(4, 4);
    plane.set(1, 1, 1);  // value 3 = gray code 2: high plane 1, low plane 0
    encodeGeneric(enc, contexts, plane, 0, false, atx0, aty0);
    encodeGeneric(enc, contexts, JBImage(4, 4), 0, false, atx0, aty0);
    hr.bytes(enc.finish());
  }
  JBSegmentWriter w;
  w.pageInfo(0, 8, 8);
  w.segment(1, 16, {}, pd.out);
  w.segment(2, 22, {1}, hr.out);
  ErrorCapture errors;
  EXPECT_EQ(decodeJbig2(w.out), Bytes(8, 0xFF));  // the region places nothing
  EXPECT_EQ(errors.count("Bad gray value in JBIG2 halftone segment"), 1);
}

TEST(JBIG2Stream, RefinementSizesOfZeroOrLessFailTheSegment) {
  // A text region whose one instance is refined with RDW = -width.
  JBImage symbol = makeTestImage(5, 5, 2, 60);
  symbol.set(0, 0, 1);
  JBSegmentWriter dict;
  dict.u16(0);
  for (int i = 0; i < 4; ++i) dict.u8((uint8_t)(int8_t)atx0[i]), dict.u8((uint8_t)(int8_t)aty0[i]);
  dict.u32(1);
  dict.u32(1);
  {
    JBContexts cx;
    MQEncoder enc;
    enc.encodeInteger(cx.ia[IADH], 5);
    enc.encodeInteger(cx.ia[IADW], 5);
    encodeGeneric(enc, cx.generic, symbol, 0, false, atx0, aty0);
    enc.encodeOOB(cx.ia[IADW]);
    enc.encodeInteger(cx.ia[IAEX], 0);
    enc.encodeInteger(cx.ia[IAEX], 1);
    dict.bytes(enc.finish());
  }
  JBSegmentWriter text;
  text.bytes(regionInfo(16, 16, 0, 0, 0));
  text.u16(2 | (1 << 4) | (1u << 15));  // refinement, template 1, top-left
  text.u32(1);
  {
    JBContexts cx;
    cx.setCodeLength(0);
    MQEncoder enc;
    enc.encodeInteger(cx.ia[IADT], 0);
    enc.encodeInteger(cx.ia[IADT], 2);
    enc.encodeInteger(cx.ia[IAFS], 3);
    enc.encodeInteger(cx.ia[IARI], 1);
    enc.encodeInteger(cx.ia[IARDW], -5);
    enc.encodeInteger(cx.ia[IARDH], 0);
    enc.encodeInteger(cx.ia[IARDX], 0);
    enc.encodeInteger(cx.ia[IARDY], 0);
    text.bytes(enc.finish());
  }
  JBSegmentWriter r;
  r.bytes(regionInfo(0, 4, 0, 0, 0));
  r.u8(1);
  JBSegmentWriter w;
  w.pageInfo(0, 16, 16);
  w.segment(1, 0, {}, dict.out);
  w.segment(2, 6, {1}, text.out);
  w.segment(3, 42, {}, r.out);
  ErrorCapture errors;
  EXPECT_EQ(decodeJbig2(w.out), Bytes(32, 0xFF));
  EXPECT_EQ(errors.count("Bad refinement size in JBIG2 text region"), 1);
  EXPECT_EQ(errors.count("Bad size in JBIG2 generic refinement region segment"), 1);
}

TEST(JBIG2Stream, GlobalsComeThroughTheFilterFactory) {
  const JBTestStream* withGlobals = nullptr;
  for (const JBTestStream& t : testStreams())
    if (!t.globals.empty()) withGlobals = &t;
  ASSERT_NE(withGlobals, nullptr);
  PdfObject params, globals, filter;
  params.makeDict(nullptr);
  globals.makeStream(makeMemStream(toBytesOf(withGlobals->globals)));
  params.getDict()->set("JBIG2Globals", &globals);
  PdfObject dict;
  dict.makeDict(nullptr);
  filter.makeName("JBIG2Decode");
  dict.getDict()->set("Filter", &filter);
  dict.getDict()->set("DecodeParms", &params);
  Stream* base = makeMemStream(toBytesOf(withGlobals->page));
  Stream* chain = base->applyFilters(dict.getDict(), 0);
  EXPECT_EQ(chain->getStreamKind(), streamKindJBIG2);
  EXPECT_EQ(readAll(chain), toBytesOf(filterBytes(withGlobals->expected)));
  delete chain;
  dict.release();
}
}  // namespace

// A generic region whose data bytes are missing decodes to its full height from the fill
// after the end, as the peers decode it; rows stopped early would leave the rest of the
// region white.
TEST(JBIG2Stream, AGenericRegionWithoutDataDecodesToItsFullHeight) {
  const int width = 64, height = 400, line = width / 8;
  auto page = [&](int h) {
    JBSegmentWriter d;
    d.bytes(regionInfo(width, (uint32_t)h, 0, 0, 0));
    d.u8(0);  // arithmetic, template 0, no typical prediction
    for (int i = 0; i < 4; ++i) {
      d.u8((uint8_t)(int8_t)atx0[i]);
      d.u8((uint8_t)(int8_t)aty0[i]);
    }
    JBSegmentWriter w;
    w.pageInfo(0, width, (uint32_t)h);
    w.segment(1, 38, {}, d.out);
    return decodeJbig2(w.out);
  };
  Bytes full = page(height), shorter = page(96);
  ASSERT_EQ(full.size(), (size_t)(line * height));
  ASSERT_EQ(shorter.size(), (size_t)(line * 96));
  // The same decisions give the same first rows, and the fill goes on below row 95.
  EXPECT_TRUE(std::equal(shorter.begin(), shorter.end(), full.begin()));
  int inkBelow = 0;
  for (size_t i = (size_t)line * 100; i < full.size(); ++i) inkBelow += full[i] != 0xFF ? 1 : 0;
  EXPECT_GT(inkBelow, 0);
}
