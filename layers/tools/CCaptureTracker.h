// The image-capture tool's band: a thick XOR frame that the tracker draws itself on the host
// from the first movement on (the library's dotted band is off, and any movement starts the
// gesture). Shift keeps the band square.
#pragma once

#include "layers/rules/ToolRules.h"
#include "platform/mfc/window/CRectTracker.h"

class CPDFBook;
class CPDFBookView;

class CCaptureTracker : public CRectTracker {
public:
  CCaptureTracker(CWnd* host, CPDFBook* book, POINT start);
  ~CCaptureTracker() override;

  void DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) override {}
  void OnChangedRect(const CRect& rectOld) override;
  // Takes the frame drawn last off the window again (a gesture that ended without a change).
  void EraseFrame();

  CWnd* host;
  CPDFBook* book;
  CPDFBookView* bookView;
  // The context held while one change draws; released at once, and by the destructor at worst.
  HDC dc = nullptr;
  kv::layers::Point start;
  kv::layers::Point end;
  bool started = false;

private:
  void DrawFrame(HDC target);
  bool frameShown = false;
};
