/*
 * Converts a single tint by running it through a function and handing the resulting colour to the
 * alternate space. Parsing collects name, alternate and function in that order, and the finished
 * object owns all three. The constructor derives the overprint mask and the non-marking flag from
 * the colorant's name alone. The conversions differ just in which method of alt they call after
 * mapColorToAlt.
 */
#include "engine/content/colorspace/GfxSeparationColorSpace.h"

#include "engine/content/function/Function.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"

GfxSeparationColorSpace::GfxSeparationColorSpace(ByteString* name, GfxColorSpace* alt, Function* func)
    : name(name), alt(alt), func(func), nonMarking(false) {
  // compare yields 0 for equal strings. The mask has a bit per process ink, 1, 2, 4 and 8 for C,
  // M, Y and K; other names, None included, get all four bits.
  nonMarking = !name->compare("None");
  if (!name->compare("Cyan"))
    overprintMask = 1;
  else if (!name->compare("Magenta"))
    overprintMask = 2;
  else if (!name->compare("Yellow"))
    overprintMask = 4;
  else if (!name->compare("Black"))
    overprintMask = 8;
  else
    overprintMask = 0x0f;
}

GfxSeparationColorSpace::~GfxSeparationColorSpace() {
  delete name;
  sharedDecRef(alt);
  ReleaseSharedObject(func);
}

GfxColorSpace* GfxSeparationColorSpace::copy() {
  // alt and func are shared by both spaces, but the destructor deletes name, so the copy needs its
  // own string.
  sharedIncRef(alt);
  sharedIncRefThird(func);
  GfxSeparationColorSpace* other = new GfxSeparationColorSpace(name->copy(), alt, func);
  copyBaseTo(other);
  return other;
}

GfxColorSpace* GfxSeparationColorSpace::parse(PdfArray* array, CrossRefTable* xref, int depth) {
  if (array->getLength() != 4) {
    reportError(errSyntaxError, -1, "Bad Separation color space");
    return nullptr;
  }
  PdfObject obj;
  array->get(1, &obj);
  if (!obj.isName()) {
    reportError(errSyntaxError, -1, "Bad Separation color space (name)");
    obj.release();
    return nullptr;
  }
  ByteString* name = new ByteString(obj.getName());
  obj.release();
  array->getRaw(2, &obj);
  GfxColorSpace* alt = GfxColorSpace::parse(&obj, xref, depth + 1);
  obj.release();
  if (!alt) {
    reportError(errSyntaxError, -1, "Bad Separation color space (alternate color space)");
    delete name;
    return nullptr;
  }
  array->getRaw(3, &obj);
  Function* func = Function::parse(&obj, xref, 0);
  obj.release();
  // Function::parse has reported the failure already, so only the parts gathered so far are
  // released here.
  if (!func) {
    delete name;
    sharedDecRef(alt);
    return nullptr;
  }
  return new GfxSeparationColorSpace(name, alt, func);
}

void GfxSeparationColorSpace::mapColorToAlt(const GfxColorValue* color, GfxColorValue* altColor) {
  double in[functionMaxInputs] = {0};
  double out[functionMaxOutputs] = {0};
  in[0] = colorComponentToReal(color->c[0]);
  func->transform(in, out);
  // Writes every slot of altColor, so callers may pass it uninitialised. functionMaxOutputs must
  // not be smaller than gfxColorMaxComps, or this would read past out.
  for (int i = 0; i < gfxColorMaxComps; ++i) altColor->c[i] = colorComponentFromReal(out[i]);
}

void GfxSeparationColorSpace::toGray(const GfxColorValue* color, GfxColorComponent* gray) {
  GfxColorValue altColor;
  mapColorToAlt(color, &altColor);
  alt->toGray(&altColor, gray);
}

void GfxSeparationColorSpace::toRGB(const GfxColorValue* color, GfxRGBValue* rgb) {
  GfxColorValue altColor;
  mapColorToAlt(color, &altColor);
  alt->toRGB(&altColor, rgb);
}

void GfxSeparationColorSpace::toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) {
  GfxColorValue altColor;
  mapColorToAlt(color, &altColor);
  alt->toCMYK(&altColor, cmyk);
}

// The initial tint is 1, full colorant, unlike the 0 with which an index starts.
void GfxSeparationColorSpace::defaultColor(GfxColorValue* color) { color->c[0] = gfxColorComponent1; }
