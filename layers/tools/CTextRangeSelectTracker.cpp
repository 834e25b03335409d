/*
 * Turns a drag into a text selection in the book. Each pointer position goes through PageUnder to
 * a page point, then through the text service's hit test to a word and character, and Select
 * passes anchor and current to the book. Selection and caret are XORed, so both are taken off with
 * the old state before it changes and drawn again with the new.
 */
#include "layers/tools/CTextRangeSelectTracker.h"

#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "platform/mfc/window/CWnd.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"

CTextRangeSelectTracker::CTextRangeSelectTracker(CWnd* host, CPDFBook* book,
                                                 kv::layers::TextPlace anchorPlace, int x, int y)
    : host(host),
      book(book),
      bookView(book ? book->GetBookView() : nullptr),
      anchor(anchorPlace),
      current(anchorPlace) {
  m_sizeMin = CSize(0, 0);
  if (!book || !book->IsOpen()) return;
  double px = 0, py = 0;
  // bounds and rectangleMode still have their defaults here, as a caller can set them only after
  // construction.
  const int page = PageUnder(x, y, &px, &py);
  if (book->RepaintsSelection()) {
    // A found selection is taken off by repainting, not by drawing it again.
    book->ClearTextSelection();
    if (host && host->m_hWnd) host->Invalidate(TRUE);
    // pressHit stays false and no hit test runs; a later move can still set the anchor if it had
    // no word.
    return;
  }
  CTextService* service = book->GetTextService();
  TextPosition hit = {-1, -1};
  if (!service || page < 1 || !service->HitTestTextPosition(page, &hit, caret, px, py)) return;
  pressHit = true;
  current = {page, hit.word, hit.ch};
  // A negative word means no anchor was given, so the press itself becomes the fixed end.
  if (anchor.word < 0) anchor = current;
  if (!host || !host->m_hWnd) return;
  HDC dc = ::GetDC(host->m_hWnd);
  if (!dc) return;
  book->DrawTextSelection(dc);
  Select();
  book->DrawPageRectXor(dc, current.page, caret);
  book->DrawTextSelection(dc);
  ::ReleaseDC(host->m_hWnd, dc);
}

// Expects a non-null book; when it returns -1, px and py are left unwritten.
int CTextRangeSelectTracker::PageUnder(int x, int y, double* px, double* py) {
  const POINT origin = bookView ? bookView->GetOrigin() : POINT{0, 0};
  int page = -1;
  PagePoint point = book->ViewToPagePoint(x + origin.x, y + origin.y, &page);
  const int held = kv::layers::ClampTextPage(point.page, bounds);
  if (held != point.page) {
    // The point is read in the space of the page the drag is held to.
    page = held;
    point = book->ViewToPagePoint(x + origin.x, y + origin.y, &page);
    if (point.page != held) return -1;
  }
  *px = point.x;
  *py = point.y;
  return point.page;
}

void CTextRangeSelectTracker::Select() {
  book->SelectText(BookTextPosition{anchor.page, anchor.word, anchor.character},
                   BookTextPosition{current.page, current.word, current.character}, rectangleMode ? 1 : 0);
}

void CTextRangeSelectTracker::ToggleCaret() {
  if (!book || current.page < 1 || current.word < 0 || !host || !host->m_hWnd) return;
  HDC dc = ::GetDC(host->m_hWnd);
  if (!dc) return;
  book->DrawPageRectXor(dc, current.page, caret);
  ::ReleaseDC(host->m_hWnd, dc);
}

void CTextRangeSelectTracker::OnChangedRect(const CRect&) {
  if (!book || !book->IsOpen() || !host || !host->m_hWnd) return;
  double px = 0, py = 0;
  const int page = PageUnder(m_rect.right, m_rect.bottom, &px, &py);
  CTextService* service = book->GetTextService();
  if (!service || page < 1) return;
  // The hit test works on copies, so a failed one leaves current and caret as they were drawn.
  TextPosition hit = {current.word, current.character};
  double hitCaret[4] = {caret[0], caret[1], caret[2], caret[3]};
  if (!service->HitTestTextPosition(page, &hit, hitCaret, px, py)) return;
  kv::layers::TextPlace place = {page, hit.word, hit.ch};
  if (kv::layers::ClampTextPlace(&place, bounds) != kv::layers::TextClamp::kNone) {
    TextPosition held = {place.word, place.character};
    if (service->GetCaretRect(page, &held, hitCaret)) {
      place.word = held.word;
      place.character = held.ch;
    }
  }
  if (place.page == current.page && place.word == current.word && place.character == current.character)
    return;
  HDC dc = ::GetDC(host->m_hWnd);
  if (!dc) return;
  if (current.page > 0 && current.word >= 0) book->DrawPageRectXor(dc, current.page, caret);
  // Takes off the selection the book still holds; after Select this call would draw the new one
  // instead.
  book->DrawTextSelection(dc);
  current = place;
  for (int i = 0; i < 4; ++i) caret[i] = hitCaret[i];
  // If the press missed text and no anchor was given, the first place the drag reaches becomes the
  // anchor.
  if (anchor.word < 0) anchor = current;
  Select();
  book->DrawTextSelection(dc);
  book->DrawPageRectXor(dc, current.page, caret);
  ::ReleaseDC(host->m_hWnd, dc);
}
