// Pages drawn by our raster device against mutool and Ghostscript at 72 and 150 dpi
// (tools/render-compare): the fixture pages of tests/render/fixtures/, and every page of the
// corpus that draws only paths and shadings (paths, patterns, groups, soft masks and shadings;
// no text or images, which later devices add; pages with annotations are left out, since
// mutool always draws them). A page passes when at most 2% of its pixels differ by more than 48 in a component
// from one of the peers; failures need a reason in tests/render/suppressions.tsv.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/CorpusManifest.h"
#include "tests/support/RunCommand.h"
#include "tests/support/TestTempDir.h"

namespace {

std::string source(const std::string& rel) { return std::string(KAVIRO_SOURCE_DIR) + "/" + rel; }

bool peersThere() { return haveTool("mutool") && haveTool("gs") && haveTool("python3"); }

// Runs render-compare on the given arguments; fails the test on an unsuppressed difference.
void compare(const std::string& arguments) {
  std::string command = "python3 " + shellQuote(source("tools/render-compare")) +
                        " --kvtool " + shellQuote(KAVIRO_KVTOOL) + " --dpi 72,150" +
                        " --suppressions " + shellQuote(source("tests/render/suppressions.tsv")) +
                        " " + arguments + " 2>&1";
  std::string output;
  int status = runCommandStatus(command, &output);
  EXPECT_EQ(status, 0) << output;
  std::cout << output;
}

// The pages of paths and shadings only, without annotations, as "1,4,7".
std::string vectorPages(const std::string& file) {
  std::string out = runAndCapture(std::string(KAVIRO_KVTOOL) + " kinds " + shellQuote(file) +
                                  " 2>/dev/null");
  std::stringstream ss(out);
  std::string line, pages;
  while (std::getline(ss, line)) {
    int page = 0, annots = 0;
    if (sscanf(line.c_str(), "page %d:", &page) != 1) continue;
    size_t at = line.find(" annots ");
    if (at == std::string::npos) continue;
    annots = atoi(line.c_str() + at + 8);
    bool drawn = line.size() > 7 && (line.compare(line.size() - 7, 7, " vector") == 0 ||
                                     line.compare(line.size() - 7, 7, " shaded") == 0);
    if (annots == 0 && drawn)
      pages += (pages.empty() ? "" : ",") + std::to_string(page);
  }
  return pages;
}

class RenderCompareCorpusTest : public ::testing::TestWithParam<CorpusEntry> {};

std::vector<CorpusEntry> plainFiles() {
  std::vector<CorpusEntry> out;
  for (const CorpusEntry& e : readCorpusManifest())
    if (!e.isEncrypted()) out.push_back(e);
  return out;
}

}  // namespace

TEST(RenderCompareFixtureCorpusTest, FixturePagesMatchThePeers) {
  if (!peersThere()) GTEST_SKIP() << "mutool, gs or python3 is missing";
  TestTempDir dir;
  ASSERT_TRUE(runCommand("python3 " + shellQuote(source("tests/render/make-fixture-pages")) + " " +
                         shellQuote(dir.path()) + " >/dev/null"));
  compare("--jobs 2 --list " + shellQuote(dir.path("pages.tsv")));
}

TEST_P(RenderCompareCorpusTest, VectorPagesMatchThePeers) {
  if (!peersThere()) GTEST_SKIP() << "mutool, gs or python3 is missing";
  std::string file = corpusDir() + "/" + GetParam().file;
  std::string pages = vectorPages(file);
  if (pages.empty()) GTEST_SKIP() << "no vector-only pages";
  compare(shellQuote(file + "@" + pages));
}

INSTANTIATE_TEST_SUITE_P(Corpus, RenderCompareCorpusTest, ::testing::ValuesIn(plainFiles()));
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RenderCompareCorpusTest);
