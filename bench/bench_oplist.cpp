// Replaying recorded operator lists against interpreting the content again: every page of
// each file into the recording device (text off, so that the device costs little), best of
// several runs per file, after one pass that records every page's lists (and warms the
// document's caches for both). Reports per file and in total: interpret time, replay time and
// their ratio (interpret / replay; above 1 means replay is faster).
//
// usage: bench_oplist [--reps N] [--dpi D] (--corpus DIR | FILE...)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/CorpusManifest.h"

namespace {

void silence(void*, int, int, const char*) {}

// Renders every page once; answers the seconds taken and the device calls made.
double renderAll(PdfDocument* doc, int opListMode, double dpi, long long* calls) {
  double started = now();
  *calls = 0;
  for (int p = 1; p <= doc->getNumPages(); ++p) {
    RecordingOutputDev device;
    device.setTextLimit(0);
    renderPage(doc, p, &device, {.hDPI = dpi, .vDPI = dpi, .opListMode = opListMode}, nullptr);
    *calls += device.getCallCount();
  }
  return now() - started;
}

std::vector<std::string> corpusFiles(const std::string& dir) {
  std::vector<std::string> out;
  // Encrypted files (a password in the manifest) would ask for it.
  for (const CorpusEntry& e : readCorpusManifest(dir))
    if (e.password.empty()) out.push_back(dir + "/" + e.file);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 3;
  double dpi = 72;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--reps") && i + 1 < argc) {
      reps = std::max(1, atoi(argv[++i]));
    } else if (!strcmp(argv[i], "--dpi") && i + 1 < argc) {
      dpi = atof(argv[++i]);
    } else if (!strcmp(argv[i], "--corpus") && i + 1 < argc) {
      std::vector<std::string> more = corpusFiles(argv[++i]);
      files.insert(files.end(), more.begin(), more.end());
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) {
    fprintf(stderr, "usage: bench_oplist [--reps N] [--dpi D] (--corpus DIR | FILE...)\n");
    return 2;
  }
  createRefCountLock();
  errorCallback = silence;
  printf("%-60s %6s %10s %10s %10s %7s\n", "file", "pages", "record_ms", "interp_ms", "replay_ms", "ratio");
  double totalRecord = 0, totalDirect = 0, totalReplay = 0;
  int totalPages = 0, mismatched = 0;
  for (const std::string& path : files) {
    PdfDocument doc(new ByteString(path.c_str()), nullptr);
    if (!doc.isOk() || doc.getNumPages() < 1) continue;
    // No budget, so that every list stays recorded for the replays.
    doc.getXRef()->opListCache->maxBytes = 0;
    long long recordCalls, directCalls = 0, replayCalls = 0;
    double record = renderAll(&doc, 1, dpi, &recordCalls);
    double direct = 1e30, replay = 1e30;
    for (int r = 0; r < reps; ++r) {
      direct = std::min(direct, renderAll(&doc, -1, dpi, &directCalls));
      replay = std::min(replay, renderAll(&doc, 0, dpi, &replayCalls));
    }
    // A direct run flushes once per page, a replay never does.
    bool same = directCalls - replayCalls == doc.getNumPages() || directCalls == replayCalls;
    if (!same) ++mismatched;
    const char* name = strrchr(path.c_str(), '/');
    name = name ? name + 1 : path.c_str();
    printf("%-60.60s %6d %10.2f %10.2f %10.2f %7.2f%s\n", name, doc.getNumPages(), record * 1e3, direct * 1e3,
           replay * 1e3, replay > 0 ? direct / replay : 0.0, same ? "" : "  (device call counts differ)");
    fflush(stdout);
    totalRecord += record;
    totalDirect += direct;
    totalReplay += replay;
    totalPages += doc.getNumPages();
  }
  printf("%-60s %6d %10.2f %10.2f %10.2f %7.2f\n", "TOTAL", totalPages, totalRecord * 1e3, totalDirect * 1e3,
         totalReplay * 1e3, totalReplay > 0 ? totalDirect / totalReplay : 0.0);
  if (mismatched) printf("%d file(s) with differing device call counts\n", mismatched);
  return 0;
}
