// The viewer's object for a redaction annotation: an area marked for removal, shown through its
// PDF appearance, with the overlay text and the black-mark colour its PDF annotation carries.
// A click well inside an area without fill goes through to the page.
#pragma once

#include <string>

#include "annotations/CTavroBoxAnnot.h"

class CTavroRedactAnnot : public CTavroBoxAnnot {
public:
  // Red, filled yellow, half opaque, a 1-point line; the box is the area normalised and a
  // point wider on every side. Overlay "X" in black, repeated, no black-mark colour.
  CTavroRedactAnnot(double x0, double y0, double x1, double y1);

  int HitTest(CPDFBook* book, int x, int y) override;
  int HasOverlayText() override { return 1; }
  int HasFillColor() override { return 1; }
  int HasLineStyle() override { return 1; }
  // The base copy; from another redaction also the overlay settings and the black-mark colour.
  int CopyProperties(AnnotationCore* source) override;
  int WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) override;
  int ReadXml(IXMLDOMElement* element) override;

  // A null text gives the empty text.
  void SetOverlayText(LPCWSTR text) { overlayText = text ? text : L""; }
  CString GetOverlayText() const { return CString(overlayText.c_str()); }

  int32_t blackMarkColor = -1;
  int32_t overlayTextColor = 0;
  double overlayFontSize = 0.0;
  std::wstring overlayText = L"X";
  int repeat = 1;
};
