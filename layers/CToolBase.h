// The active tool of a page window: what a press, a drag or a key does in the current mode
// (zooming, capturing, selecting text, making an annotation). A window has one tool slot; an
// empty slot is the hand tool. The tool sees pointer events before the layers; the base takes
// the left button's presses, releases, moves and double clicks, so that a tool which overrides
// none of them still keeps them from the layers, and leaves the right button, the keys and the
// notifications to others. Commands reach it through the class library's command routing after
// the layers.
#pragma once

#include "book/BookHostDispatch.h"
#include "platform/mfc/base/CCmdTarget.h"

class CDC;
class CPDFBook;
class CPDFBookView;
struct tagMSG;
class CWnd;

// The command ids that choose the tools; the hand tool has an id and a cursor but no object.
enum ToolId {
  kToolZoomIn = 32826,
  kToolZoomOut = 32827,
  kToolTextSelect = 32840,
  kToolHand = 32842,
  kToolImageCapture = 33449,
};

// Cursor resources of the tools.
enum ToolCursor {
  kCursorHand = 140,
  kCursorZoomIn = 141,
  kCursorZoomOut = 142,
  kCursorTextSelect = 143,
  kCursorCapture = 217,
  kCursorCrossHair = 31990,
};

class CToolBase : public CCmdTarget, public BookNotifyHandler {
public:
  // The book may be null; the cursor stays null until the concrete tool loads one.
  CToolBase(CPDFBook* book, CWnd* host, int toolId);
  ~CToolBase() override;
  CToolBase(const CToolBase&) = delete;
  CToolBase& operator=(const CToolBase&) = delete;

  // Right after the tool is installed and right before a switch deletes it.
  virtual void Activate();
  virtual void Deactivate();
  // Input in client pixels of the host; non-zero when handled (the layers then see nothing).
  virtual BOOL OnLButtonDown(UINT flags, POINT point);
  virtual BOOL OnLButtonUp(UINT flags, POINT point);
  virtual BOOL OnMouseMove(UINT flags, POINT point);
  virtual BOOL OnLButtonDblClk(UINT flags, POINT point);
  virtual BOOL OnRButtonDown(UINT flags, POINT point);
  virtual BOOL PreTranslateMessage(tagMSG* msg);
  virtual BOOL OnKeyDown(UINT key);
  virtual BOOL OnKeyUp(UINT key);
  LRESULT OnViewNotify(WPARAM code, LPARAM value) override;
  // After the layers have painted.
  virtual void Paint(CDC* dc);
  virtual int OnScrollBy(int dx, int dy, BOOL doScroll);

  int GetCommandId() const { return toolId; }
  HCURSOR GetCursor() const { return cursor; }
  CPDFBook* GetBook() const { return book; }
  CWnd* GetHost() const { return host; }

  // A tool cursor of the program's resources (the interface module's first); a system cursor
  // of the same kind when the resources have none. Both are shared cursors, never destroyed.
  static HCURSOR LoadToolCursor(UINT id);

protected:
  CPDFBook* book;
  CPDFBookView* bookView;
  HCURSOR cursor = nullptr;
  CWnd* host;
  int toolId;
};
