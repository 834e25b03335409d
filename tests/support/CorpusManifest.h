#pragma once
// The development corpus's manifest.tsv: one row per file, tab-separated, a header row first
// (file, sha256, bytes, pages, pdf_version, source, password, deterministic, producer,
// features). Header-only reading so that the benchmarks can use it without the test library.
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

struct CorpusEntry {
  std::string file;  // relative to the corpus folder
  std::string sha256;
  long long bytes = 0;
  int pages = 0;
  std::string pdfVersion;
  std::string source;
  std::string password;  // one password that opens the file, the user or the owner one
  std::string producer;
  std::string features;  // comma-separated

  bool hasFeature(const std::string& feature) const {
    return ("," + features + ",").find("," + feature + ",") != std::string::npos;
  }
  bool isEncrypted() const { return !password.empty() || hasFeature("encrypted"); }
};

// Parameterised tests print an entry as its file name.
inline void PrintTo(const CorpusEntry& e, std::ostream* os) { *os << e.file; }

// The rows of dir/manifest.tsv; none when the folder or its manifest is missing. Rows with
// fewer than the ten columns are skipped.
inline std::vector<CorpusEntry> readCorpusManifest(const std::string& dir) {
  std::vector<CorpusEntry> out;
  if (dir.empty()) return out;
  std::ifstream in(dir + "/manifest.tsv");
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    std::string col;
    while (std::getline(ss, col, '\t')) cols.push_back(col);
    if (cols.size() < 10) continue;
    CorpusEntry e;
    e.file = cols[0];
    e.sha256 = cols[1];
    e.bytes = atoll(cols[2].c_str());
    e.pages = atoi(cols[3].c_str());
    e.pdfVersion = cols[4];
    e.source = cols[5];
    e.password = cols[6];
    e.producer = cols[8];
    e.features = cols[9];
    out.push_back(e);
  }
  return out;
}

// The corpus folder the tests were configured with (KAVIRO_CORPUS), or "" when it has no
// manifest or the build is the Windows one (the peer tools run on the build machine only and
// the Windows build shares the engine code).
std::string corpusDir();
// The manifest of that folder.
std::vector<CorpusEntry> readCorpusManifest();
