/*
 * Supplies a rectangle's default look and its choice of options, and leaves the drawing, the band
 * hit test and the shared element attributes to CTavroBoxAnnot.
 */
#include "annotations/CTavroRectangleAnnot.h"

#include <new>

#include "annotations/BoxAnnotRules.h"

using namespace kv::annot;

CTavroRectangleAnnot::CTavroRectangleAnnot(double width, double x0, double y0, double x1, double y1)
    : CTavroBoxAnnot(kAnnotTypeRectangle, x0, y0, x1, y1) {
  lineWidth = ConstructedLineWidth(width);
  // Colours are held with red in the lowest byte, so this is red.
  color = 0x0000FF;
  opacity = 100;
}

CTavroRectangleAnnot* CTavroRectangleAnnot::Create(double width, double x0, double y0, double x1, double y1) {
  return new (std::nothrow) CTavroRectangleAnnot(width, x0, y0, x1, y1);
}

void CTavroRectangleAnnot::Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) {
  DrawShape(book, graphics, dpi, Shape::kRectangle, true, false);
}

int CTavroRectangleAnnot::HitTest(CPDFBook* book, int x, int y) {
  // A fill of -1 means none, so black, which is 0, still counts as filled.
  return BandHit(book, x, y, fillColor != -1 || toggleLayer != nullptr);
}

void CTavroRectangleAnnot::DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect) {
  DrawInnerFrame(book, dc, rect, false);
}

int CTavroRectangleAnnot::WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) {
  CTavroAnnotation::WriteXml(doc, element);
  // The returned element carries a reference that has to be released here, even though nothing is
  // added to it.
  if (IXMLDOMElement* e = WriteBoxElement(doc, element, L"Rectangle")) e->Release();
  return 1;
}

int CTavroRectangleAnnot::ReadXml(IXMLDOMElement* element) {
  CTavroAnnotation::ReadXml(element);
  if (IXMLDOMElement* e = ReadBoxElement(element, L"Rectangle")) e->Release();
  return 1;
}
