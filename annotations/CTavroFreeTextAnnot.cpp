/*
 * Paints, hit tests, copies and stores a free-text box, with the typewriter flag deciding whether
 * it starts with a line. Draw hands over to the base class unless the filtered-out flag is set,
 * and then paints the box through DrawShape. The XML methods run the base step first, then add the
 * text style to the element that the box helpers wrote or read.
 */
#include "annotations/CTavroFreeTextAnnot.h"

#include <new>

#include "annotations/AnnotXmlRules.h"
#include "services/xml/CXMLElement.h"

using namespace kv::annot;

CTavroFreeTextAnnot::CTavroFreeTextAnnot(double width, int typewriterFlag, double x0, double y0, double x1,
                                         double y1)
    : CTavroBoxAnnot(kAnnotTypeFreeText, x0, y0, x1, y1), typewriter(typewriterFlag) {
  // A typewriter drops the width passed in: a width of 2 gives 0 with the flag set and 2 without
  // it.
  lineWidth = typewriter ? 0 : width;
  color = 0x0000FF;
  opacity = 100;
}

CTavroFreeTextAnnot* CTavroFreeTextAnnot::Create(double width, int typewriterFlag, double x0, double y0,
                                                 double x1, double y1) {
  return new (std::nothrow) CTavroFreeTextAnnot(width, typewriterFlag, x0, y0, x1, y1);
}

void CTavroFreeTextAnnot::Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) {
  // Left out of the page's appearance, the box must still show where the text goes.
  if (!(flags & kAnnotFlagFilteredOut)) {
    CTavroAnnotation::Draw(book, graphics, dpi);
    return;
  }
  // The last argument keeps a box of width 0 free of an outline, where DrawShape would otherwise
  // use its thinnest line.
  DrawShape(book, graphics, dpi, Shape::kRectangle, true, true);
}

int CTavroFreeTextAnnot::HitTest(CPDFBook* book, int x, int y) { return BandHit(book, x, y, true); }

void CTavroFreeTextAnnot::DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect) {
  DrawInnerFrame(book, dc, rect, false);
}

int CTavroFreeTextAnnot::CopyProperties(AnnotationCore* source) {
  CTavroAnnotation::CopyProperties(source);
  // A source of another type has given its common properties by now, which still counts as
  // success.
  if (!source || source->type != kAnnotTypeFreeText) return 1;
  if (auto* from = dynamic_cast<CTavroFreeTextAnnot*>(source)) {
    typewriter = from->typewriter;
    textColor = from->textColor;
    fontSize = from->fontSize;
  }
  return 1;
}

int CTavroFreeTextAnnot::SetFontName(const ByteString* name) {
  // The length must be below the buffer size, not equal to it: with a buffer of 8, a length of 7
  // is taken and 8 refused.
  if (!name || !name->data || name->length < 0 || name->length >= name->getBufferSize()) return 0;
  fontName = std::make_unique<ByteString>(name->data, name->length);
  return 1;
}

int CTavroFreeTextAnnot::WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) {
  CTavroAnnotation::WriteXml(doc, element);
  IXMLDOMElement* text = WriteBoxElement(doc, element, L"FreeText");
  if (!text) return 1;
  CXMLElement e(text);
  e.SetAttributeBool(L"typewriter", typewriter != 0);
  e.SetAttribute(L"textcolor", ColorAttribute(textColor).c_str());
  e.SetAttributeDouble(L"fontsize", fontSize);
  text->Release();
  return 1;
}

int CTavroFreeTextAnnot::ReadXml(IXMLDOMElement* element) {
  CTavroAnnotation::ReadXml(element);
  IXMLDOMElement* text = ReadBoxElement(element, L"FreeText");
  if (!text) return 1;
  CXMLElement e(text);
  typewriter = e.GetAttributeBool(L"typewriter") ? 1 : 0;
  textColor = ColorFromAttribute(e.GetAttribute(L"textcolor"), textColor);
  // A missing or broken size becomes 0, not the 12 points of a new object.
  fontSize = FiniteOrZero(e.GetAttributeDouble(L"fontsize"));
  text->Release();
  return 1;
}
