// Pages drawn by our raster device against mutool and Ghostscript at 72 and 150 dpi
// (tools/render-compare): the fixture pages of tests/render/fixtures/, every page of the corpus
// that draws only paths and shadings (paths, patterns, groups, soft masks and shadings), and of
// its other pages (text, images) at most twelve a file spread over it; pages with annotations
// are left out, since mutool always draws them. A page passes when at most 2% of its pixels
// differ by more than 48 in a component from one of the peers; failures need a reason in
// tests/render/suppressions.tsv. The whole corpus, every page, is compared by hand:
// tools/render-compare --list with every file (see docs/ARCHITECTURE.md).
#include <gtest/gtest.h>

#include <algorithm>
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

// The fixture pages' modules read font programs and make DCT data: a Python with fontTools
// and PIL when there is one.
std::string fixturePython() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    if (runCommand(std::string(python) + " -c 'import fontTools, PIL' >/dev/null 2>&1")) return python;
  }
  return "python3";
}

// The pages without annotations, as "1,4,7": every one that draws only paths and shadings, and
// of the others at most maxOthers, spread evenly from the first to the last.
std::string comparablePages(const std::string& file) {
  const size_t maxOthers = 12;
  std::string out = runAndCapture(std::string(KAVIRO_KVTOOL) + " kinds " + shellQuote(file) +
                                  " 2>/dev/null");
  std::stringstream ss(out);
  std::string line;
  std::vector<int> vector, others;
  while (std::getline(ss, line)) {
    int page = 0;
    if (sscanf(line.c_str(), "page %d:", &page) != 1) continue;
    size_t at = line.find(" annots ");
    if (at == std::string::npos || atoi(line.c_str() + at + 8) != 0) continue;
    bool drawn = line.size() > 7 && (line.compare(line.size() - 7, 7, " vector") == 0 ||
                                     line.compare(line.size() - 7, 7, " shaded") == 0);
    (drawn ? vector : others).push_back(page);
  }
  size_t n = others.size() < maxOthers ? others.size() : maxOthers;
  for (size_t i = 0; i < n; ++i) vector.push_back(others[n == 1 ? 0 : i * (others.size() - 1) / (n - 1)]);
  std::sort(vector.begin(), vector.end());
  std::string list;
  for (int page : vector) list += (list.empty() ? "" : ",") + std::to_string(page);
  return list;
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
  ASSERT_TRUE(runCommand(fixturePython() + " " + shellQuote(source("tests/render/make-fixture-pages")) + " " +
                         shellQuote(dir.path()) + " >/dev/null"));
  compare("--jobs 2 --list " + shellQuote(dir.path("pages.tsv")));
}

TEST_P(RenderCompareCorpusTest, PagesMatchThePeers) {
  if (!peersThere()) GTEST_SKIP() << "mutool, gs or python3 is missing";
  std::string file = corpusDir() + "/" + GetParam().file;
  std::string pages = comparablePages(file);
  if (pages.empty()) GTEST_SKIP() << "no page without annotations";
  compare(shellQuote(file + "@" + pages));
}

INSTANTIATE_TEST_SUITE_P(Corpus, RenderCompareCorpusTest, ::testing::ValuesIn(plainFiles()));
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(RenderCompareCorpusTest);
