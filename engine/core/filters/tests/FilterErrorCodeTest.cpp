// What a filter's error code tells once its data is read: 0 for data that decoded whole, a
// code for data that is damaged, cut short or has no decoder, while the bytes decoded before
// the fault are still delivered.

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/filters/ASCII85Stream.h"
#include "engine/core/filters/ASCIIHexStream.h"
#include "engine/core/filters/FlateStream.h"
#include "engine/core/filters/LZWStream.h"
#include "engine/core/filters/RunLengthStream.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/stream/FilterStream.h"
#include "tests/support/StreamTestUtil.h"

namespace {

Bytes flateOf(const Bytes& data) {
  uLongf size = compressBound((uLong)data.size());
  Bytes out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), (uLong)data.size(), 6), Z_OK);
  out.resize(size);
  return out;
}

// Passes its source's bytes on and, like a block cache whose fetch failed, reports an error of
// its own once the bytes have been read.
class FetchFailingStream : public FilterStream {
public:
  explicit FetchFailingStream(Stream* source) : FilterStream(source) {}
  Stream* clone() override { return new FetchFailingStream(source->clone()); }
  int getStreamKind() override { return streamKindOther; }
  void reset() override { source->reset(); }
  int readChar() override { return source->readChar(); }
  int peekChar() override { return source->peekChar(); }
  int readBlock(char* buffer, int n) override { return source->readBlock(buffer, n); }
  ByteString* getFilterText(int, const char*) override { return nullptr; }
  int getErrorCode() override { return 10; }
  const char* getErrorMessage() override { return "HTTP Error(404): Failed to read block"; }
};

struct FilterErrorCase {
  const char* name;
  std::function<Stream*()> make;
  int code;         // after reading to the end
  Bytes expected;   // the bytes delivered (a prefix when prefixOnly)
  bool prefixOnly;  // data cut short: what came out is a non-empty start of expected
};

