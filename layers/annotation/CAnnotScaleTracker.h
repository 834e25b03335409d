// The drag of one of the eight resize handles of a selected annotation: the annotation's
// selection frame and handles drawn as an XOR ghost in the rectangle the handle makes (Shift
// keeps a corner's aspect, Ctrl scales about the centre). The layer applies the final rectangle.
#pragma once

#include <windows.h>

#include "layers/rules/AnnotEditRules.h"
#include "platform/mfc/window/CRectTracker.h"

class CLayerAnnotation;
class CPDFBook;
class CPDFBookView;
class CWnd;

class CAnnotScaleTracker : public CRectTracker {
public:
  // rect: the annotation's rectangle as a normalised client rectangle.
  CAnnotScaleTracker(CLayerAnnotation* layer, int handle, const RECT& rect);
  ~CAnnotScaleTracker() override;

  void DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) override {}
  void OnChangedRect(const CRect& rectOld) override;
  void EraseGhost();

  CLayerAnnotation* layer;
  CWnd* host;
  CPDFBook* book;
  CPDFBookView* bookView;
  HDC dc = nullptr;
  int handle;
  RECT initial;
  RECT current;
  kv::layers::Point anchor;
  kv::layers::Point point;
  int started = 0;

private:
  void Draw(HDC target);
  bool ghostShown = false;
};
