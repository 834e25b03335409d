// kvtool xref FILE: the cross-reference table as the engine reads it, one entry a line.
#include <cstdio>
#include <memory>

#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/document/PdfDocument.h"
#include "tools/kvtool/DocumentOpener.h"

namespace {

// Matches the engine's callback signature; the context is not used. Errors go to stderr, apart
// from the table on stdout.
void printError(void* context, int category, int position, const char* text) {
  fprintf(stderr, "%s (%d): %s\n", errorCategoryName(category), position, text);
}

}  // namespace

int runXRef(int argc, char** argv) {
  if (argc < 1) {
    fprintf(stderr, "usage: kvtool xref FILE\n");
    return 2;
  }
  // Set before opening, so that errors met while the file is parsed are printed too. Both exits
  // below clear it again.
  errorCallback = printError;
  std::unique_ptr<PdfDocument> doc = openObjects(argv[0]);
  CrossRefTable* xref = doc->getXRef();
  if (!xref) {
    if (doc->getErrorCode() == pdfErrOpenFile)
      fprintf(stderr, "kvtool xref: cannot open '%s'\n", argv[0]);
    else
      fprintf(stderr, "kvtool xref: '%s' not opened: %s\n", argv[0], doc->getErrorText());
    errorCallback = nullptr;
    return 1;
  }
  bool reconstructed = doc->wasReconstructed();
  printf("ok %d errCode %d size %d root %d %d startxref %d sections %d%s\n", xref->ok ? 1 : 0, xref->errCode,
         xref->size, xref->rootNum, xref->rootGen, xref->lastXRefPos, xref->getSectionCount(),
         reconstructed ? " reconstructed" : "");
  // Indexed by the entry's type: 0 prints f, 1 prints n and 2 prints c.
  static const char types[] = "fnc";
  for (int num = 0; num < xref->size; ++num) {
    CrossRefEntry* e = xref->getEntry(num);
    // Entries with offset -1 are left out, so the printed numbers can have gaps while size still
    // counts them.
    if (e->offset == -1) continue;
    printf("%d %c %d %d\n", num, types[e->type], e->offset, e->gen);
  }
  errorCallback = nullptr;
  return 0;
}
