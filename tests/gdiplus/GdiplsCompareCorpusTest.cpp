// The GDI+ device against the raster device on the same pages, in one process under Wine:
// the vector-only pages of the development corpus and the render comparison's fixture pages.
// GDI+ under Wine draws edges without anti-aliasing, so the pages are compared by structure
// (tests/gdiplus/PageCompare.h): ink boxes and line boxes within 2 pixels, and at most 1% of
// pixels differing by more than 64 from every pixel within one pixel of the same place.
// Known differences are listed with a reason in tests/gdiplus/suppressions.tsv.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"
#include "engine/devices/gdiplus/device/GdiplsOutputDev.h"
#include "engine/devices/gdiplus/arith/GdiplsPreferences.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/document/render/PageRender.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "tests/gdiplus/PageCompare.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/FontTestSupport.h"
#include "tools/kvtool/ContentKinds.h"

namespace {

const unsigned char paper[4] = {255, 255, 255, 0};

RgbPage fromRaster(RasterBitmap* b) {
  RgbPage p;
  if (!b) return p;
  p.width = b->width;
  p.height = b->height;
  p.rgb.resize((size_t)p.width * p.height * 3);
  for (int y = 0; y < p.height; ++y) {
    unsigned char out[3];
    for (int x = 0; x < p.width; ++x) {
      b->getPixel(x, y, out);
      memcpy(&p.rgb[((size_t)y * p.width + x) * 3], out, 3);
    }
  }
  return p;
}

RgbPage fromGdiplus(GdiplsBitmap* b) {
  RgbPage p;
  if (!b || !b->getBitmap()) return p;
  p.width = b->width;
  p.height = b->height;
  p.rgb.resize((size_t)p.width * p.height * 3);
  GdipBitmapLock lock(b->getBitmap(), 0, 0, b->width, b->height, gdipLockRead, PixelFormat32bppARGB);
  if (!lock.locked) return p;
  for (int y = 0; y < p.height; ++y) {
    const unsigned char* s = lock.row(y);
    unsigned char* d = &p.rgb[(size_t)y * p.width * 3];
    for (int x = 0; x < p.width; ++x, s += 4, d += 3) {
      int a = s[3];
      d[0] = (unsigned char)((s[2] * a + 255 * (255 - a)) / 255);
      d[1] = (unsigned char)((s[1] * a + 255 * (255 - a)) / 255);
      d[2] = (unsigned char)((s[0] * a + 255 * (255 - a)) / 255);
    }
  }
  return p;
}

// FILE<TAB>PAGE<TAB>REASON lines; FILE is a base name, PAGE may be "*".
std::map<std::string, std::string> readSuppressions() {
  std::map<std::string, std::string> out;
  std::ifstream in(hostPath(std::string(KAVIRO_SOURCE_DIR) + "/tests/gdiplus/suppressions.tsv"));
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream ss(line);
    std::string file, page, reason;
    std::getline(ss, file, '\t');
    std::getline(ss, page, '\t');
    std::getline(ss, reason);
    out[file + "\t" + page] = reason;
  }
  return out;
}

// What the comparison covers for now: pages without text-free shading or image content the
// device does not draw yet is decided by the caller's filter.
typedef bool (*PageFilter)(const ContentKinds& k);

struct Tally {
  int compared = 0, passed = 0, suppressed = 0;
  std::vector<std::string> failures;
};

void comparePagesOf(const std::string& path, const std::string& name, PageFilter filter, double dpi,
                    const std::map<std::string, std::string>& suppressions, Tally* tally) {
  createRefCountLock();
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  if (!doc.isOk()) return;
  RasterOutputDev owner(rgb8, paper, true, true);
  owner.startDoc(doc.getXRef(), nullptr);
  GdiplsOutputDev gdiplus(paper);
  gdiplus.startDoc(doc.getXRef(), owner.getFontManager());
  for (int p = 1; p <= doc.getNumPages(); ++p) {
    ContentKinds kinds;
    renderPage(&doc, p, &kinds, PageRenderParams(), nullptr);
    if (getenv("GDIPLUS_COMPARE_TRACE"))
      printf("%s page %d: paths %lld glyphs %lld type3 %lld images %lld\n", name.c_str(), p, kinds.paths,
             kinds.glyphs, kinds.type3, kinds.images);
    if (!filter(kinds)) continue;
    RasterOutputDev raster(rgb8, paper, true, true);
    raster.startDoc(doc.getXRef(), owner.getFontManager());
    renderPage(&doc, p, &raster, {.hDPI = dpi, .vDPI = dpi}, nullptr);
    std::unique_ptr<RasterBitmap> a(raster.detachBitmap());
    gdiplus.setGraphics(nullptr, 0);
    renderPage(&doc, p, &gdiplus, {.hDPI = dpi, .vDPI = dpi}, nullptr);
    std::unique_ptr<GdiplsBitmap> b(gdiplus.finishPage());
    PageVerdict v = comparePages(fromRaster(a.get()), fromGdiplus(b.get()), kinds.glyphs > 0);
    ++tally->compared;
    std::string label = name + " page " + std::to_string(p);
    bool listed = suppressions.count(name + "\t" + std::to_string(p)) || suppressions.count(name + "\t*");
    if (v.pass) {
      ++tally->passed;
      // A listed page that passes is named, so that its line is reviewed: it may no longer be needed.
      if (listed) printf("listed but passing: %s at %g dpi\n", label.c_str(), dpi);
      continue;
    }
    if (listed) {
      ++tally->suppressed;
      printf("suppressed: %s: %s\n", label.c_str(), v.detail.c_str());
      continue;
    }
    tally->failures.push_back(label + ": " + v.detail);
  }
}

