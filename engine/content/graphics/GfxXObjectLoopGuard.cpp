#include "engine/content/graphics/GfxXObjectLoopGuard.h"

#include "engine/core/base/ErrorReport.h"

namespace {

struct Entry {
  int kind;
  PdfRef key;
};

thread_local Entry openEntries[GfxXObjectLoopGuard::maxDepth];
thread_local int openCount = 0;

}  // namespace

GfxXObjectLoopGuard::GfxXObjectLoopGuard(int kind, PdfRef key) : ok(false) {
  if (openCount >= maxDepth) {
    reportError(errSyntaxError, -1, "Loop detected in nested resources (too deep)");
    return;
  }
  if (key.num > 0) {
    for (int i = 0; i < openCount; ++i) {
      if (openEntries[i].kind == kind && openEntries[i].key.num == key.num && openEntries[i].key.gen == key.gen) {
        reportError(errSyntaxError, -1, "Loop detected in object {0:d} {1:d} R", key.num, key.gen);
        return;
      }
    }
  }
  openEntries[openCount++] = Entry{kind, key};
  ok = true;
}

GfxXObjectLoopGuard::~GfxXObjectLoopGuard() {
  if (ok) --openCount;
}
