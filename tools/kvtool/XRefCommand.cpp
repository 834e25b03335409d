// kvtool xref FILE: the cross-reference table as the engine reads it, one entry a line.
#include <cstdio>

#include "engine/core/stream/BaseStream.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "tools/kvtool/DocumentOpener.h"

namespace {

void printError(void* context, int category, int position, const char* text) {
  fprintf(stderr, "%s (%d): %s\n", errorCategoryName(category), position, text);
}

}  // namespace

int runXRef(int argc, char** argv) {
  if (argc < 1) {
    fprintf(stderr, "usage: kvtool xref FILE\n");
    return 2;
  }
  errorCallback = printError;
  BaseStream* stream = openFileStream(argv[0]);
  if (!stream) {
    fprintf(stderr, "kvtool xref: cannot open '%s'\n", argv[0]);
    return 1;
  }
  bool reconstructed = false;
  CrossRefTable* xref = openCrossRefTable(stream, &reconstructed);
  printf("ok %d errCode %d size %d root %d %d startxref %d sections %d%s\n", xref->ok ? 1 : 0, xref->errCode,
         xref->size, xref->rootNum, xref->rootGen, xref->lastXRefPos, xref->getSectionCount(),
         reconstructed ? " reconstructed" : "");
  static const char types[] = "fnc";
  for (int num = 0; num < xref->size; ++num) {
    CrossRefEntry* e = xref->getEntry(num);
    if (e->offset == -1) continue;
    printf("%d %c %d %d\n", num, types[e->type], e->offset, e->gen);
  }
  delete xref;
  delete stream;
  errorCallback = nullptr;
  return 0;
}
