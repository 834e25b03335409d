#pragma once
// Recorded painting and clipping operators (S s f F f* B B* b b* n with a pending clip) and
// the shading fill "sh". Each holds the finished path, with the clip of a preceding W or W*.
#include "engine/content/interpreter/oplist/GfxOp.h"

class GfxPathData;
class GfxShading;

class GfxOpPathBase : public GfxOp {
public:
  // Takes over the caller's reference on path.
  GfxOpPathBase(GfxPathData* path, int clipMode) : path(path), clipMode(clipMode) {}
  ~GfxOpPathBase() override;
  int pointCount() const;
  GfxPathData* path;
  int clipMode;  // 0 none, 1 nonzero winding, 2 even-odd
};

class GfxOpStroke : public GfxOpPathBase {
public:
  GfxOpStroke(GfxPathData* path, int clipMode) : GfxOpPathBase(path, clipMode) {}
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return 17LL * (pointCount() + 4); }
};

class GfxOpFill : public GfxOpPathBase {
public:
  GfxOpFill(GfxPathData* path, bool evenOdd, int clipMode)
      : GfxOpPathBase(path, clipMode), evenOdd(evenOdd) {}
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return 17LL * pointCount() + 72; }
  bool evenOdd;
};

class GfxOpFillStroke : public GfxOpPathBase {
public:
  GfxOpFillStroke(GfxPathData* path, bool evenOdd, int clipMode)
      : GfxOpPathBase(path, clipMode), evenOdd(evenOdd) {}
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return 17LL * pointCount() + 72; }
  bool evenOdd;
};

class GfxOpClip : public GfxOpPathBase {
public:
  GfxOpClip(GfxPathData* path, int clipMode) : GfxOpPathBase(path, clipMode) {}
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return 17LL * (pointCount() + 4); }
};

class GfxOpShFill : public GfxOp {
public:
  // Takes over the caller's reference on shading.
  explicit GfxOpShFill(GfxShading* shading) : shading(shading) {}
  ~GfxOpShFill() override;
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return 8; }
  GfxShading* shading;
};
