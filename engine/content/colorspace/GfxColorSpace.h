#pragma once
#include "engine/core/objects/PdfObject.h"
#include "engine/core/base/SharedObject.h"
#include "engine/core/cache/XRefObjectCache.h"

class CrossRefTable;

// A colour component: signed 16.16 fixed point, 0x10000 = 1.0.
typedef int GfxColorComponent;

const int gfxColorMaxComps = 32;
const GfxColorComponent gfxColorComponent1 = 0x10000;

struct GfxColorValue {
  GfxColorComponent c[gfxColorMaxComps];
};

struct GfxRGBValue {
  GfxColorComponent r, g, b;
};

struct GfxCMYKValue {
  GfxColorComponent c, m, y, k;
};

enum GfxColorSpaceKind {
  gfxColorSpaceDeviceGray = 0,
  gfxColorSpaceCalGray = 1,
  gfxColorSpaceDeviceRGB = 2,
  gfxColorSpaceCalRGB = 3,
  gfxColorSpaceDeviceCMYK = 4,
  gfxColorSpaceLab = 5,
  gfxColorSpaceICCBased = 6,
  gfxColorSpaceIndexed = 7,
  gfxColorSpaceSeparation = 8,
  gfxColorSpaceDeviceN = 9,
  gfxColorSpacePattern = 10
};

// A real number as a component: times 65536, truncated towards zero. Values that do not fit
// (and not-a-number, which function results and file values can be) saturate or give 0, so
// that no input can reach an undefined conversion.
inline GfxColorComponent truncateToComponent(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return 0x7FFFFFFF;
  if (v <= -2147483648.0) return (GfxColorComponent)0x80000000u;
  return (GfxColorComponent)v;
}

inline GfxColorComponent colorComponentFromReal(double x) { return truncateToComponent(x * 65536.0); }

inline double colorComponentToReal(GfxColorComponent c) { return c * (1.0 / 65536.0); }

inline GfxColorComponent clampColorComponent(GfxColorComponent c) {
  return c < 0 ? 0 : c > gfxColorComponent1 ? gfxColorComponent1 : c;
}

// A weighted sum of components (computed in double precision, 0.5 already added) truncated
// to an integer and clamped to 0..1.
inline GfxColorComponent clampWeightedSum(double v) {
  if (!(v > 0)) return 0;
  if (v >= gfxColorComponent1) return gfxColorComponent1;
  return (GfxColorComponent)v;
}

// A colour space of a document: converts its colours to grey, RGB and CMYK, gives the initial
// colour and the decode ranges of images. Immutable after parsing and shared between threads;
// spaces parsed through a reference are shared per document in the table's colour-space cache.
class GfxColorSpace : public SharedObject {
public:
  PdfRef cacheKey;  // 0, 0 unless keyed; the shared device spaces carry 0 and their kind
  int overprintMask;

  GfxColorSpace();
  ~GfxColorSpace() override;

  // A new, unshared, unkeyed space with the same parameters; spaces and functions it refers
  // to are shared with a raised reference.
  virtual GfxColorSpace* copy() = 0;
  virtual int getKind() = 0;
  virtual void toGray(const GfxColorValue* color, GfxColorComponent* gray) = 0;
  virtual void toRGB(const GfxColorValue* color, GfxRGBValue* rgb) = 0;
  virtual void toCMYK(const GfxColorValue* color, GfxCMYKValue* cmyk) = 0;
  virtual int getComponentCount() = 0;
  // The initial colour after cs/CS.
  virtual void defaultColor(GfxColorValue* color) = 0;
  // Decode ranges for images: low 0 and range 1 for every component unless a space says
  // otherwise. The arrays hold gfxColorMaxComps values.
  virtual void defaultRanges(double* lows, double* ranges, int maxImgPixel);
  // Painting with a non-marking space leaves the page untouched.
  virtual bool isNonMarking();

  // A space with one reference for the caller, or null after an error report. Depth is 0 at
  // the top; nested spaces are parsed one level deeper.
  static GfxColorSpace* parse(PdfObject* object, CrossRefTable* xref, int depth);
  // The document's shared DeviceGray (0), DeviceRGB (2), DeviceCMYK (4) or Pattern (10) with
  // one reference for the caller; null for any other kind.
  static GfxColorSpace* getDevice(CrossRefTable* xref, int kind);

  static const XRefCacheItemOps cacheOps;
  // The table's colour-space cache, made on first use.
  static XRefObjectCache* getCache(CrossRefTable* xref);

protected:
  void copyBaseTo(GfxColorSpace* other) const;
};

// Converts a row of 4-byte CMYK pixels into 3-byte RGB pixels.
void cmykLineToRGB(const unsigned char* cmyk, unsigned char* rgb, int count);

// Grey and RGB to CMYK as the device spaces do it.
void rgbToCMYK(const GfxRGBValue* rgb, GfxCMYKValue* cmyk);
