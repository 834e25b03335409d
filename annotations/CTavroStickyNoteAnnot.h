// The viewer's object for a sticky note (a PDF Text annotation): a note icon of fixed size
// anchored at a page point. The icon keeps its size at every zoom, so it is hit and framed on
// its icon, not on its box.
#pragma once

#include "annotations/CTavroAnnotation.h"

class CTavroStickyNoteAnnot : public CTavroAnnotation {
public:
  // Anchored at (x, y) with the box (x, y, x + 36, y + 36); yellow, fully opaque, a 32 x 32
  // point icon.
  CTavroStickyNoteAnnot(double x, double y);

  // 8 on the icon grown by 5 pixels, else -1; the flags are not consulted.
  int HitTest(CPDFBook* book, int x, int y) override;
  // The icon grown by 3 pixels; a rectangle passed in is ignored.
  void DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect) override;
  // Box and anchor together, when the note can move.
  int MoveBy(double dx, double dy) override;
  int WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) override;
  int ReadXml(IXMLDOMElement* element) override;
  // The icon's client rectangle: noteWidth x noteHeight points at the device resolution from
  // the anchor's client point, copied to rect when one is given. 1.
  virtual int GetIconRect(CPDFBook* book, RECT* rect);

  double anchorX = 0, anchorY = 0;
  int hotspotX = 0, hotspotY = 0;
  int iconNumber = 0;
  int noteWidth = 32, noteHeight = 32;
};
