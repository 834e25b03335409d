/*
 * Sets up a redaction area and carries its overlay settings through copying and XML. The base
 * classes handle the common properties and the rectangle; this class adds the overlay text, its
 * colour and size, the black-mark colour and the repeat flag. CopyProperties, WriteXml and ReadXml
 * each handle these same five fields, so a new one belongs in all three.
 */
#include "annotations/CTavroRedactAnnot.h"

#include "annotations/AnnotXmlRules.h"
#include "services/xml/CXMLElement.h"

using namespace kv::annot;

CTavroRedactAnnot::CTavroRedactAnnot(double x0, double y0, double x1, double y1)
    : CTavroBoxAnnot(kAnnotTypeRedact, x0, y0, x1, y1) {
  color = 0x0000FF;
  fillColor = 0x00FFFF;
  opacity = 50;
  lineWidth = 1.0;
  // This relies on the box being in order, lower values first. Corners (50, 30) and (10, 10) are
  // normalised to 10, 10, 50, 30 and end as 9, 9, 51, 31.
  box[0] -= 1;
  box[1] -= 1;
  box[2] += 1;
  box[3] += 1;
}

// Only the fill decides whether the inside counts; unlike the rectangle, a toggle layer makes no
// difference.
int CTavroRedactAnnot::HitTest(CPDFBook* book, int x, int y) { return BandHit(book, x, y, fillColor != -1); }

int CTavroRedactAnnot::CopyProperties(AnnotationCore* source) {
  CTavroAnnotation::CopyProperties(source);
  // Any other kind of source has given all it can through the base copy, so that is still a
  // success.
  if (!source || source->type != kAnnotTypeRedact) return 1;
  if (auto* from = dynamic_cast<CTavroRedactAnnot*>(source)) {
    blackMarkColor = from->blackMarkColor;
    overlayTextColor = from->overlayTextColor;
    overlayFontSize = from->overlayFontSize;
    overlayText = from->overlayText;
    repeat = from->repeat;
  }
  return 1;
}

int CTavroRedactAnnot::WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) {
  CTavroAnnotation::WriteXml(doc, element);
  IXMLDOMElement* redact = WriteBoxElement(doc, element, L"Redact");
  if (!redact) return 1;
  CXMLElement e(redact);
  e.SetAttribute(L"overlaytext", overlayText.c_str());
  e.SetAttribute(L"blackmarktextcolor", ColorAttribute(overlayTextColor).c_str());
  e.SetAttributeDouble(L"blackmarkfontsize", overlayFontSize);
  // ReadXml looks the attribute up under exactly this spelling, so the two must change together,
  // and stored data depends on it.
  e.SetAttribute(L"blackmarkclor", FillColorAttribute(blackMarkColor).c_str());
  e.SetAttributeBool(L"repeat", repeat != 0);
  redact->Release();
  return 1;
}

int CTavroRedactAnnot::ReadXml(IXMLDOMElement* element) {
  CTavroAnnotation::ReadXml(element);
  IXMLDOMElement* redact = ReadBoxElement(element, L"Redact");
  if (!redact) return 1;
  CXMLElement e(redact);
  const CString text = e.GetAttribute(L"overlaytext");
  overlayText.assign(text.GetString(), (size_t)text.GetLength());
  overlayTextColor = ColorFromAttribute(e.GetAttribute(L"blackmarktextcolor"), overlayTextColor);
  overlayFontSize = FiniteOrZero(e.GetAttributeDouble(L"blackmarkfontsize"));
  // Only a colour of three bytes replaces the one held; "-1,-1,-1" (none) keeps it.
  const int32_t mark = FillColorFromAttribute(e.GetAttribute(L"blackmarkclor"));
  if (mark != -1) blackMarkColor = mark;
  // The flag is normalised on the way: a repeat of 5 is written as true and comes back as 1.
  repeat = e.GetAttributeBool(L"repeat") ? 1 : 0;
  redact->Release();
  return 1;
}
