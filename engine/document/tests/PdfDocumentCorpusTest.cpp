// The development corpus through the document model: every file's page count and each page's
// inherited MediaBox, CropBox and Rotate equal what the peer tool (qpdf) reports, and pages
// trace through the recording device without a crash and within a time bound per page.
// Skipped when no corpus is configured. Known differences are listed, with a reason each,
// in corpus-page-differences.tsv beside this file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/JsonValue.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/CorpusPageRun.h"
#include "tests/support/RunCommand.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under the sanitizers only the engine runs (the peer comparison is the plain build's), and
// everything is several times slower.
const bool comparePeer = false;
const double secondsPerPage = 60;
#else
const bool comparePeer = true;
// Wall-clock bound for one traced page. The render is cut at one and a half times this: 15 s here,
// 90 s under the sanitizers.
const double secondsPerPage = 10;
#endif

// Files with more pages than this trace an evenly spread sample of this many pages.
const int tracedPagesPerFile = 12;

namespace {

// file -> reason, for files whose pages are known to differ from the peer's.
std::map<std::string, std::string> loadSuppressions() {
  // A file that is missing or cannot be read gives an empty map, so every corpus file is then held
  // to full agreement.
  std::map<std::string, std::string> out;
  std::ifstream in(std::string(KAVIRO_SOURCE_DIR) + "/engine/document/tests/corpus-page-differences.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t tab = line.find('\t');
    // The first tab ends the file name and the rest is the reason; a line without a tab is
    // ignored. If a name comes twice, the later reason replaces the earlier one.
    if (tab != std::string::npos) out[line.substr(0, tab)] = line.substr(tab + 1);
  }
  return out;
}

void silence(void*, int, int, const char*) {}

// Boxes are stored as low x, low y, high x, high y, and rotate lies in 0 to 359, so both sides can
// be compared field by field.
struct PageBoxes {
  double media[4];
  double crop[4];
  int rotate;
};

// The peer's objects by reference ("N G R"), and the page attributes inherited down its tree.
class PeerPages {
public:
  // Fills pages in tree order and returns false when the JSON has no usable trailer or page tree.
  // The pointers kept in objects and trailer lead into root, so root must stay unchanged for as
  // long as they are used.
  bool load(const std::string& path) {
    std::string text =
        runAndCapture("qpdf --json=2 --json-key=qpdf --json-stream-data=none '" + path + "' 2>/dev/null");
    std::string error;
    if (!parseJson(text, &root, &error)) return false;
    const JsonValue* q = root.find("qpdf");
    // In this JSON version the "qpdf" array holds a header first and the object map second.
    if (!q || q->items.size() < 2) return false;
    for (const auto& m : q->items[1].members) {
      // The key "obj:4 0 R" is stored as "4 0 R", the exact text by which other values refer to
      // it. A stream object has no "value" member and is stored as null.
      if (m.first.compare(0, 4, "obj:") == 0) objects[m.first.substr(4)] = m.second.find("value");
      if (m.first == "trailer") trailer = m.second.find("value");
    }
    if (!trailer) return false;
    const JsonValue* catalog = resolve(trailer->find("/Root"));
    const JsonValue* pagesRef = catalog ? catalog->find("/Pages") : nullptr;
    if (!pagesRef) return false;
    // Letter size stands in where no node on the way down gives a MediaBox. The zero crop box is
    // not used as it is: haveCrop starts false, so a page without a CropBox takes its media box.
    PageBoxes top = {{0, 0, 612, 792}, {0, 0, 0, 0}, 0};
    std::set<std::string> visited;
    // The root counts as visited from the start, so a kid that points back to it is not walked
    // again.
    if (pagesRef->kind == JsonValue::String) visited.insert(pagesRef->text);
    walk(resolve(pagesRef), top, false, &visited, 0);
    return true;
  }

  std::vector<PageBoxes> pages;

private:
  JsonValue root;
  std::map<std::string, const JsonValue*> objects;
  const JsonValue* trailer = nullptr;

  // Follows "N G R" strings until another kind of value turns up. The shortest reference, "1 0 R",
  // has five characters; other strings are returned as they are. A reference to an unknown object
  // gives null, and the hop limit ends chains that loop.
  const JsonValue* resolve(const JsonValue* v) const {
    for (int hops = 0; v && v->kind == JsonValue::String && hops < 32; ++hops) {
      const std::string& t = v->text;
      if (t.size() < 5 || t.compare(t.size() - 2, 2, " R") != 0) return v;
      auto it = objects.find(t);
      v = it == objects.end() ? nullptr : it->second;
    }
    return v;
  }

