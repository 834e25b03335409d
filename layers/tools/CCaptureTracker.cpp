/*
 * Draws the band of a drag by XOR, so drawing the same frame twice restores the pixels beneath.
 * OnChangedRect therefore takes the old frame off before it moves end, then draws the new one, and
 * EraseFrame removes the last. frameShown tells both whether a frame stands on the window.
 */
#include "layers/tools/CCaptureTracker.h"

#include <windows.h>

#include "book/CPDFBook.h"
#include "platform/mfc/window/CWnd.h"

CCaptureTracker::CCaptureTracker(CWnd* host, CPDFBook* book, POINT press)
    : host(host), book(book), bookView(book ? book->GetBookView() : nullptr) {
  m_sizeMin = CSize(0, 0);
  start = {press.x, press.y};
  end = start;
}

CCaptureTracker::~CCaptureTracker() {
  if (dc && host && host->m_hWnd) ::ReleaseDC(host->m_hWnd, dc);
}

void CCaptureTracker::DrawFrame(HDC target) {
  if (start.x == end.x && start.y == end.y) return;
  HPEN pen = ::CreatePen(PS_SOLID, 4, RGB(50, 50, 50));
  if (!pen) return;
  const int oldRop = ::SetROP2(target, R2_XORPEN);
  const int oldMode = ::SetBkMode(target, OPAQUE);
  const COLORREF oldBack = ::SetBkColor(target, 0x164E00);
  // The old pen goes back before DeleteObject, because a pen must not be deleted while a context
  // has it selected.
  HGDIOBJ oldPen = ::SelectObject(target, pen);
  HGDIOBJ oldBrush = ::SelectObject(target, ::GetStockObject(NULL_BRUSH));
  const kv::layers::Band band = kv::layers::NormalizeBand(start, end);
  ::Rectangle(target, band.left, band.top, band.right, band.bottom);
  ::SelectObject(target, oldBrush);
  ::SelectObject(target, oldPen);
  ::SetBkColor(target, oldBack);
  ::SetBkMode(target, oldMode);
  ::SetROP2(target, oldRop);
  ::DeleteObject(pen);
}

void CCaptureTracker::OnChangedRect(const CRect&) {
  if (!host || !host->m_hWnd) return;
  const kv::layers::Point corner = {m_rect.right, m_rect.bottom};
  if (!started) {
    if (corner.x == start.x && corner.y == start.y) return;
    started = true;
  }
  dc = ::GetDC(host->m_hWnd);
  if (!dc) return;
  // Must run before end changes: with the frame at (10, 10) to (50, 40) and the mouse now at (60,
  // 40), only the old end hits the same pixels.
  if (frameShown) DrawFrame(dc);
  end = corner;
  if (::GetKeyState(VK_SHIFT) < 0) end = kv::layers::SquareBandEnd(start, end);
  DrawFrame(dc);
  frameShown = start.x != end.x || start.y != end.y;
  ::ReleaseDC(host->m_hWnd, dc);
  dc = nullptr;
}

void CCaptureTracker::EraseFrame() {
  if (!frameShown || !host || !host->m_hWnd) return;
  HDC windowDc = ::GetDC(host->m_hWnd);
  if (!windowDc) return;
  DrawFrame(windowDc);
  ::ReleaseDC(host->m_hWnd, windowDc);
  frameShown = false;
}