void report(const char* what, const Tally& t) {
  printf("%s: %d pages compared, %d pass, %d suppressed, %zu fail\n", what, t.compared, t.passed,
         t.suppressed, t.failures.size());
  for (const std::string& f : t.failures) printf("  %s\n", f.c_str());
  fflush(stdout);
}

// Paths, tiling patterns, transparency groups and soft masks; no text, images or shadings.
bool vectorPage(const ContentKinds& k) { return k.vectorOnly(); }
// Every page that draws something.
bool anyPage(const ContentKinds& k) { return k.paths || k.glyphs || k.type3 || k.images || k.shadings; }

class GdiplusSession : public ::testing::Environment {
public:
  void SetUp() override {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    recordOsVersion();
    // Pages are drawn with the engine's default settings, as kvtool draws them.
    createRefCountLock();
    settings = new EngineSettings("");
    gEngineSettings = settings;
  }
  void TearDown() override {
    gEngineSettings = nullptr;
    delete settings;
    Gdiplus::GdiplusShutdown(token);
  }

private:
  ULONG_PTR token = 0;
  EngineSettings* settings = nullptr;
};
const auto* session = ::testing::AddGlobalTestEnvironment(new GdiplusSession);

}  // namespace

// The Windows version the prefix reports picks the mask roads; tools/wine-version-run names the
// version it asked for.
TEST(GdiplsCompareCorpusTest, WindowsVersion) {
  GdiplsOutputDev probe(paper);
  probe.beginPage(1, nullptr);  // a renderer records the version
  printf("Windows %d.%d: %s mask placement\n", osMajorVersion, osMinorVersion,
         isWindows7 ? "software" : "GDI+");
  const char* asked = getenv("KAVIRO_WINDOWS_VERSION");
  if (asked) {
    EXPECT_EQ(isWindows7, std::string(asked) == "win7");
  }
}

TEST(GdiplsCompareCorpusTest, VectorPagesOfTheCorpus) {
  std::string dir = hostPath(KAVIRO_CORPUS_DIR);
  std::vector<CorpusEntry> files = readCorpusManifest(dir);
  if (files.empty()) GTEST_SKIP() << "no corpus at " << dir;
  std::map<std::string, std::string> suppressions = readSuppressions();
  Tally tally;
  for (const CorpusEntry& e : files) {
    if (e.isEncrypted()) continue;
    comparePagesOf(dir + "/" + e.file, e.file, vectorPage, 72, suppressions, &tally);
  }
  report("corpus vector pages at 72 dpi", tally);
  EXPECT_GT(tally.compared, 0);
  EXPECT_TRUE(tally.failures.empty());
}

TEST(GdiplsCompareCorpusTest, FixturePages) {
  std::string dir = GDIPLUS_FIXTURE_DIR;
  std::ifstream list(dir + "/pages.tsv");
  if (!list) GTEST_SKIP() << "no fixture pages in " << dir;
  std::map<std::string, std::string> suppressions = readSuppressions();
  Tally tally;
  std::string line;
  while (std::getline(list, line)) {
    std::string file = line.substr(0, line.find('\t'));
    std::string name = std::filesystem::path(file).filename().string();
    for (double dpi : {72.0, 150.0})
      comparePagesOf(dir + "/" + name, name, anyPage, dpi, suppressions, &tally);
  }
  report("fixture pages at 72 and 150 dpi", tally);
  EXPECT_GT(tally.compared, 0);
  EXPECT_TRUE(tally.failures.empty());
}
