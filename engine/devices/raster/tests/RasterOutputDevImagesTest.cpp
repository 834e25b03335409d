// Images and masks of the raster device: the row sources and their conversions, which images
// are drawn at all, the keys of the image cache, and pages with masked, soft-masked and inline
// images.
#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/colorspace/GfxImageColorTable.h"
#include "engine/content/font/GfxFont.h"
#include "engine/content/graphics/GfxGraphicsState.h"
#include "engine/content/graphics/GfxImageXObject.h"
#include "engine/core/cache/RasterImageCache.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/stream/ImageSampleReader.h"
#include "engine/core/stream/Stream.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/devices/raster/tests/RasterDeviceTestSupport.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/RasterRowConverters.h"
#include "tests/support/GfxTestSupport.h"
#include "tests/support/PdfFixture.h"
#include "tests/support/TestTempDir.h"

using namespace rastertest;

namespace {

const unsigned char whiteImages[3] = {255, 255, 255};

// A colour table of a space written in PDF syntax.
std::unique_ptr<GfxImageColorTable, void (*)(GfxImageColorTable*)> table(const std::string& space, int bits,
                                                                         const char* decode = nullptr) {
  gfxtest::ensureEngine();
  PdfObject s;
  if (space == "ICCBased") {
    // [/ICCBased stream]: the stream (with N and Alternate) cannot be written inline.
    s.makeArray(nullptr);
    PdfObject name, profile = gfxtest::makeStream("<< /N 3 /Alternate /DeviceRGB >>", "not a profile");
    s.getArray()->add(name.makeName("ICCBased"));
    s.getArray()->add(&profile);
  } else {
    s = gfxtest::parseObject(space);
  }
  GfxColorSpace* cs = GfxColorSpace::parse(&s, nullptr, 0);
  s.release();
  PdfObject d;
  if (decode) d = gfxtest::parseObject(decode);
  GfxImageColorTable* t = new GfxImageColorTable(bits, decode ? &d : nullptr, cs);
  d.release();
  return {t, [](GfxImageColorTable* p) { sharedDecRef(p); }};
}

// The samples of an image as its row sources read them.
struct Samples {
  PdfObject stream;
  std::unique_ptr<ImageSampleReader> reader;
  Samples(const std::string& data, int width, int comps, int bits) {
    stream = gfxtest::makeStream("", data);
    reader.reset(new ImageSampleReader(stream.getStream(), width, comps, bits));
    stream.getStream()->reset();
  }
  ~Samples() {
    reader.reset();
    stream.release();
  }
};

std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s += (char)b;
  return s;
}

}  // namespace

TEST(RasterOutputDevImages, DirectConversionsNeedEightBitsAndPlainOrInvertedDecodes) {
  struct Case {
    const char* space;
    int bits;
    const char* decode;
    RasterPixelMode mode;
    DirectConversion expected;
  } cases[] = {
      {"/DeviceRGB", 8, nullptr, rgb8, directRgb},
      {"/DeviceRGB", 8, "[1 0 1 0 1 0]", rgb8, directInvertedRgb},
      {"/DeviceRGB", 8, "[0 1 0 1 0 0.5]", rgb8, directNone},
      {"/DeviceRGB", 8, "[1 0 0 1 1 0]", mono8, directNone},
      {"/DeviceRGB", 16, nullptr, rgb8, directNone},
      {"/DeviceCMYK", 8, nullptr, mono8, directCmyk},
      {"/DeviceCMYK", 8, "[1 0 1 0 1 0 1 0]", bgr8, directInvertedCmyk},
      {"[/CalRGB << /WhitePoint [0.95 1 1.09] >>]", 8, nullptr, mono1, directRgb},
      {"ICCBased", 8, nullptr, rgb8, directRgb},
      {"/DeviceGray", 8, nullptr, rgb8, directNone},
      {"[/Lab << /WhitePoint [0.95 1 1.09] >>]", 8, nullptr, rgb8, directNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.space) + " " + (c.decode ? c.decode : ""));
    auto t = table(c.space, c.bits, c.decode);
    ASSERT_TRUE(t->isValid);
    EXPECT_EQ(RasterOutputDev::directConversionFor(t.get(), c.mode), c.expected);
  }
}

