// Image samples mapped through our image colour table equal the peer renderer's (mutool)
// pixels on pages whose only content is one image drawn one sample per pixel. Fixture files
// are written here for a table of colour spaces, depths, Decode arrays and encodings; each
// case states how far it may differ and why. Skipped when mutool is missing. Lab and DeviceN
// images are left out: the peer as built here has no colour management for Lab and mixes
// DeviceN colorants one by one instead of running the tint transform on the whole colour.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/base/ErrorReport.h"
#include "tests/support/DocumentTestSupport.h"
#include "tests/corpus/ImageSamplePeer.h"
#include "tests/support/ErrorCapture.h"

namespace {

const int imageWidth = 37;  // odd, so that packed rows end inside a byte
const int imageHeight = 23;

// The lossless encodings must give back the exact samples, so their cases measure colour
// conversion alone. The two JPEG ones differ only in whether chroma is subsampled.
enum class Encoding { raw, flatePng, flateTiff, dct, dctSampled1x1 };

struct SampleCase {
  const char* name;
  const char* colorSpace;  // the ColorSpace entry; "5 0 R" names the extra object
  // Components stored per pixel, not those of the final colour: an Indexed or Separation image has
  // 1, whatever its base space.
  int comps;
  int bits;
  const char* decode;  // "" for none
  Encoding encoding;
  int maxDiff;  // largest component difference allowed, see the reason
  const char* reason;
  const char* extraObject;  // body of object 5, or ""
  // A second limit for cases where few components differ but each may differ by a lot. Table rows
  // that leave it out get -1.
  int maxDiffering = -1;    // components allowed to differ by more than 1; -1: any
};

// gtest finds this by the argument's type, so it must stay in the same namespace as SampleCase.
void PrintTo(const SampleCase& c, std::ostream* os) { *os << c.name; }

const char* const exact = "same arithmetic";
// The cases that use this allow 100, just above the measured 97.
const char* const cmykFormula =
    "the peer (built here without colour management) converts CMYK with the plain complement "
    "formula, we by interpolating between the colours of the ink corners "
    "(measured: max 97, mean 29.8)";
const char* const tintRounding =
    "the tint transform's results are kept in 16.16 per sample value here; the peer rounds "
    "them its own way (measured: max 2)";
// The limit is 3 for gray and 6 for RGB with full chroma, where the colour conversion follows the
// transform.
const char* const fastIdct =
    "we decode JPEG with the fast integer inverse DCT, the peer with the accurate one";
// The case that uses this allows 24, a little above the measured 19.
const char* const plainUpsampling =
    "we upsample subsampled JPEG chroma by replication, the peer by interpolation "
    "(measured: max 19, mean 4.0)";
// Under [0 127.5] an 8-bit sample v becomes v / 2, so 3 decodes to 1.5 and picks entry 2 here but
// entry 1 in the peer. Under [0 85] it becomes v / 3, so 2 gives 0.67 and picks 1 against 0. The
// total of 2553 is 37 * 23 * 3.
const char* const roundedIndex =
    "a decoded palette index is rounded to the nearest entry here and truncated by the peer "
    "(measured: 36 of 2553 components differ under [0 127.5], 96 under [0 85])";

// An ICC stream whose data is no profile: both renderers use the alternate space.
const char* const bogusGrayProfile =
    "<< /N 1 /Alternate /DeviceGray /Length 16 >>\nstream\nnot a profile...\nendstream";
// The Length of 16 is the exact size of the text between the stream keywords, so a change to the
// text must change it too.
const char* const bogusRgbProfile =
    "<< /N 3 /Alternate /DeviceRGB /Length 16 >>\nstream\nnot a profile...\nendstream";
// Without an Alternate, the component count N selects the device space, here RGB for 3.
const char* const bogusRgbProfileNoAlternate = "<< /N 3 /Length 16 >>\nstream\nnot a profile...\nendstream";

// Rows follow the field order of SampleCase. The name doubles as the gtest name, so it must be
// unique and made of letters and digits. In the OutOfRange rows the samples run past the last
// palette entry: 8-bit values reach 255 where the palette ends at 5. The two rounded-index rows
// allow a difference of 255, since a neighbouring entry can be a wholly different colour, and rely
// on the count of differing components instead.
const SampleCase cases[] = {
    {"Gray1", "/DeviceGray", 1, 1, "", Encoding::raw, 0, exact, ""},
    {"Gray2", "/DeviceGray", 1, 2, "", Encoding::raw, 0, exact, ""},
    {"Gray4", "/DeviceGray", 1, 4, "", Encoding::raw, 0, exact, ""},
    {"Gray8", "/DeviceGray", 1, 8, "", Encoding::raw, 0, exact, ""},
    {"Gray16", "/DeviceGray", 1, 16, "", Encoding::raw, 0, exact, ""},
    {"Rgb8", "/DeviceRGB", 3, 8, "", Encoding::raw, 0, exact, ""},
    {"Rgb16", "/DeviceRGB", 3, 16, "", Encoding::raw, 0, exact, ""},
    {"Cmyk8", "/DeviceCMYK", 4, 8, "", Encoding::raw, 100, cmykFormula, ""},
    {"IndexedRgb8OutOfRange", "[/Indexed /DeviceRGB 5 <FF000000FF000000FFFFFF00808080102030>]", 1, 8, "",
     Encoding::raw, 0, exact, ""},
    {"IndexedRgb4OutOfRange",
     "[/Indexed /DeviceRGB 9 <000000FF0000FF800000FF0000FF808000FF0000FF00FF808080C0C0C0FFFFFF>]", 1, 4, "",
     Encoding::raw, 0, exact, ""},
    {"IndexedRgb2", "[/Indexed /DeviceRGB 3 <FF000000FF000000FFFFFFFF>]", 1, 2, "", Encoding::raw, 0, exact,
     ""},
    {"Gray8Inverted", "/DeviceGray", 1, 8, "[1 0]", Encoding::raw, 0, exact, ""},
    {"Gray1Inverted", "/DeviceGray", 1, 1, "[1 0]", Encoding::raw, 0, exact, ""},
    {"Rgb8Decode", "/DeviceRGB", 3, 8, "[1 0 0.2 0.8 0 1]", Encoding::raw, 0, exact, ""},
    {"Indexed4DecodeReversed",
     "[/Indexed /DeviceRGB 15 <000000110000220000330000440000550000660000770000880000990000AA0000BB"
     "0000CC0000DD0000EE0000FF0000>]",
     1, 4, "[15 0]", Encoding::raw, 0, exact, ""},
    {"Indexed8DecodeHalf", "[/Indexed /DeviceRGB 5 <FF000000FF000000FFFFFF00808080102030>]", 1, 8,
     "[0 127.5]", Encoding::raw, 255, roundedIndex, "", 36},
    {"Indexed8DecodeThird", "[/Indexed /DeviceRGB 5 <FF000000FF000000FFFFFF00808080102030>]", 1, 8, "[0 85]",
     Encoding::raw, 255, roundedIndex, "", 96},
    {"IccGrayAlternate", "[/ICCBased 5 0 R]", 1, 8, "", Encoding::raw, 0, exact, bogusGrayProfile},
    {"IccRgbAlternate", "[/ICCBased 5 0 R]", 3, 8, "", Encoding::raw, 0, exact, bogusRgbProfile},
    {"IccRgbNoAlternate", "[/ICCBased 5 0 R]", 3, 8, "", Encoding::raw, 0, exact, bogusRgbProfileNoAlternate},
    {"CalGray8", "[/CalGray << /WhitePoint [0.9505 1 1.089] >>]", 1, 8, "", Encoding::raw, 0, exact, ""},
    {"CalRgb8", "[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]", 3, 8, "", Encoding::raw, 0, exact, ""},
    {"SeparationToRgb",
     "[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.2 0.4 0.9] /N 1 >>]",
     1, 8, "", Encoding::raw, 2, tintRounding, ""},
    {"SeparationToCmyk",
     "[/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0.2 0.4 0.9 0] /N 1 "
     ">>]",
     1, 4, "", Encoding::raw, 100, cmykFormula, ""},
    {"IndexedGray8", "[/Indexed /DeviceGray 3 <00408040>]", 1, 8, "", Encoding::raw, 0, exact, ""},
    {"IndexedCmyk8", "[/Indexed /DeviceCMYK 2 <00000000FF0000000000FF00>]", 1, 8, "", Encoding::raw, 100,
     cmykFormula, ""},
    {"Gray16Decode", "/DeviceGray", 1, 16, "[1 0]", Encoding::raw, 0, exact, ""},
    {"Cmyk8Decode", "/DeviceCMYK", 4, 8, "[1 0 1 0 1 0 1 0]", Encoding::raw, 100, cmykFormula, ""},
    {"DctGray", "/DeviceGray", 1, 8, "", Encoding::dct, 3, fastIdct, ""},
    {"DctRgb", "/DeviceRGB", 3, 8, "", Encoding::dct, 24, plainUpsampling, ""},
    {"DctRgbFullChroma", "/DeviceRGB", 3, 8, "", Encoding::dctSampled1x1, 6, fastIdct, ""},
    {"FlatePngGray1", "/DeviceGray", 1, 1, "", Encoding::flatePng, 0, exact, ""},
    {"FlatePngGray4", "/DeviceGray", 1, 4, "", Encoding::flatePng, 0, exact, ""},
    {"FlatePngGray8", "/DeviceGray", 1, 8, "", Encoding::flatePng, 0, exact, ""},
    {"FlatePngRgb8", "/DeviceRGB", 3, 8, "", Encoding::flatePng, 0, exact, ""},
    {"FlatePngRgb16", "/DeviceRGB", 3, 16, "", Encoding::flatePng, 0, exact, ""},
    {"FlateTiffGray4", "/DeviceGray", 1, 4, "", Encoding::flateTiff, 0, exact, ""},
    {"FlateTiffRgb8", "/DeviceRGB", 3, 8, "", Encoding::flateTiff, 0, exact, ""},
    {"FlateTiffRgb16", "/DeviceRGB", 3, 16, "", Encoding::flateTiff, 0, exact, ""},
};

bool isDct(Encoding e) { return e == Encoding::dct || e == Encoding::dctSampled1x1; }

// Sample values: scattered over the whole range for the lossless encodings (every value of
// the shallow depths appears), smooth for the lossy one.
std::vector<unsigned> makeSamples(const SampleCase& c) {
  // One unsigned per component, unpacked, row by row with the components of a pixel side by side.
  // The encoders below index it the same way.
  std::vector<unsigned> s((size_t)imageWidth * imageHeight * c.comps);
  unsigned maxVal = (1u << c.bits) - 1;
  for (int y = 0; y < imageHeight; ++y) {
    for (int x = 0; x < imageWidth; ++x) {
      for (int k = 0; k < c.comps; ++k) {
        unsigned v;
        if (isDct(c.encoding)) {
          // The wave stays between 18 and 238, so the value is positive before the cast and fits
          // in 8 bits.
          v = (unsigned)(128 + 110 * std::sin(x / 6.0 + k) * std::cos(y / 5.0 - k));
        } else {
          // The hash uses unsigned arithmetic that wraps, and no random source, so each run gets
          // the same samples. The measured counts in the reasons and the table depend on these
          // exact values; changing a constant here means measuring them again.
          unsigned h = (unsigned)(x * 73856093u) ^ (unsigned)(y * 19349663u) ^ (unsigned)(k * 83492791u);
          h ^= h >> 13;
          h *= 0x5bd1e995u;
          h ^= h >> 15;
          // The first row is a ramp from 0 to the largest value, so both ends of the range are
          // present: at 4 bits, x = 18 gives 18 * 15 / 36 = 7 and x = 36 gives 15. The other rows
          // take the low bits of the hash.
          v = y == 0 ? (unsigned)(x * (unsigned long long)maxVal / (imageWidth - 1)) : h & maxVal;
        }
        s[((size_t)y * imageWidth + x) * c.comps + k] = v;
      }
    }
  }
  return s;
}

// PDF image rows start on a byte boundary, so the bit count is rounded up. A 1-bit gray row has 37
// bits and takes 5 bytes, the last 3 bits being padding.
int rowBytes(const SampleCase& c) { return (imageWidth * c.comps * c.bits + 7) / 8; }

// Writes the samples with the highest bit first, as PDF expects: the 4-bit samples 10 and 3 become
// the byte A3, and a 16-bit sample comes out with its high byte first. The row starts as zeros
// because bits are only ever set, which also leaves the padding zero.
std::vector<unsigned char> packRow(const SampleCase& c, const unsigned* samples) {
  std::vector<unsigned char> row(rowBytes(c), 0);
  int n = imageWidth * c.comps;
  long long bit = 0;
  for (int i = 0; i < n; ++i) {
    for (int b = c.bits - 1; b >= 0; --b, ++bit) {
      if ((samples[i] >> b) & 1) row[bit >> 3] |= (unsigned char)(0x80 >> (bit & 7));
    }
  }
  return row;
}

// The PNG Paeth predictor picks whichever of left (a), up (b) and upper left (c) is nearest to a +
// b - c. For 10, 20 and 15 the estimate is 15 and c wins. Ties go to left, then up; a decoder
// breaks them in that order, so the order of the tests matters.
int paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// PNG rows, the filter type changing from row to row (the predictor value 15 lets every row
// choose).
std::vector<unsigned char> pngEncode(const SampleCase& c, const std::vector<unsigned>& samples) {
  // PNG filters work on bytes, not samples. The distance to the left neighbour is a whole pixel in
  // bytes, but at least 1: 1 for 1-bit gray, 6 for 16-bit RGB.
  int bpp = (c.comps * c.bits + 7) / 8;
  int n = rowBytes(c);
  // The row above the first one counts as all zeros.
  std::vector<unsigned char> out, prev(n, 0);
  for (int y = 0; y < imageHeight; ++y) {
    std::vector<unsigned char> row = packRow(c, &samples[(size_t)y * imageWidth * c.comps]);
    // The types 0 to 4 take turns, so over 23 rows each is used at least four times.
    int type = y % 5;
    out.push_back((unsigned char)type);
    for (int i = 0; i < n; ++i) {
      // Neighbours come from the unfiltered rows, because these are what a decoder has rebuilt by
      // the time it reaches this byte.
      int left = i >= bpp ? row[i - bpp] : 0, up = prev[i], upLeft = i >= bpp ? prev[i - bpp] : 0;
      int predicted = type == 1   ? left
                      : type == 2 ? up
                      : type == 3 ? (left + up) / 2
                      : type == 4 ? paeth(left, up, upLeft)
                                  : 0;
      // The difference is kept modulo 256: a byte of 5 predicted as 10 is stored as 251, and the
      // decoder's addition wraps back to 5.
      out.push_back((unsigned char)(row[i] - predicted));
    }
    prev = row;
  }
  return out;
}

// TIFF predictor 2: each sample minus the same component of the pixel to its left.
std::vector<unsigned char> tiffEncode(const SampleCase& c, const std::vector<unsigned>& samples) {
  std::vector<unsigned char> out;
  // Differences wrap at the sample's depth, not at a byte: at 4 bits, 3 minus 5 is stored as 14.
  unsigned mask = (1u << c.bits) - 1;
  for (int y = 0; y < imageHeight; ++y) {
    const unsigned* in = &samples[(size_t)y * imageWidth * c.comps];
    std::vector<unsigned> diff(imageWidth * c.comps);
    for (int i = 0; i < imageWidth * c.comps; ++i)
      diff[i] = (in[i] - (i >= c.comps ? in[i - c.comps] : 0)) & mask;
    // Packing comes after the subtraction, so the predictor works on whole samples even where
    // several share a byte or one spans two.
    std::vector<unsigned char> row = packRow(c, diff.data());
    out.insert(out.end(), row.begin(), row.end());
  }
  return out;
}

// compressBound gives room for the worst case. compress2 takes that capacity in size and leaves
// the real length there, to which the buffer is then cut. Calls inside this namespace find this
// function before zlib's own of the same name.
std::vector<unsigned char> deflate(const std::vector<unsigned char>& data) {
  uLongf size = compressBound(data.size());
  std::vector<unsigned char> out(size);
  compress2(out.data(), &size, data.data(), data.size(), 9);
  out.resize(size);
  return out;
}

// A file that cannot be opened gives an empty string, which dctEncode passes on as a failure.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// JPEG data from cjpeg over a PNM of the samples; empty when cjpeg is missing.
std::string dctEncode(const SampleCase& c, const std::vector<unsigned>& samples) {
  // One component is written as a gray PNM and otherwise as RGB, with 255 as the largest value and
  // one byte per sample, so only 8-bit cases of 1 or 3 components can use this.
  std::string pnm = processTempPath("dct") + (c.comps == 1 ? ".pgm" : ".ppm");
  std::string jpg = processTempPath("dct") + ".jpg";
  {
    // The stream lives in its own block so that it is flushed and closed before cjpeg reads the
    // file.
    std::ofstream out(pnm, std::ios::binary);
    out << (c.comps == 1 ? "P5" : "P6") << "\n" << imageWidth << " " << imageHeight << "\n255\n";
    for (unsigned v : samples) out.put((char)v);
  }
  // Left to itself, cjpeg halves the chroma of colour images in both directions. The 1x1 option
  // turns that off, which leaves the inverse DCT as the main difference between the renderers.
  std::string sampling = c.encoding == Encoding::dctSampled1x1 ? " -sample 1x1" : "";
  std::string command = "cjpeg -quality 85" + sampling + " '" + pnm + "' > '" + jpg + "' 2>/dev/null";
  std::string data = system(command.c_str()) == 0 ? readFile(jpg) : std::string();
  remove(pnm.c_str());
  remove(jpg.c_str());
  return data;
}

// The fixture file, or "" when an outside encoder it needs is missing.
std::string makeFixture(const SampleCase& c) {
  std::vector<unsigned> samples = makeSamples(c);
  std::string data, filter;
  switch (c.encoding) {
    case Encoding::raw:
      for (int y = 0; y < imageHeight; ++y) {
        // Each row is packed on its own, so the padding falls at the end of each row and not only
        // at the end of the image.
        std::vector<unsigned char> row = packRow(c, &samples[(size_t)y * imageWidth * c.comps]);
        data.append(row.begin(), row.end());
      }
      break;
    case Encoding::flatePng:
    case Encoding::flateTiff: {
      std::vector<unsigned char> encoded =
          c.encoding == Encoding::flatePng ? pngEncode(c, samples) : tiffEncode(c, samples);
      std::vector<unsigned char> packed = deflate(encoded);
      data.assign(packed.begin(), packed.end());
      // Colors, BitsPerComponent and Columns must describe the rows the encoder produced; with
      // other values the decoder would split the data at the wrong places.
      filter = " /Filter /FlateDecode /DecodeParms << /Predictor " +
               std::string(c.encoding == Encoding::flatePng ? "15" : "2") + " /Colors " +
               std::to_string(c.comps) + " /BitsPerComponent " + std::to_string(c.bits) + " /Columns " +
               std::to_string(imageWidth) + " >>";
      break;
    }
    case Encoding::dct:
    case Encoding::dctSampled1x1:
      data = dctEncode(c, samples);
      // An empty result travels up to the test, which then skips the case.
      if (data.empty()) return std::string();
      filter = " /Filter /DCTDecode";
      break;
  }
  std::string size = std::to_string(imageWidth) + " " + std::to_string(imageHeight);
  // An image fills the unit square, so this matrix stretches it to 37 by 23 points. The MediaBox
  // below has the same size, which puts one sample on one pixel at 72 dpi, as captureOurPageImage
  // requires.
  std::string content =
      "q " + std::to_string(imageWidth) + " 0 0 " + std::to_string(imageHeight) + " 0 0 cm /Im Do Q";
  std::string decode = *c.decode ? std::string(" /Decode ") + c.decode : std::string();
  // The position in this list is the object number that the references use, counted from 1. An
  // unused object 5 is therefore filled with null, so that the page content remains object 6.
  std::vector<std::string> bodies = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + size +
          "] /Resources << /XObject << /Im 4 0 R >> >> /Contents 6 0 R >>",
      "<< /Type /XObject /Subtype /Image /Width " + std::to_string(imageWidth) + " /Height " +
          std::to_string(imageHeight) + " /ColorSpace " + c.colorSpace + " /BitsPerComponent " +
          std::to_string(c.bits) + decode + filter + " /Length " + std::to_string(data.size()) +
          " >>\nstream\n" + data + "\nendstream",
      *c.extraObject ? std::string(c.extraObject) : std::string("null"),
      streamObject(content),
  };
  return makePdf(bodies);
}

