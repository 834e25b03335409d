// An open chain of straight segments through a list of points (type 4), edited through its
// box and its vertices.
#pragma once

#include <vector>

#include "annotations/CTavroAnnotation.h"
#include "annotations/StrokeAnnotRules.h"

class CTavroPolylineAnnot : public CTavroAnnotation {
public:
  // The points copied in order (none when count is 0 or less or points is null); the box
  // spans them.
  CTavroPolylineAnnot(const TFPoint* points = nullptr, int count = 0);

  void Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) override;
  // -1, 8, or 0x10001 + i at vertex i (the last point is no handle).
  int HitTest(CPDFBook* book, int x, int y) override;
  // The points as one GDI polyline, mapped into rect when one is given.
  void DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect) override;
  int IsResizable() override { return 1; }
  // Scales the points into the rectangle; the box stays until the caller sets it.
  void SetInnerRect(double a, double b, double c, double d) override;
  // The points' bounds.
  void GetInnerRect(double* rect) override;
  int HasLineStyle() override { return 1; }
  int HasLineEndings() override { return 1; }
  double GetLineWidth() override { return lineWidth; }
  void SetLineWidth(double width) override { lineWidth = width; }
  int MoveBy(double dx, double dy) override;
  int WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) override;
  int ReadXml(IXMLDOMElement* element) override;

  double lineWidth = 1.0;
  std::vector<TFPoint> points;
};
