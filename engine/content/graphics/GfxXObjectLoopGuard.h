#pragma once
#include "engine/core/base/ScopedLoopGuard.h"
#include "engine/core/objects/PdfObject.h"

// Marks an object as being parsed on this thread while it lives, so that a parse that comes
// back to the same object through its own references (a mask naming its image, a pattern or
// a soft-mask group whose resources name it) is refused instead of recursing without end.
// It also bounds how deeply such parses nest.
class GfxXObjectLoopGuard {
public:
  enum Kind { image = 0, pattern = 1, extGState = 2, form = 3 };
  static const int maxDepth = 32;

  GfxXObjectLoopGuard(int kind, PdfRef key);

  // False (after a "Loop ..." report) when the object is already being parsed or the nesting
  // is too deep.
  bool entered() const { return guard.entered(); }

private:
  ScopedLoopGuard guard;
};
