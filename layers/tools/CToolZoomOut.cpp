/*
 * Each press sends one zoom-out step around its point through the inherited ZoomAt, without
 * tracking a drag.
 */
#include "layers/tools/CToolZoomOut.h"

#include "layers/rules/ToolRules.h"

CToolZoomOut::CToolZoomOut(CPDFBook* book, CWnd* host) : CToolZoomIn(book, host, kToolZoomOut) {
  cursor = LoadToolCursor(kCursorZoomOut);
}

BOOL CToolZoomOut::OnLButtonDown(UINT, POINT point) {
  ZoomAt(kv::layers::ZoomOutStep(CurrentZoom()), point.x, point.y);
  return TRUE;
}
