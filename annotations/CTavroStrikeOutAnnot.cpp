/*
 * Builds a strike-out from a text selection, paints it, hit-tests it and stores it as XML. Create
 * and ReadXml fill the same two lists, text quads and mark lines. Draw uses both, while
 * hit-testing and the selection frame need the quads alone. The geometry and XML work is left to
 * shared helpers, so the code here mostly decides which list goes where.
 */
#include "annotations/CTavroStrikeOutAnnot.h"

#include <algorithm>
#include <new>

#include "annotations/AnnotClassParts.h"
#include "annotations/AnnotSubjects.h"
#include "book/CPDFBook.h"

using namespace kv::annot;

CTavroStrikeOutAnnot::CTavroStrikeOutAnnot(int minVersion) {
  type = kAnnotTypeStrikeOut;
  color = 255;  // red
  opacity = 100;
  subject = DefaultSubject(type);
  version = std::max(1, minVersion);
}

CTavroStrikeOutAnnot* CTavroStrikeOutAnnot::Create(CTextSelection* selection, int startWord, int startChar,
                                                   int endWord, int endChar) {
  // A failed allocation gives null instead of an exception, so callers have to test the result.
  // They also take over the object, since no pointer to it is kept in this function.
  auto* a = new (std::nothrow) CTavroStrikeOutAnnot(2);
  if (!a) return nullptr;
  a->textRange = {startWord, startChar, endWord, endChar};
  bool first = true;
  AddSelectionQuads(selection, &a->quads, &a->markLines, StrikeLine, a, &first);
  return a;
}

void CTavroStrikeOutAnnot::Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) {
  if (opacity <= 0 || !book || !graphics) return;
  // Written as a negation so that NaN is replaced by the view's resolution as well as zero and
  // negative values.
  if (!(dpi > 0)) dpi = book->GetViewDpi();
  DrawMarkLines(book, page, graphics, dpi, color, AlphaOfOpacity(opacity), quads, markLines, false);
}

int CTavroStrikeOutAnnot::HitTest(CPDFBook* book, int x, int y) {
  return MarkupHitTest(book, this, quads, nullptr, x, y);
}

void CTavroStrikeOutAnnot::DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT*) {
  DrawMarkupFrame(book, page, dc, quads, nullptr);
}

int CTavroStrikeOutAnnot::WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) {
  CTavroAnnotation::WriteXml(doc, element);
  IXMLDOMElement* own = AppendElement(doc, element, L"TextStrikeOut");
  if (!own) return 1;
  WriteRange(own, textRange);
  // Both lists are written also when empty.
  if (IXMLDOMElement* group = AppendElement(doc, own, L"Rects2")) {
    WriteQuads(doc, group, quads);
    group->Release();
  }
  if (IXMLDOMElement* group = AppendElement(doc, own, L"Lines")) {
    WriteRects(doc, group, L"Line", markLines);
    group->Release();
  }
  own->Release();
  return 1;
}

int CTavroStrikeOutAnnot::ReadXml(IXMLDOMElement* element) {
  // Emptied before the early return below, so an element without TextStrikeOut leaves no marks
  // from an earlier read.
  quads.clear();
  markLines.clear();
  CTavroAnnotation::ReadXml(element);
  IXMLDOMElement* own = FirstChildElement(element, L"TextStrikeOut");
  if (!own) return 1;
  textRange = ReadRange(own);
  ForEachNodeAt(own, L"Lines", L"Line", [&](IXMLDOMElement* e) { markLines.push_back(ReadRect(e)); });
  // One flag serves the whole loop, so its state carries over from quad to quad.
  bool first = true;
  ForEachNodeAt(own, L"Rects2", L"Rect2", [&](IXMLDOMElement* e) {
    quads.push_back(ReadQuad(e));
    WidenBoxByQuad(this, quads.back(), &first);
  });
  own->Release();
  return 1;
}