class ImageSamplesPeerTest : public testing::TestWithParam<SampleCase> {
protected:
  void SetUp() override { errorCallback = silenceEngineErrors; }
  void TearDown() override { errorCallback = nullptr; }
};

TEST_P(ImageSamplesPeerTest, SamplesEqualThePeersPixels) {
  const SampleCase& c = GetParam();
  // The peer is asked for before the fixture is made, so no outside encoder runs for a case that
  // would be skipped anyway.
  if (!peerAvailable()) GTEST_SKIP() << "mutool is missing";
  std::string pdf = makeFixture(c);
  if (pdf.empty()) GTEST_SKIP() << "cjpeg is missing";
  TempFile file(pdf);
  OurPageImage ours = captureOurPageImage(file.path, 1);
  int w = 0, h = 0;
  std::vector<unsigned char> peer;
  // No resolution is passed, so the peer uses the default of 72 dpi, the one at which the
  // fixture's page matches its image.
  bool peerOk = renderPeerPage(file.path, 1, &w, &h, &peer);
  ASSERT_TRUE(ours.ok) << ours.why;
  ASSERT_TRUE(peerOk) << "mutool made no image";
  SampleDifference d = compareSamples(ours.width, ours.height, ours.rgb, w, h, peer);
  // This must stop the case, because the differences of images of unequal size are left at 0 and
  // would pass the limits below.
  ASSERT_TRUE(d.sameSize) << ours.width << "x" << ours.height << " against " << w << "x" << h;
  RecordProperty("maxDiff", d.maxDiff);
  RecordProperty("meanDiff", std::to_string(d.meanDiff));
  printf("image samples %s: max %d mean %.4f over1 %lld\n", c.name, d.maxDiff, d.meanDiff, d.overOne);
  EXPECT_LE(d.maxDiff, c.maxDiff) << c.reason << "; mean " << d.meanDiff;
  // Only the cases that set a count are held to it; it bounds the components that are off by more
  // than 1.
  if (c.maxDiffering >= 0) EXPECT_LE(d.overOne, c.maxDiffering) << c.reason;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ImageSamplesPeerTest, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<SampleCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
