// The CCITT fax filter: hand-made code sequences for the edge cases, and data written by two
// independent encoders (Ghostscript's CCITTFaxEncode, libtiff's G3 and G4 strips) decoding
// bit for bit to the source bitmaps.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <climits>
#include <string>

#include "engine/core/base/ByteString.h"
#include "engine/core/filters/ccitt/CCITTFaxStream.h"
#include "tests/support/StreamTestUtil.h"

namespace {

// Bits written most significant first; "0" and "1" characters, other characters ignored.
Bytes bits(const std::string& text) {
  Bytes out;
  int n = 0;
  for (char c : text) {
    if (c != '0' && c != '1') continue;
    if (n % 8 == 0) out.push_back(0);
    if (c == '1') out.back() |= (unsigned char)(0x80 >> (n % 8));
    ++n;
  }
  return out;
}

struct Params {
  int k = 0;
  bool endOfLine = false;
  bool byteAlign = false;
  int columns = 1728;
  int rows = 0;
  bool endOfBlock = true;
  bool blackIs1 = false;
};

CCITTFaxStream* makeFax(const Bytes& data, const Params& p) {
  return new CCITTFaxStream(makeMemStream(data), p.k, p.endOfLine, p.byteAlign, p.columns, p.rows,
                            p.endOfBlock, p.blackIs1);
}

Bytes decodeFax(const Bytes& data, const Params& p, int chunk = 4096) {
  CCITTFaxStream* s = makeFax(data, p);
  Bytes out = readAll(s, chunk);
  delete s;
  return out;
}

// A bilevel test picture, one bit per pixel with 1 for white, rows padded to whole bytes with
// zero bits: text-like strokes, a filled block, dots, an all-black and an all-white row, and
// runs that start and end at the row's edges.
Bytes picture(int w, int h) {
  int stride = (w + 7) / 8;
  Bytes out((size_t)stride * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bool blackPixel = ((x * x + y * 7) % 41 < 9 && y % 11 > 2) ||
                        (x > w / 3 && x < w / 2 && y > h / 4 && y < h / 2) || (y == 5) ||
                        (x == 0 && y % 3 == 0) || (x == w - 1 && y % 4 == 1) || ((x + y) % 97 == 0);
      if (y == 9) blackPixel = false;
      if (!blackPixel) out[(size_t)y * stride + x / 8] |= (unsigned char)(0x80 >> (x % 8));
    }
  }
  return out;
}

Bytes invert(const Bytes& b, int w) {
  Bytes out = b;
  int stride = (w + 7) / 8;
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = (unsigned char)~out[i];
    if ((int)(i % stride) == stride - 1 && w % 8) out[i] &= (unsigned char)(0xFF << (8 - w % 8));
  }
  return out;
}

// Compares the pixels only, not the padding bits of each row's last byte.
::testing::AssertionResult samePixels(const Bytes& expected, const Bytes& actual, int w) {
  if (expected.size() != actual.size())
    return ::testing::AssertionFailure() << "size " << actual.size() << ", expected " << expected.size();
  int stride = (w + 7) / 8;
  for (size_t i = 0; i < expected.size(); ++i) {
    unsigned char mask = 0xFF;
    if ((int)(i % stride) == stride - 1 && w % 8) mask = (unsigned char)(0xFF << (8 - w % 8));
    if ((expected[i] ^ actual[i]) & mask)
      return ::testing::AssertionFailure() << "row " << i / stride << " byte " << i % stride << ": "
                                           << (int)actual[i] << ", expected " << (int)expected[i];
  }
  return ::testing::AssertionSuccess();
}

TEST(CCITTFaxStream, AllWhiteTwoDimensionalRow) {
  Params p;
  p.k = -1;
  // One row: vertical 0 against the all-white reference line covers it whole.
  Bytes white = decodeFax(bits("1"), p);
  ASSERT_EQ(white.size(), 216u);
  for (unsigned char b : white) ASSERT_EQ(b, 0xFF);
  p.blackIs1 = true;
  Bytes inverted = decodeFax(bits("1"), p, 0);
  ASSERT_EQ(inverted.size(), 216u);
  for (unsigned char b : inverted) ASSERT_EQ(b, 0x00);
}

