/*
 * Shows a stamp's image over its box, finds clicks on it and stores its image path. Draw may lay
 * down a background colour, then leaves the picture to the base class. HitTest undoes the turn of
 * a drag source before it uses the band test shared with the other box annotations.
 */
#include "annotations/CTavroStampAnnot.h"

#include <new>

#include "annotations/AnnotXmlNodes.h"
#include "annotations/BoxAnnotRules.h"
#include "book/CPDFBook.h"
#include "services/xml/CXMLElement.h"

using namespace kv::annot;

CTavroStampAnnot::CTavroStampAnnot(double width, double x0, double y0, double x1, double y1)
    : CTavroBoxAnnot(kAnnotTypeStamp, x0, y0, x1, y1) {
  lineWidth = ConstructedLineWidth(width);
  color = -1;
  opacity = 100;
}

CTavroStampAnnot* CTavroStampAnnot::Create(double width, double x0, double y0, double x1, double y1) {
  return new (std::nothrow) CTavroStampAnnot(width, x0, y0, x1, y1);
}

void CTavroStampAnnot::Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) {
  if (opacity <= 0 || !book || !graphics || (flags & kAnnotFlagHidden)) return;
  if (!(dpi > 0)) dpi = book->GetViewDpi();
  // A stamp always covers its box at the page's scale, NoZoom or not: it is drawn as an
  // annotation that zooms.
  const uint32_t kept = flags;
  // The member itself is changed, so nothing between here and the last line of the method may
  // return early, or the stamp would lose its NoZoom flag for good.
  flags &= ~(uint32_t)kAnnotFlagNoZoom;
  // Which poster image shows is known once it is obtained; the base drawing then finds it held.
  if (posterImages && fillColor != -1 && GetAppearanceImage(book, !book->DefersAnnotImages(), 100) &&
      posterImages->currentImage != 0 && posterImages->scaleMode == 1) {
    // The background has to go down before the base class draws, or it would cover the picture.
    const PixelRect r = ImageRect(book, box, dpi);
    if (IsDrawableShape(r)) {
      Gdiplus::SolidBrush brush(
          Gdiplus::Color(255, GetRValue(fillColor), GetGValue(fillColor), GetBValue(fillColor)));
      graphics->FillRectangle(&brush, r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
  }
  CTavroAnnotation::Draw(book, graphics, dpi);
  flags = kept;
}

int CTavroStampAnnot::HitTest(CPDFBook* book, int x, int y) {
  if (!book) return kHitNothing;
  PixelPoint p = {x, y};
  // Turning the click back by the same angle lets the plain test on the unturned box serve a
  // turned picture. With a turn of 0 the point is used as it is.
  if (dragDrop && dragDrop->kind == kDragDropSource && dragDrop->settings[0] != 0)
    p = TurnBackAboutPivot(BoxClientRect(book), dragDrop->hotspot, dragDrop->settings[0], p);
  // The inside counts even without a fill colour, since the picture covers it.
  return BandHit(book, p.x, p.y, true);
}

int CTavroStampAnnot::WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) {
  CTavroAnnotation::WriteXml(doc, element);
  IXMLDOMElement* stamp = WriteBoxElement(doc, element, L"Stamp");
  if (!stamp) return 1;
  // The element is written even when the path is empty, so reading it back clears a path held
  // before.
  if (IXMLDOMElement* file = AppendChildElement(doc, stamp, L"ImgFile", nullptr)) {
    CXMLElement(file).SetAttribute(L"Filepath", imagePath.c_str());
    file->Release();
  }
  stamp->Release();
  return 1;
}

int CTavroStampAnnot::ReadXml(IXMLDOMElement* element) {
  CTavroAnnotation::ReadXml(element);
  IXMLDOMElement* stamp = ReadBoxElement(element, L"Stamp");
  if (!stamp) return 1;
  // Without an ImgFile element the path already held is kept.
  if (IXMLDOMElement* file = ChildElementNamed(stamp, L"ImgFile")) {
    const CString path = CXMLElement(file).GetAttribute(L"Filepath");
    imagePath.assign(path.GetString(), (size_t)path.GetLength());
    file->Release();
  }
  stamp->Release();
  return 1;
}
