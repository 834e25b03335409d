/*
 * Holds one gesture shared by the line, rectangle and ellipse tools. A subclass supplies the
 * tracker that draws the outline and the annotation built from its two ends; the base class
 * decides whether the drag counts, converts the ends to page points, sets the page and adds the
 * result. All of this happens within OnLButtonDown(), because the tracker keeps control until the
 * drag ends.
 */
#include "layers/tools/CToolAnnotShapes.h"

#include <windows.h>

#include <memory>

#include "annotations/CTavroEllipseAnnot.h"
#include "annotations/CTavroLineAnnot.h"
#include "annotations/CTavroRectangleAnnot.h"
#include "book/CPDFBook.h"
#include "layers/tools/CShapeTracker.h"
#include "platform/mfc/window/CWnd.h"

CToolAnnotShape::CToolAnnotShape(CPDFBook* book, CWnd* host, int toolId, UINT cursorId)
    : CToolAnnotCreator(book, host, toolId) {
  cursor = LoadToolCursor(cursorId);
}

int CToolAnnotShape::PageOf(const PagePoint&, const PagePoint&) { return book->GetCurrentPage(); }

BOOL CToolAnnotShape::OnLButtonDown(UINT, POINT point) {
  if (!HasAnnotManager()) return FALSE;
  if (!book->IsOpen() || !host || !host->m_hWnd) return TRUE;
  const HCURSOR previous = SetGestureCursor(kCursorCrossHair);
  std::unique_ptr<CShapeTracker> tracker(CreateTracker(point));
  const BOOL changed = tracker->TrackRubberBand(host, CPoint(point.x, point.y), TRUE);
  // Taken from the tracker, not from the mouse point, because the tracker may have adjusted the
  // ends.
  const POINT press = {tracker->start.x, tracker->start.y}, release = {tracker->end.x, tracker->end.y};
  // One pixel of difference on either axis is enough: a press at (40, 40) released at (41, 40)
  // passes this test, one released at (40, 40) does not.
  if (changed && tracker->started && (press.x != release.x || press.y != release.y) &&
      EndsOnPressPage(press, release)) {
    const PagePoint start = PagePointAt(tracker->start.x, tracker->start.y);
    const PagePoint end = PagePointAt(tracker->end.x, tracker->end.y);
    if (CTavroAnnotation* annot = CreateShape(start, end)) {
      annot->SetPage(PageOf(start, end));
      AddOrDrop(annot, 0, 0);
    }
    // The tracker is not asked to erase its outline on this path; the band is repainted instead,
    // also when no annotation could be made.
    InvalidateBand(tracker->start.x, tracker->start.y, tracker->end.x, tracker->end.y);
  } else {
    tracker->EraseShape();
    if (changed && tracker->started) InvalidateBand(press.x, press.y, release.x, release.y);
  }
  ::SetCursor(previous);
  return TRUE;
}

CToolAnnotLine::CToolAnnotLine(CPDFBook* book, CWnd* host)
    : CToolAnnotShape(book, host, kToolAnnotLine, kCursorAnnotLine) {}

// The caller owns the tracker; OnLButtonDown() deletes it when the gesture ends.
CShapeTracker* CToolAnnotLine::CreateTracker(POINT press) {
  return new CLineTracker(host, book, press.x, press.y);
}

CTavroAnnotation* CToolAnnotLine::CreateShape(const PagePoint& start, const PagePoint& end) {
  return CTavroLineAnnot::Create(1.0, start.x, start.y, end.x, end.y);
}

CToolAnnotRectangle::CToolAnnotRectangle(CPDFBook* book, CWnd* host)
    : CToolAnnotShape(book, host, kToolAnnotRectangle, kCursorAnnotRectangle) {}

CShapeTracker* CToolAnnotRectangle::CreateTracker(POINT press) {
  return new CRectangleTracker(host, book, press.x, press.y);
}

// The corners come in drag order and are not sorted here.
CTavroAnnotation* CToolAnnotRectangle::CreateShape(const PagePoint& start, const PagePoint& end) {
  return CTavroRectangleAnnot::Create(1.0, start.x, start.y, end.x, end.y);
}

CToolAnnotEllipse::CToolAnnotEllipse(CPDFBook* book, CWnd* host)
    : CToolAnnotShape(book, host, kToolAnnotEllipse, kCursorAnnotEllipse) {}

CShapeTracker* CToolAnnotEllipse::CreateTracker(POINT press) {
  return new CEllipseTracker(host, book, press.x, press.y);
}

CTavroAnnotation* CToolAnnotEllipse::CreateShape(const PagePoint& start, const PagePoint& end) {
  return CTavroEllipseAnnot::Create(1.0, start.x, start.y, end.x, end.y);
}
