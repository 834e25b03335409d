// The press of a button widget: while the left button is held, the widget shows pressed when the
// mouse is over it and released when it is not, drawn straight on the host window by the
// widget's highlight mode (H: "I" invert, "O" outline, "P" push, "N" none); check boxes and
// radio buttons show a thin frame instead. The tracker ends unpressed, its feedback taken off
// the window; whether it was released over the widget is then in released.
#pragma once

#include <windows.h>

#include "platform/mfc/base/CString.h"
#include "platform/mfc/window/CRectTracker.h"

class CPDFBook;
class CPDFBookView;
class CWnd;

class CButtonTracker : public CRectTracker {
public:
  // widgetRect: the widget in client pixels of host (normalised). highlight: the H name (empty
  // for none, which inverts). push: nonzero for push buttons and signature fields.
  CButtonTracker(CWnd* host, CPDFBook* book, CPDFBookView* bookView, const RECT& widgetRect,
                 LPCWSTR highlight, int borderStyle, double borderWidth, int push);
  ~CButtonTracker() override;
  CButtonTracker(const CButtonTracker&) = delete;
  CButtonTracker& operator=(const CButtonTracker&) = delete;

  // Shows the pressed look, tracks from the client point until the button is released and
  // takes the look off again; answers released.
  bool Track(POINT point);
  void OnChangedRect(const CRect& rectOld) override;
  // The band is the tracker's own feedback: nothing else is drawn.
  void DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) override {}

  CWnd* host;
  CPDFBook* book;
  CPDFBookView* bookView;
  RECT rect;
  CString highlightMode;
  int borderStyle;
  double borderWidth;
  int pressed = 0;
  int push;
  // Released over the widget (the tracker's answer).
  bool released = false;

private:
  // Shows (on) or takes away the pressed look.
  void DrawFeedback(HDC dc, bool on);
  HDC saved = nullptr;  // mode "P": the screen under the widget, grown by 1 pixel
  HBITMAP savedBitmap = nullptr;
  HGDIOBJ savedOld = nullptr;
};
