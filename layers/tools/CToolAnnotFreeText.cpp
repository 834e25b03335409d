/*
 * Places a free-text box from a press: the typewriter gets a square sized from the view's DPI, the
 * text box the rectangle the user drags. Both then share one road: corners to page points, a new
 * annotation, AddOrDrop, and notices to the view. A press it refuses returns FALSE, while a drag
 * that gives no box still counts as handled.
 */
#include "layers/tools/CToolAnnotFreeText.h"

#include <windows.h>

#include <algorithm>

#include "annotations/CTavroFreeTextAnnot.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/rules/AnnotEditRules.h"
#include "layers/rules/CreationToolRules.h"
#include "layers/tools/CShapeTracker.h"
#include "platform/mfc/window/CWnd.h"

CToolAnnotFreeText::CToolAnnotFreeText(CPDFBook* book, CWnd* host, int toolId)
    : CToolAnnotCreator(book, host, toolId) {
  cursor = LoadToolCursor(toolId == kToolAnnotTypewriter ? kCursorAnnotTypewriter : kCursorAnnotTextBox);
}

BOOL CToolAnnotFreeText::OnLButtonDown(UINT, POINT point) {
  if (!HasAnnotManager() || !book->IsOpen() || !host || !host->m_hWnd) return FALSE;
  // Only a press on a shown page makes a box.
  const PagePoint pressed = PagePointAt(point.x, point.y);
  if (pressed.page < 1 || !book->IsPageVisible(pressed.page)) return FALSE;
  RECT laid = book->GetPageLayoutRect(pressed.page);
  ::OffsetRect(&laid, -(bookView ? bookView->GetScrollX() : 0), -(bookView ? bookView->GetScrollY() : 0));
  if (!::PtInRect(&laid, point)) return FALSE;

  POINT from = point, to = point;
  HCURSOR previous = nullptr;
  if (IsTypewriter()) {
    const int side = kv::layers::TypewriterBoxPixels(book->GetViewDpi());
    to = POINT{point.x + side, point.y + side};
  } else {
    previous = SetGestureCursor(kCursorCrossHair);
    CRectangleTracker tracker(host, book, point.x, point.y);
    const BOOL changed = tracker.TrackRubberBand(host, CPoint(point.x, point.y), TRUE);
    const kv::layers::Band band = kv::layers::NormalizeBand(tracker.start, tracker.end);
    // TrackRubberBand returns once the drag is over; a cancelled, unmoved, too small or off-page
    // one makes no box.
    if (!changed || !tracker.started || kv::layers::TextBoxBandTooSmall(band) ||
        !EndsOnPressPage(point, POINT{tracker.end.x, tracker.end.y})) {
      tracker.EraseShape();
      if (changed && tracker.started) InvalidateBand(band.left, band.top, band.right, band.bottom);
      ::SetCursor(previous);
      return TRUE;
    }
    // The corners are copied out because the tracker ends with this block.
    from = POINT{tracker.start.x, tracker.start.y};
    to = POINT{tracker.end.x, tracker.end.y};
  }
  const PagePoint a = PagePointAt(from.x, from.y);
  const PagePoint b = PagePointAt(to.x, to.y);
  // Corners are sorted for any drag direction: page points (200, 650) and (100, 700) give 100,
  // 650, 200, 700.
  CTavroFreeTextAnnot* annot =
      CTavroFreeTextAnnot::Create(IsTypewriter() ? 0.0 : 1.0, IsTypewriter() ? 1 : 0, std::min(a.x, b.x),
                                  std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
  if (annot) {
    // The box belongs to the page under its far corner.
    annot->SetPage(b.page);
    // The colour is read before AddOrDrop, which may delete the annotation; afterwards only the id
    // is used.
    if (bookView) bookView->Send(kAnnotTextColorNotice, static_cast<LPARAM>(annot->textColor));
    const int id = AddOrDrop(annot, 0, 0);
    if (id != -1 && bookView) {
      bookView->Send(kBookAnnotsChanged, static_cast<LPARAM>(kv::layers::AnnotChangeValue(0x60000000, id)));
      bookView->Send(kBookAnnotsChanged,
                     static_cast<LPARAM>(kv::layers::AnnotChangeValue(kv::layers::kAnnotOpenedFreeText, id)));
    }
  }
  // This repaint also clears an accepted band, which EraseShape did not take off.
  InvalidateBand(from.x, from.y, to.x, to.y);
  // The typewriter sets no gesture cursor, so previous is still null for it.
  if (previous) ::SetCursor(previous);
  return TRUE;
}