TEST(FilterErrorCode, EachFilterReportsItsDamageAndDeliversWhatDecoded) {
  const Bytes text = sampleData(120000, 7);
  const Bytes packed = flateOf(text);
  Bytes cut(packed.begin(), packed.begin() + packed.size() / 2);
  Bytes badCheck = packed;
  badCheck[badCheck.size() - 1] ^= 0x5A;  // the Adler-32 check of otherwise whole data
  Bytes badHeader = packed;
  badHeader[1] ^= 1;
  // LZW: 'A' 'B', then code 300 long before the table reaches it.
  const Bytes lzwBad = {0x20, 0x90, 0xA5, 0x90, 0x10};
  const std::string hexText = "414243";

  std::vector<FilterErrorCase> cases = {
      {"flate whole", [&] { return new FlateStream(makeMemStream(packed), 1, 1, 1, 8); }, 0, text, false},
      {"flate cut short", [&] { return new FlateStream(makeMemStream(cut), 1, 1, 1, 8); }, streamErrDamaged,
       text, true},
      {"flate wrong check", [&] { return new FlateStream(makeMemStream(badCheck), 1, 1, 1, 8); },
       streamErrDamaged, text, false},
      {"flate bad header", [&] { return new FlateStream(makeMemStream(badHeader), 1, 1, 1, 8); },
       streamErrDamaged, Bytes(), false},
      {"flate empty data", [&] { return new FlateStream(makeMemStream(Bytes()), 1, 1, 1, 8); },
       streamErrDamaged, Bytes(), false},
      {"lzw code out of sequence", [&] { return new LZWStream(makeMemStream(lzwBad), 1, 1, 1, 8, 1); },
       streamErrDamaged, toBytes("AB"), false},
      {"asciihex whole", [&] { return new ASCIIHexStream(makeMemStream(toBytes(hexText + ">"))); }, 0,
       toBytes("ABC"), false},
      {"asciihex bad digit", [&] { return new ASCIIHexStream(makeMemStream(toBytes("4142x3>"))); },
       streamErrDamaged, toBytes("AB\x03"), false},
      {"ascii85 whole", [&] { return new ASCII85Stream(makeMemStream(toBytes("87cURD]i,\"Ebo80~>"))); }, 0,
       toBytes("Hello World!"), false},
      // The group with the stray character decodes to other bytes; the next group is intact.
      {"ascii85 outside its alphabet",
       [&] { return new ASCII85Stream(makeMemStream(toBytes("87cU{D]i,\"~>"))); }, streamErrDamaged, Bytes(),
       false},
      {"runlength cut inside a run",
       [&] {
         return new RunLengthStream(makeMemStream({0x05, 'a', 'b'}));
       },
       streamErrDamaged, toBytes("ab\xff\xff\xff\xff"), false},
      {"runlength whole",
       [&] {
         return new RunLengthStream(makeMemStream({0x01, 'a', 'b', 0xFE, 'c', 0x80}));
       },
       0, toBytes("abccc"), false},
      // A damaged filter below answers for the chain; so does a fetch that failed below it.
      {"flate over damaged hex",
       [&] {
         Bytes hex = toBytes("78 9c 4b 4c 4a 06 00 02 4d 01 2z>");
         return new FlateStream(new ASCIIHexStream(makeMemStream(hex)), 1, 1, 1, 8);
       },
       streamErrDamaged, toBytes("abc"), false},
      {"flate over a failed fetch",
       [&] { return new FlateStream(new FetchFailingStream(makeMemStream(cut)), 1, 1, 1, 8); }, 10, text,
       true},
  };
  for (const FilterErrorCase& c : cases) {
    SCOPED_TRACE(c.name);
    ErrorCapture errors;
    std::unique_ptr<Stream> stream(c.make());
    for (int chunk : {0, 4096, 70000}) {
      SCOPED_TRACE(chunk);
      Bytes got = readAll(stream.get(), chunk);
      EXPECT_EQ(stream->getErrorCode(), c.code);
      EXPECT_EQ(std::string(stream->getErrorMessage()).empty(), c.code == 0);
      if (c.prefixOnly) {
        EXPECT_FALSE(got.empty());
        EXPECT_LT(got.size(), c.expected.size());
        EXPECT_TRUE(got.size() <= c.expected.size() &&
                    std::equal(got.begin(), got.end(), c.expected.begin()));
      } else if (std::string(c.name).find("ascii85 outside") == std::string::npos) {
        EXPECT_EQ(got, c.expected);
      } else {
        EXPECT_EQ(got.size(), 8u);
        EXPECT_EQ(Bytes(got.begin() + 4, got.end()), toBytes("o Wo"));
      }
      // A reset decodes from the start again and forgets the fault until it is met again.
      stream->reset();
      if (c.code != 10) EXPECT_EQ(stream->getErrorCode(), 0);
      stream->close();
    }
  }
}

TEST(FilterErrorCode, ReadingOnlyTheStartOfSoundDataIsNoError) {
  const Bytes text = sampleData(300000, 9);
  FlateStream stream(makeMemStream(flateOf(text)), 1, 1, 1, 8);
  stream.reset();
  char head[16];
  EXPECT_EQ(stream.readBlock(head, sizeof head), (int)sizeof head);
  EXPECT_EQ(stream.getErrorCode(), 0);
  EXPECT_STREQ(stream.getErrorMessage(), "");
  stream.close();
}

TEST(FilterErrorCode, AFilterThatCannotBeBuiltReadsEmptyWithItsCode) {
  PdfObject dict;
  dict.makeDict(nullptr);
  PdfObject filter;
  filter.makeName("NoSuchDecode");
  dict.getDict()->set("Filter", &filter);
  Stream* base = makeMemStream(toBytes("payload"), &dict);
  ErrorCapture errors;
  std::unique_ptr<Stream> stream(base->applyFilters(base->getDictionary(), 0));
  EXPECT_EQ(readAll(stream.get()), Bytes());
  EXPECT_EQ(stream->getErrorCode(), streamErrNoDecoder);
}

}  // namespace
