#include "layers/CLayerText.h"

#include "book/CPDFBook.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CWnd.h"

CLayerText::CLayerText(LPCWSTR, CPDFBook* book, CWnd* host) : CLayerBase(L"TEXT", book, host) {}

int CLayerText::Attach(CPDFBook* newBook, CWnd* newHost) {
  const int result = CLayerBase::Attach(newBook, newHost);
  ResetSelection();
  return result;
}

void CLayerText::ResetSelection() {
  caretShown = false;
  anchor = TextCaretPosition();
  current = TextCaretPosition();
  for (int i = 0; i < 4; ++i) caretRect[i] = goalRect[i] = 0;
}

void CLayerText::ToggleCaret(CDC* dc) {
  if (!book || !book->IsOpen()) return;
  // A caret on a page out of sight, or before any word, is not drawn: drawing it there would
  // leave a frame that the next toggle cannot find again.
  if (current.page <= 0 || current.word < 0 || !book->IsPageVisible(current.page)) return;
  if (dc) {
    book->DrawPageRectXor(dc->m_hDC, current.page, caretRect);
    return;
  }
  if (!host || !host->m_hWnd) return;
  HDC windowDc = ::GetDC(host->m_hWnd);
  if (!windowDc) return;
  book->DrawPageRectXor(windowDc, current.page, caretRect);
  ::ReleaseDC(host->m_hWnd, windowDc);
}

void CLayerText::Paint(CDC* dc) {
  if (!book || !dc) return;
  // The page-turn animation paints the pages itself.
  if (book->IsTurningPage()) return;
  if (!book->RepaintsSelection()) book->DrawTextSelection(dc->m_hDC);
  if (caretShown) ToggleCaret(dc);
}

void CLayerText::Deselect() {
  if (!book) return;
  if (book->RepaintsSelection()) {
    if (host && host->m_hWnd) host->Invalidate(TRUE);
  } else if (host && host->m_hWnd) {
    // Drawn once more, the XOR selection leaves the window.
    HDC windowDc = ::GetDC(host->m_hWnd);
    if (windowDc) {
      book->DrawTextSelection(windowDc);
      ::ReleaseDC(host->m_hWnd, windowDc);
    }
  }
  book->ClearTextSelection();
}
