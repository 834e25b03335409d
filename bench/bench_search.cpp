// A book-wide search for one word over a 500-page book made here (forty lines of text a page,
// the word on every 25th page), page by page as the search worker does it (the yes-or-no test,
// then the hits of matching pages): cold (the document just opened) and warm (the same service
// again, its caches filled), beside `mutool draw -F txt` extracting the same book. The worker
// itself runs at the lowest priority, so it is timed here on the calling thread.
//
// usage: bench_search [--reps N] [--pages N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/PdfFixture.h"
#include "text/CTextFindTool.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"

namespace {

const char* const target = "photosynthesis";

void silence(void*, int, int, const char*) {}

// A textbook of plain pages: a heading and forty lines of running text each.
std::string book(int pages) {
  static const char* words[] = {"the",    "plants",  "light", "energy", "water", "leaves", "cells", "sugar",
                                "carbon", "growth",  "roots", "soil",   "air",   "green",  "sun",   "food",
                                "oxygen", "process", "makes", "uses",   "from",  "into",   "and",   "of"};
  std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", "",
                                      "<< /F1 << /Type /Font /Subtype /Type1 /BaseFont /Times-Roman "
                                      "/Encoding /WinAnsiEncoding >> /F2 << /Type /Font /Subtype /Type1 "
                                      "/BaseFont /Helvetica-Bold /Encoding /WinAnsiEncoding >> >>"};
  std::string kids;
  unsigned seed = 12345;
  for (int p = 0; p < pages; ++p) {
    int pageNum = (int)objects.size() + 1;
    kids += std::to_string(pageNum) + " 0 R ";
    std::string content =
        "BT /F2 16 Tf 72 740 Td (Lesson " + std::to_string(p + 1) + ") Tj ET\nBT /F1 10 Tf 72 710 Td 13 TL\n";
    for (int line = 0; line < 40; ++line) {
      std::string text;
      while (text.size() < 80) {
        seed = seed * 1103515245 + 12345;
        text += std::string(words[(seed >> 16) % 24]) + " ";
      }
      if (p % 25 == 12 && line == 20) text += target;
      content += "(" + text + ") '\n";
    }
    content += "ET\n";
    objects.push_back("<< /Type /Page /Parent 2 0 R /Contents " + std::to_string(pageNum + 1) +
                      " 0 R /Resources << /Font 3 0 R >> >>");
    objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content +
                      "\nendstream");
  }
  objects[1] =
      "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " /MediaBox [0 0 612 792] >>";
  return makePdf(objects, "", "%PDF-1.5\n");
}

struct Result {
  double seconds;
  int pagesHit;
  int occurrences;
};

Result searchAll(CTextFindTool* tool, int pages, const std::vector<uint16_t>& text) {
  tool->ClearResults();
  double started = now();
  int occurrences = 0;
  for (int p = 1; p <= pages; ++p) occurrences += tool->SearchPage(p, text.data());
  Result r = {now() - started, (int)tool->hits.size(), occurrences};
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 3, pages = 500;
  for (int i = 1; i + 1 < argc; ++i) {
    if (!strcmp(argv[i], "--reps"))
      reps = std::max(1, atoi(argv[++i]));
    else if (!strcmp(argv[i], "--pages"))
      pages = std::max(1, atoi(argv[++i]));
  }
  createRefCountLock();
  EngineSettings settings("");
  gEngineSettings = &settings;
  errorCallback = silence;
  std::string path = writeTemp("kaviro_bench_search.pdf", book(pages));
  if (path.empty()) return 1;
  std::vector<uint16_t> text(target, target + strlen(target));
  text.push_back(0);

  double cold = 1e30, warm = 1e30, peer = 1e30;
  Result last = {};
  for (int r = 0; r < reps; ++r) {
    PdfDocument doc(new ByteString(path.c_str()), nullptr);
    if (!doc.isOk()) return 1;
    CTextService service(&doc);
    service.recordOperatorLists = true;
    CTextFindTool tool(&service);
    cold = std::min(cold, searchAll(&tool, pages, text).seconds);
    last = searchAll(&tool, pages, text);
    warm = std::min(warm, last.seconds);
    std::string command = "mutool draw -q -F txt -o /dev/null '" + path + "' >/dev/null 2>&1";
    double started = now();
    if (system(command.c_str()) == 0) peer = std::min(peer, now() - started);
  }
  printf("book: %d pages, \"%s\" on %d pages, %d occurrences\n", pages, target, last.pagesHit,
         last.occurrences);
  printf("search cold  %8.1f ms  (%.2f ms a page)\n", cold * 1000, cold * 1000 / pages);
  printf("search warm  %8.1f ms  (%.2f ms a page)\n", warm * 1000, warm * 1000 / pages);
  if (peer < 1e30) {
    printf("peer text    %8.1f ms  (mutool draw -F txt of the book)\n", peer * 1000);
    printf("ratio cold/peer %.2f, warm/peer %.2f\n", cold / peer, warm / peer);
  }
  remove(path.c_str());
  return 0;
}
