// Images through the GDI+ device: the image cache (decoded once, least recently used first,
// tile grids), the JPX road, mask placement on both Windows-version roads, and what printing
// onto a caller's surface records instead of drawing.
#include <gtest/gtest.h>

#include <openjpeg.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/colorspace/GfxImageColorTable.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/SharedObject.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/stream/ImageSampleReader.h"
#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"
#include "engine/devices/gdiplus/renderer/GdiplsImageCache.h"
#include "engine/devices/gdiplus/arith/GdiplsImageSource.h"
#include "engine/devices/gdiplus/device/GdiplsOutputDev.h"
#include "engine/devices/gdiplus/arith/GdiplsPreferences.h"
#include "engine/devices/gdiplus/renderer/GdiplsRenderer.h"
#include "engine/devices/gdiplus/device/tests/GdiplusDeviceTestSupport.h"
#include "tests/support/PdfFixture.h"

namespace {

const unsigned char kImageWhite[4] = {255, 255, 255, 0};

std::map<int, int> decodes;
void countDecode(int refNum) { ++decodes[refNum]; }

std::string imageStream(const std::string& dict, int w, int h, int bytesPerRow, unsigned char value) {
  return streamObject("/Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " +
                          std::to_string(h) + " " + dict,
                      std::string((size_t)bytesPerRow * h, (char)value));
}

// A memory stream (owning its bytes) of n bytes of value.
MemStream* bytesStream(size_t n, unsigned char value) {
  char* block = (char*)malloc(n);
  memset(block, value, n);
  return new MemStream(block, 0, (int)n, nullptr, true);
}

// Lossless JPEG 2000 of a grey or RGB ramp: a JP2 file, or a bare codestream.
std::vector<unsigned char> encodeJpx(int w, int h, int comps, bool jp2) {
  struct Out {
    std::vector<unsigned char> data;
    size_t pos = 0;
  } out;
  opj_cparameters_t params;
  opj_set_default_encoder_parameters(&params);
  params.tcp_numlayers = 1;
  params.tcp_rates[0] = 0;
  params.cp_disto_alloc = 1;
  params.numresolution = 2;
  std::vector<opj_image_cmptparm_t> parms(comps);
  for (auto& p : parms) {
    memset(&p, 0, sizeof p);
    p.dx = p.dy = 1;
    p.w = w;
    p.h = h;
    p.prec = 8;
  }
  opj_image_t* image = opj_image_create(comps, parms.data(), comps == 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
  image->x1 = w;
  image->y1 = h;
  for (int c = 0; c < comps; ++c)
    for (int i = 0; i < w * h; ++i) image->comps[c].data[i] = (i * (c + 1)) & 255;
  opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  opj_stream_t* s = opj_stream_create(1 << 16, OPJ_FALSE);
  opj_stream_set_user_data(s, &out, nullptr);
  opj_stream_set_write_function(s, [](void* b, OPJ_SIZE_T n, void* u) -> OPJ_SIZE_T {
    Out* o = (Out*)u;
    if (o->pos + n > o->data.size()) o->data.resize(o->pos + n);
    memcpy(o->data.data() + o->pos, b, n);
    o->pos += n;
    return n;
  });
  opj_stream_set_skip_function(s, [](OPJ_OFF_T n, void* u) -> OPJ_OFF_T {
    Out* o = (Out*)u;
    o->pos += (size_t)n;
    if (o->pos > o->data.size()) o->data.resize(o->pos);
    return n;
  });
  opj_stream_set_seek_function(s, [](OPJ_OFF_T n, void* u) -> OPJ_BOOL {
    Out* o = (Out*)u;
    o->pos = (size_t)n;
    if (o->pos > o->data.size()) o->data.resize(o->pos);
    return OPJ_TRUE;
  });
  bool ok = opj_setup_encoder(codec, &params, image) && opj_start_compress(codec, image, s) &&
            opj_encode(codec, s) && opj_end_compress(codec, s);
  opj_stream_destroy(s);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  return ok ? out.data : std::vector<unsigned char>();
}

MemStream* memoryOf(const std::vector<unsigned char>& data) {
  char* block = (char*)malloc(data.size());
  memcpy(block, data.data(), data.size());
  return new MemStream(block, 0, (int)data.size(), nullptr, true);
}

}  // namespace

class GdiplsImageTest : public ::testing::Test {
protected:
  void SetUp() override {
    testEngineSettings();
    createRefCountLock();
    decodes.clear();
  }
};

TEST_F(GdiplsImageTest, EachImageIsDecodedOncePerDocument) {
  // A colour image, a grey image with a soft mask, and a stencil mask large enough to be cached.
  std::string pdf = onePagePdf(
      "q 100 0 0 100 10 10 cm /Im1 Do Q q 100 0 0 100 110 10 cm /Im2 Do Q 1 0 0 rg q 90 0 0 90 10 110 cm "
      "/Im3 Do Q",
      "/XObject << /Im1 5 0 R /Im2 6 0 R /Im3 8 0 R >>",
      {imageStream("/ColorSpace /DeviceRGB /BitsPerComponent 8", 60, 60, 180, 0x80),
       imageStream("/ColorSpace /DeviceGray /BitsPerComponent 8 /SMask 7 0 R", 64, 64, 64, 0x40),
       imageStream("/ColorSpace /DeviceGray /BitsPerComponent 8", 64, 64, 64, 0xC0),
       imageStream("/ImageMask true", 400, 400, 50, 0x0F)},
      220, 220);
  GdiplsOutputDev dev(kImageWhite);
  dev.imageCache->decodeHook = countDecode;
  for (double dpi : {72.0, 150.0}) {
    ASSERT_TRUE(renderFixturePage(pdf, &dev, dpi));
    std::unique_ptr<GdiplsBitmap> page(dev.finishPage());
    ASSERT_NE(page, nullptr);
  }
  std::map<int, int> afterFirst = decodes;
  EXPECT_EQ(afterFirst[5], 1);
  EXPECT_EQ(afterFirst[6], 1);
  EXPECT_EQ(afterFirst[8], 1);
  for (double dpi : {72.0, 150.0}) {
    ASSERT_TRUE(renderFixturePage(pdf, &dev, dpi));
    std::unique_ptr<GdiplsBitmap> page(dev.finishPage());
  }
  EXPECT_EQ(decodes, afterFirst);
}

TEST_F(GdiplsImageTest, TheTwentyFirstEntryEvictsTheLeastRecentlyUsed) {
  GdiplsImageCache cache;
  auto add = [&](int i) {
    GpBitmap* b = nullptr;
    gdip::GdipCreateBitmapFromScan0(4, 4, 0, PixelFormat32bppARGB, nullptr, &b);
    char key[40];
    gdiplsImageKey(key, "img-%d", i);
    cache.insertBitmap(key, b, nullptr);
  };
  for (int i = 0; i < 20; ++i) add(i);
  ASSERT_NE(cache.lookup("img-0"), nullptr);  // now the most recent
  add(20);
  EXPECT_NE(cache.lookup("img-0"), nullptr);
  EXPECT_EQ(cache.lookup("img-1"), nullptr);  // the least recently used went
  EXPECT_NE(cache.lookup("img-20"), nullptr);
  EXPECT_EQ(cache.recency->length, 20);
}

TEST_F(GdiplsImageTest, LargeImagesAreCachedAsTileGrids) {
  std::string bytes = makePdf({"<< /Type /Catalog >>"});
  FixtureTable table(bytes);
  struct Case {
    int w, h, kind, bits, comps;
    int rows, columns;
  } cases[] = {
      {2000, 1500, gfxColorSpaceDeviceRGB, 8, 3, 2, 1},
      {3000, 3000, gfxColorSpaceDeviceRGB, 8, 3, 2, 2},
      {8, 10000000, gfxColorSpaceDeviceGray, 1, 1, 29, 1},  // a byte per row: row bands only
  };
  for (const Case& c : cases) {
    GdiplsImageCache cache;
    long long rowBytes = ((long long)c.w * c.bits * c.comps + 7) / 8;
    std::unique_ptr<MemStream> str(bytesStream((size_t)(rowBytes * c.h), 0x55));
    GfxImageColorTable* table0 =
        new GfxImageColorTable(c.bits, nullptr, GfxColorSpace::getDevice(table.get(), c.kind));
    ImageSampleReader reader(str.get(), c.w, c.comps, c.bits);
    GdiplsImageSource src;
    src.reader = &reader;
    src.colorTable = table0;
    src.lookup = c.comps == 1 ? makeImageLookup(table0, rgb8) : nullptr;
    src.width = c.w;
    src.height = c.h;
    src.rawStream = str.get();
    str->reset();
    const char* key = cache.cacheColorImage(&src, 42);
    ASSERT_NE(key, nullptr) << c.w << " x " << c.h;
    EXPECT_STREQ(key, "img-42");
    GdiplsImageCacheEntry* e = cache.lookup(key);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->tileRows, c.rows) << c.w << " x " << c.h;
    EXPECT_EQ(e->tileColumns, c.columns) << c.w << " x " << c.h;
    EXPECT_EQ(e->bitsPerPixel, c.bits == 1 ? 1 : 24);
    // Tiles cover the image and hold its samples.
    int rowsCovered = 0;
    for (int r = 0; r < e->tileRows; ++r) rowsCovered += e->tile(r * e->tileColumns)->height;
    EXPECT_EQ(rowsCovered, c.h);
    delete[] src.lookup;
    sharedDecRef(table0);
  }
}

