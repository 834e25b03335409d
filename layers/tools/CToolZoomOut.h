// The zoom-out tool: every click zooms out by a fifth around the point, at once.
#pragma once

#include "layers/tools/CToolZoomIn.h"

class CToolZoomOut : public CToolZoomIn {
public:
  CToolZoomOut(CPDFBook* book, CWnd* host);

  BOOL OnLButtonDown(UINT flags, POINT point) override;
};
