#pragma once

class ByteString;
class GfxGraphicsState;
class GfxInterpreter;
class OutputDev;

// One recorded content operator with its operands already resolved (fonts, colour spaces,
// patterns, shadings, XObjects, memberships looked up, paths built, inline image data
// decoded). An op owns what it holds and is read-only once recorded, so that one list can be
// replayed by several threads at once.
class GfxOp {
public:
  GfxOp() = default;
  virtual ~GfxOp() = default;
  GfxOp(const GfxOp&) = delete;
  GfxOp& operator=(const GfxOp&) = delete;

  // Repeats the operator's direct effect on the interpreter's current state and device.
  virtual void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device);
  // Approximate bytes the op holds; charged against the operator-list cache's budget.
  virtual long long cost();
};

// Costs come from input sizes (string lengths, point counts, image data), so they are summed
// in 64 bits and bounded well below what an int can hold.
long long gfxOpBoundCost(long long cost);
long long gfxOpStringCost(const ByteString* s);