TEST_F(GdiplsImageTest, JpxImagesTakeTheirRoadBySize) {
  std::vector<unsigned char> jp2 = encodeJpx(16, 16, 3, true), j2k = encodeJpx(16, 16, 3, false);
  ASSERT_FALSE(jp2.empty());
  struct Case {
    const std::vector<unsigned char>* data;
    int w, h;
    bool gray;
    bool cached;
    int decodes;  // the road decodes only what passes its size test
  } cases[] = {
      {&jp2, 1000, 1000, false, true, 1},   // 3,000,000 bytes
      {&jp2, 2000, 1500, false, false, 0},  // 9,000,000 bytes: the ordinary road
      {&jp2, 2896, 2896, true, true, 1},    // 8,386,816
      {&jp2, 2897, 2897, true, false, 0},
      {&j2k, 100, 100, false, false, 1},  // a bare codestream yields nothing here
  };
  for (const Case& c : cases) {
    GdiplsImageCache cache;
    cache.decodeHook = countDecode;
    decodes.clear();
    std::unique_ptr<MemStream> str(memoryOf(*c.data));
    const char* key = cache.cacheJpxImage(str.get(), 7, c.w, c.h, c.gray);
    EXPECT_EQ(key != nullptr, c.cached) << c.w << " x " << c.h;
    EXPECT_EQ(decodes[7], c.decodes) << c.w << " x " << c.h;
    if (key) {
      GdiplsImageCacheEntry* e = cache.lookup(key);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->width, 16);  // the decoded image's own size
      EXPECT_EQ(e->bitsPerPixel, 24);
      // A second draw finds the entry and decodes nothing.
      EXPECT_STREQ(cache.cacheJpxImage(str.get(), 7, c.w, c.h, c.gray), key);
      EXPECT_EQ(decodes[7], c.decodes);
    }
  }
}

