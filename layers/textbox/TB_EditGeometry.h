// Where an editor's text lands on screen: the box on the page in the parent's pixels, the scale
// that fits the layout box into it, the rotation in quarter turns and the transform from layout
// units to window pixels, aligned with the text's own alignment; and the mappings both ways.
#pragma once

#include "layers/textbox/CXForm.h"
#include "layers/textbox/TB_Text.h"

class TB_EditGeometry {
public:
  // quarterTurns = ((degrees + 360) / 90) mod 4, so 89 degrees count as none.
  void SetRotation(int degrees);
  // The content rectangle moved to the origin becomes the text's layout box; the scale fits it
  // into pageRect (width and height exchanged for odd quarter turns). Answers the layout's code.
  int Layout(const TB_Rect& contentRect, TB_Text& content);
  void UpdateTransform(const TB_Text& content);
  TB_Rect ContentToWindow(TB_Rect r) const;
  void WindowToContent(int* x, int* y) const;
  // The caret at content.caret in window pixels, at least 2 pixels across.
  TB_Rect CaretRect(const TB_Text& content) const;

  TB_Rect pageRect{0, 0, 200, 300};
  double scale = 1.0;
  int quarterTurns = 0;
  CXForm transform;
  int scrollY = 0;
};
