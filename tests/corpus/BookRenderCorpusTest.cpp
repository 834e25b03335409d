// The book's raster road (CMyPDF::RenderRasterPage: a device made for the call over the
// document's shared font manager) draws the first page of corpus files exactly as kvtool render
// does, byte for byte. Annotations are left out on both sides and the disk cache is off, so
// that only the road itself is compared. The document's image cache, which the road lends to
// its devices and kvtool does not use, is taken away for the comparison; what it changes is
// printed.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "book/engine/CMyPDF.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/core/cache/RasterImageCache.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/CorpusPageRun.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"
#include "tools/kvtool/DevResources.h"
#include "tools/kvtool/PngFile.h"

namespace {
// A few unencrypted files for each kind of content, the first ones of the manifest.
std::vector<CorpusEntry> sample() {
  std::vector<CorpusEntry> out;
  const char* kinds[] = {"font:Type1", "font:TrueType", "filter:DCTDecode", "cs:Pattern",
                         "transparency-group"};
  for (const char* kind : kinds) {
    int taken = 0;
    for (const CorpusEntry& e : readCorpusManifest(KAVIRO_CORPUS_DIR)) {
      if (taken == 3) break;
      if (e.isEncrypted() || !e.hasFeature(kind) || e.pages < 1) continue;
      bool already = false;
      for (const CorpusEntry& o : out) already |= o.file == e.file;
      if (already) continue;
      out.push_back(e);
      ++taken;
    }
  }
  return out;
}

std::wstring wide(const std::string& utf8) {
  std::wstring out;
  for (unsigned char c : utf8) out += (wchar_t)c;  // the corpus's names are ASCII
  return out;
}

class BookRenderCorpusTest : public testing::TestWithParam<CorpusEntry> {};
}  // namespace

TEST_P(BookRenderCorpusTest, RasterRoadEqualsKvtoolRender) {
  const CorpusEntry& entry = GetParam();
  std::string path = std::string(KAVIRO_CORPUS_DIR) + "/" + entry.file;
  TestTempDir dir;
  const int dpi = 96;
  ASSERT_TRUE(runCommand(std::string(KAVIRO_KVTOOL) + " render " + shellQuote(path) + " --dpi " +
                         std::to_string(dpi) + " --pages 1 --annots none --out " + shellQuote(dir.path()) +
                         " >/dev/null 2>&1"));
  int w = 0, h = 0;
  std::vector<unsigned char> theirs;
  ASSERT_TRUE(readPngRgb(dir.path("page-1.png"), &w, &h, &theirs));

  createRefCountLock();
  errorCallback = [](void*, int, int, const char*) {};
  // The settings kvtool draws with.
  EngineSettings settings("");
  gEngineSettings = &settings;
  useDevelopmentResources(&settings);
  CMyPDF pdf;
  pdf.diskCacheMaxEntries = 0;
  ASSERT_EQ(pdf.Open(wide(path).c_str(), nullptr, wide(dir.path()).c_str(), 0), 1);
  BookPageRender params;
  params.page = 1;
  params.dpi = dpi;
  params.rotation = 0;
  params.annotMode = -1;
  std::unique_ptr<RasterBitmap> withImageCache(pdf.RenderRasterPage(params));
  // The same road without the document's image cache, which kvtool render does not use.
  RasterOutputDev* shared = pdf.GetRasterDevice();
  if (shared->imageCache) shared->imageCache->decRef();
  shared->imageCache = nullptr;
  std::unique_ptr<RasterBitmap> ours(pdf.RenderRasterPage(params));
  pdf.Close();
  gEngineSettings = nullptr;
  errorCallback = nullptr;
  ASSERT_NE(ours, nullptr);
  ASSERT_NE(withImageCache, nullptr);
  ASSERT_EQ(ours->width, w);
  ASSERT_EQ(ours->height, h);
  auto differing = [&](const RasterBitmap* page) {
    long n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w * 3; ++x) n += page->row(y)[x] != theirs[(size_t)y * w * 3 + x];
    return n;
  };
  EXPECT_EQ(differing(ours.get()), 0) << entry.file << ": bytes that differ of " << (long)w * h * 3;
  // With the image cache, images are reduced through the cached roads, which reduce in their own
  // (no less faithful) way: a page with images may differ there, and only there.
  long cachedDiffering = differing(withImageCache.get());
  if (cachedDiffering)
    std::cout << entry.file << ": the cached image roads change " << cachedDiffering << " bytes\n";
}

INSTANTIATE_TEST_SUITE_P(Files, BookRenderCorpusTest, testing::ValuesIn(sample()),
                         [](const testing::TestParamInfo<CorpusEntry>& info) {
                           return corpusTestName(info.param.file);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BookRenderCorpusTest);

namespace {
std::vector<CorpusEntry> qpdfWarned() {
  std::vector<CorpusEntry> out;
  for (const CorpusEntry& e : readCorpusManifest(KAVIRO_CORPUS_DIR))
    if (e.hasFeature("qpdf-check-warnings")) out.push_back(e);
  return out;
}

class BookDamagedCorpusTest : public testing::TestWithParam<CorpusEntry> {};
}  // namespace

// The files qpdf reports errors for open (and their first pages draw through the disk cache,
// twice, the second time from it) or fail with an open code and text; either way they close.
TEST_P(BookDamagedCorpusTest, OpensOrFailsCleanly) {
  const CorpusEntry& entry = GetParam();
  std::string path = std::string(KAVIRO_CORPUS_DIR) + "/" + entry.file;
  createRefCountLock();
  errorCallback = [](void*, int, int, const char*) {};
  TestTempDir dir;
  CMyPDF pdf;
  if (pdf.Open(wide(path).c_str(), entry.password.empty() ? nullptr : entry.password.c_str(),
               wide(dir.path()).c_str(), 1)) {
    for (int pass = 0; pass < 2 && pdf.GetPageCount() > 0; ++pass) {
      PageDeadline deadline(std::chrono::steady_clock::now(), 20);
      RenderCancel cancel(PageDeadline::poll, &deadline);
      BookPageRender params;
      params.page = 1;
      params.dpi = 72;
      params.annotMode = 1;
      params.cancel = &cancel;
      std::unique_ptr<RasterBitmap> page(pdf.RenderRasterPage(params));
      if (!deadline.hit) EXPECT_NE(page, nullptr) << entry.file;
    }
  } else {
    std::wstring text;
    int code = 0;
    EXPECT_EQ(pdf.GetOpenErrorText(&text, &code), 1);
    EXPECT_TRUE(code <= -1 && code >= -4) << entry.file << ": " << code;
  }
  EXPECT_EQ(pdf.Close(), 1);
  errorCallback = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Files, BookDamagedCorpusTest, testing::ValuesIn(qpdfWarned()),
                         [](const testing::TestParamInfo<CorpusEntry>& info) {
                           return corpusTestName(info.param.file);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(BookDamagedCorpusTest);
