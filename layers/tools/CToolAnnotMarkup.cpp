/*
 * Runs one drag for the three markup tools and leaves only the kind of annotation to the
 * subclasses. The tracker yields two text places; the book turns them into a selection, which is
 * taken out, handed to CreateMarkup() with the range, and then deleted. The book's text selection
 * serves only as a passing stage and is cleared at the end of the gesture, whether or not an
 * annotation came of it.
 */
#include "layers/tools/CToolAnnotMarkup.h"

#include <windows.h>

#include <utility>

#include "annotations/CTavroHighlightAnnot.h"
#include "annotations/CTavroStrikeOutAnnot.h"
#include "annotations/CTavroUnderlineAnnot.h"
#include "book/CPDFBook.h"
#include "layers/rules/CreationToolRules.h"
#include "layers/tools/CTextRangeSelectTracker.h"
#include "platform/mfc/window/CWnd.h"
#include "text/CTextSelection.h"

CToolAnnotMarkup::CToolAnnotMarkup(CPDFBook* book, CWnd* host, int toolId, UINT cursorId)
    : CToolAnnotCreator(book, host, toolId) {
  cursor = LoadToolCursor(cursorId);
  if (book && book->IsOpen()) book->GetTextService();
}

BOOL CToolAnnotMarkup::OnLButtonDown(UINT, POINT point) {
  if (!HasAnnotManager()) return FALSE;
  if (!book->IsOpen() || !host || !host->m_hWnd) return TRUE;
  const HCURSOR previous = SetGestureCursor(kCursorAnnotHighlight);
  const int page = PagePointAt(point.x, point.y).page;
  CTextRangeSelectTracker tracker(host, book, kv::layers::TextPlace(), point.x, point.y);
  // Bounds must be set before tracking starts, since TrackRubberBand() runs the whole drag before
  // it returns.
  tracker.bounds = kv::layers::SinglePageBounds(page);
  const BOOL changed = tracker.TrackRubberBand(host, CPoint(point.x, point.y), TRUE);
  // What the tracker drew goes: its selection and its caret.
  if (HDC dc = ::GetDC(host->m_hWnd)) {
    // The tracker's highlight is taken off by drawing the same selection again, so this has to
    // come before SelectText() changes it.
    book->DrawTextSelection(dc);
    ::ReleaseDC(host->m_hWnd, dc);
  }
  tracker.ToggleCaret();
  // A word index below zero means that this end of the drag met no text.
  if (changed && tracker.anchor.word >= 0 && tracker.current.word >= 0) {
    kv::layers::TextPlace from = tracker.anchor, to = tracker.current;
    book->SelectText(BookTextPosition{from.page, from.word, from.character},
                     BookTextPosition{to.page, to.word, to.character}, 0);
    if (book->GetTextSelectionCount() == 1) {
      // The selection taken from the book belongs to this method from here on and is deleted
      // below, with or without an annotation. The unlock follows even a lock that returned null.
      CTextSelection* selection = book->LockTextSelection() ? book->TakeTextSelection(0) : nullptr;
      book->UnlockTextSelection();
      if (selection && selection->quads && selection->quads->length > 0) {
        // The same annotation whichever way the drag went.
        if (kv::layers::TextPlaceBefore(to.word, to.character, from.word, from.character))
          std::swap(from, to);
        // A drag from word 9 back to word 4 arrives here as 4 to 9.
        if (CTavroAnnotation* annot =
                CreateMarkup(selection, from.word, from.character, to.word, to.character)) {
          // The selection's own page wins; the current page stands in when that number is zero or
          // less.
          annot->SetPage(selection->pageNumber > 0 ? selection->pageNumber : book->GetCurrentPage());
          AddOrDrop(annot, 0, 0);
        }
      }
      delete selection;
    }
  }
  book->ClearTextSelection();
  ::SetCursor(previous);
  return TRUE;
}

CToolAnnotHighlight::CToolAnnotHighlight(CPDFBook* book, CWnd* host)
    : CToolAnnotMarkup(book, host, kToolAnnotHighlight, kCursorAnnotHighlight) {}

CTavroAnnotation* CToolAnnotHighlight::CreateMarkup(CTextSelection* selection, int startWord, int startChar,
                                                    int endWord, int endChar) {
  return CTavroHighlightAnnot::Create(selection, startWord, startChar, endWord, endChar);
}

CToolAnnotUnderline::CToolAnnotUnderline(CPDFBook* book, CWnd* host)
    : CToolAnnotMarkup(book, host, kToolAnnotUnderline, kCursorAnnotMarkup) {}

CTavroAnnotation* CToolAnnotUnderline::CreateMarkup(CTextSelection* selection, int startWord, int startChar,
                                                    int endWord, int endChar) {
  return CTavroUnderlineAnnot::Create(selection, startWord, startChar, endWord, endChar);
}

CToolAnnotStrikeOut::CToolAnnotStrikeOut(CPDFBook* book, CWnd* host)
    : CToolAnnotMarkup(book, host, kToolAnnotStrikeOut, kCursorAnnotMarkup) {}

CTavroAnnotation* CToolAnnotStrikeOut::CreateMarkup(CTextSelection* selection, int startWord, int startChar,
                                                    int endWord, int endChar) {
  return CTavroStrikeOutAnnot::Create(selection, startWord, startChar, endWord, endChar);
}
