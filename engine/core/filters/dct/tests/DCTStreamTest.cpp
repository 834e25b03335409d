/*
 * Checks the DCT filter by decoding JPEG data made during the run and comparing samples, error
 * codes and reported messages. The fixture's tests measure it against the djpeg tool and are
 * skipped where the tools are missing; the others build their input in memory with encodeJpeg.
 * Pixels come from testImage, and decodeDct does a complete decoding run for most tests. Lossy
 * results are judged by maxDifference, while the tests of streaming, cloning and oversized frames
 * drive a DCTStream directly.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>

#include "engine/core/filters/dct/DCTStream.h"
#include "engine/core/filters/dct/tests/JpegEncode.h"
#include "engine/core/stream/EmbedStream.h"
#include "tests/support/StreamTestUtil.h"

namespace {
// A gradient with some texture, so that the DCT has work to do in every block.
Bytes testImage(int w, int h, int comps) {
  Bytes out;
  // Rows, then pixels, then interleaved components, the order in which the filter delivers
  // samples. Pixel (1, 0) gets 3 + 4 = 7 for component 0 and 4 + 4 = 8 for component 1.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < comps; ++c)
        out.push_back((unsigned char)((x * (3 + c) + y * (5 - c) + ((x ^ y) & 15) * 4) & 255));
  return out;
}

Bytes decodeDct(const Bytes& jpeg, int colorTransform, int chunk = 4096, int* errorCode = nullptr) {
  DCTStream stream(makeMemStream(jpeg), colorTransform);
  Bytes out = readAll(&stream, chunk);
  // Asked only after all data has been read, since damage may not show before the last lines are
  // decoded.
  if (errorCode) *errorCode = stream.getErrorCode();
  return out;
}

int maxDifference(const Bytes& a, const Bytes& b) {
  // Two bytes differ by at most 255, so 1000 makes a wrong size fail every upper bound used here.
  if (a.size() != b.size()) return 1000;
  int worst = 0;
  for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, abs((int)a[i] - (int)b[i]));
  return worst;
}

// The samples of a binary PGM or PPM file.
Bytes pnmSamples(const Bytes& file, int* width, int* height) {
  int w = 0, h = 0, maxval = 0, consumed = 0;
  char magic[3] = {0};
  // A bounded copy gives sscanf a terminated string; the sample bytes that follow the header are
  // not text.
  std::string head((const char*)file.data(), std::min<size_t>(file.size(), 64));
  // The %n conversion is not counted in the result, so 4 means that the magic and all three
  // numbers were read.
  if (sscanf(head.c_str(), "%2s %d %d %d%n", magic, &w, &h, &maxval, &consumed) != 4) return {};
  *width = w;
  *height = h;
  // One whitespace byte separates the header from the samples. For "P5\n61 45\n255\n" consumed is
  // 12 and the samples start at 13.
  return Bytes(file.begin() + consumed + 1, file.end());
}

class DCTStreamDjpeg : public ::testing::Test {
protected:
  void SetUp() override {
    if (!haveTool("djpeg") || !haveTool("cjpeg") || !haveTool("gs"))
      GTEST_SKIP() << "djpeg, cjpeg or gs is not installed; the comparison needs them";
  }
  // djpeg with the decoder settings of the filter: fast integer DCT, no fancy upsampling.
  Bytes djpeg(const std::string& jpegPath) {
    std::string out = jpegPath + ".pnm";
    EXPECT_TRUE(runCommand("djpeg -dct fast -nosmooth -pnm -outfile '" + out + "' '" + jpegPath + "'"));
    int w, h;
    return pnmSamples(readFileBytes(out), &w, &h);
  }
};

TEST_F(DCTStreamDjpeg, GrayAndRgbFromCjpegMatchDjpeg) {
  struct Case {
    int comps;
    const char* options;
  } cases[] = {{1, ""}, {3, ""}, {3, "-progressive"}, {3, "-sample 1x1"}, {1, "-progressive"}};
  int n = 0;
  for (const Case& c : cases) {
    // Neither side is a multiple of 8, so the blocks at the right and bottom edges are only partly
    // used. An RGB line has 183 bytes, which divides neither 4096 nor 100, so reads also end
    // inside a line.
    int w = 61, h = 45;
    std::string base = tempFile("cj" + std::to_string(n++));
    // The size is spelled out in this header and must be changed together with w and h.
    Bytes pnm = toBytes(std::string(c.comps == 1 ? "P5" : "P6") + "\n61 45\n255\n");
    Bytes pixels = testImage(w, h, c.comps);
    pnm.insert(pnm.end(), pixels.begin(), pixels.end());
    writeFileBytes(base + ".pnm", pnm);
    ASSERT_TRUE(runCommand(std::string("cjpeg -quality 85 ") + c.options + " -outfile '" + base + ".jpg' '" +
                           base + ".pnm'"));
    Bytes jpeg = readFileBytes(base + ".jpg");
    Bytes expected = djpeg(base + ".jpg");
    // Stops here if djpeg's output could not be read, as pnmSamples then returns nothing to
    // compare with.
    ASSERT_EQ(expected.size(), pixels.size());
    int errorCode = -1;
    ErrorCapture errors;
    // Exact equality is asked, not a tolerance, because djpeg runs with the same inverse DCT and
    // upsampling settings as the decoder.
    EXPECT_EQ(decodeDct(jpeg, -1, 4096, &errorCode), expected) << c.comps << c.options;
    EXPECT_EQ(decodeDct(jpeg, -1, 0), expected) << c.comps << c.options;
    EXPECT_EQ(decodeDct(jpeg, -1, 100), expected) << c.comps << c.options;  // partial scanlines
    EXPECT_EQ(errorCode, 0);
    EXPECT_TRUE(errors.empty());
  }
}

TEST_F(DCTStreamDjpeg, AdobeCmykFromGhostscriptMatchesDjpeg) {
  int w = 37, h = 23;
  Bytes cmyk = testImage(w, h, 4);
  std::string raw = tempFile("cmyk.raw"), jpg = tempFile("cmyk.jpg");
  writeFileBytes(raw, cmyk);
  ASSERT_TRUE(runGhostscript("/in (" + raw + ") (r) file def /out (" + jpg +
                             ") (w) file def\n"
                             "/enc out << /Columns 37 /Rows 23 /Colors 4 >> /DCTEncode filter def\n"
                             "/buf 4096 string def\n"
                             "{ in buf readstring exch enc exch writestring not { exit } if } loop\n"
                             "enc closefile out closefile\n"));
  Bytes jpeg = readFileBytes(jpg);
  ASSERT_GT(jpeg.size(), 20u);
  // The start-of-image marker, the segment's marker and its length take two bytes each, so the
  // name begins at offset 6. The size check above keeps this read within the data.
  ASSERT_EQ(memcmp(&jpeg[6], "Adobe", 5), 0) << "gs is expected to write an Adobe marker";
  Bytes decoded = decodeDct(jpeg, -1);
  ASSERT_EQ(decoded.size(), cmyk.size());
  EXPECT_LE(maxDifference(decoded, cmyk), 40);  // lossy, but the samples are not inverted
  // djpeg writes CMYK as RGB (each of C, M, Y scaled by K); compare in that form.
  Bytes expected = djpeg(jpg);
  Bytes asRgb;
  // Four bytes in, three out. C = 200 with K = 128 gives 200 * 128 / 255 = 100.4, stored as 100;
  // the tolerance of 1 below allows for different rounding.
  for (size_t i = 0; i < decoded.size(); i += 4) {
    for (int c = 0; c < 3; ++c)
      asRgb.push_back((unsigned char)((double)decoded[i + c] * decoded[i + 3] / 255.0 + 0.5));
  }
  EXPECT_LE(maxDifference(asRgb, expected), 1);
}

TEST(DCTStream, ColorTransformDecisions) {
  int w = 32, h = 16;
  Bytes rgb = testImage(w, h, 3);
  // Quality 100 keeps the coding loss small, so that a wrong colour conversion (over 50) stands
  // clear of it (16 or less). Without a marker the argument decides, and -1 counts as 1 for three
  // components.
  Bytes storedRgb = encodeJpeg(rgb, w, h, 3, JCS_RGB, false, false, 100);
  Bytes storedYcc = encodeJpeg(rgb, w, h, 3, JCS_YCbCr, false, false, 100);
  Bytes adobeYcc = encodeJpeg(rgb, w, h, 3, JCS_YCbCr, true, false, 100);
  // RGB samples stored without a marker: ColorTransform 0 delivers them as they are.
  EXPECT_LE(maxDifference(decodeDct(storedRgb, 0), rgb), 8);
  EXPECT_GT(maxDifference(decodeDct(storedRgb, -1), rgb), 50);  // wrongly converted by default
  // YCbCr data: converted with ColorTransform absent or 1, not with 0.
  EXPECT_LE(maxDifference(decodeDct(storedYcc, -1), rgb), 16);
  EXPECT_LE(maxDifference(decodeDct(storedYcc, 1), rgb), 16);
  EXPECT_GT(maxDifference(decodeDct(storedYcc, 0), rgb), 50);
  // An Adobe marker that says "transformed" wins over ColorTransform 0.
  EXPECT_LE(maxDifference(decodeDct(adobeYcc, 0), rgb), 16);
}

TEST(DCTStream, CmykWithoutAdobeMarkerIsRaw) {
  int w = 24, h = 24;
  Bytes cmyk = testImage(w, h, 4);
  // With four components and no marker, -1 settles on no transform, so the samples pass through as
  // CMYK on both sides.
  Bytes jpeg = encodeJpeg(cmyk, w, h, 4, JCS_CMYK, false, false, 100);
  EXPECT_LE(maxDifference(decodeDct(jpeg, -1), cmyk), 8);
}

// libjpeg completes a cut image from what it has; the stream reports the data damaged.
TEST(DCTStream, CutMidScanGivesTheWholeImageAndReportsDamage) {
  int w = 64, h = 64;
  // The two kinds notice the cut differently: sequential data by libjpeg's warning while lines are
  // decoded, progressive data by the source running dry before the first line.
  for (bool progressive : {false, true}) {
    Bytes jpeg = encodeJpeg(testImage(w, h, 3), w, h, 3, JCS_YCbCr, false, progressive);
    jpeg.resize(jpeg.size() * 2 / 3);
    ErrorCapture errors;
    int errorCode = -1;
    EXPECT_EQ(decodeDct(jpeg, -1, 4096, &errorCode).size(), (size_t)(w * h * 3));
    EXPECT_EQ(errorCode, streamErrDamaged);
    // Damage shows in the error code alone; libjpeg's warnings are not passed to reportError.
    EXPECT_TRUE(errors.empty());
  }
  // Whole data, also without its end-of-image marker, is no error.
  Bytes jpeg = encodeJpeg(testImage(w, h, 3), w, h, 3, JCS_YCbCr, false);
  int errorCode = -1;
  EXPECT_EQ(decodeDct(jpeg, -1, 4096, &errorCode).size(), (size_t)(w * h * 3));
  EXPECT_EQ(errorCode, 0);
  // Takes off the two-byte end-of-image marker. The decoder supplies one itself, and as the scan's
  // own bits are complete there is no warning to turn into damage.
  jpeg.resize(jpeg.size() - 2);
  EXPECT_EQ(decodeDct(jpeg, -1, 4096, &errorCode).size(), (size_t)(w * h * 3));
  EXPECT_EQ(errorCode, 0);
}

TEST(DCTStream, CorruptHeaderReportsAndReadsEmpty) {
  Bytes jpeg = encodeJpeg(testImage(16, 16, 1), 16, 16, 1, JCS_GRAYSCALE, false);
  Bytes noImage = toBytes("not a jpeg at all");
  // Thirty bytes end inside the first quantization table, before any frame header; the text fails
  // at once because it lacks the start-of-image marker.
  for (const Bytes& data : {Bytes(jpeg.begin(), jpeg.begin() + 30), noImage}) {
    ErrorCapture errors;
    int errorCode = 0;
    EXPECT_EQ(decodeDct(data, -1, 4096, &errorCode), Bytes());
    // The cut data also runs out, yet the start error must be the one that remains.
    EXPECT_EQ(errorCode, streamErrJpegStart);
    EXPECT_EQ(errors.count("libjpeg error:"), 1);
    EXPECT_EQ(errors.all()[0].category, 1);
  }
}

TEST(DCTStream, InlineImageIsReadByteWiseUpToItsEnd) {
  int w = 40, h = 30;
  Bytes pixels = testImage(w, h, 1);
  Bytes content = encodeJpeg(pixels, w, h, 1, JCS_GRAYSCALE, false);
  // The position just past the JPEG data, where the outer stream has to stand afterwards.
  size_t end = content.size();
  Bytes tail = toBytes("\nEI Q");
  content.insert(content.end(), tail.begin(), tail.end());
  Stream* outer = makeMemStream(content);
  outer->reset();
  DCTStream dct(new EmbedStream(outer, nullptr, false, 0), -1);
  dct.reset();
  int count = 0;
  while (dct.readChar() >= 0) ++count;
  EXPECT_EQ(count, w * h);
  // The read that returns -1 also releases the decoder, and finishing it reads on through the
  // end-of-image marker. A larger read from the embedded source would have swallowed part of the
  // tail.
  EXPECT_EQ(outer->getPos(), (int)end);
  EXPECT_EQ(outer->readChar(), '\n');
  delete outer;
}

TEST(DCTStream, CloneDecodesIndependently) {
  int w = 20, h = 20;
  Bytes jpeg = encodeJpeg(testImage(w, h, 3), w, h, 3, JCS_YCbCr, false);
  Bytes whole = decodeDct(jpeg, -1);
  DCTStream first(makeMemStream(jpeg), -1);
  first.reset();
  char head[100];
  // Lines are 60 bytes here, so 100 bytes take one whole line and 40 bytes of the next. The clone
  // is thus made while the first stream holds a partly used line.
  ASSERT_EQ(first.readBlock(head, 100), 100);
  Stream* second = first.clone();
  EXPECT_EQ(readAll(second), whole);
  Bytes rest(whole.size());
  // The buffer has room for all 1200 bytes but only 1100 are left, so it is cut down to the count
  // returned.
  rest.resize(first.readBlock((char*)rest.data(), (int)rest.size()));
  EXPECT_EQ(rest, Bytes(whole.begin() + 100, whole.end()));
  delete second;
}
}  // namespace

namespace {
// Patches the frame header of a JPEG to claim another size.
void setJpegSize(Bytes& jpeg, int width, int height) {
  for (size_t i = 0; i + 9 < jpeg.size(); ++i) {
    // 0xC0 marks a baseline frame and 0xC2 a progressive one. Two length bytes and a precision
    // byte follow the marker, then height and width, high byte first: 65000 is stored as 0xFD
    // 0xE8.
    if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
      jpeg[i + 5] = (unsigned char)(height >> 8);
      jpeg[i + 6] = (unsigned char)height;
      jpeg[i + 7] = (unsigned char)(width >> 8);
      jpeg[i + 8] = (unsigned char)width;
      return;
    }
  }
}

TEST(DCTStream, HugeProgressiveFrameFailsInsteadOfExhaustingMemory) {
  // Progressive data is needed here, because libjpeg then holds the coefficients of the whole
  // image before it delivers a line. At 65000 x 65000 the luma alone needs about 8.4 GB at two
  // bytes each, far above maxDecoderMemory.
  Bytes jpeg = encodeJpeg(testImage(16, 16, 3), 16, 16, 3, JCS_YCbCr, false, true);
  setJpegSize(jpeg, 65000, 65000);
  ErrorCapture errors;
  int errorCode = 0;
  DCTStream stream(makeMemStream(jpeg), -1);
  stream.reset();
  // Taken before any read, which shows that reset itself failed; readBlock then finds no decoder
  // and returns 0.
  errorCode = stream.getErrorCode();
  char buffer[4096];
  int got = stream.readBlock(buffer, sizeof buffer);
  EXPECT_EQ(errorCode, 3);  // libjpeg refused the coefficient memory at the start
  EXPECT_EQ(got, 0);
  EXPECT_GE(errors.count("libjpeg error:"), 1);
}
}  // namespace
