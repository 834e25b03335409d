// The viewer's object for a PDF Square annotation: a rectangle, filled with its fill colour
// and outlined. A click inside hits it only when it is filled (or toggles a layer); an unfilled
// one is hit near its outline.
#pragma once

#include "annotations/CTavroBoxAnnot.h"

class CTavroRectangleAnnot : public CTavroBoxAnnot {
public:
  // Red, fully opaque, no fill; a line width of 0.1 or less becomes 1.
  CTavroRectangleAnnot(double lineWidth, double x0, double y0, double x1, double y1);
  static CTavroRectangleAnnot* Create(double lineWidth, double x0, double y0, double x1, double y1);

  void Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) override;
  int HitTest(CPDFBook* book, int x, int y) override;
  void DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect) override;
  int HasFillColor() override { return 1; }
  int HasLineStyle() override { return 1; }
  int WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) override;
  int ReadXml(IXMLDOMElement* element) override;
};
