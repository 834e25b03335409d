// The pen tool: each freehand stroke on a page joins the ink annotation in progress on that page
// (in the viewer's object and in the PDF), so that strokes drawn one after the other make one
// drawing; a click, a double click, a stroke too short to count or a stroke on another page
// ends it (the last starts a new one there).
#pragma once

#include "layers/tools/CToolAnnotCreator.h"

class CTavroInkAnnot;

class CToolAnnotInk : public CToolAnnotCreator {
public:
  CToolAnnotInk(CPDFBook* book, CWnd* host);

  BOOL OnLButtonDown(UINT flags, POINT point) override;
  BOOL OnLButtonDblClk(UINT flags, POINT point) override;

  // The ink annotation strokes join now, while the manager still holds it; null when none.
  CTavroInkAnnot* InProgress();

private:
  // Ends the annotation in progress, repainting the window when there was one.
  void Forget();
  // Not owned: the manager owns it once added; inProgressId tells whether it still does.
  CTavroInkAnnot* inProgress = nullptr;
  int inProgressId = -1;
};
