// Text extraction beside the peer: for every file, the words of every page through the page
// text service (open, extract, lines), in process, against `mutool draw -F txt` of the same
// file, run as a command; best of N each, ratios per file and their median.
// The engine configuration comes from KAVIRO_ENGINE_CONFIG when set (as for kvtool), so that
// composite fonts find their CMaps.
// usage: bench_text [--reps N] (--corpus DIR | FILE...)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "text/CTextService.h"
#include "text/PageWord.h"

namespace {

void silence(void*, int, int, const char*) {}

// Seconds to open the file and extract every page; -1 when it does not open.
double extractAll(const std::string& path, long long* words) {
  double started = now();
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  if (!doc.isOk()) return -1;
  CTextService service(&doc);
  *words = 0;
  for (int p = 1; p <= service.pageCount; ++p) {
    CTextPageCacheEntry* entry = service.LockPageText(p, false, true, true);
    if (entry) *words += entry->words->words->length;
    service.UnlockPageText();
  }
  return now() - started;
}

double peer(const std::string& path) {
  std::string command = "mutool draw -q -F txt -o /dev/null '" + path + "' >/dev/null 2>&1";
  double started = now();
  if (system(command.c_str()) != 0) return -1;
  return now() - started;
}

std::vector<std::string> pdfFiles(const std::string& dir) {
  std::vector<std::string> out;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".pdf") == 0) out.push_back(dir + "/" + name);
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 1;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--reps") && i + 1 < argc) {
      reps = std::max(1, atoi(argv[++i]));
    } else if (!strcmp(argv[i], "--corpus") && i + 1 < argc) {
      std::vector<std::string> more = pdfFiles(argv[++i]);
      files.insert(files.end(), more.begin(), more.end());
    } else {
      files.push_back(argv[i]);
    }
  }
  createRefCountLock();
  const char* config = getenv("KAVIRO_ENGINE_CONFIG");
  EngineSettings settings(config ? config : "");
  gEngineSettings = &settings;
  errorCallback = silence;
  std::vector<double> ratios, largeRatios;
  double oursTotal = 0, peerTotal = 0;
  printf("%-60s %10s %10s %7s %8s\n", "file", "ours ms", "peer ms", "ratio", "words");
  for (const std::string& f : files) {
    double ours = 1e30, theirs = 1e30;
    long long words = 0;
    for (int r = 0; r < reps; ++r) {
      double a = extractAll(f, &words), b = peer(f);
      if (a < 0 || b < 0) {
        ours = -1;
        break;
      }
      ours = std::min(ours, a);
      theirs = std::min(theirs, b);
    }
    if (ours < 0) continue;
    double ratio = ours / theirs;
    ratios.push_back(ratio);
    if (theirs >= 0.2) largeRatios.push_back(ratio);
    oursTotal += ours;
    peerTotal += theirs;
    const char* base = strrchr(f.c_str(), '/');
    printf("%-60.60s %10.1f %10.1f %7.2f %8lld\n", base ? base + 1 : f.c_str(), ours * 1000, theirs * 1000,
           ratio, words);
  }
  if (ratios.empty()) return 1;
  std::sort(ratios.begin(), ratios.end());
  std::sort(largeRatios.begin(), largeRatios.end());
  printf("\nfiles %zu  total ours %.0f ms, peer %.0f ms (%.2f)  median ratio %.2f\n", ratios.size(),
         oursTotal * 1000, peerTotal * 1000, oursTotal / peerTotal, ratios[ratios.size() / 2]);
  // The peer's time includes starting its process, which decides the ratio of small files.
  if (!largeRatios.empty()) {
    printf("files whose peer takes 200 ms or more: %zu, median ratio %.2f\n", largeRatios.size(),
           largeRatios[largeRatios.size() / 2]);
  }
  return 0;
}