TEST(CCITTFaxStream, ColumnsAreClampedAndRowsPadded) {
  Params p;
  p.columns = 0;  // treated as 1
  p.rows = 1;
  p.endOfBlock = false;
  // One-dimensional row of one pixel: white run 1 (000111).
  Bytes one = decodeFax(bits("000111"), p);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], 0x80);

  // Ten columns: white 3 (1000), black 4 (011), white 3 (1000), twice.
  p.columns = 10;
  p.rows = 2;
  Bytes two = decodeFax(bits("1000 011 1000  1000 011 1000"), p);
  ASSERT_EQ(two.size(), 4u);
  EXPECT_EQ(two[0], 0xE1);  // 111 0000 1
  EXPECT_EQ(two[1], 0xC0);  // 11 and six zero padding bits
  EXPECT_EQ(two[2], 0xE1);
  EXPECT_EQ(two[3], 0xC0);
}

TEST(CCITTFaxStream, EndOfBlockFalseStopsAtRows) {
  Params p;
  p.columns = 8;
  p.rows = 2;
  p.endOfBlock = false;
  // Three rows of white 8 (10011); only two are read.
  EXPECT_EQ(decodeFax(bits("10011 10011 10011"), p).size(), 2u);
  p.endOfBlock = true;
  EXPECT_EQ(decodeFax(bits("10011 10011 10011"), p).size(), 3u);
}

TEST(CCITTFaxStream, LeadingEndOfLineSwitchesEndOfLineOn) {
  Params p;
  p.columns = 8;
  // EOL, a row (white 3, black 3, white 2), a stray bit, EOL, a row of white 8: only a
  // decoder that looks for EOL codes skips the stray bit.
  ErrorCapture errors;
  Bytes out = decodeFax(bits("000000000001 1000 10 0111 1  000000000001 10011"), p);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], 0xE3);
  EXPECT_EQ(out[1], 0xFF);
  EXPECT_TRUE(errors.empty());
}

TEST(CCITTFaxStream, RunPastColumnsIsCutAndReported) {
  Params p;
  p.columns = 16;
  p.rows = 1;
  p.endOfBlock = false;
  ErrorCapture errors;
  // White 10 (00111), black 9 (000100): the black run would end at 19.
  Bytes out = decodeFax(bits("00111 000100"), p);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], 0xFF);
  EXPECT_EQ(out[1], 0xC0);
  ASSERT_EQ(errors.count("CCITTFax row is wrong length (19)"), 1);
}

TEST(CCITTFaxStream, ResynchronisesAtEndOfLineAfterABadRow) {
  Params p;
  p.columns = 16;
  p.endOfLine = true;
  // Row 1 runs past Columns (white 10, black 9); the decoder skips to the next EOL, where
  // row 2 (white 16: 101010) decodes correctly.
  {
    ErrorCapture errors;
    Bytes out = decodeFax(bits("000000000001 00111 000100 0111 0111 000000000001 101010"), p);
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[2], 0xFF);
    EXPECT_EQ(out[3], 0xFF);
  }
}

TEST(CCITTFaxStream, EndOfBlockCodesEndTheData) {
  // T.6: EOFB (two EOLs) after one row, then bits that would decode as more rows.
  Params p;
  p.k = -1;
  p.columns = 8;
  EXPECT_EQ(decodeFax(bits("1 000000000001 000000000001 1 1 1 1"), p).size(), 1u);
  // T.4: RTC (six EOLs); the four after the first two are checked and reported when bad.
  p.k = 0;
  p.endOfLine = true;
  std::string eol = "000000000001 ";
  EXPECT_EQ(decodeFax(bits(eol + "10011 " + eol + eol + eol + eol + eol + eol + "10011 10011"), p).size(),
            1u);
  ErrorCapture errors;
  EXPECT_EQ(decodeFax(bits(eol + "10011 " + eol + eol + eol + "101010101010 " + eol + eol), p).size(), 1u);
  EXPECT_EQ(errors.count("Bad RTC code in CCITTFax stream"), 1);
}

TEST(CCITTFaxStream, BadTwoDimensionalCodeEndsTheDataWithWhite) {
  Params p;
  p.k = -1;
  p.columns = 16;
  ErrorCapture errors;
  // Horizontal white 3 black 2, then the extension code 0000001 (no mode here).
  Bytes out = decodeFax(bits("001 1000 11  0000001 000"), p);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], 0xE7);  // 111 00 111, the rest white
  EXPECT_EQ(out[1], 0xFF);
  EXPECT_EQ(errors.count("Bad two dim code"), 1);
}

