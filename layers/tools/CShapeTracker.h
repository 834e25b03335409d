// The rubber bands of the line, rectangle and ellipse tools (and of the text box and stamp
// tools, which drag a rectangle): each draws its shape from the press to the mouse itself, by
// XOR with a wide hatched pen, on the host window; the library's dotted band is off and any
// movement starts the gesture. Shift keeps rectangles and ellipses square and lines at a
// multiple of 45 degrees. The three differ only in the shape they draw.
#pragma once

#include <windows.h>

#include "layers/rules/ToolRules.h"
#include "platform/mfc/window/CRectTracker.h"

class CPDFBook;
class CPDFBookView;

class CShapeTracker : public CRectTracker {
public:
  CShapeTracker(CWnd* host, CPDFBook* book, int x, int y);
  ~CShapeTracker() override;
  CShapeTracker(const CShapeTracker&) = delete;
  CShapeTracker& operator=(const CShapeTracker&) = delete;

  void DrawTrackerRect(LPCRECT, CWnd*, CDC*, CWnd*) override {}
  void OnChangedRect(const CRect& rectOld) override;
  // Takes the shape drawn last off the window (a gesture that ended or was cancelled).
  void EraseShape();

  // The feedback's drawing state on a context while it lives: a wide hatched pen drawn by XOR
  // over its background colour, no fill; the context's own state comes back at its end.
  class Feedback {
  public:
    explicit Feedback(HDC target);
    ~Feedback();
    Feedback(const Feedback&) = delete;
    Feedback& operator=(const Feedback&) = delete;
    // False when the pen could not be made (nothing is drawn then).
    explicit operator bool() const { return pen != nullptr; }

  private:
    HDC target;
    HPEN pen;
    int oldRop = 0;
    int oldMode = 0;
    COLORREF oldBack = 0;
    HGDIOBJ oldPen = nullptr;
    HGDIOBJ oldBrush = nullptr;
  };

  CWnd* host;
  CPDFBook* book;
  CPDFBookView* bookView;
  // The context held while one change draws; released at once, and by the destructor at worst.
  HDC dc = nullptr;
  kv::layers::Point start;
  kv::layers::Point end;
  bool started = false;

protected:
  // The Shift constraint of the shape.
  virtual kv::layers::Point Constrain(kv::layers::Point corner);
  // The shape from start to end on the context set up for XOR drawing.
  virtual void DrawShape(HDC target) = 0;
  void Draw(HDC target);
  bool shown = false;
};

class CRectangleTracker : public CShapeTracker {
public:
  using CShapeTracker::CShapeTracker;

protected:
  void DrawShape(HDC target) override;
};

class CEllipseTracker : public CShapeTracker {
public:
  using CShapeTracker::CShapeTracker;

protected:
  void DrawShape(HDC target) override;
};

class CLineTracker : public CShapeTracker {
public:
  using CShapeTracker::CShapeTracker;

protected:
  kv::layers::Point Constrain(kv::layers::Point corner) override;
  void DrawShape(HDC target) override;
};
