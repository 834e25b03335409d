// Recorded operator lists over the development corpus: for every page, recording the page and
// replaying the list gives the device calls of running the content directly, at the zoom it
// was recorded at and at a second zoom replayed from the cache. The differences a replay is
// allowed are normalised away: no flush at the end, and no clip to a one-point path (error
// messages and their positions are not part of a trace). Each page is bounded in time.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/CorpusPageRun.h"
#include "tests/support/ErrorCapture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' builds are many times slower: they check an evenly spread sample of pages.
const double secondsPerPage = 60;
const int checkedPagesPerFile = 12;
#else
const double secondsPerPage = 10;
const int checkedPagesPerFile = 1 << 30;
#endif

namespace {

bool isEmptyClip(const std::string& line) {
  bool clip = line.rfind("clipToPath ", 0) == 0 || line.rfind("clipToPathEvenOdd ", 0) == 0;
  return clip && line.find(" m") == std::string::npos;
}

// A recorded path is compacted: a trailing move without segments, which draws nothing, is
// dropped from it.
std::string withoutTrailingMove(const std::string& line) {
  bool path =
      line.rfind("strokePath ", 0) == 0 || line.rfind("fillPath", 0) == 0 || line.rfind("clipToPath", 0) == 0;
  size_t last = line.rfind(' ');
  if (!path || last == std::string::npos || line.compare(last, 2, " m") != 0) return line;
  return line.substr(0, last);
}

// Lines a form draws around its content even when the content is empty.
bool isFormFrame(const std::string& line) {
  return line == "saveState" || line == "restoreState" || line == "clearSoftMask" ||
         line.rfind("matrixChanged", 0) == 0 || line.rfind("clipToPath", 0) == 0 ||
         line.rfind("blendModeChanged", 0) == 0 || line.rfind("fillOpacityChanged", 0) == 0 ||
         line.rfind("strokeOpacityChanged", 0) == 0;
}

std::string normalised(const std::string& text) {
  std::vector<std::string> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = withoutTrailingMove(text.substr(pos, end - pos));
    if (line != "flush" && !isEmptyClip(line)) lines.push_back(line);
    pos = end + 1;
  }
  // Content that leaves no op (an empty page, an empty form) is not drawn from its empty list
  // at all, while running it directly still opens and closes it on the device.
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    if (line.rfind("endFormContent", 0) == 0) {
      size_t open = kept.size();
      while (open > 0 && isFormFrame(kept[open - 1])) --open;
      if (open > 0 && kept[open - 1].rfind("beginFormContent", 0) == 0) {
        kept.resize(open - 1);
        continue;
      }
    }
    if (line == "restoreState" && !kept.empty() && kept.back() == "saveState") {
      kept.pop_back();
      continue;
    }
    kept.push_back(line);
  }
  std::string out;
  for (const std::string& l : kept) out += l + "\n";
  return out;
}

// The first differing line of two traces, for the report.
std::string firstDifference(const std::string& a, const std::string& b) {
  std::istringstream sa(a), sb(b);
  std::string la, lb;
  for (int n = 1;; ++n) {
    bool ga = (bool)std::getline(sa, la), gb = (bool)std::getline(sb, lb);
    if (!ga && !gb) return "none";
    if (!ga) la = "<end>";
    if (!gb) lb = "<end>";
    if (la != lb) return "line " + std::to_string(n) + ": direct '" + la + "', replay '" + lb + "'";
  }
}

class OpListCorpusTest : public testing::TestWithParam<CorpusEntry> {
protected:
  void SetUp() override { createRefCountLock(); }
};

// One page render; false when the deadline cut it.
bool render(PdfDocument* doc, int page, int opListMode, double dpi, std::string* out, double* seconds) {
  RecordingOutputDev device;
  auto started = std::chrono::steady_clock::now();
  PageDeadline deadline(started, secondsPerPage * 1.5);
  RenderCancel cancel(PageDeadline::poll, &deadline);
  renderPage(doc, page, &device, {.hDPI = dpi, .vDPI = dpi, .opListMode = opListMode}, &cancel);
  *seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  *out = normalised(device.getText());
  return !deadline.hit;
}

TEST_P(OpListCorpusTest, ReplayEqualsDirectRun) {
  const CorpusEntry& f = GetParam();
  if (!f.password.empty()) GTEST_SKIP() << "encrypted: opening asks for the password";
  errorCallback = silenceEngineErrors;
  const std::string path = std::string(KAVIRO_CORPUS_DIR) + "/" + f.file;
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  if (!doc.isOk()) {
    errorCallback = nullptr;
    GTEST_SKIP() << "does not open (error " << doc.getErrorCode() << ")";
  }
  ASSERT_NE(doc.getXRef()->opListCache, nullptr);
  std::vector<std::string> differing;
  int numPages = doc.getNumPages();
  for (int p : spreadPageSample(numPages, checkedPagesPerFile)) {
    // Recorded at the first zoom, replayed from the cache at the second.
    for (double dpi : {72.0, 113.0}) {
      std::string direct, replayed;
      double seconds = 0;
      bool whole = render(&doc, p, -1, dpi, &direct, &seconds);
      whole = render(&doc, p, 1, dpi, &replayed, &seconds) && whole;
      EXPECT_TRUE(whole) << f.file << " page " << p << " was cut after " << seconds << " s";
      EXPECT_LT(seconds, 2 * secondsPerPage) << f.file << " page " << p;
      if (whole && direct != replayed && differing.size() < 5)
        differing.push_back("page " + std::to_string(p) + " at " + std::to_string((int)dpi) + " dpi, " +
                            firstDifference(direct, replayed));
    }
  }
  std::string all;
  for (const std::string& d : differing) all += "\n  " + d;
  EXPECT_TRUE(differing.empty()) << f.file << all;
  RecordProperty("cachedLists", doc.getXRef()->opListCache->getCount());
  errorCallback = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Dev, OpListCorpusTest, testing::ValuesIn(corpusFilesToCheck(KAVIRO_CORPUS_DIR)),
                         [](const testing::TestParamInfo<CorpusEntry>& info) {
                           return corpusTestName(info.param.file);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(OpListCorpusTest);

}  // namespace