TEST(CCITTFaxStream, LeftCodeBeforeTheFirstRunStaysInsideTheRow) {
  Params p;
  p.k = -1;
  p.columns = 16;
  // Row 1: horizontal white 6 black 2, vertical 0: white 6, black 2, white 8.
  // Row 2: horizontal white 4 black 1, then left 3 from the reference's change at 6, which
  // lands on column 3, before the end of the first white run: the runs shrink to fit (the
  // element before the first one is never written), then vertical 0 twice.
  Bytes out = decodeFax(bits("001 1110 11 1   001 1011 010 0000010 1 1"), p);
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], 0xFC);
  EXPECT_EQ(out[1], 0xFF);
  EXPECT_EQ(out[2], 0xE0);  // white 3, black 5
  EXPECT_EQ(out[3], 0xFF);
}

TEST(CCITTFaxStream, HugeColumnsCostWhatTheDataHolds) {
  // Two billion columns from the dictionary: nothing of that size is allocated, and a row of
  // 256 MB is more than three bytes of data hold: the data ends before it, reported as damage.
  Params p;
  p.columns = INT_MAX;
  for (int k : {0, -1}) {
    SCOPED_TRACE(k);
    p.k = k;
    // 1-D: white 3, black 4, white 3, black 3, white 8, black 2, white 2. 2-D: horizontal
    // white 3 black 2, then vertical 0.
    ErrorCapture errors;
    CCITTFaxStream* s = makeFax(bits(k ? "001 1000 11 1" : "1000 011 1000 10 10011 11 0111"), p);
    EXPECT_EQ(s->getColumns(), INT_MAX - 2);
    EXPECT_EQ(readAll(s).size(), 0u);
    EXPECT_EQ(errors.count("CCITTFax data too short for 1 rows of"), 1);
    EXPECT_EQ(s->getErrorCode(), streamErrDamaged);
    delete s;
  }
  // The widest rows that one bit each holds decode whole: 64 blank rows of 65536 columns from
  // eight bytes, a vertical-0 code a row.
  p.columns = 1 << 16;
  p.k = -1;
  CCITTFaxStream* s = makeFax(Bytes(8, 0xFF), p);
  Bytes out = readAll(s);
  EXPECT_EQ(out.size(), 64u * 8192u);
  EXPECT_EQ(s->getErrorCode(), streamErrNone);
  delete s;
  // A fax filter over an empty one: the inner stream's white row of 15 MB comes from no data
  // at all, so neither yields anything, however many are stacked.
  p.columns = 122865436;
  p.k = 0;
  ErrorCapture errors;
  Stream* chain = makeMemStream(Bytes());
  for (int i = 0; i < 4; ++i) chain = new CCITTFaxStream(chain, p.k, false, false, p.columns, 0, true, false);
  EXPECT_EQ(readAll(chain).size(), 0u);
  EXPECT_EQ(chain->getErrorCode(), streamErrDamaged);
  delete chain;
}

// A row of two billion columns whose data alternates the colour at every pixel holds millions of
// changing elements: past a bound the row ends, reported as damaged data, rather than its lines
// growing to what no allocation holds.
TEST(CCITTFaxStream, RowsOfTooManyChangingElementsEnd) {
  Params p;
  p.columns = INT_MAX;
  // White 1, black 1, eight times: nine bytes; repeated for some five million elements.
  std::string pair = "000111 010";
  std::string eight;
  for (int i = 0; i < 8; ++i) eight += pair;
  const Bytes block = bits(eight);
  ASSERT_EQ(block.size(), 9u);
  Bytes data;
  for (int i = 0; i < 330000; ++i) data.insert(data.end(), block.begin(), block.end());
  ErrorCapture errors;
  CCITTFaxStream* s = makeFax(data, p);
  s->reset();
  char buf[64];
  ASSERT_EQ(s->readBlock(buf, 64), 64);
  EXPECT_EQ((unsigned char)buf[0], 0xAA);  // white and black pixels by turns
  EXPECT_EQ(errors.count("CCITTFax row has too many changing elements"), 1);
  EXPECT_EQ(s->getErrorCode(), streamErrDamaged);
  delete s;
  // Megabits of zeros where fill bits or an end-of-line code would be: the search for a code
  // gives up and the data ends there.
  for (bool endOfLine : {false, true}) {
    SCOPED_TRACE(endOfLine);
    p.columns = 1728;
    p.endOfLine = endOfLine;
    ErrorCapture zeros;
    s = makeFax(Bytes(400000, 0), p);
    EXPECT_EQ(readAll(s).size(), 0u);
    EXPECT_EQ(zeros.count("CCITTFax data holds no code in"), 1);
    EXPECT_EQ(s->getErrorCode(), streamErrDamaged);
    delete s;
  }
}