  // Writes to box only after all four entries have proved to be numbers, so a missing or malformed
  // entry leaves the inherited box in place.
  bool readBox(const JsonValue* dict, const char* key, double* box) const {
    const JsonValue* v = resolve(dict->find(key));
    if (!v || v->kind != JsonValue::Array || v->items.size() != 4) return false;
    double b[4];
    for (int i = 0; i < 4; ++i) {
      const JsonValue* item = resolve(&v->items[i]);
      if (!item || item->kind != JsonValue::Number) return false;
      b[i] = item->number();
    }
    // The corners may come in either order: [300 400 0 0] becomes 0 0 300 400.
    box[0] = std::min(b[0], b[2]);
    box[2] = std::max(b[0], b[2]);
    box[1] = std::min(b[1], b[3]);
    box[3] = std::max(b[1], b[3]);
    return true;
  }

  // The inherited attributes and haveCrop are passed by value, so what one kid sets does not reach
  // its siblings. The visited set is shared by the whole walk.
  void walk(const JsonValue* node, PageBoxes inherited, bool haveCrop, std::set<std::string>* visited,
            int depth) {
    if (!node || node->kind != JsonValue::Object || depth > 256) return;
    PageBoxes attrs = inherited;
    readBox(node, "/MediaBox", attrs.media);
    if (readBox(node, "/CropBox", attrs.crop)) haveCrop = true;
    const JsonValue* rotate = resolve(node->find("/Rotate"));
    // Brings the angle into 0 to 359: -90 becomes 270 and 450 becomes 90. A value that is not an
    // integer leaves the inherited rotation.
    if (rotate && rotate->kind == JsonValue::Number && rotate->isInteger())
      attrs.rotate = ((int)(std::fmod(rotate->number(), 360.0)) + 360) % 360;
    const JsonValue* kids = resolve(node->find("/Kids"));
    const JsonValue* type = resolve(node->find("/Type"));
    bool typedPage = type && type->kind == JsonValue::String && type->text == "/Page";
    // A node typed /Page is a leaf even if it has /Kids. Without that type, a /Kids array decides,
    // so an untyped node lacking one counts as a page.
    if (!typedPage && kids && kids->kind == JsonValue::Array) {
      for (const JsonValue& kid : kids->items) {
        // Only kids given by reference are followed, each once: a page listed twice appears once
        // in pages.
        if (kid.kind != JsonValue::String || !visited->insert(kid.text).second) continue;
        walk(resolve(&kid), attrs, haveCrop, visited, depth + 1);
      }
      return;
    }
    PageBoxes page = attrs;
    // Must come before the clamping below, which reads the crop box.
    if (!haveCrop) memcpy(page.crop, page.media, sizeof(page.crop));
    // The crop box never reaches outside the media box.
    for (int i = 0; i < 4; ++i) {
      // Even indices take the x limits and odd ones the y limits. With media [0 0 300 400], a crop
      // of [-10 10 500 100] becomes [0 10 300 100].
      double lo = page.media[i % 2], hi = page.media[2 + i % 2];
      page.crop[i] = std::min(std::max(page.crop[i], lo), hi);
    }
    pages.push_back(page);
  }
};

std::string describe(const double* box) {
  char text[128];
  snprintf(text, sizeof(text), "[%g %g %g %g]", box[0], box[1], box[2], box[3]);
  return text;
}

// The tolerance absorbs rounding in the two number parsers: 612 and 612.0005 are equal, 612 and
// 612.01 are not.
bool sameBox(const double* a, const double* b) {
  for (int i = 0; i < 4; ++i)
    if (std::fabs(a[i] - b[i]) > 1e-3) return false;
  return true;
}

class DocumentCorpusTest : public testing::TestWithParam<CorpusEntry> {
protected:
  void SetUp() override {
    createRefCountLock();
    errorCallback = silence;
  }
  // The callback is global, so it is cleared for whichever test runs next.
  void TearDown() override { errorCallback = nullptr; }
};

TEST_P(DocumentCorpusTest, PagesMatchThePeer) {
  const CorpusEntry& f = GetParam();
  if (!comparePeer) GTEST_SKIP() << "peer comparison runs in the plain build";
  if (f.isEncrypted()) GTEST_SKIP() << "encrypted: the peer needs the password";
  const std::string path = corpusDir() + "/" + f.file;
  std::string count = runAndCapture("qpdf --show-npages '" + path + "' 2>/dev/null");
  int peerPages = 0;
  // A failed peer run prints no number, which ends here as a skip.
  if (sscanf(count.c_str(), "%d", &peerPages) != 1 || peerPages <= 0)
    GTEST_SKIP() << "the peer cannot read the file";
  PeerPages peer;
  if (!peer.load(path)) GTEST_SKIP() << "the peer's JSON is not usable";

  static const std::map<std::string, std::string> suppressed = loadSuppressions();
  std::vector<std::string> problems;
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  if (!doc.isOk()) {
    problems.push_back("does not open (error " + std::to_string(doc.getErrorCode()) + ")");
  } else {
    if (doc.getNumPages() != peerPages)
      problems.push_back("pages " + std::to_string(doc.getNumPages()) + ", peer " +
                         std::to_string(peerPages));
    if ((int)peer.pages.size() != peerPages)
      problems.push_back("the peer's tree holds " + std::to_string(peer.pages.size()) + " pages");
    // The smaller count keeps both sides in range when they disagree; the disagreement itself is
    // already in problems.
    int n = std::min(doc.getNumPages(), (int)peer.pages.size());
    // The limit is checked once per page and a page can add three entries, so a list may end with
    // up to ten.
    for (int i = 1; i <= n && problems.size() < 8; ++i) {
      PdfPage* page = doc.getCatalog()->getPage(i);
      const PageBoxes& want = peer.pages[i - 1];
      std::string at = "page " + std::to_string(i) + ": ";
      if (!page) {
        problems.push_back(at + "missing");
        continue;
      }
      if (!sameBox(page->getMediaBox(), want.media))
        problems.push_back(at + "media " + describe(page->getMediaBox()) + ", peer " + describe(want.media));
      if (!sameBox(page->getCropBox(), want.crop))
        problems.push_back(at + "crop " + describe(page->getCropBox()) + ", peer " + describe(want.crop));
      if (page->getRotate() != want.rotate)
        problems.push_back(at + "rotate " + std::to_string(page->getRotate()) + ", peer " +
                           std::to_string(want.rotate));
    }
  }
  auto known = suppressed.find(f.file);
  if (known != suppressed.end()) {
    // A listed file must still differ, so an entry that has become stale fails the test. Failing
    // to open counts as a difference too.
    EXPECT_FALSE(problems.empty()) << f.file << " matches now: remove it from corpus-page-differences.tsv";
    return;
  }
  std::string all;
  for (const std::string& p : problems) all += "\n  " + p;
  EXPECT_TRUE(problems.empty()) << f.file << all;
}

TEST_P(DocumentCorpusTest, PagesTraceWithinTimeBound) {
  const CorpusEntry& f = GetParam();
  if (f.isEncrypted()) GTEST_SKIP() << "encrypted: opening asks for the password";
  const std::string path = corpusDir() + "/" + f.file;
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  if (!doc.isOk()) GTEST_SKIP() << "does not open (error " << doc.getErrorCode() << ")";
  int numPages = doc.getNumPages();
  double slowest = 0;
  int slowestPage = 0;
  for (int p : spreadPageSample(numPages, tracedPagesPerFile)) {
    // A new device for each page keeps one page's recording out of the next.
    RecordingOutputDev device;
    device.setTextLimit(1 << 16);
    auto started = std::chrono::steady_clock::now();
    // The run is cut shortly after the bound so that a runaway page cannot stall the suite.
    PageDeadline deadline(started, secondsPerPage * 1.5);
    // The cancel object polls through a pointer to deadline, which therefore has to outlive the
    // render.
    RenderCancel cancel(PageDeadline::poll, &deadline);
    renderPage(&doc, p, &device, PageRenderParams(), &cancel);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // In the plain build, a page that takes 12 s finishes and fails only the time check below; one
    // that is cut after 15 s fails both.
    EXPECT_FALSE(deadline.hit) << f.file << " page " << p << " was cut after " << seconds << " s";
    EXPECT_LT(seconds, secondsPerPage) << f.file << " page " << p;
    if (seconds > slowest) {
      slowest = seconds;
      slowestPage = p;
    }
  }
  // Both values go into the test report and stay 0 when no page was traced.
  RecordProperty("slowest_page", slowestPage);
  RecordProperty("slowest_ms", (int)(slowest * 1000));
}

INSTANTIATE_TEST_SUITE_P(Corpus, DocumentCorpusTest, testing::ValuesIn(corpusFilesToCheck(corpusDir())),
                         [](const testing::TestParamInfo<CorpusEntry>& info) {
                           return corpusTestName(info.param.file);
                         });
// Without a corpus the list of files is empty, and GoogleTest would otherwise report the suite as
// a failure for having no instances.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DocumentCorpusTest);

}  // namespace
