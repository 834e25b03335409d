/*
 * Finds the corpus folder; an empty path, which reads as no entries, stands for Windows or a
 * missing manifest.
 */
#include "tests/support/CorpusManifest.h"

std::string corpusDir() {
#ifdef _WIN32
  return std::string();
#else
  std::string dir = KAVIRO_CORPUS_DIR;
  if (dir.empty()) return dir;
  std::ifstream probe(dir + "/manifest.tsv");
  return probe ? dir : std::string();
#endif
}

std::vector<CorpusEntry> readCorpusManifest() { return readCorpusManifest(corpusDir()); }
