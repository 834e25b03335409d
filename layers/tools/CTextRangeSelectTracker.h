// The drag that selects text between two places: the press finds the text place nearest the
// pointer (the anchor, unless one is given), every move the place under the mouse, and the book
// selects from one to the other as the mouse goes, with a caret frame at the moving end. A drag
// may be held inside bounds: the markup tools keep it on the page it started on. The selection
// and the caret are drawn by XOR on the host (drawn again, they are gone).
#pragma once

#include <windows.h>

#include "layers/rules/CreationToolRules.h"
#include "platform/mfc/window/CRectTracker.h"

class CPDFBook;
class CPDFBookView;

class CTextRangeSelectTracker : public CRectTracker {
public:
  // Hit-tests the text at (x, y) and shows the selection from the anchor (the hit itself when
  // the anchor has no word) with the caret there.
  CTextRangeSelectTracker(CWnd* host, CPDFBook* book, kv::layers::TextPlace anchor, int x, int y);
  ~CTextRangeSelectTracker() override = default;

  void DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) override {}
  void OnChangedRect(const CRect& rectOld) override;
  // Draws the caret frame at the current place once (a second call removes it).
  void ToggleCaret();

  CWnd* host;
  CPDFBook* book;
  CPDFBookView* bookView;
  kv::layers::TextPlace anchor;
  kv::layers::TextPlace current;
  kv::layers::TextBounds bounds;
  double caret[4] = {0, 0, 0, 0};
  bool rectangleMode = false;
  // Whether the press itself hit text.
  bool pressHit = false;

private:
  // The page under a client point, held inside the bounds, with the point in that page's space.
  int PageUnder(int x, int y, double* px, double* py);
  void Select();
};
