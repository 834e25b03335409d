/*
 * Builds a highlight from a text selection or from XML and paints its bands over the page. Quads
 * and text rectangles both go to the shared markup helpers, which serve painting, hit testing and
 * the selection frame. Draw paints to a view's graphics and then refreshes the marked text;
 * DrawToImage works out the resolution from the image and blends into its pixels. Both take their
 * outline from BuildPath and switch to a plain fill when a toggle layer is set.
 */
#include "annotations/CTavroHighlightAnnot.h"

#include <algorithm>
#include <new>

#include "annotations/AnnotClassParts.h"
#include "annotations/AnnotSubjects.h"
#include "annotations/MarkupFill.h"
#include "book/CPDFBook.h"

using namespace kv::annot;

namespace {
// Colour reference of red 237, green 255, blue 17.
constexpr int32_t kHighlightColor = 237 | 255 << 8 | 17 << 16;

// Unpacks a colour reference, which has red in its lowest byte, into the alpha, red, green, blue
// order GDI+ takes: the default 0x11FFED gives red 0xED, green 0xFF and blue 0x11.
Gdiplus::Color highlightColor(int32_t color, int alpha) {
  return Gdiplus::Color((BYTE)alpha, (BYTE)(color & 0xFF), (BYTE)((color >> 8) & 0xFF),
                        (BYTE)((color >> 16) & 0xFF));
}
}  // namespace

CTavroHighlightAnnot::CTavroHighlightAnnot(int minVersion) {
  type = kAnnotTypeHighlight;
  color = kHighlightColor;
  opacity = 100;
  subject = DefaultSubject(type);
  version = std::max(1, minVersion);
}

CTavroHighlightAnnot* CTavroHighlightAnnot::Create(CTextSelection* selection, int startWord, int startChar,
                                                   int endWord, int endChar) {
  auto* a = new (std::nothrow) CTavroHighlightAnnot(2);
  if (!a) return nullptr;
  a->textRange = {startWord, startChar, endWord, endChar};
  bool first = true;
  AddSelectionQuads(selection, &a->quads, nullptr, nullptr, a, &first);
  a->markedText = SelectionText(selection);
  return a;
}

void CTavroHighlightAnnot::BuildPath(CPDFBook* book, float dpi, Gdiplus::GraphicsPath* path) {
  // A highlight on a toggle layer hides the text below it: plain, opaque quadrilaterals.
  AddBands(book, page, dpi, quads, textRects, toggleLayer != nullptr, path);
}

void CTavroHighlightAnnot::Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) {
  if (opacity <= 0 || !book || !graphics) return;
  if (!(dpi > 0)) dpi = book->GetViewDpi();
  // Where two quads overlap the overlap stays unpainted, as the page's own highlights do.
  Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
  BuildPath(book, dpi, &path);
  if (toggleLayer) {
    Gdiplus::SolidBrush brush(highlightColor(color, 255));
    graphics->FillPath(&brush, &path);
  } else {
    Gdiplus::SolidBrush brush(highlightColor(color, AlphaOfOpacity(opacity)));
    FillPathBitwiseAnd(graphics, &brush, &path);
  }
  // The early return above also skips this, so a highlight with opacity 0 does not have its text
  // refreshed by drawing.
  RefreshMarkedText(book, this, textRange);
}

void CTavroHighlightAnnot::DrawToImage(CPDFBook* book, Gdiplus::Image* image) {
  if (!book || !image) return;
  const double width = PageWidthPoints(book, page);
  // The width is a divisor below, so a page with zero or NaN width is left undrawn.
  if (!(width > 0)) return;
  // The image is taken to span the whole page width: 1224 pixels over 612 points give 144 dpi.
  const float dpi = (float)(image->GetWidth() / width * 72);
  Gdiplus::GraphicsPath path(Gdiplus::FillModeAlternate);
  BuildPath(book, dpi, &path);
  // No opacity test here: an opacity of 0 is a brush that leaves the page as it is.
  Gdiplus::SolidBrush brush(highlightColor(color, AlphaOfOpacity(opacity)));
  if (toggleLayer) {
    Gdiplus::Graphics graphics(image);
    // The path is already in image pixels, so the page unit must not scale it again.
    graphics.SetPageUnit(Gdiplus::UnitPixel);
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    graphics.FillPath(&brush, &path);
    return;
  }
  // The cast below is valid only for a bitmap; other image types, such as metafiles, are left
  // unchanged.
  if (image->GetType() != Gdiplus::ImageTypeBitmap) return;
  FillPathMultiply(static_cast<Gdiplus::Bitmap*>(image), &brush, &path);
}

int CTavroHighlightAnnot::HitTest(CPDFBook* book, int x, int y) {
  return MarkupHitTest(book, this, quads, &textRects, x, y);
}

void CTavroHighlightAnnot::DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT*) {
  DrawMarkupFrame(book, page, dc, quads, &textRects);
}

int CTavroHighlightAnnot::WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) {
  CTavroAnnotation::WriteXml(doc, element);
  IXMLDOMElement* own = AppendElement(doc, element, L"TextHighlight");
  if (!own) return 1;
  WriteRange(own, textRange);
  if (!quads.empty()) {
    if (IXMLDOMElement* group = AppendElement(doc, own, L"Rects2")) {
      WriteQuads(doc, group, quads);
      group->Release();
    }
  }
  WriteRects(doc, own, L"Rect", textRects);
  own->Release();
  return 1;
}

int CTavroHighlightAnnot::ReadXml(IXMLDOMElement* element) {
  // Both lists are emptied before the element is looked for, so an object read a second time keeps
  // no old bands even when the element is missing.
  quads.clear();
  textRects.clear();
  CTavroAnnotation::ReadXml(element);
  IXMLDOMElement* own = FirstChildElement(element, L"TextHighlight");
  if (!own) return 1;
  textRange = ReadRange(own);
  // One flag serves the whole loop. Set anew for each shape, it would make each one count as the
  // first when the box is widened.
  bool first = true;
  // The version picks the one form that is read, so after reading at most one of the two lists
  // holds anything.
  if (version < 2) {
    ForEachChildElement(own, L"Rect", [&](IXMLDOMElement* e) {
      textRects.push_back(ReadRect(e));
      WidenBoxByRect(this, textRects.back(), &first);
    });
  } else {
    ForEachNodeAt(own, L"Rects2", L"Rect2", [&](IXMLDOMElement* e) {
      quads.push_back(ReadQuad(e));
      WidenBoxByQuad(this, quads.back(), &first);
    });
  }
  own->Release();
  return 1;
}
