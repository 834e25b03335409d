// An underline below running text (type 5): one line per text quad, a tenth of the line's
// height above its baseline, with a pen as wide as the text is high. Read from an older
// element (version 1) it keeps text rectangles and level lines drawn one pixel wide.
#pragma once

#include <vector>

#include "annotations/CTavroAnnotation.h"
#include "annotations/TextMarkupParts.h"

class CTextSelection;

class CTavroUnderlineAnnot : public CTavroAnnotation {
public:
  explicit CTavroUnderlineAnnot(int minVersion = 1);
  static CTavroUnderlineAnnot* Create(CTextSelection* selection, int startWord, int startChar, int endWord,
                                      int endChar);

  void Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) override;
  int HitTest(CPDFBook* book, int x, int y) override;
  void DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect) override;
  bool CanMove() override { return false; }
  bool CanResize() override { return false; }
  int WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) override;
  int ReadXml(IXMLDOMElement* element) override;

  kv::annot::MarkupRange textRange;
  // Line i belongs to quad i.
  std::vector<CPDFRect> markLines;
  std::vector<CPDFRect> textRects;
  std::vector<CParallelogram> quads;
};
