#include "engine/content/interpreter/oplist/GfxOp.h"

#include "engine/core/base/ByteString.h"

namespace {
// Far above any real op, far below INT_MAX, so that a sum of two bounded costs stays exact.
const long long maxOpCost = 1LL << 30;
}  // namespace

void GfxOp::execute(GfxInterpreter*, GfxGraphicsState*, OutputDev*) {}

long long GfxOp::cost() { return 4; }

long long gfxOpBoundCost(long long cost) {
  if (cost < 0) return 0;
  return cost > maxOpCost ? maxOpCost : cost;
}

long long gfxOpStringCost(const ByteString* s) { return s ? (long long)s->length : 0; }
