/*
 * Draws, hit tests and stores an ellipse by handing the shared box helpers its shape, with no
 * interior fill and an outline even at width 0.
 */
#include "annotations/CTavroEllipseAnnot.h"

#include <new>

#include "annotations/BoxAnnotRules.h"
#include "book/CPDFBook.h"

using namespace kv::annot;

CTavroEllipseAnnot::CTavroEllipseAnnot(double width, double x0, double y0, double x1, double y1)
    : CTavroBoxAnnot(kAnnotTypeEllipse, x0, y0, x1, y1) {
  // The minimum applies to construction alone: 0.05 becomes 1 here, but a width of 0 set later or
  // read from XML stays 0.
  lineWidth = ConstructedLineWidth(width);
  color = 0x0000FF;
  opacity = 100;
}

CTavroEllipseAnnot* CTavroEllipseAnnot::Create(double width, double x0, double y0, double x1, double y1) {
  return new (std::nothrow) CTavroEllipseAnnot(width, x0, y0, x1, y1);
}

void CTavroEllipseAnnot::Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) {
  DrawShape(book, graphics, dpi, Shape::kEllipse, false, false);
}

int CTavroEllipseAnnot::HitTest(CPDFBook* book, int x, int y) {
  if (!book) return kHitNothing;
  return EllipseHitTest(BoxClientRect(book), InnerClientRect(book),
                        HalfLineWidthPixels(lineWidth, book->GetViewDpi()), {x, y});
}

void CTavroEllipseAnnot::DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect) {
  DrawInnerFrame(book, dc, rect, true);
}

int CTavroEllipseAnnot::WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) {
  CTavroAnnotation::WriteXml(doc, element);
  // The ellipse adds no attributes of its own, so the returned element is released at once.
  if (IXMLDOMElement* e = WriteBoxElement(doc, element, L"Ellipse")) e->Release();
  return 1;
}

int CTavroEllipseAnnot::ReadXml(IXMLDOMElement* element) {
  CTavroAnnotation::ReadXml(element);
  if (IXMLDOMElement* e = ReadBoxElement(element, L"Ellipse")) e->Release();
  return 1;
}
