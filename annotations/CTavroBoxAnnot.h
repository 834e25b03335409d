// What the annotations drawn in a box share: an inner rectangle (the area, text box or shape,
// x0, y0, x1, y1 in points, stored in the order given) and a line width in points, with the
// operations on them that behave alike in every such class: setting and reading the inner
// rectangle and the width, moving box and inner rectangle together, the eight handles of the
// inner rectangle, the band hit test, the frame and shape drawn through the inner rectangle,
// and the five attributes of the class's XML element.
#pragma once

#include "annotations/AnnotGeometry.h"
#include "annotations/CTavroAnnotation.h"

class CTavroBoxAnnot : public CTavroAnnotation {
public:
  int IsResizable() override { return 1; }
  // Stored as given; the box is the caller's business.
  void SetInnerRect(double x0, double y0, double x1, double y1) override;
  void GetInnerRect(double* rect) override;
  double GetLineWidth() override { return lineWidth; }
  void SetLineWidth(double width) override { lineWidth = width; }
  // Box and inner rectangle together, when the annotation can move; whether it could.
  int MoveBy(double dx, double dy) override;
  // The eight handles of the inner rectangle.
  void DrawHandles(CPDFBook* book, HDC dc) override;

  double innerRect[4] = {0, 0, 0, 0};
  double lineWidth = 0;

protected:
  // The base defaults, then the type, the inner rectangle as given and the box: the inner
  // rectangle normalised.
  CTavroBoxAnnot(int typeCode, double x0, double y0, double x1, double y1);

  // Client rectangles of the view, normalised, from page values held to a range the book's
  // pixel mapping takes.
  kv::annot::PixelRect BoxClientRect(CPDFBook* book);
  kv::annot::PixelRect InnerClientRect(CPDFBook* book);
  // The page rectangle's pixels in the page image at dpi, normalised, held as above.
  kv::annot::PixelRect ImageRect(CPDFBook* book, const double* rect, float dpi);
  // The band hit test on the inner rectangle at the book's resolution (BoxAnnotRules.h).
  int BandHit(CPDFBook* book, int x, int y, bool interiorHits);
  // With a rectangle given, the frame (a rectangle or an ellipse) through it; then in every
  // case through the inner rectangle's client rectangle. The dc's pen and brush.
  void DrawInnerFrame(CPDFBook* book, HDC dc, const RECT* rect, bool ellipse);

  enum class Shape { kRectangle, kEllipse };
  // The inner rectangle at dpi (0 or less: the book's resolution) filled with the fill colour
  // (when fill and there is one) and outlined with the colour in a pen of the line width, at
  // the annotation's opacity. outlineOnlyWhenWide: no outline for a width of 0 or less.
  void DrawShape(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi, Shape shape, bool fill,
                 bool outlineOnlyWhenWide);

  // The class's element named name, appended to parent with "linewidth", "x1", "y1", "x2" and
  // "y2"; the element (the caller releases it) or null.
  IXMLDOMElement* WriteBoxElement(IXMLDOMDocument* doc, IXMLDOMElement* parent, LPCWSTR name);
  // The first child element named name of parent: when there is one, the line width and the
  // inner rectangle are read from it (missing or broken numbers read 0) and the box becomes the
  // inner rectangle normalised. The element (the caller releases it) or null.
  IXMLDOMElement* ReadBoxElement(IXMLDOMElement* parent, LPCWSTR name);
};
