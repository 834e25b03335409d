#pragma once
#include "engine/content/colorspace/GfxColorSpace.h"

class ByteString;
class Function;
class PdfArray;

// One colorant whose tint is mapped into an alternate space by a tint transform.
class GfxSeparationColorSpace : public GfxColorSpace {
public:
  // Takes over name, alt and func.
  GfxSeparationColorSpace(ByteString* name, GfxColorSpace* alt, Function* func);
  ~GfxSeparationColorSpace() override;

  GfxColorSpace* copy() override;
  int getKind() override { return gfxColorSpaceSeparation; }
  void toGray(const GfxColorValue* color, GfxColorComponent* gray) override;
  void toRGB(const GfxColorValue* color, GfxRGBValue* rgb) override;
  void toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) override;
  int getComponentCount() override { return 1; }
  void defaultColor(GfxColorValue* color) override;
  bool isNonMarking() override { return nonMarking; }

  // [/Separation name alternate tintTransform]; null after an error report.
  static GfxColorSpace* parse(PdfArray* array, CrossRefTable* xref, int depth);

  // The alternate space's colour for a tint. Components the transform does not produce are 0.
  void mapColorToAlt(const GfxColorValue* color, GfxColorValue* altColor);

  ByteString* name;
  GfxColorSpace* alt;
  Function* func;
  bool nonMarking;
};
