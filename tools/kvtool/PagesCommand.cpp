// kvtool pages FILE: the page count and, per page, MediaBox, CropBox and Rotate.
#include <cstdio>
#include <memory>

#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "tools/kvtool/DocumentOpener.h"

// Asks the catalog for each page by number, counting from 1, and prints what it gets to standard
// output. A page the catalog does not give is printed as missing and the loop goes on, so the exit
// status is still 0; it is 1 when the document does not open and 2 without an argument.
int runPages(int argc, char** argv) {
  if (argc < 1) {
    fprintf(stderr, "usage: kvtool pages FILE\n");
    return 2;
  }
  std::unique_ptr<PdfDocument> doc = openDocumentOrSay(argv[0]);
  if (!doc) return 1;
  int n = doc->getNumPages();
  printf("pages %d\n", n);
  for (int i = 1; i <= n; ++i) {
    PdfPage* page = doc->getCatalog()->getPage(i);
    if (!page) {
      printf("page %d missing\n", i);
      continue;
    }
    const double* m = page->getMediaBox();
    const double* c = page->getCropBox();
    printf("page %d media [%g %g %g %g] crop [%g %g %g %g] rotate %d\n", i, m[0], m[1], m[2], m[3], c[0],
           c[1], c[2], c[3], page->getRotate());
  }
  return 0;
}
