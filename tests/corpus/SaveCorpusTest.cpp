// Every corpus file the engine opens, saved fully by the writer (kvtool save) and checked by
// tools/save-compare against the peers: qpdf --check, mutool's page count, page 1 and the last
// page drawn by mutool from source and output, the objects reached from the trailer, and for
// encrypted files the encryption the output keeps and the passwords, user and owner, both peers
// open it with. Known differences, each with its reason, are
// in writer/tests/save-differences.tsv.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "tests/corpus/SaveCompareRun.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/CorpusPageRun.h"
#include "tests/support/RunCommand.h"

namespace {

std::vector<CorpusEntry> corpusFiles() { return corpusFilesToCheck(KAVIRO_CORPUS_DIR); }

}  // namespace

class SaveCorpusTest : public ::testing::TestWithParam<CorpusEntry> {};

TEST_P(SaveCorpusTest, SavesFullyLikeThePeers) {
  if (saveComparePeersMissing()) GTEST_SKIP() << "qpdf or mutool is missing";
  std::string output;
  EXPECT_EQ(
      runCommandStatus(saveCompareCommand(GetParam(), "", "writer/tests/save-differences.tsv"), &output), 0)
      << output;
  std::cout << output;
}

INSTANTIATE_TEST_SUITE_P(Dev, SaveCorpusTest, ::testing::ValuesIn(corpusFiles()),
                         [](const ::testing::TestParamInfo<CorpusEntry>& info) {
                           return corpusTestName(info.param.file);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SaveCorpusTest);

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#include <fstream>

#include "tests/support/TestTempDir.h"

namespace {

// A kvtool whose saves and exports are spoiled after it made them, by `spoil` (a shell command on
// "$out"): the checks must fail on them although the good outputs' findings are kept.
std::string spoiledKvtool(const TestTempDir& dir, const std::string& spoil) {
  std::string path = dir.path("kvtool");
  std::ofstream(path) << "#!/bin/sh\n"
                      << shellQuote(KAVIRO_KVTOOL) << " \"$@\" || exit $?\n"
                      << "case $1 in save|compose) out=$3; " << spoil << " ;; esac\n";
  runCommand("chmod +x " + shellQuote(path));
  return path;
}

// Runs a compare tool on a corpus file with the given kvtool and a cache of its own; its status.
int runTool(const std::string& tool, const std::string& kvtool, const std::string& cache,
            const std::string& options, const std::string& file, std::string* output) {
  std::string source = std::string(KAVIRO_SOURCE_DIR);
  return runCommandStatus("python3 " + shellQuote(source + "/tools/" + tool) + " --kvtool " +
                              shellQuote(kvtool) + " --cache " + shellQuote(cache) + options +
                              " --differences /dev/null " +
                              shellQuote(std::string(KAVIRO_CORPUS_DIR) + "/" + file) + " 2>&1",
                          output);
}

}  // namespace

// The peers' findings on a good output are kept under its digest; a spoiled output of the same
// source is another key, so it is given to the peers and fails: a page turned by qpdf in a full
// save or an export, a changed Info string in an update.
TEST(SaveCompareCacheTest, ASpoiledOutputFailsAfterTheGoodOneWasKept) {
  if (saveComparePeersMissing() || !haveTool("python3")) GTEST_SKIP() << "qpdf, mutool or python3 is missing";
  const std::string file = "tl-pstricks--pst-pulley-doc.pdf";
  if (!std::ifstream(std::string(KAVIRO_CORPUS_DIR) + "/" + file)) GTEST_SKIP() << "corpus file missing";
  const struct {
    const char* tool;
    const char* options;
    const char* spoil;
  } cases[] = {
      {"save-compare", "", "qpdf \"$out\" --rotate=+90:1 --replace-input"},
      {"save-compare", " --incremental", "perl -pi -e 's/saved incrementally/saved incrementallY/' \"$out\""},
      {"compose-compare", "", "qpdf \"$out\" --rotate=+90:1 --replace-input"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + c.options);
    TestTempDir dir;
    std::string output;
    // Twice with the good kvtool: the second run finds every finding kept and passes too.
    for (int run = 0; run < 2; ++run)
      ASSERT_EQ(runTool(c.tool, KAVIRO_KVTOOL, dir.path("cache"), c.options, file, &output), 0) << output;
    EXPECT_EQ(runTool(c.tool, spoiledKvtool(dir, c.spoil), dir.path("cache"), c.options, file, &output), 1)
        << output;
    EXPECT_NE(output.find("FAIL"), std::string::npos) << output;
  }
}
#endif
