#pragma once
// Recorded colour operators: g G rg RG k K cs CS sc SC scn SCN.
#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/content/interpreter/oplist/GfxOp.h"

class SharedObject;

// "g", "G", "rg", "RG", "k", "K": a device space and a colour. The shared device space is
// looked up once, when recording, not at every replay.
class GfxOpDeviceColor : public GfxOp {
public:
  GfxOpDeviceColor(bool stroke, int spaceKind, const GfxColorValue& color)
      : stroke(stroke), spaceKind(spaceKind), color(color), space(nullptr) {}
  ~GfxOpDeviceColor() override;
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return 132; }
  // Takes over the caller's reference on the device space of spaceKind.
  void holdSpace(GfxColorSpace* deviceSpace) { space = deviceSpace; }
  bool stroke;
  int spaceKind;
  GfxColorValue color;
  GfxColorSpace* space;
};

class GfxOpSetFillGray : public GfxOpDeviceColor {
public:
  explicit GfxOpSetFillGray(const GfxColorValue& c) : GfxOpDeviceColor(false, gfxColorSpaceDeviceGray, c) {}
};
class GfxOpSetStrokeGray : public GfxOpDeviceColor {
public:
  explicit GfxOpSetStrokeGray(const GfxColorValue& c) : GfxOpDeviceColor(true, gfxColorSpaceDeviceGray, c) {}
};
class GfxOpSetFillRGBColor : public GfxOpDeviceColor {
public:
  explicit GfxOpSetFillRGBColor(const GfxColorValue& c)
      : GfxOpDeviceColor(false, gfxColorSpaceDeviceRGB, c) {}
};
class GfxOpSetStrokeRGBColor : public GfxOpDeviceColor {
public:
  explicit GfxOpSetStrokeRGBColor(const GfxColorValue& c)
      : GfxOpDeviceColor(true, gfxColorSpaceDeviceRGB, c) {}
};
class GfxOpSetFillCMYKColor : public GfxOpDeviceColor {
public:
  explicit GfxOpSetFillCMYKColor(const GfxColorValue& c)
      : GfxOpDeviceColor(false, gfxColorSpaceDeviceCMYK, c) {}
};
class GfxOpSetStrokeCMYKColor : public GfxOpDeviceColor {
public:
  explicit GfxOpSetStrokeCMYKColor(const GfxColorValue& c)
      : GfxOpDeviceColor(true, gfxColorSpaceDeviceCMYK, c) {}
};

// "cs", "CS": the space found when recording, or null.
class GfxOpColorSpace : public GfxOp {
public:
  // Takes over the caller's reference on space.
  GfxOpColorSpace(bool stroke, GfxColorSpace* space) : stroke(stroke), space(space) {}
  ~GfxOpColorSpace() override;
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return 8; }
  bool stroke;
  GfxColorSpace* space;
};

class GfxOpSetFillColorSpace : public GfxOpColorSpace {
public:
  explicit GfxOpSetFillColorSpace(GfxColorSpace* space) : GfxOpColorSpace(false, space) {}
};
class GfxOpSetStrokeColorSpace : public GfxOpColorSpace {
public:
  explicit GfxOpSetStrokeColorSpace(GfxColorSpace* space) : GfxOpColorSpace(true, space) {}
};

// "sc", "SC": the operand count is checked against the space current at replay.
class GfxOpColor : public GfxOp {
public:
  GfxOpColor(bool stroke, const GfxColorValue& color, int count)
      : stroke(stroke), color(color), count(count) {}
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return 136; }
  bool stroke;
  GfxColorValue color;
  int count;
};

class GfxOpSetFillColor : public GfxOpColor {
public:
  GfxOpSetFillColor(const GfxColorValue& c, int n) : GfxOpColor(false, c, n) {}
};
class GfxOpSetStrokeColor : public GfxOpColor {
public:
  GfxOpSetStrokeColor(const GfxColorValue& c, int n) : GfxOpColor(true, c, n) {}
};

// "scn", "SCN": components, their count and the pattern named by the last operand, if any.
class GfxOpColorN : public GfxOp {
public:
  // Takes over the caller's reference on pattern.
  GfxOpColorN(bool stroke, const GfxColorValue& color, int count, SharedObject* pattern)
      : stroke(stroke), color(color), count(count), pattern(pattern) {}
  ~GfxOpColorN() override;
  void execute(GfxInterpreter* gi, GfxGraphicsState* state, OutputDev* device) override;
  long long cost() override { return 140; }
  bool stroke;
  GfxColorValue color;
  int count;
  SharedObject* pattern;
};

class GfxOpSetFillColorN : public GfxOpColorN {
public:
  GfxOpSetFillColorN(const GfxColorValue& c, int n, SharedObject* p) : GfxOpColorN(false, c, n, p) {}
};
class GfxOpSetStrokeColorN : public GfxOpColorN {
public:
  GfxOpSetStrokeColorN(const GfxColorValue& c, int n, SharedObject* p) : GfxOpColorN(true, c, n, p) {}
};
