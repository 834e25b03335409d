#include "engine/content/graphics/GfxXObjectLoopGuard.h"

#include "engine/core/base/ErrorReport.h"

namespace {

// An object being parsed, and as what: only a parse of the same kind comes back to it. Direct
// objects (no number) count for the depth but are never the same.
struct OpenObject {
  int kind;
  PdfRef key;
};

struct SameObject {
  bool operator()(const OpenObject& a, const OpenObject& b) const {
    return a.key.num > 0 && a.kind == b.kind && a.key == b.key;
  }
};

thread_local LoopPath<OpenObject, GfxXObjectLoopGuard::maxDepth, SameObject> openObjects;

}  // namespace

GfxXObjectLoopGuard::GfxXObjectLoopGuard(int kind, PdfRef key) {
  if (guard.enter(openObjects, OpenObject{kind, key})) return;
  if (guard.looped()) {
    reportError(errSyntaxError, -1, "Loop detected in object {0:d} {1:d} R", key.num, key.gen);
  } else {
    reportError(errSyntaxError, -1, "Loop detected in nested resources (too deep)");
  }
}
