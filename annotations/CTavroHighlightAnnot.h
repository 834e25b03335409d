// A highlight over running text (type 1): each text quad is painted as a band with bulging
// ends that darkens the page below it, so that the text stays readable. It keeps the quads of
// the selection it was made from (version 2) or, read from an older element, text rectangles
// (version 1); drawing, hit testing and the frame use the quads when there are any.
#pragma once

#include <vector>

#include "annotations/CTavroAnnotation.h"
#include "annotations/TextMarkupParts.h"

class CTextSelection;

class CTavroHighlightAnnot : public CTavroAnnotation {
public:
  // The defaults of a highlight, version the larger of 1 and minVersion.
  explicit CTavroHighlightAnnot(int minVersion = 1);
  // From the selection's quads and its text (the selection stays the caller's); version 2.
  // The caller sets the page. Null when memory cannot be had.
  static CTavroHighlightAnnot* Create(CTextSelection* selection, int startWord, int startChar, int endWord,
                                      int endChar);

  void DrawToImage(CPDFBook* book, Gdiplus::Image* image) override;
  void Draw(CPDFBook* book, Gdiplus::Graphics* graphics, float dpi) override;
  int HitTest(CPDFBook* book, int x, int y) override;
  void DrawSelectionFrame(CPDFBook* book, HDC dc, const RECT* rect) override;
  bool CanMove() override { return false; }
  bool CanResize() override { return false; }
  int WriteXml(IXMLDOMDocument* doc, IXMLDOMElement* element) override;
  int ReadXml(IXMLDOMElement* element) override;

  kv::annot::MarkupRange textRange;
  std::vector<CPDFRect> textRects;
  std::vector<CParallelogram> quads;

private:
  // Every band of the highlight in page-image pixels at dpi.
  void BuildPath(CPDFBook* book, float dpi, Gdiplus::GraphicsPath* path);
};