TEST_F(GdiplsImageTest, StencilMasksOnBothWindowsVersionRoads) {
  // A 40 x 40 mask with a 20 x 20 square drawn 2:1 at (20, 20): GDI+ placement and, on
  // Windows 7, software placement into the page bitmap land on the same pixels.
  std::string mask;
  for (int y = 0; y < 40; ++y)
    for (int b = 0; b < 5; ++b) {
      static const unsigned char square[5] = {0, 0x3F, 0xFF, 0xFC, 0};  // samples 10 to 29
      mask += (char)(y >= 10 && y < 30 ? square[b] : 0);
    }
  std::string pdf =
      onePagePdf("0 0 1 rg q 80 0 0 80 20 20 cm /M Do Q", "/XObject << /M 5 0 R >>",
                 {streamObject("/Type /XObject /Subtype /Image /Width 40 /Height 40 /ImageMask true "
                               "/Decode [1 0]",
                               mask)});
  int savedMajor = osMajorVersion, savedMinor = osMinorVersion;
  InkBox boxes[2];
  for (int win7 = 0; win7 < 2; ++win7) {
    osMajorVersion = win7 ? 6 : 10;
    osMinorVersion = win7 ? 1 : 0;
    GdiplsOutputDev dev(kImageWhite);
    ASSERT_TRUE(renderFixturePage(pdf, &dev, 72));
    EXPECT_EQ(isWindows7, win7 == 1);
    std::unique_ptr<GdiplsBitmap> page(dev.finishPage());
    boxes[win7] = inkBox(readPixels(page->getBitmap()),
                         [](unsigned int c) { return (c & 0xFF) > 128 && ((c >> 16) & 0xFF) < 128; });
  }
  osMajorVersion = savedMajor;
  osMinorVersion = savedMinor;
  isWindows7 = savedMajor == 6 && savedMinor == 1;
  for (const InkBox& b : boxes) {
    EXPECT_NEAR(b.x, 40, 2);
    EXPECT_NEAR(b.w, 40, 2);
    EXPECT_NEAR(b.y, 200 - 20 - 60, 2);
    EXPECT_NEAR(b.h, 40, 2);
  }
}

