// A strike-out through running text (type 9): one line per text quad through the middle of
// its height, with a pen as wide as the text is high. It keeps no marked text.
#pragma once

#include <vector>

#include "annotations/CTavroAnnotation.h"
#include "annotations/TextMarkupParts.h"

class CTextSelection;

class CTavroStrikeOutAnnot : public CTavroAnnotation {
public:
  explicit CTavroStrikeOutAnnot(int minVersion = 1);
  static CTavroStrikeOutAnnot* Create(CTextSelection* selection, int startWord, int startChar, int endWord,
                                      int endChar);

  void Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) override;
  int HitTest(CPDFBook* book, int x, int y) override;
  void DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect) override;
  bool CanMove() override { return false; }
  bool CanResize() override { return false; }
  int WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) override;
  int ReadXml(IXMLDOMElement* element) override;

  kv::annot::MarkupRange textRange;
  std::vector<CPDFRect> markLines;
  std::vector<CParallelogram> quads;
};
