// The drag of the annotation layer's selection: the selection's frames and handles drawn again
// at the mouse's offset as an XOR ghost once the drag has passed 4 pixels. The tracker changes
// no annotation; the layer moves the selection by the final offset afterwards.
#pragma once

#include <windows.h>

#include "layers/rules/AnnotEditRules.h"
#include "platform/mfc/window/CRectTracker.h"

class CLayerAnnotation;
class CPDFBook;
class CPDFBookView;
class CWnd;

class CAnnotationMoveTracker : public CRectTracker {
public:
  // Press point (x, y) in client pixels with the view's origin added.
  CAnnotationMoveTracker(CLayerAnnotation* layer, int x, int y);
  ~CAnnotationMoveTracker() override;

  void DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) override {}
  void OnChangedRect(const CRect& rectOld) override;
  // Called by nothing; kept for the slot order of the trackers.
  virtual int GetTrackerKind() { return 128; }
  // Takes the last ghost off the window (after the loop, before the layer repaints).
  void EraseGhost();

  CLayerAnnotation* layer;
  CWnd* host;
  CPDFBook* book;
  CPDFBookView* bookView;
  HDC dc = nullptr;
  kv::layers::Point start;
  kv::layers::Point current;
  kv::layers::Point offset;
  int started = 0;

private:
  kv::layers::MoveDrag drag;
  bool ghostShown = false;
};
