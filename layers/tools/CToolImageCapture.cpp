/*
 * Copies a dragged part of the window, as painted at that moment, to the clipboard.
 * OnLButtonDown() runs the drag and turns the band into an area; CopyAreaToClipboard() keeps no
 * state and does the copying with GDI. The host is then told that the gesture is over, whether or
 * not anything was copied.
 */
#include "layers/tools/CToolImageCapture.h"

#include <windows.h>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/rules/ToolRules.h"
#include "layers/tools/CCaptureTracker.h"
#include "platform/mfc/window/CWnd.h"

CToolImageCapture::CToolImageCapture(CPDFBook* book, CWnd* host) : CToolBase(book, host, kToolImageCapture) {
  cursor = LoadToolCursor(kCursorCapture);
}

bool CToolImageCapture::CopyAreaToClipboard(CWnd* host, const kv::layers::CaptureArea& area) {
  if (!host || !host->m_hWnd || !area.valid) return false;
  // Another program holding the clipboard open makes this fail at once: nothing is copied.
  if (!::OpenClipboard(nullptr)) return false;
  bool copied = false;
  HDC windowDc = ::GetDC(host->m_hWnd);
  HDC memory = windowDc ? ::CreateCompatibleDC(windowDc) : nullptr;
  // Made to match the window DC, because a new memory DC holds a monochrome bitmap and would give
  // a black-and-white copy.
  HBITMAP bitmap = memory ? ::CreateCompatibleBitmap(windowDc, area.width, area.height) : nullptr;
  if (bitmap) {
    // The bitmap has to be out of the memory DC before the clipboard gets it, hence the second
    // SelectObject().
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, area.width, area.height, windowDc, area.x, area.y, SRCCOPY);
    ::SelectObject(memory, old);
    ::EmptyClipboard();
    // The clipboard owns the bitmap once it took it.
    copied = ::SetClipboardData(CF_BITMAP, bitmap) != nullptr;
    if (!copied) ::DeleteObject(bitmap);
  }
  ::CloseClipboard();
  if (memory) ::DeleteDC(memory);
  if (windowDc) ::ReleaseDC(host->m_hWnd, windowDc);
  return copied;
}

BOOL CToolImageCapture::OnLButtonDown(UINT, POINT point) {
  if (book && book->IsOpen()) {
    // An empty rectangle at the press point, so the page is synchronised by where the drag began.
    const RECT one = {point.x, point.y, point.x, point.y};
    book->SyncCurrentPageToView(one);
  }
  HCURSOR previous = ::SetCursor(LoadToolCursor(kCursorCrossHair));
  if (host && host->m_hWnd) {
    CCaptureTracker tracker(host, book, point);
    if (tracker.TrackRubberBand(host, CPoint(point), TRUE) && tracker.started) {
      RECT client;
      ::GetClientRect(host->m_hWnd, &client);
      const kv::layers::CaptureArea area =
          kv::layers::CaptureAreaOfBand(tracker.start, tracker.end, client.right, client.bottom);
      // A band of 5 pixels or less leaves nothing inside its frame: the clipboard keeps what it
      // holds.
      if (area.valid) CopyAreaToClipboard(host, area);
      host->Invalidate(TRUE);
    } else {
      tracker.EraseFrame();
    }
  }
  ::SetCursor(previous);
  // Sent last: the host may replace the tool while handling it, so no member is used afterwards.
  if (host && host->m_hWnd) host->SendMessage(kBookNotifyMessage, kBookReaderCommand, kCaptureDone);
  return TRUE;
}
