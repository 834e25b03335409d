/*
 * Checks the deflate and CCITT encoders by decoding what they produce, once with zlib or the
 * engine's own decoder and once with an outside tool, skipping the latter where it is not
 * installed. Inputs are computed, so each run sees the same bytes. Most checks put a PieceSink at
 * the end of the chain, which shows how the output was cut into pieces and can play a sink that
 * refuses bytes. The encoder owns its sink, so a sink may be looked at only while the encoder
 * lives.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "engine/core/base/XBuffer.h"
#include "engine/core/filters/ccitt/CCITTFaxStream.h"
#include "engine/core/stream/MemStream.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "writer/encoders/CCITT4Encoder.h"
#include "writer/encoders/CFlateEncoder.h"
#include "writer/encoders/CXBufferWriter.h"

namespace {

// A sink that keeps every piece it is given, and refuses bytes once its budget is spent.
class PieceSink : public CEncoder {
public:
  std::vector<std::string> pieces;
  long long budget = -1;  // bytes it takes; -1 any number
  int write(const char* data, int len) override {
    if (!isOpen) return 0;
    // A piece is taken whole or not at all; a refused one leaves the budget as it was.
    if (budget >= 0 && len > budget) return 0;
    if (budget >= 0) budget -= len;
    pieces.emplace_back(data, (size_t)len);
    return len;
  }
  std::string all() const {
    std::string s;
    for (const std::string& p : pieces) s += p;
    return s;
  }
};

// Every seventh byte is pseudo-random and the others run through thirteen letters, so the data
// compresses, but not to almost nothing. The fixed seed makes equal sizes give equal strings.
std::string patterned(size_t n) {
  std::string s(n, '\0');
  unsigned x = 12345;
  for (size_t i = 0; i < n; ++i) {
    x = x * 1103515245u + 12345u;
    s[i] = (char)(i % 7 == 0 ? (x >> 16) : 'a' + i % 13);
  }
  return s;
}

// The loop ends at the end of the deflate stream or at the first error, which includes running out
// of input. complete is therefore true only for a finished stream with no bytes left after it.
std::string inflateAll(const std::string& data, bool* complete) {
  z_stream zs = {};
  inflateInit(&zs);
  zs.next_in = (Bytef*)data.data();
  zs.avail_in = (uInt)data.size();
  std::string out;
  char buf[65536];
  int r;
  do {
    zs.next_out = (Bytef*)buf;
    zs.avail_out = sizeof buf;
    r = inflate(&zs, Z_NO_FLUSH);
    out.append(buf, sizeof buf - zs.avail_out);
  } while (r == Z_OK);
  *complete = r == Z_STREAM_END && zs.avail_in == 0;
  inflateEnd(&zs);
  return out;
}

// A 1-bit bitmap (a 1 bit is black) of odd width with runs of many lengths.
std::string bitmap(int width, int height) {
  // Rows are padded to whole bytes: width 1001 gives 126, the last byte holding a single pixel.
  int row = (width + 7) / 8;
  std::string bits((size_t)row * height, '\0');
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The first term makes stripes whose width grows with y % 9: row 0 has one black pixel in
      // three, row 8 has nine in twenty-seven. The second scatters short extra runs over them.
      bool black = ((x / (1 + y % 9)) + (y / 5)) % 3 == 0 || (x * x + y * 31) % 97 < 3;
      // The leftmost pixel is the high bit: x = 10 sets 0x20 in byte 1 of the row.
      if (black) bits[(size_t)y * row + x / 8] |= (char)(0x80 >> (x % 8));
    }
  }
  return bits;
}

// Feeds the bitmap in pieces of the given size and returns the coded strip. The strip is read from
// the sink before enc goes out of scope and deletes it.
std::string ccitt4(const std::string& bits, int width, int height, size_t piece) {
  PieceSink* sink = new PieceSink();
  CCITT4Encoder enc(sink, width, height);
  EXPECT_EQ(enc.open(), 1);
  for (size_t at = 0; at < bits.size(); at += piece) {
    int n = (int)std::min(piece, bits.size() - at);
    EXPECT_EQ(enc.write(bits.data() + at, n), n);
  }
  std::string coded;
  EXPECT_EQ(enc.close(), 1);
  EXPECT_EQ(sink->pieces.size(), 1u);  // the strip goes on in one piece
  return sink->all();
}

std::string decodeCcitt(const std::string& coded, int width, int height) {
  char* block = (char*)malloc(coded.size());
  memcpy(block, coded.data(), coded.size());
  PdfObject none;
  MemStream* mem = new MemStream(block, 0, (int)coded.size(), &none, true);
  CCITTFaxStream s(mem, -1, false, false, width, height, true, true);
  s.reset();
  std::string out;
  char buf[4096];
  int n;
  while ((n = s.readBlock(buf, sizeof buf)) > 0) out.append(buf, (size_t)n);
  return out;
}

}  // namespace

// The sizes lie around the encoder's 10240-byte output buffer and go past a megabyte. After the
// first round, open picks up the idle deflate state that the previous close left for this level,
// so the reuse of a reset state is covered too.
TEST(CFlateEncoder, InflatesToTheInputAtEverySize) {
  for (size_t size : {(size_t)0, (size_t)1, (size_t)10240, (size_t)10241, (size_t)(1 << 20) + 1}) {
    std::string input = patterned(size);
    PieceSink* sink = new PieceSink();
    CFlateEncoder enc(sink, -1);
    ASSERT_EQ(enc.open(), 1);
    // In pieces that straddle the encoder's own buffer.
    for (size_t at = 0; at < input.size(); at += 7000) {
      int n = (int)std::min((size_t)7000, input.size() - at);
      ASSERT_EQ(enc.write(input.data() + at, n), n);
    }
    // An empty write answers 0 like a failed one but sets no error, so the close below must still
    // succeed.
    EXPECT_EQ(enc.write(input.data(), 0), 0);
    ASSERT_NE(enc.close(), 0);
    // Written as i + 1 < size because size() - 1 would wrap round for an empty list; the last
    // piece may be shorter.
    for (size_t i = 0; i + 1 < sink->pieces.size(); ++i) EXPECT_EQ(sink->pieces[i].size(), 10240u) << size;
    bool complete = false;
    EXPECT_EQ(inflateAll(sink->all(), &complete), input) << size;
    EXPECT_TRUE(complete) << size;  // also the empty input: a whole deflate stream
  }
}

TEST(CFlateEncoder, PeerZlibFlateInflatesTheOutput) {
  if (!haveTool("zlib-flate")) GTEST_SKIP() << "zlib-flate (qpdf) is missing";
  TestTempDir dir;
  for (size_t size : {(size_t)0, (size_t)1, (size_t)10240, (size_t)10241, (size_t)(1 << 20) + 1}) {
    std::string input = patterned(size);
    // Declared before the encoder, so it outlives the writer that points to it.
    XBuffer out(0, 4096);
    CFlateEncoder enc(new CXBufferWriter(&out), -1);
    enc.open();
    enc.write(input.data(), (int)input.size());
    ASSERT_NE(enc.close(), 0);
    std::string in = dir.write("in", std::string((const char*)out.data, (size_t)out.length));
    std::string inflated;
    ASSERT_TRUE(runCommand("zlib-flate -uncompress < " + shellQuote(in), &inflated)) << size;
    EXPECT_TRUE(inflated == input) << size;
  }
}

TEST(CFlateEncoder, ASinkThatRefusesBytesStopsTheChain) {
  std::string noisy = patterned(200000);
  // Mixing in the position breaks up the repeating letters, so the deflated data overflows the
  // output buffer and the refusal comes during write. The five bytes of "short" stay in the buffer
  // until close.
  for (int i = 0; i < (int)noisy.size(); ++i) noisy[i] = (char)(noisy[i] * 31 + i * 7 + (i >> 3));
  struct Case {
    const char* what;
    std::string input;
    int expectedError;
  } cases[] = {
      {"refused while writing", noisy, 1},
      {"refused while closing", "short", 3},
  };
  for (const Case& c : cases) {
    PieceSink* sink = new PieceSink();
    sink->budget = 0;
    CFlateEncoder enc(sink, -1);
    enc.open();
    enc.write(c.input.data(), (int)c.input.size());
    // The error set by write survives: close skips its flushing loop when error is already set, so
    // 1 is not replaced by 3.
    EXPECT_EQ(enc.close(), 0) << c.what;
    EXPECT_EQ(enc.error, c.expectedError) << c.what;
  }
}

TEST(CCITT4Encoder, RowsInPiecesOfAnySizeCodeTheSameAndDecodeToTheBitmap) {
  const int width = 1001, height = 77;
  std::string bits = bitmap(width, height);
  int row = (width + 7) / 8;
  std::string whole = ccitt4(bits, width, height, bits.size());
  ASSERT_FALSE(whole.empty());
  // The pieces are 1, 7, 126, 127 and 373 bytes: below a row, exactly a row, just over it, and one
  // that leaves a different remainder each time.
  for (size_t piece : {(size_t)1, (size_t)7, (size_t)row, (size_t)row + 1, (size_t)3 * row - 5})
    EXPECT_TRUE(ccitt4(bits, width, height, piece) == whole) << piece;
  // The strip alone: a TIFF directory after it would decode as garbage rows or not at all.
  std::string decoded = decodeCcitt(whole, width, height);
  ASSERT_EQ(decoded.size(), bits.size());
  // The bits past the width in each row's last byte are no pixels.
  for (int y = 0; y < height; ++y) decoded[(size_t)y * row + row - 1] &= (char)(0xFF << (8 - width % 8));
  size_t firstDifference = 0;
  while (firstDifference < bits.size() && decoded[firstDifference] == bits[firstDifference])
    ++firstDifference;
  // Comparing positions instead of strings makes a failure name the first byte that differs.
  EXPECT_EQ(firstDifference, bits.size());
}

TEST(CCITT4Encoder, PeerMutoolExtractsTheBitmap) {
  if (!haveTool("mutool") || runCommandStatus("/usr/bin/python3 -c 'import PIL'") != 0)
    GTEST_SKIP() << "mutool or PIL is missing";
  const int width = 1001, height = 77;
  std::string bits = bitmap(width, height);
  // The 9702 bytes of the bitmap go in as 4096, 4096 and 1510, none of them a whole number of
  // rows.
  std::string coded = ccitt4(bits, width, height, 4096);
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  f.object(3,
           "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1001 77] /Contents 4 0 R "
           "/Resources << /XObject << /Im 5 0 R >> >> >>");
  f.stream(4, "", "q 1001 0 0 77 0 0 cm /Im Do Q");
  // Columns and Rows repeat width and height as literals, and BlackIs1 matches the encoder's
  // meaning of a 1 bit; all must change together.
  f.stream(5,
           "/Type /XObject /Subtype /Image /Width 1001 /Height 77 /BitsPerComponent 1 "
           "/ImageMask true /Filter /CCITTFaxDecode "
           "/DecodeParms << /K -1 /Columns 1001 /Rows 77 /BlackIs1 true >>",
           coded);
  TestTempDir dir;
  std::string pdf = dir.write("g4.pdf", f.finishClassic("/Root 1 0 R"));
  // mutool extracts into the current directory, hence the cd; 5 is the image's object number.
  ASSERT_TRUE(runCommand("cd " + shellQuote(dir.path()) + " && mutool extract g4.pdf 5 >/dev/null 2>&1"));
  // mutool writes the mask as an image whose dark pixels are the painted (1) bits.
  std::string hex;
  ASSERT_TRUE(
      runCommand("cd " + shellQuote(dir.path()) +
                     " && /usr/bin/python3 -c \"import glob;from PIL import Image;"
                     "im=Image.open(sorted(glob.glob('image-*'))[0]).convert('L');"
                     "w,h=im.size;p=im.load();"
                     "print(w,h,''.join('1' if p[x,y]<128 else '0' for y in range(h) for x in range(w)))\"",
                 &hex));
  std::string expected = std::to_string(width) + " " + std::to_string(height) + " ";
  int row = (width + 7) / 8;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      expected += (bits[(size_t)y * row + x / 8] & (0x80 >> (x % 8))) ? '1' : '0';
  // Cutting to the expected length drops the newline that print adds after the 77077 pixel digits.
  EXPECT_TRUE(hex.substr(0, expected.size()) == expected);
}
