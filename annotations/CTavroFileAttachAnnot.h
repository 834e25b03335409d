// The viewer's object for a file attachment: an icon that carries an attached file. It is hit
// as a text box on its icon area, but moves as a plain annotation (its box alone) and is never
// resized. Its XML element is the common one: the file's name and description are not kept.
#pragma once

#include <string>

#include "annotations/CTavroBoxAnnot.h"

class CTavroFileAttachAnnot : public CTavroBoxAnnot {
public:
  // Red, fully opaque, no line; no file name or description.
  CTavroFileAttachAnnot(double x0, double y0, double x1, double y1);
  static CTavroFileAttachAnnot* Create(double x0, double y0, double x1, double y1);

  int HitTest(CPDFBook* book, int x, int y) override;
  // Around and on the box, as any annotation.
  void DrawHandles(CPDFBook* book, HDC dc) override { CTavroAnnotation::DrawHandles(book, dc); }
  int MoveBy(double dx, double dy) override { return CTavroAnnotation::MoveBy(dx, dy); }
  int HasAttachedFile() override { return 1; }
  bool CanResize() override { return false; }

  CString GetFileName() const { return CString(fileName.c_str()); }
  CString GetFileDescription() const { return CString(fileDescription.c_str()); }

  // The attached file's name without its folder, and its description.
  std::wstring fileName;
  std::wstring fileDescription;
};