TEST(RasterOutputDevImages, ImageRowsThroughDirectConversionsLookupsAndTheColourTable) {
  // Decode [1 0] on RGB: every byte complemented.
  {
    auto t = table("/DeviceRGB", 8, "[1 0 1 0 1 0]");
    Samples s(bytes({10, 20, 30, 200, 0, 255}), 2, 3, 8);
    ImageRowData d = {s.reader.get(),
                      t.get(),
                      nullptr,
                      nullptr,
                      rgb8,
                      2,
                      1,
                      0,
                      RasterOutputDev::directConversionFor(t.get(), rgb8)};
    unsigned char out[6];
    ASSERT_TRUE(RasterOutputDev::imageRow(&d, out, nullptr));
    EXPECT_EQ(std::vector<int>(out, out + 6), (std::vector<int>{245, 235, 225, 55, 255, 0}));
  }
  // A Decode array that is neither goes through the colour table: blue at half range.
  {
    auto t = table("/DeviceRGB", 8, "[0 1 0 1 0 0.5]");
    Samples s(bytes({255, 255, 255}), 1, 3, 8);
    ImageRowData d = {s.reader.get(),
                      t.get(),
                      nullptr,
                      nullptr,
                      rgb8,
                      1,
                      1,
                      0,
                      RasterOutputDev::directConversionFor(t.get(), rgb8)};
    unsigned char out[3];
    ASSERT_TRUE(RasterOutputDev::imageRow(&d, out, nullptr));
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[2], 128);
  }
  // CMYK, plain and inverted, on a grey and an RGB device.
  {
    auto t = table("/DeviceCMYK", 8);
    auto inv = table("/DeviceCMYK", 8, "[1 0 1 0 1 0 1 0]");
    std::string px = bytes({0, 200, 40, 10}), flipped = bytes({255, 55, 215, 245});
    unsigned char want[3], wantGrey[1], out[3];
    cmykLineToRGB((const unsigned char*)px.data(), want, 1);
    cmykLineToGray((const unsigned char*)px.data(), wantGrey, 1);
    Samples a(px, 1, 4, 8), b(flipped, 1, 4, 8), c(px, 1, 4, 8);
    ImageRowData da = {a.reader.get(), t.get(), nullptr, nullptr, rgb8, 1, 1, 0, directCmyk};
    ImageRowData db = {b.reader.get(), inv.get(), nullptr, nullptr, rgb8, 1, 1, 0, directInvertedCmyk};
    ImageRowData dc = {c.reader.get(), t.get(), nullptr, nullptr, mono8, 1, 1, 0, directCmyk};
    ASSERT_TRUE(RasterOutputDev::imageRow(&da, out, nullptr));
    EXPECT_EQ(0, memcmp(out, want, 3));
    ASSERT_TRUE(RasterOutputDev::imageRow(&db, out, nullptr));
    EXPECT_EQ(0, memcmp(out, want, 3));
    ASSERT_TRUE(RasterOutputDev::imageRow(&dc, out, nullptr));
    EXPECT_EQ(out[0], wantGrey[0]);
  }
  // One bit of grey on an RGB device: a two-entry lookup, black and white.
  {
    auto t = table("/DeviceGray", 1);
    unsigned char* lookup = RasterOutputDev::makeSampleLookup(t.get(), rgb8);
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(std::vector<int>(lookup, lookup + 6), (std::vector<int>{0, 0, 0, 255, 255, 255}));
    Samples s(bytes({0xA0}), 3, 1, 1);  // 1, 0, 1
    ImageRowData d = {s.reader.get(), t.get(), lookup, nullptr, rgb8, 3, 1, 0, directNone};
    unsigned char out[9];
    ASSERT_TRUE(RasterOutputDev::imageRow(&d, out, nullptr));
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(out[8], 255);
    free(lookup);
  }
  EXPECT_EQ(RasterOutputDev::makeSampleLookup(table("/DeviceRGB", 8).get(), rgb8), nullptr);
}

