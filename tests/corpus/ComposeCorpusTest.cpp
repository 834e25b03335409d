// Every corpus file of at least six pages that the engine opens, its pages (2, 3) and (5, last)
// exported by the page composer (kvtool compose --extract) and checked by tools/compose-compare
// against the peers: qpdf --check, the page count qpdf's own selection gives, the first and
// last page of each range drawn by mutool, and each page's annotations and fields. Known
// differences, each with its reason, are in writer/tests/compose-differences.tsv. Under the
// sanitizers only our side runs: the export, then the output reopened.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "tests/corpus/SaveCompareRun.h"
#include "tests/support/CorpusManifest.h"
#include "tests/support/CorpusPageRun.h"
#include "tests/support/RunCommand.h"

namespace {

std::vector<CorpusEntry> filesOfSixPages() {
  std::vector<CorpusEntry> files;
  for (const CorpusEntry& e : corpusFilesToCheck(KAVIRO_CORPUS_DIR)) {
    if (e.pages >= 6) files.push_back(e);
  }
  return files;
}

}  // namespace

class ComposeCorpusTest : public ::testing::TestWithParam<CorpusEntry> {};

TEST_P(ComposeCorpusTest, ExportsChosenPagesLikeThePeers) {
  if (saveComparePeersMissing()) GTEST_SKIP() << "qpdf or mutool is missing";
  const CorpusEntry& e = GetParam();
  std::string file = std::string(KAVIRO_CORPUS_DIR) + "/" + e.file;
  if (!e.password.empty()) file += ":" + e.password;
  std::string source = std::string(KAVIRO_SOURCE_DIR);
  std::string output;
  EXPECT_EQ(runCommandStatus("python3 " + shellQuote(source + "/tools/compose-compare") + " --kvtool " +
                                 shellQuote(KAVIRO_KVTOOL) + saveCompareOursOnly() + " --differences " +
                                 shellQuote(source + "/writer/tests/compose-differences.tsv") + " " +
                                 shellQuote(file) + " 2>&1",
                             &output),
            0)
      << output;
  std::cout << output;
}

INSTANTIATE_TEST_SUITE_P(Dev, ComposeCorpusTest, ::testing::ValuesIn(filesOfSixPages()),
                         [](const ::testing::TestParamInfo<CorpusEntry>& info) {
                           return corpusTestName(info.param.file);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(ComposeCorpusTest);
