// A straight line between two end points (type 3), with optional line endings (arrows,
// squares, circles ...) at either end. It is edited through its end points: a line shape that
// cannot be resized as a box.
#pragma once

#include "annotations/CTavroAnnotation.h"
#include "annotations/StrokeAnnotRules.h"

class CTavroLineAnnot : public CTavroAnnotation {
public:
  // A width of 0.1 or less becomes 1.0; the box spans the end points.
  explicit CTavroLineAnnot(double width = 0, double startX = 0, double startY = 0, double endX = 0,
                           double endY = 0);
  // Null when memory cannot be had.
  static CTavroLineAnnot* Create(double width, double startX, double startY, double endX, double endY);
  void GetLinePoints(double* startX, double* startY, double* endX, double* endY) const;
  // Appends the outline of the ending named name at ends[0] (the other end at ends[1]) in
  // page-image pixels at resolution, in units of scale; an unknown name adds nothing.
  void DrawLineEnding(CPDFBook* book, Gdiplus::GraphicsPath* path, const TFPoint ends[2], const wchar_t* name,
                      double resolution, double scale);

  void Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) override;
  // -1, 8, 0x10001 at the start, 0x10002 at the end.
  int HitTest(CPDFBook* book, int x, int y) override;
  // The segment between the client end points; rect is not used.
  void DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect) override;
  void DrawHandles(CPDFBook* book, HDC dc) override;
  int IsResizable() override { return 1; }
  // Stores the four values as the end points; the box stays until the caller sets it.
  void SetInnerRect(double a, double b, double c, double d) override;
  void GetInnerRect(double* rect) override;
  int HasLineStyle() override { return 1; }
  int HasLineEndings() override { return 1; }
  double GetLineWidth() override { return lineWidth; }
  void SetLineWidth(double width) override { lineWidth = width; }
  bool CanResize() override { return false; }
  int IsLineShape() override { return 1; }
  int MoveBy(double dx, double dy) override;
  int WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) override;
  int ReadXml(IXMLDOMElement* element) override;

  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  double lineWidth = 1.0;

private:
  void BoxFromEnds();
};