TEST(RasterOutputDevImages, StencilKeyedAndMaskedRows) {
  // Stencil rows: 1 paints. Without invert a sample of 0 paints, with invert a sample of 1.
  for (int invert = 0; invert < 2; ++invert) {
    Samples s(bytes({0x60}), 4, 1, 1);  // 0 1 1 0
    StencilRowData d = {s.reader.get(), (unsigned char)(invert ? 0 : 1), 4, 1, 0};
    unsigned char line[4];
    ASSERT_TRUE(RasterOutputDev::stencilRow(&d, line));
    std::vector<int> want = invert ? std::vector<int>{0, 1, 1, 0} : std::vector<int>{1, 0, 0, 1};
    EXPECT_EQ(std::vector<int>(line, line + 4), want) << invert;
    EXPECT_FALSE(RasterOutputDev::stencilRow(&d, line));  // no row left
  }
  // Colour-key rows: grey samples 0..10 are transparent, from 11 on opaque.
  {
    auto t = table("/DeviceGray", 8);
    int keys[2] = {0, 10};
    Samples s(bytes({0, 10, 11, 255}), 4, 1, 8);
    ImageRowData d = {s.reader.get(), t.get(), nullptr, keys, mono8, 4, 1, 0, directNone};
    unsigned char colour[4], alpha[4];
    ASSERT_TRUE(RasterOutputDev::keyedImageRow(&d, colour, alpha));
    EXPECT_EQ(std::vector<int>(alpha, alpha + 4), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_EQ(colour[2], 11);
  }
  // Masked rows: alpha from the mask bitmap's row, bits (mono1) or bytes (mono8).
  {
    auto t = table("/DeviceGray", 8);
    RasterBitmap bits(10, 2, 1, mono1, false, true);
    memset(bits.data, 0, (size_t)bits.rowSize * 2);
    bits.row(1)[0] = 0x81;  // pixels 0 and 7 of row 1
    bits.row(1)[1] = 0x40;  // pixel 9
    Samples s(std::string(20, '\x7f'), 10, 1, 8);
    MaskedImageRowData d = {
        {s.reader.get(), t.get(), nullptr, nullptr, mono8, 10, 2, 0, directNone}, &bits, 1};
    unsigned char colour[10], alpha[10];
    ASSERT_TRUE(RasterOutputDev::maskedImageRow(&d, colour, alpha));
    EXPECT_EQ(alpha[0], 0);
    ASSERT_TRUE(RasterOutputDev::maskedImageRow(&d, colour, alpha));
    EXPECT_EQ(std::vector<int>(alpha, alpha + 10), (std::vector<int>{255, 0, 0, 0, 0, 0, 0, 255, 0, 255}));
    RasterBitmap bytesMask(3, 1, 1, mono8, false, true);
    memcpy(bytesMask.data, "\x00\x80\xff", 3);
    Samples s8(std::string(3, '\x7f'), 3, 1, 8);
    MaskedImageRowData d8 = {
        {s8.reader.get(), t.get(), nullptr, nullptr, mono8, 3, 1, 0, directNone}, &bytesMask, 8};
    ASSERT_TRUE(RasterOutputDev::maskedImageRow(&d8, colour, alpha));
    EXPECT_EQ(std::vector<int>(alpha, alpha + 3), (std::vector<int>{0, 128, 255}));
  }
  // Data that ends early: no row, nothing written.
  {
    auto t = table("/DeviceGray", 8);
    Samples s(bytes({1, 2, 3}), 4, 1, 8);
    ImageRowData d = {s.reader.get(), t.get(), nullptr, nullptr, mono8, 4, 3, 0, directNone};
    unsigned char colour[4] = {9, 9, 9, 9};
    EXPECT_FALSE(RasterOutputDev::imageRow(&d, colour, nullptr));
    EXPECT_EQ(colour[0], 9);
    EXPECT_EQ(d.y, 0);
  }
}

TEST(RasterOutputDevImages, LargeJPXImagesAreRefusedBeforeDecoding) {
  gfxtest::ensureEngine();
  auto rgb = table("/DeviceRGB", 8);
  auto grey = table("/DeviceGray", 8);
  RasterOutputDev dev(rgb8, whiteImages, true, true);
  struct Case {
    int compression, w, h;
    bool inlineImage, imageMask;
    int maskCompression, maskW, maskH;
    bool accepted;
  } cases[] = {
      {4, 6000, 6000, false, false, 0, 0, 0, false},  // 108 million samples
      {4, 4000, 4000, false, false, 0, 0, 0, true},
      {2, 60000, 60000, false, false, 0, 0, 0, true},      // DCT: any size
      {4, 6000, 6000, true, false, 0, 0, 0, true},         // inline
      {4, 60000, 6000, false, true, 0, 0, 0, true},        // stencil mask
      {2, 100, 100, false, false, 4, 20000, 6000, false},  // its JPX soft mask alone
      {2, 100, 100, false, false, 4, 2000, 600, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    GfxImageXObject image(nullptr), mask(nullptr);
    image.compression = c.compression;
    image.width = c.w;
    image.height = c.h;
    image.inlineImage = c.inlineImage;
    image.imageMask = c.imageMask;
    image.colorTable = c.imageMask ? nullptr : rgb.get();
    if (c.maskW) {
      mask.compression = c.maskCompression;
      mask.width = c.maskW;
      mask.height = c.maskH;
      mask.colorTable = grey.get();
      image.hasSoftMask = 1;
      image.mask = &mask;
    }
    EXPECT_EQ(dev.acceptImage(nullptr, &image), c.accepted);
    image.colorTable = nullptr;  // the tables belong to the test
    image.mask = nullptr;
    mask.colorTable = nullptr;
  }
}

TEST(RasterOutputDevImages, CacheKeysAreUniquePerDocumentObject) {
  PdfObject ref;
  ref.makeRef(12, 0);
  int key = 0;
  ASSERT_TRUE(RasterOutputDev::imageKey(&ref, rgb8 + 16, &key));
  EXPECT_EQ(key, 3090);
  ASSERT_TRUE(RasterOutputDev::imageKey(&ref, rgb8, &key));
  EXPECT_EQ(key, 3074);
  PdfObject mask;
  mask.makeRef(13, 0);
  ASSERT_TRUE(RasterOutputDev::imageKey(&mask, 1, &key));
  EXPECT_EQ(key, 3329);
  // Images without a document object of their own, and numbers the key cannot hold, are not
  // cached: two such images would share one key.
  PdfObject direct = gfxtest::makeStream("", "abc");
  EXPECT_FALSE(RasterOutputDev::imageKey(&direct, 2, &key));
  direct.release();
  PdfObject held;
  held.makeXPDObj(nullptr);
  EXPECT_FALSE(RasterOutputDev::imageKey(&held, 2, &key));  // no writer layer to ask
  PdfObject huge;
  huge.makeRef(INT_MAX / 200, 0);
  EXPECT_FALSE(RasterOutputDev::imageKey(&huge, 2, &key));
  // An object the writers hold stands for the document object it was loaded from.
  XPDObjOrigRefFunc saved = xpdObjOrigRefHook;
  xpdObjOrigRefHook = [](XPDObj*, PdfRef* r) {
    r->num = 7;
    r->gen = 0;
    return true;
  };
  ASSERT_TRUE(RasterOutputDev::imageKey(&held, 2, &key));
  EXPECT_EQ(key, 7 * 256 + 2);
  xpdObjOrigRefHook = saved;
}

namespace {

// An image XObject dictionary and its samples.
std::string imageObject(int w, int h, const std::string& space, int bits, const std::string& samples,
                        const std::string& extra = "") {
  return streamObject("/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " +
                          std::to_string(h) + " /ColorSpace " + space + " /BitsPerComponent " +
                          std::to_string(bits) + " " + extra,
                      samples);
}

std::string repeatUnit(const std::string& unit, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

// n RGB pixels of one colour.
std::string rgbPixels(int r, int g, int b, int n) { return repeatUnit(bytes({r, g, b}), n); }

}  // namespace

TEST(RasterOutputDevImages, InlineImagesAreReadWholeInsideAndOutsideTheClip) {
  // Three inline images, one inside the clip, one outside it, one outside the page; each is
  // followed by a fill that needs the content after its data.
  std::string red = rgbPixels(255, 0, 0, 16);
  std::string content =
      "q 0 0 50 100 re W n\n"
      "q 40 0 0 40 5 55 cm BI /W 4 /H 4 /CS /RGB /BPC 8 ID " +
      red +
      "\nEI Q\n"
      "0 0 1 rg 5 5 10 10 re f\n"
      "q 40 0 0 40 55 55 cm BI /W 4 /H 4 /CS /RGB /BPC 8 ID " +
      red +
      "\nEI Q\n"
      "0 1 0 rg 20 5 10 10 re f\n"
      "q 40 0 0 40 -500 -500 cm BI /W 4 /H 4 /CS /RGB /BPC 8 ID " +
      red +
      "\nEI Q\n"
      "Q 0 0 0 rg 70 5 10 10 re f\n";
  auto page = render(onePage(content));
  ASSERT_TRUE(page);
  EXPECT_EQ(pixel(*page, 25, 25), (Rgb{255, 0, 0}));      // inside the clip
  EXPECT_EQ(pixel(*page, 75, 25), (Rgb{255, 255, 255}));  // clipped away
  EXPECT_EQ(pixel(*page, 10, 90), (Rgb{0, 0, 255}));
  EXPECT_EQ(pixel(*page, 25, 90), (Rgb{0, 255, 0}));
  EXPECT_EQ(pixel(*page, 75, 90), (Rgb{0, 0, 0}));
}

TEST(RasterOutputDevImages, StencilMasksSmallerAndLargerThanTheirImages) {
  // A red 2 x 2 image with a 4 x 4 mask (finer: through a soft mask) and a blue 4 x 4 image
  // with a 2 x 2 mask (a mask bitmap of the image's size). Mask samples of 0 show the image:
  // the left half of each.
  std::string fine = repeatUnit("\x30", 4);  // 0011 in each row
  std::string coarse = bytes({0x40, 0x40});  // 01 in each row
  std::string content = "q 40 0 0 40 5 55 cm /A Do Q q 40 0 0 40 55 55 cm /B Do Q";
  std::vector<std::string> extra = {
      imageObject(2, 2, "/DeviceRGB", 8, rgbPixels(255, 0, 0, 4), "/Mask 7 0 R"),
      imageObject(4, 4, "/DeviceRGB", 8, rgbPixels(0, 0, 255, 16), "/Mask 8 0 R"),
      streamObject("/Type /XObject /Subtype /Image /Width 4 /Height 4 /ImageMask true", fine),
      streamObject("/Type /XObject /Subtype /Image /Width 2 /Height 2 /ImageMask true", coarse)};
  auto page = render(onePage(content, "<< /XObject << /A 5 0 R /B 6 0 R >> >>", 100, 100, extra));
  ASSERT_TRUE(page);
  EXPECT_EQ(pixel(*page, 15, 25), (Rgb{255, 0, 0}));
  EXPECT_EQ(pixel(*page, 35, 25), (Rgb{255, 255, 255}));
  EXPECT_EQ(pixel(*page, 65, 25), (Rgb{0, 0, 255}));
  EXPECT_EQ(pixel(*page, 85, 25), (Rgb{255, 255, 255}));
}

// The reduced-copy roads draw an image whether or not the document's image cache keeps the
// copy: a page comes out byte for byte the same with the cache as without it, for a picture
// drawn smaller and larger than its samples under a soft mask, under a colour key and under a
// stencil mask.
TEST(RasterOutputDevImages, PagesAreTheSameWithAndWithoutTheImageCache) {
  const int w = 200, h = 76;
  std::string grey, rgb, alpha, stencil;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      bool outline = x % 5 == 0 || y % 7 == 0;  // one-sample outlines, as of keys
      grey += (char)(outline ? 40 : 200 + (x + y) % 40);
      rgb += bytes({outline ? 40 : 220, (x * 3) % 256, (y * 3) % 256});
      alpha += (char)(x < 20 ? 0 : x < 40 ? 128 : 255);
    }
    for (int i = 0; i < w / 8; ++i) stencil += (char)(y < h / 2 ? 0x0f : 0xf0);
  }
  std::string sizes = "/Width " + std::to_string(w) + " /Height " + std::to_string(h);
  std::vector<std::string> extra = {
      imageObject(w, h, "/DeviceGray", 8, grey, "/SMask 6 0 R"), imageObject(w, h, "/DeviceGray", 8, alpha),
      imageObject(w, h, "/DeviceRGB", 8, rgb, "/Mask [30 50 0 255 0 255]"),
      imageObject(w, h, "/DeviceRGB", 8, rgb, "/Mask 9 0 R"),
      streamObject("/Type /XObject /Subtype /Image /ImageMask true " + sizes, stencil)};
  std::string resources = "<< /XObject << /S 5 0 R /K 7 0 R /M 8 0 R >> >>";
  TestTempDir dir;
  static std::string cacheDir;
  cacheDir = dir.path();
  for (const char* content : {"q 150 0 0 57 5.3 5.6 cm /S Do Q", "q 312 0 0 118.5 5.3 5.6 cm /S Do Q",
                              "q 150 0 0 57 5.3 5.6 cm /K Do Q", "q 150 0 0 57 5.3 5.6 cm /M Do Q"}) {
    SCOPED_TRACE(content);
    std::string pdf = onePage(content, resources, 330, 130, extra);
    auto plain = render(pdf);
    RenderOptions cached;
    cached.setUp = [](RasterOutputDev* d) { d->imageCache = new RasterImageCache(cacheDir.c_str(), 0); };
    auto kept = render(pdf, cached);
    ASSERT_TRUE(plain && kept);
    ASSERT_EQ(plain->width, kept->width);
    ASSERT_EQ(plain->height, kept->height);
    int differ = 0;
    for (int y = 0; y < plain->height; ++y) {
      for (int x = 0; x < plain->width; ++x) differ += !(pixel(*plain, x, y) == pixel(*kept, x, y));
    }
    EXPECT_EQ(differ, 0);
    EXPECT_FALSE(pixel(*plain, 100, 100) == (Rgb{255, 255, 255}));  // the picture is there
  }
}

TEST(RasterOutputDevImages, SmallImageWithASoftMaskOfItsOwnSize) {
  // 16 x 16 red with a 1-bit soft mask of the same size: alpha 255 where the mask is 1 (left
  // half), 0 where it is 0.
  std::string mask = repeatUnit(bytes({0xff, 0x00}), 16);
  std::vector<std::string> extra = {
      imageObject(16, 16, "/DeviceRGB", 8, rgbPixels(255, 0, 0, 256), "/SMask 6 0 R"),
      imageObject(16, 16, "/DeviceGray", 1, mask)};
  auto page =
      render(onePage("q 64 0 0 64 10 10 cm /I Do Q", "<< /XObject << /I 5 0 R >> >>", 100, 100, extra));
  ASSERT_TRUE(page);
  EXPECT_EQ(pixel(*page, 20, 50), (Rgb{255, 0, 0}));
  EXPECT_EQ(pixel(*page, 60, 50), (Rgb{255, 255, 255}));
}

namespace {

// Records the rasterizer's soft mask and matte around each soft-masked image.
class SoftMaskProbe : public RasterOutputDev {
public:
  SoftMaskProbe() : RasterOutputDev(rgb8, whiteImages, true, true) {}
  std::vector<RasterBitmap*> before, after;
  std::vector<int> matteAfter;
  void drawImageWithSoftMask(GfxGraphicsState* state, PdfObject* stream, int width, int height,
                             GfxImageColorTable* colorMap, PdfObject* maskStream, int maskWidth,
                             int maskHeight, GfxImageColorTable* maskColorMap,
                             GfxColorValue* matte) override {
    before.push_back(getRasterizer()->state->softMask);
    RasterOutputDev::drawImageWithSoftMask(state, stream, width, height, colorMap, maskStream, maskWidth,
                                           maskHeight, maskColorMap, matte);
    after.push_back(getRasterizer()->state->softMask);
    matteAfter.push_back(getRasterizer()->state->hasMatte);
  }
};

int alwaysAbort(void*) { return 1; }

}  // namespace

TEST(RasterOutputDevImages, SoftMaskedImagesLeaveTheSoftMaskAsTheyFoundIt) {
  TestTempDir dir;
  std::vector<std::string> extra = {
      imageObject(40, 40, "/DeviceRGB", 8, rgbPixels(0, 255, 0, 1600), "/SMask 6 0 R"),
      imageObject(40, 40, "/DeviceGray", 8, std::string(1600, '\x80'), "/Matte [1 1 1]"),
      // An ExtGState with a luminosity soft mask (a white square) for the second run.
      "<< /Type /ExtGState /SMask << /Type /Mask /S /Luminosity /G 8 0 R >> >>",
      streamObject(
          "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency /CS /DeviceGray >>",
          "1 g 0 0 100 100 re f")};
  std::string resources = "<< /XObject << /I 5 0 R >> /ExtGState << /M 7 0 R >> >>";
  // With the image cache in use and an abort asked for, the image is skipped, and neither its
  // soft mask nor its matte stays.
  {
    SoftMaskProbe probe;
    RenderOptions options;
    options.device = &probe;
    static std::string cacheDir;
    cacheDir = dir.path();
    options.setUp = [](RasterOutputDev* d) { d->imageCache = new RasterImageCache(cacheDir.c_str(), 0); };
    RenderCancel cancel(alwaysAbort, nullptr);
    options.cancel = &cancel;
    auto page = render(onePage("q 50 0 0 50 10 10 cm /I Do Q", resources, 100, 100, extra), options);
    ASSERT_TRUE(page);
    ASSERT_EQ(probe.after.size(), 1u);
    EXPECT_EQ(probe.after[0], nullptr);
    EXPECT_EQ(probe.matteAfter[0], 0);
  }
  // Inside a graphics state with a soft mask of its own, that mask is back after the image.
  {
    SoftMaskProbe probe;
    RenderOptions options;
    options.device = &probe;
    auto page =
        render(onePage("q /M gs q 50 0 0 50 10 10 cm /I Do Q Q", resources, 100, 100, extra), options);
    ASSERT_TRUE(page);
    ASSERT_EQ(probe.after.size(), 1u);
    EXPECT_NE(probe.before[0], nullptr);
    EXPECT_EQ(probe.after[0], probe.before[0]);
    EXPECT_TRUE(near(pixel(*page, 30, 70), Rgb{128, 255, 128})) << pixel(*page, 30, 70);  // half green
  }
}

TEST(RasterOutputDevImagesTest, PageCancelReachesTheImageRows) {
  // Two operators: the interpreter never polls, so only the device and its rasterizer can
  // notice the abort, within the image's rows.
  std::string pdf = onePage("100 0 0 100 0 0 cm /I Do", "<< /XObject << /I 5 0 R >> >>", 100, 100,
                            {imageObject(100, 100, "/DeviceGray", 8, std::string(100 * 100, '\0'))});
  auto blackRows = [](const RasterBitmap& page) {
    int n = 0;
    for (int y = 0; y < page.height; ++y) n += pixel(page, 50, y) == Rgb{0, 0, 0};
    return n;
  };
  const unsigned char paper[3] = {255, 255, 255};
  RasterOutputDev device(rgb8, paper, true, true);
  RenderOptions options;
  options.device = &device;
  static int polls;
  polls = 0;
  RenderCancel stop([](void*) { return ++polls > 0 ? 1 : 0; }, nullptr);
  options.cancel = &stop;
  auto stopped = render(pdf, options);
  ASSERT_TRUE(stopped);
  EXPECT_GE(polls, 1);
  EXPECT_LT(blackRows(*stopped), 100);
  // The same device draws the next page whole.
  options.cancel = nullptr;
  auto whole = render(pdf, options);
  ASSERT_TRUE(whole);
  EXPECT_EQ(blackRows(*whole), 100);
}

TEST(RasterOutputDevImagesTest, ImagesNamedWithALoneNumberSignAreDrawn) {
  // "#2" is no escape (one hex digit): the name is Im#2 in the resources and in the content.
  for (const char* name : {"Im#2", "Im#232", "I#m"}) {
    std::string pdf = onePage(std::string("100 0 0 100 0 0 cm /") + name + " Do",
                              std::string("<< /XObject << /") + name + " 5 0 R >> >>", 100, 100,
                              {imageObject(2, 2, "/DeviceGray", 8, std::string(4, '\0'))});
    auto page = render(pdf);
    ASSERT_TRUE(page) << name;
    EXPECT_EQ(pixel(*page, 50, 50), (Rgb{0, 0, 0})) << name;
  }
}

// Image data cut short (its stream reports the damage) draws the rows that decoded, on every
// road: the direct colour and lookup roads, the cached road of a soft-masked image, and each
// with and without the image cache.
TEST(RasterOutputDevImages, DamagedImagesDrawTheRowsThatDecoded) {
  const int n = 64;
  std::string rgb, grey, index;
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      rgb += bytes({x * 4, y * 4, 160});
      // A little noise, so that half of the compressed data reaches past the first rows.
      const int noise = (int)(((unsigned)(x * 7 + y * 13) * 2654435761u) >> 30);
      grey += (char)(x * 4 + noise);
      index += (char)((x / 8 + y / 8 + (noise == 3 && x > 16)) % 4);
    }
  }
  auto cutFlate = [](const std::string& data) {
    uLongf size = compressBound((uLong)data.size());
    std::string out(size, '\0');
    EXPECT_EQ(compress2((Bytef*)&out[0], &size, (const Bytef*)data.data(), (uLong)data.size(), 9), Z_OK);
    return out.substr(0, size / 2);
  };
  const std::string flate = " /Filter /FlateDecode";
  std::vector<std::string> extra = {
      imageObject(n, n, "/DeviceRGB", 8, cutFlate(rgb), flate),
      imageObject(n, n, "/DeviceGray", 8, cutFlate(grey), flate),
      imageObject(n, n, "[/Indexed /DeviceRGB 3 <ff0000 00ff00 0000ff ffff00>]", 8, cutFlate(index), flate),
      imageObject(n, n, "/DeviceRGB", 8, cutFlate(rgb), flate + " /SMask 9 0 R"),
      imageObject(n, n, "/DeviceGray", 8, std::string((size_t)n * n, '\xff'))};
  std::string resources = "<< /XObject << /A 5 0 R /B 6 0 R /C 7 0 R /D 8 0 R >> >>";
  std::string pdf = onePage(
      "q 64 0 0 64 4 4 cm /A Do Q q 64 0 0 64 72 4 cm /B Do Q q 64 0 0 64 140 4 cm /C Do Q "
      "q 64 0 0 64 208 4 cm /D Do Q",
      resources, 276, 72, extra);
  TestTempDir dir;
  static std::string cacheDir;
  cacheDir = dir.path();
  RenderOptions cached;
  cached.setUp = [](RasterOutputDev* d) { d->imageCache = new RasterImageCache(cacheDir.c_str(), 0); };
  for (int pass = 0; pass < 3; ++pass) {  // plain, then the cache filled, then read back
    SCOPED_TRACE(pass);
    auto page = pass == 0 ? render(pdf) : render(pdf, cached);
    ASSERT_TRUE(page);
    // Image row 0 (decoded in all four) lies at device row 4; column 8 at 8 past the image's
    // left edge.
    EXPECT_TRUE(near(pixel(*page, 4 + 8, 4), Rgb{32, 0, 160}, 3)) << pixel(*page, 12, 4);
    EXPECT_TRUE(near(pixel(*page, 72 + 40, 4), Rgb{160, 160, 160}, 3)) << pixel(*page, 112, 4);
    EXPECT_TRUE(near(pixel(*page, 140 + 2, 4), Rgb{255, 0, 0}, 3)) << pixel(*page, 142, 4);
    EXPECT_TRUE(near(pixel(*page, 208 + 8, 4), Rgb{32, 0, 160}, 3)) << pixel(*page, 216, 4);
    // The colour image's data reaches row 30: drawn there too.
    EXPECT_TRUE(near(pixel(*page, 4 + 8, 4 + 30), Rgb{32, 120, 160}, 3)) << pixel(*page, 12, 34);
  }
}