TEST_F(GdiplsImageTest, PrintingRecordsTheContentOfTransparentGroups) {
  // Two opaque blocks in a transparency group, 300 rows of nothing between them.
  std::string pdf = onePagePdf("/G Do", "/XObject << /G 5 0 R >>",
                               {streamObject("/Type /XObject /Subtype /Form /BBox [0 0 800 1000] "
                                             "/Group << /S /Transparency >>",
                                             "0 0 1 rg 50 50 700 300 re f 50 650 700 300 re f")},
                               800, 1000);
  GdiplsBitmap surface(800, 1000, 2);
  GpGraphics* g = nullptr;
  gdip::GdipGetImageGraphicsContext(surface.getBitmap(), &g);
  PtrList* rects = new PtrList();
  {
    GdiplsOutputDev dev(kImageWhite);
    dev.collectedRects = rects;
    dev.setGraphics(g, 3);
    ASSERT_TRUE(renderFixturePage(pdf, &dev, 72));
    EXPECT_EQ(dev.finishPage(), nullptr);
    dev.collectedRects = nullptr;  // the caller takes its list back
  }
  ASSERT_EQ(rects->length, 2);
  GdiplsRect* a = (GdiplsRect*)rects->items[0];
  GdiplsRect* b = (GdiplsRect*)rects->items[1];
  EXPECT_NEAR(a->y, 50, 2);
  EXPECT_NEAR(a->h, 300, 2);
  EXPECT_NEAR(b->y, 650, 2);
  EXPECT_NEAR(b->x, 50, 2);
  EXPECT_NEAR(b->w, 700, 2);
  for (int i = 0; i < rects->length; ++i) delete (GdiplsRect*)rects->items[i];
  delete rects;
  gdip::GdipDeleteGraphics(g);
}

