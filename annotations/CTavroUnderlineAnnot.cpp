/*
 * Builds an underline from a text selection, paints it, hit-tests it and stores it as XML. The
 * marked region lives either in quads or in plain text rectangles, and version decides which of
 * them ReadXml fills. Hit-testing and the selection frame are handed both lists, so they work for
 * either form. Drawing also refreshes the marked text.
 */
#include "annotations/CTavroUnderlineAnnot.h"

#include <algorithm>
#include <new>

#include "annotations/AnnotClassParts.h"
#include "annotations/AnnotSubjects.h"
#include "book/CPDFBook.h"

using namespace kv::annot;

CTavroUnderlineAnnot::CTavroUnderlineAnnot(int minVersion) {
  type = kAnnotTypeUnderline;
  color = 255;  // red
  opacity = 100;
  subject = DefaultSubject(type);
  // The default argument gives version 1, whose region ReadXml takes from Rects. Create asks for
  // 2, the form that is kept in quads.
  version = std::max(1, minVersion);
}

CTavroUnderlineAnnot* CTavroUnderlineAnnot::Create(CTextSelection* selection, int startWord, int startChar,
                                                   int endWord, int endChar) {
  auto* a = new (std::nothrow) CTavroUnderlineAnnot(2);
  if (!a) return nullptr;
  a->textRange = {startWord, startChar, endWord, endChar};
  bool first = true;
  AddSelectionQuads(selection, &a->quads, &a->markLines, UnderLine, a, &first);
  a->markedText = SelectionText(selection);
  return a;
}

void CTavroUnderlineAnnot::Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) {
  if (opacity <= 0 || !book || !graphics) return;
  if (!(dpi > 0)) dpi = book->GetViewDpi();
  DrawMarkLines(book, page, graphics, dpi, color, AlphaOfOpacity(opacity), quads, markLines, true);
  // Reached only when the underline is really painted: a fully transparent one leaves by the guard
  // above, and its text is not refreshed here.
  RefreshMarkedText(book, this, textRange);
}

int CTavroUnderlineAnnot::HitTest(CPDFBook* book, int x, int y) {
  return MarkupHitTest(book, this, quads, &textRects, x, y);
}

void CTavroUnderlineAnnot::DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT*) {
  DrawMarkupFrame(book, page, dc, quads, &textRects);
}

int CTavroUnderlineAnnot::WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) {
  CTavroAnnotation::WriteXml(doc, element);
  IXMLDOMElement* own = AppendElement(doc, element, L"TextUnderline");
  if (!own) return 1;
  WriteRange(own, textRange);
  // The two region lists get a group element only when they hold something, unlike Lines below.
  if (!quads.empty()) {
    if (IXMLDOMElement* group = AppendElement(doc, own, L"Rects2")) {
      WriteQuads(doc, group, quads);
      group->Release();
    }
  }
  if (!textRects.empty()) {
    if (IXMLDOMElement* group = AppendElement(doc, own, L"Rects")) {
      WriteRects(doc, group, L"Rect", textRects);
      group->Release();
    }
  }
  // Written also when empty.
  if (IXMLDOMElement* group = AppendElement(doc, own, L"Lines")) {
    WriteRects(doc, group, L"Line", markLines);
    group->Release();
  }
  own->Release();
  return 1;
}

int CTavroUnderlineAnnot::ReadXml(IXMLDOMElement* element) {
  // All three lists are emptied first, so a second read replaces the marks instead of adding to
  // them, even when TextUnderline is absent.
  quads.clear();
  textRects.clear();
  markLines.clear();
  CTavroAnnotation::ReadXml(element);
  IXMLDOMElement* own = FirstChildElement(element, L"TextUnderline");
  if (!own) return 1;
  textRange = ReadRange(own);
  ForEachNodeAt(own, L"Lines", L"Line", [&](IXMLDOMElement* e) { markLines.push_back(ReadRect(e)); });
  bool first = true;
  // Only one region list is filled: version 1 takes Rects, 2 and above take Rects2. The other
  // stays empty after the clears above, even when the element holds both groups.
  if (version < 2) {
    ForEachNodeAt(own, L"Rects", L"Rect", [&](IXMLDOMElement* e) {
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
