// The base of the tools that turn one gesture on a page into a new annotation (and of the
// text-selection tool): it ends any selection when it is installed, shows the no-entry cursor
// where no page is, and carries the common road from a finished gesture to a new annotation.
#pragma once

#include "book/layout/PageCoordinates.h"
#include "layers/CToolBase.h"

class BookAnnotation;
class CTavroAnnotation;

// The command ids of the annotation-creation tools.
enum AnnotToolId {
  kToolAnnotHighlight = 32936,
  kToolAnnotUnderline = 33187,
  kToolAnnotStrikeOut = 33294,
  kToolAnnotStickyNote = 32942,
  kToolAnnotLine = 32943,
  kToolAnnotInk = 32944,
  kToolAnnotRectangle = 33188,
  kToolAnnotEllipse = 33189,
  kToolAnnotTextBox = 33295,
  kToolAnnotTypewriter = 33352,
  kToolAnnotStamp = 33376,
  kToolAnnotFileAttach = 33380,
};

// Their cursors (and those of their gestures).
enum AnnotToolCursor {
  kCursorAnnotHighlight = 203,
  kCursorAnnotStickyNote = 204,
  kCursorAnnotLine = 205,
  kCursorAnnotInk = 206,
  kCursorAnnotMarkup = 216,
  kCursorAnnotRectangle = 217,
  kCursorAnnotEllipse = 218,
  kCursorAnnotTextBox = 31989,
  kCursorAnnotTypewriter = 31991,
};

class CToolAnnotCreator : public CToolBase {
public:
  CToolAnnotCreator(CPDFBook* book, CWnd* host, int toolId);

  // Sends the host the Deselect command, so that no layer keeps a selection.
  void Activate() override;
  // Over a shown page the tool takes the move (the host shows its cursor); over the gap between
  // pages, or where no page is shown, the no-entry cursor, and the layers see the move.
  BOOL OnMouseMove(UINT flags, POINT point) override;

  // Registers the annotation's talk, applies the manager's defaults for its kind, creates it in
  // the document (attachment and extra: the embedded file or image object, else 0), repaints
  // its area, adds it to the manager and announces it to the host (book notification 11 with
  // 0x10000000 plus the id). The id, or -1 when the book has no annotation manager (nothing
  // is done then).
  int AddNewAnnot(BookAnnotation* annotation, int attachment, int extra);

protected:
  // Whether the book has an annotation manager (the creation tools need one).
  bool HasAnnotManager() const;
  // The page under a client point and the point in that page's space.
  PagePoint PagePointAt(int x, int y);
  // Whether a drag's release lies inside the host's client area on the page of its press (a
  // shape that ends outside the window, in the gap between pages or on another page is none).
  bool EndsOnPressPage(POINT press, POINT release);
  // Repaints the rectangle between two client points grown by 5 pixels on every side.
  void InvalidateBand(int x0, int y0, int x1, int y1);
  // AddNewAnnot, and the annotation deleted when the manager did not keep it (another already
  // stands under its id); the id, or -1 when it was dropped.
  int AddOrDrop(CTavroAnnotation* annotation, int attachment, int extra);
  // Shows a gesture cursor; the one shown before.
  static HCURSOR SetGestureCursor(UINT id);
};
