/*
 * Declares replayable commands that save, restore and change the graphics state. Their operands
 * are fixed at construction, and execute applies them to the interpreter on each replay. An
 * operator's cost is added to the list's total when it is appended, and save and restore keep the
 * cost given by GfxOp. Operators with a pointer to data own it or hold a reference to it until
 * their destructor runs.
 */
#pragma once
// Recorded graphics-state operators: q Q cm d i j J M w gs.
#include "engine/content/interpreter/oplist/GfxOp.h"

class SharedObject;

class GfxOpSave : public GfxOp {
public:
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
};

class GfxOpRestore : public GfxOp {
public:
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
};

class GfxOpConcat : public GfxOp {
public:
  // m holds the six operands in the order in which cm takes them.
  explicit GfxOpConcat(const double* m);
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return 56; }
  double matrix[6];
};

class GfxOpSetDash : public GfxOp {
public:
  // Takes over dash (null when length is 0).
  GfxOpSetDash(double* dash, int length, double phase);
  ~GfxOpSetDash() override;
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  // Grows with the array: a dash of two entries costs 24 + 8 * 2 = 40. The 8LL makes the product
  // 64 bits wide, so a large length cannot overflow an int.
  long long cost() override { return 24 + 8LL * length; }
  double* dash;
  int length;
  double phase;
};

// "i", "j" and "J": one integer handed to the direct handler again.
class GfxOpIntParam : public GfxOp {
public:
  // The derived operators differ only in the function they pass here, so they share one execute
  // and one cost.
  typedef void (*Apply)(GfxInterpreter* gi, int value);
  GfxOpIntParam(Apply apply, int value) : apply(apply), value(value) {}
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return 8; }
  Apply apply;
  int value;
};

class GfxOpSetFlat : public GfxOpIntParam {
public:
  explicit GfxOpSetFlat(int value);
};

class GfxOpSetLineJoin : public GfxOpIntParam {
public:
  explicit GfxOpSetLineJoin(int value);
};

class GfxOpSetLineCap : public GfxOpIntParam {
public:
  explicit GfxOpSetLineCap(int value);
};

class GfxOpSetMiterLimit : public GfxOp {
public:
  explicit GfxOpSetMiterLimit(double value) : value(value) {}
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return 16; }
  double value;
};

class GfxOpSetLineWidth : public GfxOp {
public:
  explicit GfxOpSetLineWidth(double value) : value(value) {}
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return 16; }
  double value;
};

class GfxOpSetExtGState : public GfxOp {
public:
  // Takes over the caller's reference.
  explicit GfxOpSetExtGState(SharedObject* extGState) : extGState(extGState) {}
  ~GfxOpSetExtGState() override;
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return 8; }
  // The op's own reference, kept across replays because execute only passes the pointer on.
  SharedObject* extGState;
};
