// The viewer's object for a free-text annotation: a text box, or in its typewriter variant text
// without border or fill. The page shows it through its PDF appearance; while the viewer
// filters it out of that (annotFlagFilteredOut) it draws the box itself. The text is the
// contents; the class keeps the box's geometry and the text's style.
#pragma once

#include <memory>

#include "annotations/CTavroBoxAnnot.h"
#include "engine/core/base/ByteString.h"

class CTavroFreeTextAnnot : public CTavroBoxAnnot {
public:
  // Red, fully opaque, black 12-point text, no font name; a typewriter has no line.
  CTavroFreeTextAnnot(double lineWidth, int typewriter, double x0, double y0, double x1, double y1);
  static CTavroFreeTextAnnot* Create(double lineWidth, int typewriter, double x0, double y0, double x1,
                                     double y1);

  void Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) override;
  int HitTest(CPDFBook* book, int x, int y) override;
  // With a rectangle given, a frame through it too.
  void DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect) override;
  int HasTextStyle() override { return 1; }
  int HasFillColor() override { return typewriter ? 0 : 1; }
  int HasLineStyle() override { return typewriter ? 0 : 1; }
  // The base copy; from another free text also the typewriter flag, the text colour and the
  // font size (not the font name).
  int CopyProperties(AnnotationCore* source) override;
  int IsTypewriter() override { return typewriter; }
  int WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) override;
  int ReadXml(IXMLDOMElement* element) override;

  // Keeps a copy of the name (its length and bytes); 0 for a null name or one whose length
  // its buffer cannot hold, which leave the name as it was.
  int SetFontName(const ByteString* name);
  // The name held, or null.
  const ByteString* GetFontName() const { return fontName.get(); }

  int typewriter = 0;
  int32_t textColor = 0;
  double fontSize = 12.0;
  std::unique_ptr<ByteString> fontName;
};
