// The pen tool's freehand stroke: the tracker collects every new mouse point after the press and
// draws each new segment by XOR on the host with the creation tools' hatched pen. The stroke
// starts once the mouse has left a 4-pixel square around the press.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/mfc/window/CRectTracker.h"

class CPDFBook;
class CPDFBookView;

class CInkTracker : public CRectTracker {
public:
  CInkTracker(CWnd* host, CPDFBook* book, int x, int y);
  ~CInkTracker() override;
  CInkTracker(const CInkTracker&) = delete;
  CInkTracker& operator=(const CInkTracker&) = delete;

  void DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) override {}
  void OnChangedRect(const CRect& rectOld) override;
  // Takes the drawn polyline off the window.
  void ErasePolyline();

  CWnd* host;
  CPDFBook* book;
  CPDFBookView* bookView;
  HDC dc = nullptr;
  POINT start;
  POINT last;
  bool started = false;
  // The press point and every point after it, client pixels.
  std::vector<POINT> points;

private:
  void DrawPolyline(HDC target);
  // The segments from point `from` on.
  void DrawSegments(HDC target, size_t from);
  bool shown = false;
};
