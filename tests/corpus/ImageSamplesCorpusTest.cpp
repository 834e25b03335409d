// On the development corpus's image-only pages (one image drawn one sample per pixel over the
// whole page), our image samples through the image colour table equal the peer renderer's
// pixels. Known differences are listed with a reason each in image-sample-differences.tsv.
// Skipped when no corpus is configured or mutool is missing.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "tests/corpus/ImageSamplePeer.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/CorpusPageRun.h"
#include "tests/support/ErrorCapture.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const bool runCorpusImages = false;  // the plain build's check; far too slow under sanitizers
#else
const bool runCorpusImages = true;
#endif

namespace {

// Files with more pages than this look at an evenly spread sample of this many pages.
const int scannedPagesPerFile = 60;

struct CorpusFile {
  std::string file;
  int pages = 0;
};

void PrintTo(const CorpusFile& f, std::ostream* os) { *os << f.file; }

std::vector<CorpusFile> loadFiles() {
  std::vector<CorpusFile> out;
  for (const CorpusEntry& e : readCorpusManifest()) {
    // Encrypted files need their password; the check is about images, not security.
    if (e.isEncrypted()) continue;
    out.push_back({e.file, e.pages});
  }
  return out;
}

struct KnownDifference {
  int maxDiff = 0;
  std::string reason;
};

// "file page" -> the difference allowed there.
std::map<std::string, KnownDifference> loadImageKnownDifferences() {
  std::map<std::string, KnownDifference> out;
  std::ifstream in(std::string(KAVIRO_SOURCE_DIR) + "/tests/corpus/image-sample-differences.tsv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> cols;
    std::stringstream ss(line);
    std::string col;
    while (std::getline(ss, col, '\t')) cols.push_back(col);
    if (cols.size() < 4) continue;
    out[cols[0] + " " + cols[1]] = KnownDifference{atoi(cols[2].c_str()), cols[3]};
  }
  return out;
}

class ImageSamplesCorpusTest : public testing::TestWithParam<CorpusFile> {
protected:
  void SetUp() override { errorCallback = silenceEngineErrors; }
  void TearDown() override { errorCallback = nullptr; }
};

TEST_P(ImageSamplesCorpusTest, ImageOnlyPagesMatchThePeer) {
  const CorpusFile& f = GetParam();
  if (!runCorpusImages) GTEST_SKIP() << "the corpus image check runs in the plain build";
  if (!peerAvailable()) GTEST_SKIP() << "mutool is missing";
  const std::string path = corpusDir() + "/" + f.file;
  static const std::map<std::string, KnownDifference> known = loadImageKnownDifferences();
  int pages = f.pages;
  int step = pages > scannedPagesPerFile ? (pages + scannedPagesPerFile - 1) / scannedPagesPerFile : 1;
  int compared = 0;
  for (int p = 1; p <= pages; p += step) {
    OurPageImage ours = captureOurPageImage(path, p);
    if (!ours.ok || ours.masked) continue;  // not an image-only page; a mask blends with paper
    int w = 0, h = 0;
    std::vector<unsigned char> peer;
    ASSERT_TRUE(renderPeerPage(path, p, &w, &h, &peer, ours.dpi)) << "page " << p;
    SampleDifference d = compareSamples(ours.width, ours.height, ours.rgb, w, h, peer);
    ASSERT_TRUE(d.sameSize) << "page " << p << ": " << ours.width << "x" << ours.height << " against " << w
                            << "x" << h;
    auto it = known.find(f.file + " " + std::to_string(p));
    int allowed = it == known.end() ? 0 : it->second.maxDiff;
    printf("image samples %s page %d: %dx%d max %d mean %.4f over1 %lld\n", f.file.c_str(), p, ours.width,
           ours.height, d.maxDiff, d.meanDiff, d.overOne);
    EXPECT_LE(d.maxDiff, allowed) << "page " << p << ", mean " << d.meanDiff
                                  << (it == known.end() ? "" : "; known: " + it->second.reason);
    ++compared;
  }
  RecordProperty("imageOnlyPages", compared);
}

INSTANTIATE_TEST_SUITE_P(Corpus, ImageSamplesCorpusTest, testing::ValuesIn(loadFiles()),
                         [](const testing::TestParamInfo<CorpusFile>& info) {
                           return corpusTestName(info.param.file);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ImageSamplesCorpusTest);

}  // namespace
