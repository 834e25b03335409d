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

std::vector<CorpusEntry> corpusFiles() { return readCorpusManifest(KAVIRO_CORPUS_DIR); }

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