TEST_F(GdiplsImageTest, PrintingLeavesSoftMaskedContentToTheRasterAreas) {
  // A red block under a luminosity mask that covers its left half. Drawn onto the printer the
  // masked layer would lose its alpha; it is recorded instead and nothing reaches the surface.
  std::string pdf = onePagePdf(
      "/M gs 1 0 0 rg 100 100 400 300 re f", "/ExtGState << /M << /SMask << /S /Luminosity /G 5 0 R >> >> >>",
      {streamObject("/Type /XObject /Subtype /Form /BBox [0 0 800 1000] /Group << /S /Transparency /CS "
                    "/DeviceGray >>",
                    "1 g 100 100 200 300 re f")},
      800, 1000);
  for (int mode : {3, 4}) {
    GdiplsBitmap surface(800, 1000, 2);
    GpGraphics* g = nullptr;
    gdip::GdipGetImageGraphicsContext(surface.getBitmap(), &g);
    GdipSolidBrush paper(0xFFFFFFFF);
    gdip::GdipFillRectangleI(g, paper.brush(), 0, 0, 800, 1000);
    PtrList* rects = new PtrList();
    {
      GdiplsOutputDev dev(kImageWhite);
      dev.collectedRects = rects;
      dev.setGraphics(g, mode);
      ASSERT_TRUE(renderFixturePage(pdf, &dev, 72));
      dev.finishPage();
      dev.collectedRects = nullptr;
    }
    gdip::GdipDeleteGraphics(g);
    ASSERT_GE(rects->length, 1) << mode;
    // The mask's group covers the page: its area does too, and it holds the block.
    GdiplsRect* area = (GdiplsRect*)rects->items[rects->length - 1];
    EXPECT_LE(area->x, 100) << mode;
    EXPECT_LE(area->y, 600) << mode;
    EXPECT_GE(area->x + area->w, 500) << mode;
    EXPECT_GE(area->y + area->h, 900) << mode;
    ArgbPixels px = readPixels(surface.getBitmap());
    EXPECT_EQ(px.at(200, 750) & 0xFFFFFF, 0xFFFFFFu) << mode;  // under the mask's white half
    EXPECT_EQ(px.at(400, 750) & 0xFFFFFF, 0xFFFFFFu) << mode;  // under its black half
    for (int i = 0; i < rects->length; ++i) delete (GdiplsRect*)rects->items[i];
    delete rects;
  }
}

TEST_F(GdiplsImageTest, AnImageTheCacheCannotKeepIsDrawnFromItsFirstRow) {
  // The builder reads the samples; with a cache too small to keep its entry the renderer
  // reads them again from the first row rather than drawing what is left.
  std::string rows = std::string(60 * 30 * 3, '\0') + std::string(60 * 30 * 3, '\xff');
  for (size_t i = 0; i < 60 * 30; ++i) rows[i * 3] = '\xff';  // top half red, bottom white
  std::string pdf = onePagePdf("q 120 0 0 120 40 40 cm /Im Do Q", "/XObject << /Im 5 0 R >>",
                               {streamObject("/Type /XObject /Subtype /Image /Width 60 /Height 60 "
                                             "/ColorSpace /DeviceRGB /BitsPerComponent 8",
                                             rows)});
  GdiplsOutputDev dev(kImageWhite);
  dev.imageCache->limit = 0;
  ASSERT_TRUE(renderFixturePage(pdf, &dev, 72));
  std::unique_ptr<GdiplsBitmap> page(dev.finishPage());
  ArgbPixels px = readPixels(page->getBitmap());
  EXPECT_EQ(px.at(100, 60) & 0xFFFFFF, 0xFF0000u);  // the image's first rows at its top
  EXPECT_EQ(px.at(100, 140) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(GdiplsImageTest, ImagesWithoutANumberNeverShareAKey) {
  PdfObject direct;
  direct.makeNull();
  int a = GdiplsOutputDev::getRefNum(&direct), b = GdiplsOutputDev::getRefNum(&direct);
  EXPECT_LT(a, 0);
  EXPECT_NE(a, b);  // a new number each time, never an address a later object may reuse
  PdfObject ref;
  ref.makeRef(57, 0);
  EXPECT_EQ(GdiplsOutputDev::getRefNum(&ref), 57);
}
