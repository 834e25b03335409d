#pragma once
// The development corpus's manifest.tsv: one row per file, tab-separated, a header row first
// (file, sha256, bytes, pages, pdf_version, source, password, deterministic, producer,
// features). Header-only reading so that the benchmarks can use it without the test library.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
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

// A sample of the files that holds each feature of the manifest `times` times (or as often as the
// files have it): files are taken one by one, each time the one that adds most features still
// short, the smaller file first among equals. The same manifest gives the same sample, in the
// manifest's order.
inline std::vector<CorpusEntry> corpusFeatureSample(const std::vector<CorpusEntry>& all, int times) {
  auto featuresOf = [](const CorpusEntry& e) {
    std::set<std::string> out;
    std::stringstream ss(e.features);
    std::string feature;
    while (std::getline(ss, feature, ','))
      if (!feature.empty()) out.insert(feature);
    return out;
  };
  std::vector<std::set<std::string>> features;
  std::map<std::string, int> wanted;
  for (const CorpusEntry& e : all) {
    features.push_back(featuresOf(e));
    for (const std::string& f : features.back()) wanted[f] = std::min(wanted[f] + 1, times);
  }
  std::vector<bool> taken(all.size(), false);
  for (;;) {
    size_t best = all.size();
    int bestGain = 0;
    for (size_t i = 0; i < all.size(); ++i) {
      if (taken[i]) continue;
      int gain = 0;
      for (const std::string& f : features[i]) gain += wanted[f] > 0;
      if (gain > bestGain || (gain == bestGain && gain > 0 && all[i].bytes < all[best].bytes)) {
        best = i;
        bestGain = gain;
      }
    }
    if (best == all.size()) break;
    taken[best] = true;
    for (const std::string& f : features[best])
      if (wanted[f] > 0) --wanted[f];
  }
  std::vector<CorpusEntry> out;
  for (size_t i = 0; i < all.size(); ++i)
    if (taken[i]) out.push_back(all[i]);
  return out;
}

// The files a whole-corpus check runs on. The plain build checks every file (against the peers
// where the check has them). The sanitized builds run many times slower and look for memory
// faults, not for differences: they take the sample that holds every feature three times.
inline std::vector<CorpusEntry> corpusFilesToCheck(const std::string& dir) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return corpusFeatureSample(readCorpusManifest(dir), 3);
#else
  return readCorpusManifest(dir);
#endif
}

// A suppressions list of the corpus checks: "file<TAB>kind" lines ('#' starts a comment) read
// into file -> kinds of known difference.
inline std::map<std::string, std::set<std::string>> readKnownDifferences(const std::string& path) {
  std::map<std::string, std::set<std::string>> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream ss(line);
    std::string file, kind;
    std::getline(ss, file, '\t');
    std::getline(ss, kind, '\t');
    out[file].insert(kind);
  }
  return out;
}

// The corpus folder the tests were configured with (KAVIRO_CORPUS), or "" when it has no
// manifest or the build is the Windows one (the peer tools run on the build machine only and
// the Windows build shares the engine code).
std::string corpusDir();
// The manifest of that folder.
std::vector<CorpusEntry> readCorpusManifest();
