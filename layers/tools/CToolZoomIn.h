// The zoom-in tool: a click zooms in by a fifth around the point, a dragged band fills the
// window. The zoom-out tool derives from it. Both ask the host for the new zoom (book
// notification 15 with the zoom and the page point to centre); the host clamps it to its range.
#pragma once

#include "layers/CToolBase.h"

class CToolZoomIn : public CToolBase {
public:
  // The hosts pass kToolZoomIn.
  CToolZoomIn(CPDFBook* book, CWnd* host, int toolId);

  BOOL OnLButtonDown(UINT flags, POINT point) override;

  // Asks the host for zoom (percent) with the page point under the client point (x, y) at the
  // centre of its window; nothing without an open document.
  void ZoomAt(int zoom, int x, int y);
  // Asks for the zoom that fits the client rectangle into the window, centred on it.
  void ZoomToRect(int left, int top, int right, int bottom);

protected:
  // The zoom the book shows now, in percent.
  int CurrentZoom();
};
