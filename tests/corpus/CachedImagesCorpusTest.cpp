// The cached image roads on the development corpus's real images (8-bit DeviceRGB and
// DeviceGray image XObjects, whatever their filters): each image is drawn reduced into a small
// target through the plain road, through the direct road with an image-cache entry (filling
// it, then reading it back) and through the row-source road with an entry. Reading back must
// give the picture the fill drew, and each cached road must reduce an image at least as
// faithfully as the plain road: as close to the exact area average of the samples under
// every device pixel. Images whose data
// end early are drawn but not compared (each road fills missing rows its own way). Skipped
// when no corpus is configured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/cache/RasterImageCache.h"
#include "engine/core/cache/RasterImageCacheEntry.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefEntry.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/Stream.h"
#include "engine/document/PdfDocument.h"
#include "engine/devices/raster/RasterCachedImages.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "engine/rasterizer/Rasterizer.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/CorpusPageRun.h"
#include "tests/support/TestTempDir.h"
#include "tests/support/ErrorCapture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const bool runCachedImages = false;  // the plain build's check; decoding is slow under sanitizers
#else
const bool runCachedImages = true;
#endif

namespace {

const int imagesPerFile = 6;
const int target = 160;

struct CachedCorpusFile {
  std::string file;
};
void PrintTo(const CachedCorpusFile& f, std::ostream* os) { *os << f.file; }

std::vector<CachedCorpusFile> loadCachedFiles() {
  std::vector<CachedCorpusFile> out;
  for (const CorpusEntry& e : readCorpusManifest()) {
    if (!e.isEncrypted()) out.push_back({e.file});
  }
  return out;
}

struct Target {
  RasterBitmap bitmap;
  Rasterizer r;
  Target()
      : bitmap(target, target, 1, rgb8, false, true),
        r(&bitmap, 1, (const RasterHalftoneParams*)nullptr, nullptr) {
    const RasterPixelColor bg = {77, 77, 77};
    r.clear(bg);
  }
};

// Rows of an 8-bit image's samples as RGB.
struct Rows {
  Stream* s;
  int w, comps;
  std::vector<unsigned char> raw;
  static bool next(void* d, unsigned char* color, unsigned char*) {
    Rows* r = (Rows*)d;
    r->raw.resize((size_t)r->w * r->comps);
    int n = r->s->readBlock((char*)r->raw.data(), (int)r->raw.size());
    if (n <= 0) return false;
    for (int i = 0; i < r->w; ++i) {
      const unsigned char* p = &r->raw[(size_t)i * r->comps];
      color[3 * i] = p[0];
      color[3 * i + 1] = p[r->comps == 3 ? 1 : 0];
      color[3 * i + 2] = p[r->comps == 3 ? 2 : 0];
    }
    return true;
  }
};

// The mean difference of two pictures, all bytes.
double meanDifference(const RasterBitmap& a, const RasterBitmap& b) {
  long long sum = 0;
  for (int y = 0; y < target; ++y) {
    for (int i = 0; i < target * 3; ++i) sum += std::abs(a.row(y)[i] - b.row(y)[i]);
  }
  return (double)sum / (target * target * 3);
}

// The mean difference of a picture from the exact area average of the samples under each
// device pixel, over the pixels the image covers wholly (the image at mat[4], mat[5] with
// extents mat[0], mat[3]).
double errorFromAverage(const RasterBitmap& b, const std::vector<unsigned char>& samples, int w, int h,
                        int comps, const double* mat) {
  const double sx = mat[0] / w, sy = mat[3] / h;
  double sum = 0;
  long long n = 0;
  for (int y = (int)std::ceil(mat[5]); y + 1 <= mat[5] + mat[3]; ++y) {
    for (int x = (int)std::ceil(mat[4]); x + 1 <= mat[4] + mat[0]; ++x) {
      double u0 = (x - mat[4]) / sx, u1 = (x + 1 - mat[4]) / sx;
      double v0 = (y - mat[5]) / sy, v1 = (y + 1 - mat[5]) / sy;
      double acc[3] = {0, 0, 0}, area = 0;
      for (int v = (int)v0; v < h && v < v1; ++v) {
        double oh = std::min(v1, v + 1.0) - std::max(v0, (double)v);
        for (int u = (int)u0; u < w && u < u1; ++u) {
          double a = oh * (std::min(u1, u + 1.0) - std::max(u0, (double)u));
          const unsigned char* p = &samples[((size_t)v * w + u) * comps];
          for (int k = 0; k < 3; ++k) acc[k] += a * p[comps == 3 ? k : 0];
          area += a;
        }
      }
      for (int k = 0; k < 3; ++k) sum += std::fabs(b.row(y)[3 * x + k] - acc[k] / area);
      n += 3;
    }
  }
  return n ? sum / n : 0;
}

class CachedImagesCorpusTest : public testing::TestWithParam<CachedCorpusFile> {
protected:
  void SetUp() override {
    createRefCountLock();
    errorCallback = silenceEngineErrors;
  }
  void TearDown() override { errorCallback = nullptr; }
};

TEST_P(CachedImagesCorpusTest, RoadsAgreeOnRealImages) {
  if (!runCachedImages) GTEST_SKIP() << "the corpus check of the cached roads runs in the plain build";
  const std::string path = corpusDir() + "/" + GetParam().file;
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  if (!doc.isOk()) GTEST_SKIP() << "does not open";
  CrossRefTable* xref = doc.getXRef();
  TestTempDir dir;
  RasterImageCache* cache = new RasterImageCache(dir.path().c_str(), 0);
  int drawn = 0;
  for (int num = 1; num < xref->size && drawn < imagesPerFile; ++num) {
    PdfObject obj;
    CrossRefEntry* e = xref->getEntry(num);
    if (!e || e->type == xrefEntryFree) continue;
    xref->fetch(num, e->type == xrefEntryCompressed ? 0 : e->gen, &obj);
    bool candidate = false;
    int w = 0, h = 0, comps = 0;
    if (obj.isStream()) {
      PdfDict* dict = obj.getStream()->getDictionary();
      PdfObject v;
      candidate = dict && dict->lookup("Subtype", &v)->isName("Image");
      v.release();
      if (candidate) {
        PdfObject cs, bpc, width, height, decode, mask;
        dict->lookup("ColorSpace", &cs);
        dict->lookup("BitsPerComponent", &bpc);
        dict->lookup("Width", &width);
        dict->lookup("Height", &height);
        dict->lookup("Decode", &decode);
        dict->lookup("ImageMask", &mask);
        comps = cs.isName("DeviceRGB") ? 3 : cs.isName("DeviceGray") ? 1 : 0;
        w = width.isInt() ? width.getInt() : 0;
        h = height.isInt() ? height.getInt() : 0;
        candidate = comps && bpc.isInt() && bpc.getInt() == 8 && (decode.isNull() || decode.isNone()) &&
                    !(mask.isBool() && mask.getBool()) && w >= 32 && h >= 32 && w <= 12000 && h <= 12000;
        cs.release();
        bpc.release();
        width.release();
        height.release();
        decode.release();
        mask.release();
      }
    }
    obj.release();
    if (!candidate) continue;
    ++drawn;
    // The image fitted into the target, reduced.
    double s = 150.0 / std::max(w, h);
    const double mat[6] = {w * s, 0, 0, h * s, 4.3, 5.2};
    PdfObject ref;
    ref.makeRef(num, e->type == xrefEntryCompressed ? 0 : e->gen);

    Target plain, filled, readBack, rowsFilled, rowsRead;
    {
      PdfObject img;
      ref.fetch(xref, &img);
      img.getStream()->reset();
      Rows rows{img.getStream(), w, comps, {}};
      plain.r.drawImage(Rows::next, &rows, rgb8, false, w, h, mat);
      img.getStream()->close();
      img.release();
    }
    unsigned char grey[256 * 3];
    for (int v = 0; v < 256; ++v) grey[3 * v] = grey[3 * v + 1] = grey[3 * v + 2] = (unsigned char)v;
    RasterImageCacheEntry* entry = cache->getEntry(num * 256 + 2, w, h, 24);
    ASSERT_NE(entry, nullptr);
    for (Target* t : {&filled, &readBack}) {
      RasterErrorCode rc = comps == 3
                               ? drawColorImageDirect(&t->r, xref, &ref, w, h, mat, 3, nullptr, entry)
                               : drawLookupImageDirect(&t->r, xref, &ref, w, h, mat, rgb8, grey, 8, entry);
      EXPECT_EQ(rc, rasterOk) << "object " << num;
    }
    entry->release();
    RasterImageCacheEntry* rowsEntry = cache->getEntry(num * 256 + 16 + 2, w, h, 24);
    for (Target* t : {&rowsFilled, &rowsRead}) {
      PdfObject img;
      ref.fetch(xref, &img);
      img.getStream()->reset();
      Rows rows{img.getStream(), w, comps, {}};
      EXPECT_EQ(drawImageCached(&t->r, Rows::next, &rows, rgb8, false, w, h, mat, rowsEntry), rasterOk);
      img.getStream()->close();
      img.release();
    }
    rowsEntry->release();

    // The samples as decoded, for the reference.
    std::vector<unsigned char> samples((size_t)w * h * comps);
    bool complete;
    {
      PdfObject img;
      ref.fetch(xref, &img);
      img.getStream()->reset();
      complete =
          img.getStream()->readBlock((char*)samples.data(), (int)samples.size()) == (int)samples.size();
      img.getStream()->close();
      img.release();
    }
    EXPECT_EQ(meanDifference(filled.bitmap, readBack.bitmap), 0)
        << "object " << num << ": the read-back differs from the fill";
    EXPECT_EQ(meanDifference(rowsFilled.bitmap, rowsRead.bitmap), 0)
        << "object " << num << ": the read-back differs from the fill";
    if (!complete) {
      printf("cached images %s object %d: %dx%d, data end early: not compared\n", GetParam().file.c_str(),
             num, w, h);
      continue;
    }
    double plainError = errorFromAverage(plain.bitmap, samples, w, h, comps, mat);
    double directError = errorFromAverage(readBack.bitmap, samples, w, h, comps, mat);
    double rowsError = errorFromAverage(rowsRead.bitmap, samples, w, h, comps, mat);
    printf(
        "cached images %s object %d: %dx%d %s, mean error from the area average: plain %.2f, "
        "direct %.2f, rows %.2f\n",
        GetParam().file.c_str(), num, w, h, comps == 3 ? "RGB" : "grey", plainError, directError, rowsError);
    // Growing images are interpolated by the cached roads and repeated by the plain one; only
    // reductions have one right answer to measure against.
    if (w > mat[0] && h > mat[3]) {
      EXPECT_LE(directError, plainError + 1.0) << "object " << num;
      EXPECT_LE(rowsError, plainError + 1.0) << "object " << num;
    }
  }
  cache->decRef();
  RecordProperty("images", drawn);
}

INSTANTIATE_TEST_SUITE_P(Corpus, CachedImagesCorpusTest, testing::ValuesIn(loadCachedFiles()),
                         [](const testing::TestParamInfo<CachedCorpusFile>& info) {
                           return corpusTestName(info.param.file);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CachedImagesCorpusTest);

}  // namespace
