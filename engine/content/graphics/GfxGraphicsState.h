#pragma once
#include "engine/content/colorspace/GfxColorSpace.h"

class CrossRefTable;
class Function;
class GfxFont;
class GfxPathData;

// The graphics state of one interpretation run: page geometry and matrix, colours, line,
// transparency and text parameters, the current path and point, and a conservative clip box in
// device space. It records values only; devices read it when told that something changed.
class GfxGraphicsState {
public:
  double hDPI, vDPI;
  double ctm[6];
  double pageBox[4];
  double pageWidth, pageHeight;
  int rotate;
  GfxColorSpace* fillColorSpace;
  GfxColorSpace* strokeColorSpace;
  GfxColorValue fillColor;
  GfxColorValue strokeColor;
  // Patterns of a Pattern colour space (each a shared pattern object, one reference held).
  SharedObject* fillPattern;
  SharedObject* strokePattern;
  int blendMode;
  double fillOpacity, strokeOpacity;
  int fillOverprint, strokeOverprint;
  int overprintMode;
  Function* transfer[4];  // null entries are the identity
  double lineWidth;
  double* lineDash;
  int lineDashLength;
  double lineDashStart;
  int flatness;
  int lineJoin, lineCap;
  double miterLimit;
  int strokeAdjust;
  GfxFont* font;  // borrowed: no reference held
  double fontSize;
  double textMatrix[6];
  double charSpace, wordSpace;
  double horizScaling;  // a factor, not a percentage
  double leading, rise;
  int renderMode;
  GfxPathData* path;
  double curX, curY;
  double lineX, lineY;
  double clipXMin, clipYMin, clipXMax, clipYMax;
  GfxGraphicsState* saved;

  // The state at the start of a page: pageBox is x1, y1, x2, y2 in user space; rotate is 0,
  // 90, 180 or 270 (anything else counts as 0); upsideDown flips y for devices whose y grows
  // downwards.
  GfxGraphicsState(const double* pageBox, int rotate, int upsideDown, CrossRefTable* xref, double hDPI,
                   double vDPI);
  // A copy; with copyPath a path record of its own, otherwise the same path pointer. The
  // copy's saved is null.
  GfxGraphicsState(const GfxGraphicsState* other, int copyPath);
  // A state left with saved states below it takes them along.
  ~GfxGraphicsState();
  GfxGraphicsState(const GfxGraphicsState&) = delete;
  GfxGraphicsState& operator=(const GfxGraphicsState&) = delete;

  // Each takes over the caller's reference (or ownership of the dash array).
  void setFillColorSpace(GfxColorSpace* space);
  void setStrokeColorSpace(GfxColorSpace* space);
  void setFillPattern(SharedObject* pattern);
  void setStrokePattern(SharedObject* pattern);
  void setTransfer(Function** funcs);
  void setLineDash(double* dash, int length, double start);

  void setMatrix(double a, double b, double c, double d, double e, double f);
  void concatMatrix(double a, double b, double c, double d, double e, double f);
  void shiftMatrixAndClip(double dx, double dy);
  void getUserClipBox(double* xMin, double* yMin, double* xMax, double* yMax) const;
  double getTransformedFontSize() const;
  void getFontMatrix(double* m11, double* m12, double* m21, double* m22) const;
  void transform(double x, double y, double* tx, double* ty) const;
  void transformDelta(double x, double y, double* tx, double* ty) const;

  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double x1, double y1, double x2, double y2, double x3, double y3);
  void closePath();
  void clearPath();
  bool isCurPt() const;
  // The path's current point (its last point), in user space; 0, 0 without a path.
  void getPathPoint(double* x, double* y) const;
  bool isPath() const;

  void clip();
  void clipToStrokePath();
  void clipToRect(double xMin, double yMin, double xMax, double yMax);

  void textMoveTo(double tx, double ty);
  void textShift(double tx, double ty);

  // Pops this state: the saved one takes over the path and current points, this one is
  // deleted, and the saved one is returned. Without a saved state, this one is returned.
  GfxGraphicsState* restore();

  void setLineWidth(double width) { lineWidth = width; }
  void setLineJoin(int join) { lineJoin = join; }
  void setLineCap(int cap) { lineCap = cap; }
  void setMiterLimit(double limit) { miterLimit = limit; }
  void setFlatness(int value) { flatness = value; }
  void setStrokeAdjust(int value) { strokeAdjust = value; }
  void setBlendMode(int mode) { blendMode = mode; }
  void setFillOpacity(double opacity) { fillOpacity = opacity; }
  void setStrokeOpacity(double opacity) { strokeOpacity = opacity; }
  void setFillOverprint(int value) { fillOverprint = value; }
  void setStrokeOverprint(int value) { strokeOverprint = value; }
  void setOverprintMode(int mode) { overprintMode = mode; }
  void setFont(GfxFont* f, double size) {
    font = f;
    fontSize = size;
  }
  void setTextMatrix(double a, double b, double c, double d, double e, double f);
  void setCharSpace(double space) { charSpace = space; }
  void setWordSpace(double space) { wordSpace = space; }
  void setHorizScaling(double scale) { horizScaling = scale; }
  void setLeading(double value) { leading = value; }
  void setRise(double value) { rise = value; }
  void setRenderMode(int mode) { renderMode = mode; }
  void setFillColor(const GfxColorValue* color) { fillColor = *color; }
  void setStrokeColor(const GfxColorValue* color) { strokeColor = *color; }
  void setCurPt(double x, double y) {
    curX = x;
    curY = y;
  }

private:
  void intersectClip(double xMin, double yMin, double xMax, double yMax);
  void pathDeviceBox(double* xMin, double* yMin, double* xMax, double* yMax) const;
};
