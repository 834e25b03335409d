#pragma once
// Shared by the save checks: tools/save-compare run on one corpus file with kvtool, our side only
// under the sanitizers (the save, the output reopened and drawn): the comparison with the peers
// is the plain build's, and it would cost the slow build minutes.
#include <string>

#include "tests/support/CorpusManifest.h"
#include "tests/support/RunCommand.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline const char* saveCompareOursOnly() { return " --ours-only"; }
#else
inline const char* saveCompareOursOnly() { return ""; }
#endif

// The command that checks one file; options go before the file, differences names the file of
// known differences under the source tree.
inline std::string saveCompareCommand(const CorpusEntry& e, const std::string& options,
                                      const std::string& differences) {
  std::string file = std::string(KAVIRO_CORPUS_DIR) + "/" + e.file;
  if (!e.password.empty()) file += ":" + e.password;
  std::string source = std::string(KAVIRO_SOURCE_DIR);
  return "python3 " + shellQuote(source + "/tools/save-compare") + " --kvtool " + shellQuote(KAVIRO_KVTOOL) +
         saveCompareOursOnly() + options + " --differences " + shellQuote(source + "/" + differences) + " " +
         shellQuote(file) + " 2>&1";
}

// The peers are needed unless only our side runs.
inline bool saveComparePeersMissing() {
  return !*saveCompareOursOnly() && (!haveTool("qpdf") || !haveTool("mutool"));
}
