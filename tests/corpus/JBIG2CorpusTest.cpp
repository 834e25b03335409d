// The corpus's JBIG2 images (manifest feature filter:JBIG2Decode) decode to the same pixels as
// the peer renderer (mutool) draws them at the image's own resolution. Skipped when no corpus
// is configured or mutool is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/render/PageRender.h"
#include "tests/corpus/ImageSamplePeer.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/CorpusPageRun.h"
#include "tools/kvtool/ImageSampleCapture.h"
#include "tools/kvtool/PamFile.h"

namespace {
// Runs one test for each password-free manifest entry with the JBIG2 feature. Page 1 is rendered
// into a capturing device, mutool draws the same page to a PAM file, and the two sets of RGB
// samples must be identical. The capture has to come first, because mutool's resolution is
// computed from the captured image's width. A page that is not just one image is skipped, as its
// samples could not be matched to the whole drawing.
std::vector<std::string> jbig2Files() {
  std::vector<std::string> out;
  for (const CorpusEntry& e : readCorpusManifest())
    if (e.password.empty() && e.hasFeature("filter:JBIG2Decode")) out.push_back(e.file);
  return out;
}

class JBIG2CorpusTest : public testing::TestWithParam<std::string> {};

TEST_P(JBIG2CorpusTest, FirstPageImageMatchesThePeerAtItsResolution) {
  if (!peerAvailable()) GTEST_SKIP() << "mutool is missing";
  const std::string path = corpusDir() + "/" + GetParam();
  createRefCountLock();
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  ASSERT_TRUE(doc.isOk());
  PdfPage* page = doc.getCatalog()->getPage(1);
  ASSERT_NE(page, nullptr);
  ImageSampleCapture device(doc.getXRef());
  renderPage(&doc, 1, &device, {.annotMode = 0}, nullptr);
  if (!device.isImageOnly()) GTEST_SKIP() << "the page draws more than one image";
  const ImageSampleCapture::Image& im = device.getImage();
  // An image that stopped decoding early fails here, before mutool is run.
  ASSERT_EQ(im.rowsRead, im.height);
  const double* box = page->getMediaBox();
  // This gives one peer pixel per image sample when the image spans the media box: 1700 samples
  // over 612 points are 72 * 1700 / 612 = 200 dpi.
  double dpi = 72.0 * im.width / (box[2] - box[0]);
  std::string out = processTempPath("jbig2") + ".pam";
  char dpiText[32];
  snprintf(dpiText, sizeof dpiText, "%.4f", dpi);
  // Anti-aliasing is off (-A 0), since blended edge pixels could never equal the raw samples.
  ASSERT_EQ(system(("mutool draw -q -A 0 -F pam -c rgb -r " + std::string(dpiText) + " -o '" + out + "' '" +
                    path + "' 1 >/dev/null 2>&1")
                       .c_str()),
            0);
  int w = 0, h = 0;
  std::vector<unsigned char> peer;
  ASSERT_TRUE(readRgbPam(out, &w, &h, &peer));
  // The samples are in memory by now, so the file is removed before a size mismatch can end the
  // test.
  remove(out.c_str());
  SampleDifference d = compareSamples(im.width, im.height, im.rgb, w, h, peer);
  ASSERT_TRUE(d.sameSize) << im.width << "x" << im.height << " against " << w << "x" << h;
  EXPECT_EQ(d.maxDiff, 0);
}

std::string jbig2TestName(const testing::TestParamInfo<std::string>& info) {
  return corpusTestName(info.param);
}

INSTANTIATE_TEST_SUITE_P(Corpus, JBIG2CorpusTest, testing::ValuesIn(jbig2Files()), jbig2TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(JBIG2CorpusTest);
}  // namespace
