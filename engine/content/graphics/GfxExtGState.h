#pragma once
#include "engine/content/colorspace/GfxColorSpace.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/base/SharedObject.h"
#include "engine/core/cache/XRefObjectCache.h"

class CrossRefTable;
class Function;
class GfxFormXObject;
class PdfDict;

enum GfxBlendMode {
  gfxBlendNormal = 0,
  gfxBlendMultiply,
  gfxBlendScreen,
  gfxBlendOverlay,
  gfxBlendDarken,
  gfxBlendLighten,
  gfxBlendColorDodge,
  gfxBlendColorBurn,
  gfxBlendHardLight,
  gfxBlendSoftLight,
  gfxBlendDifference,
  gfxBlendExclusion,
  gfxBlendHue,
  gfxBlendSaturation,
  gfxBlendColor,
  gfxBlendLuminosity
};

// A parsed ExtGState dictionary: the parameters it sets, each with a presence bit (applied by
// gs from the lowest bit up), and its soft mask. Immutable after parsing.
class GfxExtGState : public SharedObject {
public:
  enum {
    hasLineWidth = 0x1,
    hasLineCap = 0x2,
    hasLineJoin = 0x4,
    hasMiterLimit = 0x8,
    hasLineDash = 0x10,
    hasFlatness = 0x20,
    hasFont = 0x40,
    hasBlendMode = 0x80,
    hasFillOpacity = 0x100,
    hasStrokeOpacity = 0x200,
    hasFillOverprint = 0x400,
    hasStrokeOverprint = 0x800,
    hasOverprintMode = 0x1000,
    hasStrokeAdjust = 0x2000,
    hasTransfer = 0x4000,
    hasSoftMask = 0x8000
  };

  PdfRef cacheKey;
  int presence;
  int blendMode;
  double fillOpacity;
  double strokeOpacity;
  int fillOverprint;
  int strokeOverprint;
  int overprintMode;
  Function* transfer[4];
  double lineWidth;
  double* lineDash;
  int lineDashLength;
  double lineDashStart;
  int flatness;
  int lineJoin;
  int lineCap;
  double miterLimit;
  int strokeAdjust;
  PdfObject fontRef;
  double fontSize;
  int softMaskNone;
  Function* softMaskTransfer;
  GfxColorValue backdrop;
  int backdropGiven;
  int softMaskAlpha;
  GfxFormXObject* softMaskGroup;

  GfxExtGState();
  ~GfxExtGState() override;

  // Null when the object is not a dictionary (or loops back through a soft-mask group).
  static GfxExtGState* parse(PdfObject* object, CrossRefTable* xref);
  // -1 when the name is not a blend mode.
  static int lookupBlendMode(const char* name);

  static const XRefCacheItemOps cacheOps;
  static XRefObjectCache* getCache(CrossRefTable* xref);

private:
  void readLineEntries(PdfDict* dict);
  void readColorEntries(PdfDict* dict);
  void readTransfer(PdfDict* dict, CrossRefTable* xref);
  void readSoftMask(PdfDict* dict, CrossRefTable* xref);
};
