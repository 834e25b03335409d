// The viewer's object for a PDF Circle annotation: the ellipse inscribed in its inner
// rectangle, outlined. It keeps a fill colour like the rectangle but neither paints nor hits
// its interior: the page shows the interior through the appearance the engine makes from the
// annotation's interior colour, and a click inside the ellipse goes through to the page.
#pragma once

#include "annotations/CTavroBoxAnnot.h"

class CTavroEllipseAnnot : public CTavroBoxAnnot {
public:
  // Red, fully opaque, no fill; a line width of 0.1 or less becomes 1.
  CTavroEllipseAnnot(double lineWidth, double x0, double y0, double x1, double y1);
  static CTavroEllipseAnnot* Create(double lineWidth, double x0, double y0, double x1, double y1);

  void Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) override;
  int HitTest(CPDFBook* book, int x, int y) override;
  // Ellipses: through the given rectangle, then through the inner rectangle.
  void DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect) override;
  int HasFillColor() override { return 1; }
  int HasLineStyle() override { return 1; }
  int WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) override;
  int ReadXml(IXMLDOMElement* element) override;
};
