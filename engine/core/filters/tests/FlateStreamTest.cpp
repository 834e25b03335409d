/*
 * Compresses known data with zlib at run time and checks that the stream gives it back through
 * block reads, single characters, peeks and direct access to its buffer. Damaged or unsupported
 * input must yield the bytes decoded so far, possibly none, and a single report. Other tests cover
 * what surrounds decoding: reset before the first read, the position left in an enclosing stream,
 * clones and the filter's PostScript text.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include "engine/core/base/ByteString.h"
#include "engine/core/stream/EmbedStream.h"
#include "engine/core/filters/FlateStream.h"
#include "tests/support/StreamTestUtil.h"

namespace {
// The size goes in as the buffer's capacity, with compressBound giving the worst case, and comes
// back as the length written; the final resize drops the unused tail.
Bytes zlibCompress(const Bytes& data, int level = 6) {
  uLongf size = compressBound((uLong)data.size());
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), (uLong)data.size(), level), Z_OK);
  out.resize(size);
  return out;
}

// Builds a new stream for every call, so nothing carries over between calls.
Bytes inflateAll(const Bytes& encoded, int chunk = 4096) {
  FlateStream stream(makeMemStream(encoded), 1, 1, 1, 8);
  return readAll(&stream, chunk);
}

TEST(FlateStream, DecodesLargeData) {
  Bytes source = sampleData(300000, 1);
  Bytes encoded = zlibCompress(source);
  ErrorCapture errors;
  EXPECT_EQ(inflateAll(encoded), source);
  EXPECT_EQ(inflateAll(encoded, 0), source);
  EXPECT_EQ(inflateAll(encoded, 100000), source);
  EXPECT_TRUE(errors.empty());
}

// The window's first fill after a reset is shorter than the later ones: every way of reading
// must give the bytes across the change, and a second reset starts it over.
TEST(FlateStream, EveryReadingRoadGivesTheBytesAcrossRefills) {
  Bytes source = sampleData(100000, 6);
  FlateStream stream(makeMemStream(zlibCompress(source)), 1, 1, 1, 8);
  // Walks the stream's own buffer: bufferedBytes shows what is ready without advancing, and
  // consumeBuffered then moves past the part taken. The bytes are copied out first, since at
  // points into memory that a later fill may overwrite.
  auto buffered = [&]() {
    Bytes out;
    stream.reset();
    const unsigned char* at;
    for (int n; (n = stream.bufferedBytes(&at)) > 0;) {
      const int take = n < 700 ? n : 700;  // not a divisor of either fill
      out.insert(out.end(), at, at + take);
      stream.consumeBuffered(take);
    }
    return out;
  };
  // Collects what peekChar returned and uses readChar only to step forward, so a peek that
  // disagrees with the position shows up as a wrong byte.
  auto peeked = [&]() {
    Bytes out;
    stream.reset();
    for (int c; (c = stream.peekChar()) >= 0; stream.readChar()) out.push_back((unsigned char)c);
    return out;
  };
  // All the ways of reading share one stream, so each one also checks that a reset clears what the
  // previous one left behind.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(buffered(), source);
    EXPECT_EQ(peeked(), source);
    for (int chunk : {0, 1, 1000, 1024, 1025, 40000}) {
      SCOPED_TRACE(chunk);
      EXPECT_EQ(readAll(&stream, chunk), source);
    }
  }
}

// A stream gives -1 until reset is called and again after close, even though its source holds
// data.
TEST(FlateStream, NothingBeforeReset) {
  FlateStream stream(makeMemStream(zlibCompress(toBytes("abc"))), 1, 1, 1, 8);
  EXPECT_EQ(stream.readChar(), -1);
  stream.reset();
  EXPECT_EQ(stream.peekChar(), 'a');
  EXPECT_EQ(stream.readChar(), 'a');
  stream.close();
  EXPECT_EQ(stream.readChar(), -1);
}

TEST(FlateStream, TruncatedDataWarnsAndKeepsWhatDecoded) {
  Bytes source = sampleData(200000, 2);
  Bytes encoded = zlibCompress(source);
  encoded.resize(encoded.size() / 2);
  ErrorCapture errors;
  Bytes decoded = inflateAll(encoded);
  ASSERT_GT(decoded.size(), 1000u);
  // Besides proving the cut, this keeps the comparison below within source.
  ASSERT_LT(decoded.size(), source.size());
  EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), source.begin()));
  ASSERT_EQ(errors.all().size(), 1u);
  EXPECT_EQ(errors.all()[0].text, "Unexpected end of data in flate stream");
  // Cut data is reported under category 0, while a corrupt header gets category 1.
  EXPECT_EQ(errors.all()[0].category, 0);
}

TEST(FlateStream, BadHeaderIsAnErrorAndReadsEmpty) {
  Bytes encoded = zlibCompress(sampleData(5000, 3));
  // The first two bytes, read as one big-endian number, must be a multiple of 31. For example
  // 0x789C is 31 * 996; flipping the lowest bit gives 0x789D, which leaves a remainder of 1.
  encoded[1] ^= 1;  // header check fails
  ErrorCapture errors;
  EXPECT_EQ(inflateAll(encoded), Bytes());
  ASSERT_EQ(errors.all().size(), 1u);
  EXPECT_EQ(errors.all()[0].text, "Flate stream error: incorrect header check");
  EXPECT_EQ(errors.all()[0].category, 1);
}

TEST(FlateStream, RawDeflateWithoutHeaderFails) {
  Bytes source = toBytes("raw deflate data without the zlib header");
  Bytes raw(200);
  z_stream zs{};
  // Negative window bits make zlib write bare deflate data, with no header or checksum.
  ASSERT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
  zs.next_in = source.data();
  zs.avail_in = (uInt)source.size();
  zs.next_out = raw.data();
  zs.avail_out = (uInt)raw.size();
  ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  raw.resize(zs.total_out);
  deflateEnd(&zs);
  ErrorCapture errors;
  EXPECT_EQ(inflateAll(raw), Bytes());
  EXPECT_EQ(errors.count("Flate stream error:"), 1);
}

TEST(FlateStream, PresetDictionaryEndsWithAnError) {
  Bytes source = toBytes("needs a dictionary");
  Bytes out(200);
  z_stream zs{};
  ASSERT_EQ(deflateInit(&zs, 6), Z_OK);
  // Must come before the first deflate call. It marks the header as needing a dictionary, so
  // inflate stops there before giving any output.
  deflateSetDictionary(&zs, (const Bytef*)"dictionary", 10);
  zs.next_in = source.data();
  zs.avail_in = (uInt)source.size();
  zs.next_out = out.data();
  zs.avail_out = (uInt)out.size();
  ASSERT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
  out.resize(zs.total_out);
  deflateEnd(&zs);
  ErrorCapture errors;
  EXPECT_EQ(inflateAll(out), Bytes());
  EXPECT_EQ(errors.count("Flate stream error:"), 1);
  EXPECT_EQ(errors.all()[0].category, 1);
}

TEST(FlateStream, InlineDataIsNotReadPastItsEnd) {
  // An inline image: the compressed data followed by more content in the same stream.
  Bytes image = sampleData(20000, 4);
  Bytes content = zlibCompress(image);
  size_t end = content.size();
  Bytes tail = toBytes("\nEI Q BT /F1 12 Tf ET");
  content.insert(content.end(), tail.begin(), tail.end());
  Stream* outer = makeMemStream(content);
  // The outer stream is reset before the decoder starts, as both draw on its one read position.
  outer->reset();
  FlateStream flate(new EmbedStream(outer, nullptr, false, 0), 1, 1, 1, 8);
  flate.reset();
  // Ten bytes of spare room, so that output running past the image would show in the count.
  Bytes decoded(image.size() + 10);
  int got = flate.readBlock((char*)decoded.data(), (int)decoded.size());
  ASSERT_EQ(got, (int)image.size());
  decoded.resize(got);
  EXPECT_EQ(decoded, image);
  // The decoder may take the compressed data up to its checksum and no byte more, or the content
  // parser would miss the start of what follows the image.
  EXPECT_EQ(outer->getPos(), (int)end);
  EXPECT_EQ(outer->readChar(), '\n');
  delete outer;
}

// The clone starts at the beginning although the original is already 10 bytes in, and reading it
// to the end leaves the original's position alone: the remaining 99990 bytes still follow.
TEST(FlateStream, CloneReadsIndependently) {
  Bytes source = sampleData(100000, 5);
  FlateStream first(makeMemStream(zlibCompress(source)), 1, 1, 1, 8);
  first.reset();
  char head[10];
  first.readBlock(head, 10);
  Stream* second = first.clone();
  EXPECT_EQ(readAll(second), source);
  Bytes rest(source.size());
  rest.resize(first.readBlock((char*)rest.data(), (int)rest.size()));
  EXPECT_EQ(rest, Bytes(source.begin() + 10, source.end()));
  delete second;
}

// The text is given at level 3 without a predictor; level 2, or predictor 12 at level 3, gives
// null. The caller owns the returned string and deletes it.
TEST(FlateStream, FilterTextNeedsLevelThreeAndNoPredictor) {
  FlateStream plain(makeMemStream({}), 1, 1, 1, 8);
  ByteString* text = plain.getFilterText(3, "");
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->data, "<< >> /FlateDecode filter\n");
  delete text;
  EXPECT_EQ(plain.getFilterText(2, ""), nullptr);
  FlateStream predicted(makeMemStream({}), 12, 3, 1, 8);
  EXPECT_EQ(predicted.getFilterText(3, ""), nullptr);
}
}  // namespace
