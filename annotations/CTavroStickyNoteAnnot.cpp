/*
 * Handles a sticky note, an icon tied to one anchor point on the page. GetIconRect turns the
 * anchor into a rectangle in client pixels, and both HitTest and DrawSelectionFrame work from that
 * rectangle instead of the box. MoveBy therefore has to shift the anchor along with the box, or
 * the icon would stay behind.
 */
#include "annotations/CTavroStickyNoteAnnot.h"

#include "annotations/AnnotGeometry.h"
#include "annotations/AnnotSubjects.h"
#include "annotations/AnnotXmlNodes.h"
#include "annotations/AnnotXmlRules.h"
#include "annotations/BoxAnnotRules.h"
#include "book/CPDFBook.h"
#include "services/settings/ViewerPreferences.h"
#include "services/xml/CXMLElement.h"

using namespace kv::annot;

CTavroStickyNoteAnnot::CTavroStickyNoteAnnot(double x, double y) : anchorX(x), anchorY(y) {
  // The box reaches 36 units from the anchor both ways: an anchor at (100, 200) gives 100, 200,
  // 136, 236.
  SetBBox(x, y, x + 36, y + 36);
  type = kAnnotTypeStickyNote;
  opacity = 100;
  color = 0x00FFFF;
  SetSubject(DefaultSubject(kAnnotTypeStickyNote));
}

// The icon's size comes from the note's width and height and the device resolution, not from the
// box. Without a book the rectangle is all zero, and the result is 1 even then.
int CTavroStickyNoteAnnot::GetIconRect(CPDFBook* book, RECT* rect) {
  PixelRect icon = {0, 0, 0, 0};
  if (book) {
    // ClampPageRect works on four values, so the anchor is passed as both corners. It runs before
    // the casts to float below.
    const double anchor[4] = {anchorX, anchorY, anchorX, anchorY};
    double held[4];
    ClampPageRect(anchor, held);
    const POINT p = book->PageToViewPoint(page, (float)held[0], (float)held[1]);
    icon = StickyIconRect({p.x, p.y}, noteWidth, noteHeight, g_viewerPreferences.DeviceResolution);
  }
  if (rect) *rect = {icon.left, icon.top, icon.right, icon.bottom};
  return 1;
}

int CTavroStickyNoteAnnot::HitTest(CPDFBook* book, int x, int y) {
  if (!book) return kHitNothing;
  RECT icon;
  GetIconRect(book, &icon);
  return StickyHitTest({icon.left, icon.top, icon.right, icon.bottom}, {x, y});
}

void CTavroStickyNoteAnnot::DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect) {
  if (!book || !dc) return;
  RECT icon;
  GetIconRect(book, &icon);
  // The frame stands 3 pixels off the icon on every side. GDI's Rectangle also fills with the
  // brush selected into dc, so the caller's brush decides whether the icon stays visible.
  const PixelRect r = Inflated({icon.left, icon.top, icon.right, icon.bottom}, 3);
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
}

int CTavroStickyNoteAnnot::MoveBy(double dx, double dy) {
  // The anchor moves only if the base class accepts the move.
  if (!CTavroAnnotation::MoveBy(dx, dy)) return 0;
  anchorX += dx;
  anchorY += dy;
  return 1;
}

int CTavroStickyNoteAnnot::WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) {
  CTavroAnnotation::WriteXml(doc, element);
  if (!doc || !element) return 1;
  IXMLDOMElement* note = AppendChildElement(doc, element, L"StickyNote", nullptr);
  if (!note) return 1;
  CXMLElement e(note);
  e.SetAttributeDouble(L"x", anchorX);
  e.SetAttributeDouble(L"y", anchorY);
  if (IXMLDOMElement* icon = AppendChildElement(doc, note, L"Icon", nullptr)) {
    CXMLElement i(icon);
    i.SetAttributeInt(L"sq", iconNumber);
    i.SetAttributeInt(L"hotspotX", hotspotX);
    i.SetAttributeInt(L"hotspotY", hotspotY);
    // These two sizes matter beyond storage, because GetIconRect builds the clickable area from
    // them.
    i.SetAttributeInt(L"w", noteWidth);
    i.SetAttributeInt(L"h", noteHeight);
    icon->Release();
  }
  note->Release();
  return 1;
}

int CTavroStickyNoteAnnot::ReadXml(IXMLDOMElement* element) {
  CTavroAnnotation::ReadXml(element);
  if (!element) return 1;
  IXMLDOMElement* note = ChildElementNamed(element, L"StickyNote");
  if (!note) return 1;
  CXMLElement e(note);
  // A number that is not finite becomes 0 here, so it cannot spread into the icon's position. The
  // box is not rebuilt from the anchor that was read.
  anchorX = FiniteOrZero(e.GetAttributeDouble(L"x"));
  anchorY = FiniteOrZero(e.GetAttributeDouble(L"y"));
  // Without an Icon element the icon number, hotspot and size keep their present values.
  if (IXMLDOMElement* icon = ChildElementNamed(note, L"Icon")) {
    CXMLElement i(icon);
    iconNumber = i.GetAttributeInt(L"sq");
    hotspotX = i.GetAttributeInt(L"hotspotX");
    hotspotY = i.GetAttributeInt(L"hotspotY");
    noteWidth = i.GetAttributeInt(L"w");
    noteHeight = i.GetAttributeInt(L"h");
    icon->Release();
  }
  note->Release();
  return 1;
}
