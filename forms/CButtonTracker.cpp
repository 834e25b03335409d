#include "forms/CButtonTracker.h"

#include <cmath>

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "platform/mfc/window/CWnd.h"

CButtonTracker::CButtonTracker(CWnd* hostA, CPDFBook* bookA, CPDFBookView* bookViewA, const RECT& widgetRect,
                               LPCWSTR highlight, int borderStyleA, double borderWidthA, int pushA)
    : host(hostA),
      book(bookA),
      bookView(bookViewA),
      rect(widgetRect),
      highlightMode(highlight && *highlight ? highlight : L"I"),
      borderStyle(borderStyleA),
      borderWidth(borderWidthA),
      push(pushA) {
  // The corner follows the mouse exactly: a press is no band.
  m_sizeMin = CSize(0, 0);
  if (push && highlightMode == L"P" && host && host->m_hWnd) {
    // The picture the pushed look shifts, taken before anything is drawn over it.
    HDC window = ::GetDC(host->m_hWnd);
    if (window) {
      const int w = rect.right - rect.left + 2, h = rect.bottom - rect.top + 2;
      saved = ::CreateCompatibleDC(window);
      savedBitmap = w > 0 && h > 0 ? ::CreateCompatibleBitmap(window, w, h) : nullptr;
      if (saved && savedBitmap) {
        savedOld = ::SelectObject(saved, savedBitmap);
        ::BitBlt(saved, 0, 0, w, h, window, rect.left - 1, rect.top - 1, SRCCOPY);
      }
      ::ReleaseDC(host->m_hWnd, window);
    }
  }
}

CButtonTracker::~CButtonTracker() {
  if (saved) {
    if (savedOld) ::SelectObject(saved, savedOld);
    ::DeleteDC(saved);
  }
  if (savedBitmap) ::DeleteObject(savedBitmap);
}

bool CButtonTracker::Track(POINT point) {
  if (!host || !host->m_hWnd) return false;
  HDC dc = ::GetDC(host->m_hWnd);
  pressed = 1;
  if (dc) DrawFeedback(dc, true);
  if (dc) ::ReleaseDC(host->m_hWnd, dc);
  TrackRubberBand(host, CPoint(point.x, point.y), TRUE);
  released = pressed != 0;
  if (pressed) {
    dc = ::GetDC(host->m_hWnd);
    if (dc) {
      DrawFeedback(dc, false);
      ::ReleaseDC(host->m_hWnd, dc);
    }
    pressed = 0;
  }
  return released;
}

void CButtonTracker::OnChangedRect(const CRect&) {
  if (!host || !host->m_hWnd) return;
  // The moving corner is the mouse; edges count as inside.
  const POINT at = {m_rect.right, m_rect.bottom};
  const int inside = at.x >= rect.left && at.x <= rect.right && at.y >= rect.top && at.y <= rect.bottom;
  if (inside == pressed) return;
  HDC dc = ::GetDC(host->m_hWnd);
  if (!dc) return;
  pressed = inside;
  DrawFeedback(dc, inside != 0);
  ::ReleaseDC(host->m_hWnd, dc);
}

void CButtonTracker::DrawFeedback(HDC dc, bool on) {
  const int oldRop = ::SetROP2(dc, R2_XORPEN);
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  if (!push) {
    // Check boxes and radio buttons: a thin frame just outside the widget; XOR, so the second
    // drawing takes it away.
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    ::SelectObject(dc, pen);
    ::Rectangle(dc, rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1);
    ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    ::DeleteObject(pen);
  } else if (highlightMode == L"O") {
    // The border width rounded up to an even number of pixels.
    int width = (int)std::ceil(borderWidth > 0 && borderWidth < 1000 ? borderWidth : 1.0);
    if (width % 2) ++width;
    HPEN pen = ::CreatePen(PS_INSIDEFRAME, width, RGB(255, 255, 255));
    ::SelectObject(dc, pen);
    const int half = width / 2;
    ::Rectangle(dc, rect.left + half, rect.top + half, rect.right - half + 1, rect.bottom - half + 1);
    ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    ::DeleteObject(pen);
  } else if (highlightMode == L"I") {
    ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
    // Without a pen the rectangle leaves out its right and bottom edges.
    ::Rectangle(dc, rect.left, rect.top, rect.right + 2, rect.bottom + 2);
    ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  } else if (highlightMode == L"P" && saved && savedBitmap) {
    ::SetROP2(dc, R2_COPYPEN);
    const int w = rect.right - rect.left + 2, h = rect.bottom - rect.top + 2;
    if (on && rect.right - rect.left > 2 && rect.bottom - rect.top > 2) {
      // The picture one pixel right and down, inside the grown rectangle, then the sunken
      // edges: dark at the left and top, light at the bottom and right.
      HRGN clip = ::CreateRectRgn(0, 0, 0, 0);
      const int hadClip = ::GetClipRgn(dc, clip);
      ::IntersectClipRect(dc, rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1);
      ::BitBlt(dc, rect.left, rect.top, w, h, saved, 0, 0, SRCCOPY);
      ::SelectClipRgn(dc, hadClip == 1 ? clip : nullptr);
      ::DeleteObject(clip);
      ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
      ::MoveToEx(dc, rect.left, rect.bottom, nullptr);
      ::LineTo(dc, rect.left, rect.top);
      ::LineTo(dc, rect.right, rect.top);
      ::SelectObject(dc, ::GetStockObject(WHITE_PEN));
      ::LineTo(dc, rect.right, rect.bottom);
      ::LineTo(dc, rect.left, rect.bottom);
    } else if (!on) {
      ::BitBlt(dc, rect.left - 1, rect.top - 1, w, h, saved, 0, 0, SRCCOPY);
    }
  }
  // "N" and any other mode: nothing shows.
  ::SelectObject(dc, oldPen);
  ::SelectObject(dc, oldBrush);
  ::SetROP2(dc, oldRop);
}
