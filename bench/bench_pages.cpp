// Exports of every page beside the peers, each run as a process of its own per file:
//   ours    kvtool compose FILE OUT --extract 1,0
//   qpdf    qpdf --empty --pages FILE 1-z -- OUT
//   mutool  mutool merge -o OUT FILE
// over the largest corpus documents and the 154-page character chart when the corpus has it.
// Reported per file: the three times, the ratios ours / qpdf and ours / mutool, each tool's
// peak resident memory, and the objects our output holds beside qpdf's (which keeps only what
// the pages reach): each source object is copied once, so the two stay close. Then the median
// of the ratios. Target: ours / qpdf at most 1.0.
//
// usage: bench_pages [--kvtool PATH] [--corpus DIR] [--largest N]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/CorpusManifest.h"

namespace {

// The objects in use in a file's table, as our parser reads it.
int objectsIn(const std::string& path) {
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  CrossRefTable* xref = doc.getXRef();
  if (!doc.isOk() || !xref) return -1;
  int n = 0;
  for (int i = 1; i < xref->size; ++i) n += xref->getEntry(i)->type != xrefEntryFree ? 1 : 0;
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  std::string kvtool = selfDir() + "/../tools/kvtool/kvtool";
  const char* corpusEnv = getenv("KAVIRO_CORPUS");
  std::string corpus = corpusEnv ? corpusEnv : "";
  int largest = 5;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--kvtool") && i + 1 < argc)
      kvtool = argv[++i];
    else if (!strcmp(argv[i], "--corpus") && i + 1 < argc)
      corpus = argv[++i];
    else if (!strcmp(argv[i], "--largest") && i + 1 < argc)
      largest = atoi(argv[++i]);
  }
  createRefCountLock();
  std::vector<CorpusEntry> all = readCorpusManifest(corpus), chosen;
  for (const CorpusEntry& e : all) {
    if (e.pages == 154 && !e.isEncrypted()) chosen.push_back(e);
  }
  std::vector<CorpusEntry> plain;
  for (const CorpusEntry& e : all) {
    if (!e.isEncrypted() && e.pages > 0 && e.pages != 154) plain.push_back(e);
  }
  std::sort(plain.begin(), plain.end(),
            [](const CorpusEntry& a, const CorpusEntry& b) { return a.bytes > b.bytes; });
  for (int i = 0; i < largest && i < (int)plain.size(); ++i) chosen.push_back(plain[i]);
  if (chosen.empty()) {
    fprintf(stderr, "bench_pages: no corpus files in %s\n", corpus.c_str());
    return 1;
  }
  std::string ours = writeTemp("bench_pages_ours.pdf", ""), theirs = writeTemp("bench_pages_qpdf.pdf", ""),
              merged = writeTemp("bench_pages_mutool.pdf", "");
  std::vector<double> vsQpdf, vsMutool;
  printf("%-44s %5s %9s %9s %9s %7s %7s %8s %8s %8s %8s %8s\n", "file", "pages", "ours s", "qpdf s",
         "mutool s", "/qpdf", "/mutool", "ours MB", "qpdf MB", "mut. MB", "ours obj", "qpdf obj");
  for (const CorpusEntry& e : chosen) {
    std::string src = corpus + "/" + e.file;
    Run a = timed({kvtool, "compose", src, ours, "--extract", "1,0"});
    Run b = timed({"qpdf", "--empty", "--pages", src, "1-z", "--", theirs});
    Run c = timed({"mutool", "merge", "-o", merged, src});
    if (!a.ok || !b.ok) {
      printf("%-44s export failed (ours %d, qpdf %d)\n", e.file.c_str(), a.ok, b.ok);
      continue;
    }
    double rq = a.seconds / b.seconds, rm = c.ok ? a.seconds / c.seconds : 0;
    vsQpdf.push_back(rq);
    if (c.ok) vsMutool.push_back(rm);
    printf("%-44.44s %5d %9.3f %9.3f %9.3f %7.2f %7.2f %8.1f %8.1f %8.1f %8d %8d\n", e.file.c_str(), e.pages,
           a.seconds, b.seconds, c.seconds, rq, rm, a.rssKb / 1024.0, b.rssKb / 1024.0, c.rssKb / 1024.0,
           objectsIn(ours), objectsIn(theirs));
  }
  printf("median ours / qpdf %.2f (target at most 1.0), ours / mutool %.2f\n", percentile(vsQpdf, 0.5),
         percentile(vsMutool, 0.5));
  remove(ours.c_str());
  remove(theirs.c_str());
  remove(merged.c_str());
  return 0;
}
