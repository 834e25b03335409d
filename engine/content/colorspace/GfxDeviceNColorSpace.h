#pragma once
#include "engine/content/colorspace/GfxColorSpace.h"

class ByteString;
class Function;
class PdfArray;

// Up to 32 colorants mapped into an alternate space by a tint transform.
class GfxDeviceNColorSpace : public GfxColorSpace {
public:
  // Takes over the names, alt and func.
  GfxDeviceNColorSpace(int nComps, ByteString** names, GfxColorSpace* alt, Function* func);
  ~GfxDeviceNColorSpace() override;

  GfxColorSpace* copy() override;
  int getKind() override { return gfxColorSpaceDeviceN; }
  void toGray(const GfxColorValue* color, GfxColorComponent* gray) override;
  void toRGB(const GfxColorValue* color, GfxRGBValue* rgb) override;
  void toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) override;
  int getComponentCount() override { return nComps; }
  void defaultColor(GfxColorValue* color) override;
  bool isNonMarking() override { return nonMarking; }

  // [/DeviceN names alternate tintTransform attributes?]; null after an error report.
  static GfxColorSpace* parse(PdfArray* array, CrossRefTable* xref, int depth);

  // The alternate space's colour. Components the transform does not produce are 0.
  void mapColorToAlt(const GfxColorValue* color, GfxColorValue* altColor);

  int nComps;
  ByteString* names[gfxColorMaxComps];
  GfxColorSpace* alt;
  Function* func;
  bool nonMarking;
};
