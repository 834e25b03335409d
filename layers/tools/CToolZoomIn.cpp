/*
 * Turns a press into a zoom request to the host window. The press handler first tracks a rubber
 * band: one above the tracker's minimum size goes to ZoomToRect, which works out zoom and centre,
 * while a click or a smaller band takes one zoom step. Both paths end in ZoomAt, which converts
 * the client point to a page point and sends the request; the book's zoom is not changed here.
 */
#include "layers/tools/CToolZoomIn.h"

#include <windows.h>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/rules/ToolRules.h"
#include "platform/mfc/window/CRectTracker.h"
#include "platform/mfc/window/CWnd.h"
#include "text/CPageViewInfo.h"

CToolZoomIn::CToolZoomIn(CPDFBook* book, CWnd* host, int toolId) : CToolBase(book, host, toolId) {
  cursor = LoadToolCursor(kCursorZoomIn);
}

// Zero stands for no open document; ZoomAt makes the same check, so a step worked out from that
// zero is not sent.
int CToolZoomIn::CurrentZoom() { return book && book->IsOpen() ? book->CurrentZoom() : 0; }

void CToolZoomIn::ZoomAt(int zoom, int x, int y) {
  if (!book || !book->IsOpen() || !host || !host->m_hWnd) return;
  CPageViewInfo info;
  info.zoom = zoom;
  int page = -1;
  const PagePoint at = book->ViewToPagePoint(x, y, &page);
  info.page = page;
  info.pointPage = page;
  info.centerX = static_cast<float>(at.x);
  info.centerY = static_cast<float>(at.y);
  // The host reads the request while the send lasts.
  host->SendMessage(kBookNotifyMessage, kBookShowViewInfo, reinterpret_cast<LPARAM>(&info));
}

void CToolZoomIn::ZoomToRect(int left, int top, int right, int bottom) {
  if (!book || !book->IsOpen() || !host || !host->m_hWnd) return;
  RECT client;
  ::GetClientRect(host->m_hWnd, &client);
  const kv::layers::ZoomRequest request =
      kv::layers::ZoomToBand(CurrentZoom(), client.right - client.left, client.bottom - client.top,
                             kv::layers::Band{left, top, right, bottom});
  if (request.valid) ZoomAt(request.zoom, request.centre.x, request.centre.y);
}

BOOL CToolZoomIn::OnLButtonDown(UINT, POINT point) {
  HCURSOR previous = ::SetCursor(LoadToolCursor(kCursorZoomIn));
  const int zoom = CurrentZoom();
  // The library's own tracker: its dotted band, and its minimum size that tells a band from a
  // click that slipped.
  CRectTracker tracker;
  kv::layers::Point at = {point.x, point.y};
  if (host && host->m_hWnd && tracker.TrackRubberBand(host, CPoint(point), TRUE)) {
    const kv::layers::Band band = kv::layers::NormalizeBand({tracker.m_rect.left, tracker.m_rect.top},
                                                            {tracker.m_rect.right, tracker.m_rect.bottom});
    if (kv::layers::BandExceedsMinimum(band, tracker.m_sizeMin.cx, tracker.m_sizeMin.cy)) {
      ZoomToRect(band.left, band.top, band.right, band.bottom);
      ::SetCursor(previous);
      return TRUE;
    }
    // A band too small to zoom to counts as a click at its middle: edges 10 and 13 give 11. The
    // sum is taken in 64 bits so that it cannot overflow.
    at = {static_cast<int>((static_cast<long long>(band.left) + band.right) / 2),
          static_cast<int>((static_cast<long long>(band.top) + band.bottom) / 2)};
  }
  ZoomAt(kv::layers::ZoomInStep(zoom), at.x, at.y);
  ::SetCursor(previous);
  return TRUE;
}
