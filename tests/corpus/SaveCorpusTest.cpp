// Every corpus file the engine opens, saved fully by the writer (kvtool save) and checked by
// tools/save-compare against the peers: qpdf --check, mutool's page count, page 1 and the last
// page drawn by mutool from source and output, the objects reached from the trailer, and for
// encrypted files the encryption the output keeps. Known differences, each with its reason, are
// in writer/tests/save-differences.tsv.
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "tests/support/CorpusManifest.h"
#include "tests/support/CorpusPageRun.h"
#include "tests/support/RunCommand.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// Under the sanitizers only our side runs (the save, and the output reopened and drawn): the
// comparison with the peers is the plain build's, and it would cost the slow build minutes.
const char* const oursOnly = " --ours-only";
#else
const char* const oursOnly = "";
#endif

namespace {

std::vector<CorpusEntry> corpusFiles() { return readCorpusManifest(KAVIRO_CORPUS_DIR); }

}  // namespace

class SaveCorpusTest : public ::testing::TestWithParam<CorpusEntry> {};

TEST_P(SaveCorpusTest, SavesFullyLikeThePeers) {
  if (!*oursOnly && (!haveTool("qpdf") || !haveTool("mutool"))) GTEST_SKIP() << "qpdf or mutool is missing";
  const CorpusEntry& e = GetParam();
  std::string file = std::string(KAVIRO_CORPUS_DIR) + "/" + e.file;
  if (!e.password.empty()) file += ":" + e.password;
  std::string source = std::string(KAVIRO_SOURCE_DIR);
  std::string command = "python3 " + shellQuote(source + "/tools/save-compare") + " --kvtool " +
                        shellQuote(KAVIRO_KVTOOL) + oursOnly + " --differences " +
                        shellQuote(source + "/writer/tests/save-differences.tsv") + " " + shellQuote(file) +
                        " 2>&1";
  std::string output;
  EXPECT_EQ(runCommandStatus(command, &output), 0) << output;
  std::cout << output;
}

INSTANTIATE_TEST_SUITE_P(Dev, SaveCorpusTest, ::testing::ValuesIn(corpusFiles()),
                         [](const ::testing::TestParamInfo<CorpusEntry>& info) {
                           return corpusTestName(info.param.file);
                         });
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SaveCorpusTest);
