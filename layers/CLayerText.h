// The page layer "TEXT": it shows the book's text selection over the pages and keeps the text
// tool's keyboard caret (where a keyboard selection started, where the caret is, and the frame
// drawn for it). The selection itself belongs to the book; the text tool moves the caret and
// writes the caret state here directly.
#pragma once

#include "layers/CLayerBase.h"

// A position in the page text: page (1-based), word and character; -1 for none.
struct TextCaretPosition {
  int page = -1;
  int word = -1;
  int character = -1;
};

class CLayerText : public CLayerBase {
public:
  // The name is always "TEXT", whatever is given.
  CLayerText(LPCWSTR name, CPDFBook* book, CWnd* host);

  int Attach(CPDFBook* newBook, CWnd* newHost) override;
  void Deselect() override;
  void Paint(CDC* dc) override;

  // Caret hidden, anchor and current position none, both rectangles 0.
  void ResetSelection();
  // Draws the caret frame once (a second call removes it); a null dc draws on the host.
  void ToggleCaret(CDC* dc);

  bool caretShown = false;
  TextCaretPosition anchor;
  TextCaretPosition current;
  // x1, y1, x2, y2 in the current page's PDF space: the frame drawn, and the one vertical moves
  // keep.
  double caretRect[4] = {0, 0, 0, 0};
  double goalRect[4] = {0, 0, 0, 0};
};
