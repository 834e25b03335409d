// The drag of one end of a line annotation: the line from the fixed end to the mouse drawn as an
// XOR ghost with a square at each end, kept to multiples of 45 degrees while Shift is held. The
// layer writes the final end into the annotation.
#pragma once

#include <windows.h>

#include "layers/rules/AnnotEditRules.h"
#include "platform/mfc/window/CRectTracker.h"

class CPDFBook;
class CPDFBookView;
class CWnd;

class CLineEditTracker : public CRectTracker {
public:
  CLineEditTracker(CWnd* host, CPDFBook* book, int fixedX, int fixedY, int movingX, int movingY);
  ~CLineEditTracker() override;

  void DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) override {}
  void OnChangedRect(const CRect& rectOld) override;
  void EraseGhost();
  // The ghost: a hatched 3-pixel XOR line and a 10 by 10 square at each end; nothing when the
  // points are equal.
  static void DrawTrackLine(HDC dc, int x0, int y0, int x1, int y1);

  CWnd* host;
  CPDFBook* book;
  CPDFBookView* bookView;
  HDC dc = nullptr;
  kv::layers::Point fixed;
  kv::layers::Point moving;
  kv::layers::Point movingStart;
  int started = 0;

private:
  bool ghostShown = false;
};
