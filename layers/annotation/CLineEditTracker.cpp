/*
 * Follows the mouse while one end of a line is dragged and shows the result as an XOR line on the
 * host window. Tracker changes reach OnChangedRect, which erases the old line by drawing it a
 * second time, moves the end and draws the new line. ghostShown records whether a line is on the
 * screen, and moving must keep the end it was drawn with until that line is erased.
 */
#include "layers/annotation/CLineEditTracker.h"

#include "annotations/AnnotTextUtils.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/annotation/CLayerAnnotation.h"
#include "platform/mfc/window/CWnd.h"

CLineEditTracker::CLineEditTracker(CWnd* host, CPDFBook* book, int fixedX, int fixedY, int movingX,
                                   int movingY)
    : host(host), book(book), bookView(book ? book->GetBookView() : nullptr) {
  m_sizeMin = CSize(kv::layers::kLineTrackerMinimum, kv::layers::kLineTrackerMinimum);
  fixed = {fixedX, fixedY};
  moving = {movingX, movingY};
  movingStart = moving;
}

CLineEditTracker::~CLineEditTracker() {
  // dc is set only while OnChangedRect draws, so there is something to release only if destruction
  // comes before that method clears it.
  if (dc && host && host->m_hWnd) ::ReleaseDC(host->m_hWnd, dc);
}

void CLineEditTracker::DrawTrackLine(HDC target, int x0, int y0, int x1, int y1) {
  if (!target || (x0 == x1 && y0 == y1)) return;
  const int oldRop = ::SetROP2(target, R2_XORPEN);
  HGDIOBJ oldBrush = ::SelectObject(target, ::GetStockObject(NULL_BRUSH));
  HPEN pen = CLayerAnnotation::CreateFramePen();
  HGDIOBJ oldPen = pen ? ::SelectObject(target, pen) : nullptr;
  const int oldMode = ::SetBkMode(target, OPAQUE);
  const COLORREF oldBack = ::SetBkColor(target, CLayerAnnotation::kFrameBackground);
  POINT oldPosition = {0, 0};
  ::MoveToEx(target, x0, y0, &oldPosition);
  ::LineTo(target, x1, y1);
  ::MoveToEx(target, oldPosition.x, oldPosition.y, nullptr);
  ::SetBkColor(target, oldBack);
  ::SetBkMode(target, oldMode);
  if (pen) {
    ::SelectObject(target, oldPen);
    ::DeleteObject(pen);
  }
  ::SelectObject(target, ::GetStockObject(WHITE_BRUSH));
  // The null pen keeps shapes drawn from here on free of an outline, and the white brush inverts
  // what it fills under XOR.
  HGDIOBJ linePen = ::SelectObject(target, ::GetStockObject(NULL_PEN));
  DrawHandleSquare(target, x0, y0);
  DrawHandleSquare(target, x1, y1);
  ::SelectObject(target, linePen);
  ::SelectObject(target, oldBrush);
  ::SetROP2(target, oldRop);
}

void CLineEditTracker::OnChangedRect(const CRect&) {
  if (!host || !host->m_hWnd) return;
  const POINT origin = bookView ? bookView->GetOrigin() : POINT{0, 0};
  const kv::layers::Point mouse = {m_rect.right + origin.x, m_rect.bottom + origin.y};
  if (!started) {
    // Until the mouse passes the threshold nothing is drawn and moving stays put. started is then
    // kept, so coming back near the start still draws.
    if (!kv::layers::PassedThreshold(movingStart, mouse, kv::layers::kLineTrackerMinimum)) return;
    started = 1;
  }
  dc = ::GetDC(host->m_hWnd);
  if (!dc) return;
  if (ghostShown) DrawTrackLine(dc, fixed.x, fixed.y, moving.x, moving.y);
  moving = mouse;
  if (::GetKeyState(VK_SHIFT) < 0) moving = kv::layers::SnapLineEnd(fixed, moving);
  DrawTrackLine(dc, fixed.x, fixed.y, moving.x, moving.y);
  // Equal ends draw nothing, so the next change must not try to erase a line.
  ghostShown = fixed.x != moving.x || fixed.y != moving.y;
  ::ReleaseDC(host->m_hWnd, dc);
  dc = nullptr;
}

void CLineEditTracker::EraseGhost() {
  if (!ghostShown || !host || !host->m_hWnd) return;
  HDC windowDc = ::GetDC(host->m_hWnd);
  if (!windowDc) return;
  DrawTrackLine(windowDc, fixed.x, fixed.y, moving.x, moving.y);
  ::ReleaseDC(host->m_hWnd, windowDc);
  ghostShown = false;
}