TEST(CCITTFaxStream, FilterTextAndKind) {
  Params p;
  p.k = 4;
  p.endOfLine = true;
  p.byteAlign = true;
  p.columns = 100;
  p.rows = 7;
  p.endOfBlock = false;
  p.blackIs1 = true;
  CCITTFaxStream* s = makeFax(bits("1"), p);
  ByteString* text = s->getFilterText(2, "");
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text->data,
               "<< /K 4 /EndOfLine true /EncodedByteAlign true /Columns 100 /Rows 7 /EndOfBlock false "
               "/BlackIs1 true >> /CCITTFaxDecode filter\n");
  delete text;
  EXPECT_EQ(s->getFilterText(1, ""), nullptr);
  EXPECT_EQ(s->getStreamKind(), streamKindCCITTFax);
  delete s;
}

// --- Data from independent encoders ----------------------------------------------------------

struct CcittEncoderCase {
  const char* label;
  Params params;
  int width;
  int height;
};

void PrintTo(const CcittEncoderCase& c, std::ostream* os) { *os << c.label; }

Params params(int k, bool eol, bool align, bool eob = true, bool black = false) {
  Params p;
  p.k = k;
  p.endOfLine = eol;
  p.byteAlign = align;
  p.endOfBlock = eob;
  p.blackIs1 = black;
  return p;
}

// Mixed coding (K > 0) is tested with end-of-line codes only: without them this encoder writes
// no tag bits, and a reader cannot tell one- from two-dimensional rows (T.4 puts the tag
// after the end-of-line code).
class GhostscriptFax : public ::testing::TestWithParam<CcittEncoderCase> {};

TEST_P(GhostscriptFax, DecodesToTheSourceBitmap) {
  if (!haveTool("gs")) GTEST_SKIP() << "Ghostscript (gs) is not installed";
  CcittEncoderCase c = GetParam();
  c.params.columns = c.width;
  c.params.rows = c.height;
  Bytes source = picture(c.width, c.height);
  // The encoder reads the picture in the same polarity as the decoder writes it.
  Bytes encoderInput = c.params.blackIs1 ? invert(source, c.width) : source;
  std::string in = tempFile(std::string(c.label) + ".raw"), out = tempFile(std::string(c.label) + ".fax");
  writeFileBytes(in, encoderInput);
  const Params& p = c.params;
  std::string dict = "<< /K " + std::to_string(p.k) + " /Columns " + std::to_string(c.width) + " /Rows " +
                     std::to_string(c.height) + (p.endOfLine ? " /EndOfLine true" : "") +
                     (p.byteAlign ? " /EncodedByteAlign true" : "") +
                     (p.endOfBlock ? "" : " /EndOfBlock false") + (p.blackIs1 ? " /BlackIs1 true" : "") +
                     " >>";
  ASSERT_TRUE(runGhostscript("/in (" + in + ") (r) file def /raw (" + out + ") (w) file def\n/enc raw " +
                             dict +
                             " /CCITTFaxEncode filter def\n/buf 4096 string def\n"
                             "{ in buf readstring exch enc exch writestring not { exit } if } loop\n"
                             "enc closefile raw closefile\n"));
  Bytes encoded = readFileBytes(out);
  ASSERT_FALSE(encoded.empty());
  ErrorCapture errors;
  Bytes expected = p.blackIs1 ? invert(source, c.width) : source;
  EXPECT_TRUE(samePixels(expected, decodeFax(encoded, p), c.width));
  EXPECT_TRUE(samePixels(expected, decodeFax(encoded, p, 0), c.width)) << "by readChar";
  EXPECT_TRUE(samePixels(expected, decodeFax(encoded, p, 7), c.width)) << "in odd pieces";
  EXPECT_TRUE(errors.empty()) << errors.all()[0].text;
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, GhostscriptFax,
    ::testing::Values(CcittEncoderCase{"g4", params(-1, false, false), 203, 61},
                      CcittEncoderCase{"g4_aligned", params(-1, false, true), 203, 61},
                      CcittEncoderCase{"g4_black_is_1", params(-1, false, false, true, true), 203, 61},
                      CcittEncoderCase{"g4_no_end_of_block", params(-1, false, false, false), 203, 61},
                      CcittEncoderCase{"g4_wide", params(-1, false, false), 3100, 23},
                      CcittEncoderCase{"g3_1d", params(0, false, false), 203, 61},
                      CcittEncoderCase{"g3_1d_eol", params(0, true, false), 203, 61},
                      CcittEncoderCase{"g3_1d_aligned", params(0, false, true), 203, 61},
                      CcittEncoderCase{"g3_1d_eol_aligned", params(0, true, true), 203, 61},
                      CcittEncoderCase{"g3_1d_no_end_of_block", params(0, false, false, false), 203, 61},
                      CcittEncoderCase{"g3_1d_wide", params(0, false, false), 3100, 23},
                      CcittEncoderCase{"g3_2d_eol", params(4, true, false), 203, 61},
                      CcittEncoderCase{"g3_2d_eol_no_end_of_block", params(4, true, false, false), 203, 61},
                      CcittEncoderCase{"g3_2d_eol_aligned", params(4, true, true), 203, 61},
                      CcittEncoderCase{"g3_2d_black_is_1", params(4, true, false, true, true), 203, 61}),
    [](const ::testing::TestParamInfo<CcittEncoderCase>& info) { return std::string(info.param.label); });

