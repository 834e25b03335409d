// Optional-content visibility on a busy page: 10,000 marked sections over 50 groups, traced
// into the recording device, against the same page whose sections name no optional content
// (the same operators, parsed the same way; only the visibility answers differ). Reports the
// best of several runs for each and their ratio (with / without; the target is at most 1.1),
// and the same two pages traced by mutool when it is installed.
//
// usage: bench_optional_content [--reps N] [--items N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/content/device/RecordingOutputDev.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "tests/support/PdfFixture.h"

namespace {

// Objects 5..54 are the groups (or, without optional content, dictionaries of another type).
std::string pageFile(int items, bool optional) {
  const int groups = 50;
  std::string content, properties, ocgs;
  for (int g = 0; g < groups; ++g) {
    properties += "/L" + std::to_string(g) + " " + std::to_string(5 + g) + " 0 R ";
    ocgs += std::to_string(5 + g) + " 0 R ";
  }
  for (int i = 0; i < items; ++i)
    content +=
        "/OC /L" + std::to_string(i % groups) + " BDC " + std::to_string(i % 97) + " 0 m 5 5 l S EMC\n";
  std::vector<std::string> objects = {
      optional ? "<< /Type /Catalog /Pages 2 0 R /OCProperties << /OCGs [" + ocgs + "] /D << >> >> >>"
               : "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 200 100] >>",
      "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources << /Properties << " + properties + ">> >> >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream"};
  for (int g = 0; g < groups; ++g)
    objects.push_back(optional ? "<< /Type /OCG /Name (L" + std::to_string(g) + ") >>" : "<< /Type /Tag >>");
  return makePdf(objects, "", "%PDF-1.5\n");
}

double best(int reps, PdfDocument* doc, long long* calls) {
  double fastest = 1e9;
  for (int r = 0; r < reps; ++r) {
    RecordingOutputDev device;
    device.setTextLimit(0);
    double started = now();
    renderPage(doc, 1, &device, PageRenderParams(), nullptr);
    fastest = std::min(fastest, now() - started);
    *calls = device.getCallCount();
  }
  return fastest;
}

double peer(int reps, const std::string& path) {
  double fastest = 1e9;
  std::string command = "mutool trace '" + path + "' >/dev/null 2>&1";
  for (int r = 0; r < reps; ++r) {
    double started = now();
    if (system(command.c_str()) != 0) return -1;
    fastest = std::min(fastest, now() - started);
  }
  return fastest;
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 7, items = 10000;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!strcmp(argv[i], "--reps"))
      reps = std::max(1, atoi(argv[++i]));
    else if (!strcmp(argv[i], "--items"))
      items = std::max(1, atoi(argv[++i]));
  }
  createRefCountLock();
  std::string with = writeTemp("kv_bench_oc_with.pdf", pageFile(items, true));
  std::string without = writeTemp("kv_bench_oc_without.pdf", pageFile(items, false));
  PdfDocument a(new ByteString(with.c_str()), nullptr), b(new ByteString(without.c_str()), nullptr);
  if (!a.isOk() || !b.isOk()) {
    fprintf(stderr, "bench_optional_content: the generated files do not open\n");
    return 1;
  }
  long long callsA = 0, callsB = 0;
  best(1, &a, &callsA);  // warm both documents' caches
  best(1, &b, &callsB);
  double tA = best(reps, &a, &callsA), tB = best(reps, &b, &callsB);
  printf("items %d groups 50 reps %d\n", items, reps);
  printf("kaviro  with optional content %.3f ms (%lld calls)  without %.3f ms (%lld calls)  ratio %.3f\n",
         tA * 1000, callsA, tB * 1000, callsB, tA / tB);
  double pA = peer(reps, with), pB = peer(reps, without);
  if (pA > 0 && pB > 0)
    printf("mutool  with optional content %.3f ms  without %.3f ms  ratio %.3f (whole process)\n", pA * 1000,
           pB * 1000, pA / pB);
  remove(with.c_str());
  remove(without.c_str());
  return 0;
}
