// Every corpus file the engine opens gets a string in its Info dictionary and a square appended
// to page 1, saved as an incremental update to a new path (kvtool save --incremental), and
// checked by tools/save-compare --incremental: the output begins with the source, qpdf --check
// finds nothing new, mutool shows the string and draws the square and nothing else new, the
// update's section has the source's form, and an encrypted source keeps its encryption. Known
// differences, each with its reason, are in writer/tests/update-differences.tsv.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "tests/corpus/SaveCompareRun.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/CorpusPageRun.h"
#include "tests/support/RunCommand.h"

class UpdateCorpusTest : public ::testing::TestWithParam<CorpusEntry> {};

TEST_P(UpdateCorpusTest, SavesAnEditIncrementally) {
  if (saveComparePeersMissing()) GTEST_SKIP() << "qpdf or mutool is missing";
  std::string output;
  EXPECT_EQ(
      runCommandStatus(
          saveCompareCommand(GetParam(), " --incremental", "writer/tests/update-differences.tsv"), &output),
      0)
      << output;
  std::cout << output;
}

INSTANTIATE_TEST_SUITE_P(Dev, UpdateCorpusTest, ::testing::ValuesIn(corpusFilesToCheck(KAVIRO_CORPUS_DIR)),
                         [](const ::testing::TestParamInfo<CorpusEntry>& info) {
                           return corpusTestName(info.param.file);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(UpdateCorpusTest);