// libtiff's own fax encoder writes the strip of a one-strip TIFF file; the strip is what a
// PDF made from such a file (tiff2pdf, or a writer that copies the strip) holds.
Bytes tiffStrip(const Bytes& source, int w, int h, int compression, int t4options) {
  std::string path =
      tempFile("strip" + std::to_string(compression) + "_" + std::to_string(t4options) + ".tif");
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return {};
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, h);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, compression);
  if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, t4options);
  // MINISWHITE: a 1 bit is black, so the file holds the inverted picture.
  Bytes row((w + 7) / 8);
  int stride = (w + 7) / 8;
  for (int y = 0; y < h; ++y) {
    for (int i = 0; i < stride; ++i) row[i] = (unsigned char)~source[(size_t)y * stride + i];
    TIFFWriteScanline(tif, row.data(), y, 0);
  }
  TIFFClose(tif);
  tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return {};
  tmsize_t size = TIFFRawStripSize(tif, 0);
  Bytes strip(size > 0 ? (size_t)size : 0);
  if (size > 0) TIFFReadRawStrip(tif, 0, strip.data(), size);
  TIFFClose(tif);
  return strip;
}

TEST(CCITTFaxStream, LibtiffStripsDecodeToTheSourceBitmap) {
  struct Case {
    const char* label;
    int compression;
    int t4options;
    Params params;
  };
  const Case cases[] = {
      {"g3 1d", COMPRESSION_CCITTFAX3, 0, params(0, true, false)},
      {"g3 1d fill", COMPRESSION_CCITTFAX3, GROUP3OPT_FILLBITS, params(0, true, true)},
      {"g3 2d", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, params(1, true, false)},
      {"g3 2d fill", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING | GROUP3OPT_FILLBITS, params(1, true, true)},
      {"g4", COMPRESSION_CCITTFAX4, 0, params(-1, false, false)},
  };
  TIFFSetWarningHandler(nullptr);
  for (int w : {203, 1728}) {
    const int h = 61;
    Bytes source = picture(w, h);
    for (const Case& c : cases) {
      Bytes strip = tiffStrip(source, w, h, c.compression, c.t4options);
      ASSERT_FALSE(strip.empty()) << c.label;
      Params p = c.params;
      p.columns = w;
      p.rows = h;
      ErrorCapture errors;
      EXPECT_TRUE(samePixels(source, decodeFax(strip, p), w)) << c.label << ", width " << w;
      EXPECT_TRUE(errors.empty()) << c.label << ": " << errors.all()[0].text;
    }
  }
}

}  // namespace
