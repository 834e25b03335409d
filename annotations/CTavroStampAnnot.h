// The viewer's object for an image stamp, which in the textbooks also serves as a sticker, a
// drag-and-drop piece or a toggle-layer picture. It draws its appearance (or poster) image over
// its box at the page's scale, and a drag source turned by its sticker settings is hit where it
// shows turned.
#pragma once

#include <string>

#include "annotations/CTavroBoxAnnot.h"

class CTavroStampAnnot : public CTavroBoxAnnot {
public:
  // No colour, fully opaque; a line width of 0.1 or less becomes 1; no image name or path.
  CTavroStampAnnot(double lineWidth, double x0, double y0, double x1, double y1);
  static CTavroStampAnnot* Create(double lineWidth, double x0, double y0, double x1, double y1);

  // The appearance image over the box at the page's scale; a proportional poster image is laid
  // on its fill colour, fully opaque, when it has one.
  void Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) override;
  // A turned drag source is hit at the point turned back about its pivot; then the text box's
  // band test on the inner rectangle.
  int HitTest(CPDFBook* book, int x, int y) override;
  // Around and on the box, as any annotation.
  void DrawHandles(CPDFBook* book, HDC dc) override { CTavroAnnotation::DrawHandles(book, dc); }
  // Unless it is a drag-and-drop item or drawn by the viewer; the lock flags do not count.
  bool CanResize() override { return !dragDrop && viewerDrawn == 0; }
  int WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) override;
  int ReadXml(IXMLDOMElement* element) override;

  // The stamp's /Name ("Tavro_Sticker_Stamp" for a sticker) and its image file's path, which
  // is only kept: nothing opens it.
  std::wstring imageName;
  std::wstring imagePath;
};
