/*
 * Handles colours made of several named colorants by running their tints through a function and
 * letting the alternate space convert the result. parse collects the names, the alternate space
 * and the function in that order, and hands all three to the constructor, which owns them from
 * then on. Each of the three conversions first calls mapColorToAlt, so the function is evaluated
 * anew on each call.
 */
#include "engine/content/colorspace/GfxDeviceNColorSpace.h"

#include "engine/content/function/Function.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"

// compare gives 0 for equal names, so nonMarking survives only if all the names are "None". The
// overprint mask gathers one bit per process ink: Cyan with Black gives 1 | 8 = 9. Another name,
// "None" included, sets all four bits, and later names cannot clear them.
GfxDeviceNColorSpace::GfxDeviceNColorSpace(int nComps, ByteString** names, GfxColorSpace* alt, Function* func)
    : nComps(nComps), alt(alt), func(func), nonMarking(true) {
  overprintMask = 0;
  for (int i = 0; i < gfxColorMaxComps; ++i) this->names[i] = i < nComps ? names[i] : nullptr;
  for (int i = 0; i < nComps; ++i) {
    if (names[i]->compare("None")) nonMarking = false;
    if (!names[i]->compare("Cyan"))
      overprintMask |= 1;
    else if (!names[i]->compare("Magenta"))
      overprintMask |= 2;
    else if (!names[i]->compare("Yellow"))
      overprintMask |= 4;
    else if (!names[i]->compare("Black"))
      overprintMask |= 8;
    else
      overprintMask = 0x0f;
  }
}

GfxDeviceNColorSpace::~GfxDeviceNColorSpace() {
  for (int i = 0; i < nComps; ++i) delete names[i];
  sharedDecRef(alt);
  ReleaseSharedObject(func);
}

GfxColorSpace* GfxDeviceNColorSpace::copy() {
  ByteString* copies[gfxColorMaxComps];
  // The names are duplicated because each space deletes its own; alt and func are shared, so each
  // needs another reference before the constructor takes it over.
  for (int i = 0; i < nComps; ++i) copies[i] = names[i]->copy();
  sharedIncRef(alt);
  sharedIncRefThird(func);
  GfxDeviceNColorSpace* other = new GfxDeviceNColorSpace(nComps, copies, alt, func);
  copyBaseTo(other);
  return other;
}

GfxColorSpace* GfxDeviceNColorSpace::parse(PdfArray* array, CrossRefTable* xref, int depth) {
  if (array->getLength() != 4 && array->getLength() != 5) {
    reportError(errSyntaxError, -1, "Bad DeviceN color space");
    return nullptr;
  }
  PdfObject obj;
  array->get(1, &obj);
  if (!obj.isArray()) {
    reportError(errSyntaxError, -1, "Bad DeviceN color space (names)");
    obj.release();
    return nullptr;
  }
  int nComps = obj.getArray()->getLength();
  if (nComps > gfxColorMaxComps) {
    reportError(errSyntaxError, -1, "DeviceN color space with too many ({0:d} > {1:d}) components", nComps,
                gfxColorMaxComps);
    // Surplus names are dropped and parsing goes on, which keeps the fixed arrays of names and
    // components within bounds.
    nComps = gfxColorMaxComps;
  }
  // A space without colorants describes no colour.
  if (nComps < 1) {
    reportError(errSyntaxError, -1, "Bad DeviceN color space (names)");
    obj.release();
    return nullptr;
  }
  ByteString* names[gfxColorMaxComps];
  for (int i = 0; i < nComps; ++i) {
    PdfObject name;
    obj.getArray()->get(i, &name);
    if (!name.isName()) {
      reportError(errSyntaxError, -1, "Bad DeviceN color space (names)");
      name.release();
      obj.release();
      // Only the names before i have been created at this point.
      for (int j = 0; j < i; ++j) delete names[j];
      return nullptr;
    }
    names[i] = new ByteString(name.getName());
    name.release();
  }
  obj.release();

  // The raw entry keeps an indirect reference visible to GfxColorSpace::parse, which can then
  // share the space through the document's cache.
  array->getRaw(2, &obj);
  GfxColorSpace* alt = GfxColorSpace::parse(&obj, xref, depth + 1);
  obj.release();
  if (!alt) {
    reportError(errSyntaxError, -1, "Bad DeviceN color space (alternate color space)");
    // Until the constructor runs, the names and alt belong to this method, so each failure from
    // here on must give them back.
    for (int i = 0; i < nComps; ++i) delete names[i];
    return nullptr;
  }
  array->getRaw(3, &obj);
  Function* func = Function::parse(&obj, xref, 0);
  obj.release();
  if (!func) {
    for (int i = 0; i < nComps; ++i) delete names[i];
    sharedDecRef(alt);
    return nullptr;
  }
  return new GfxDeviceNColorSpace(nComps, names, alt, func);
}

void GfxDeviceNColorSpace::mapColorToAlt(const GfxColorValue* color, GfxColorValue* altColor) {
  // Zeroed arrays give defined values to inputs beyond nComps and to outputs the function leaves
  // unwritten.
  double in[functionMaxInputs] = {0};
  double out[functionMaxOutputs] = {0};
  for (int i = 0; i < nComps; ++i) in[i] = colorComponentToReal(color->c[i]);
  func->transform(in, out);
  // All slots are filled, since the alternate space may read a different number of components than
  // nComps. Values are not clamped here; that is left to the alternate space.
  for (int i = 0; i < gfxColorMaxComps; ++i) altColor->c[i] = colorComponentFromReal(out[i]);
}

void GfxDeviceNColorSpace::toGray(const GfxColorValue* color, GfxColorComponent* gray) {
  GfxColorValue altColor;
  mapColorToAlt(color, &altColor);
  alt->toGray(&altColor, gray);
}

void GfxDeviceNColorSpace::toRGB(const GfxColorValue* color, GfxRGBValue* rgb) {
  GfxColorValue altColor;
  mapColorToAlt(color, &altColor);
  alt->toRGB(&altColor, rgb);
}

void GfxDeviceNColorSpace::toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) {
  GfxColorValue altColor;
  mapColorToAlt(color, &altColor);
  alt->toCMYK(&altColor, cmyk);
}

void GfxDeviceNColorSpace::defaultColor(GfxColorValue* color) {
  // Full tint for each colorant, not zero as in the additive spaces.
  for (int i = 0; i < nComps; ++i) color->c[i] = gfxColorComponent1;
}
