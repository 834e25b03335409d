/*
 * Creates a note on the page under the press point, adds it to the manager and, if it was
 * accepted, tells the book view about it in two steps.
 */
#include "layers/tools/CToolAnnotStickyNote.h"

#include <windows.h>

#include "annotations/CTavroStickyNoteAnnot.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/rules/AnnotEditRules.h"
#include "platform/mfc/window/CRectTracker.h"
#include "platform/mfc/window/CWnd.h"

CToolAnnotStickyNote::CToolAnnotStickyNote(CPDFBook* book, CWnd* host)
    : CToolAnnotCreator(book, host, kToolAnnotStickyNote) {
  cursor = LoadToolCursor(kCursorAnnotStickyNote);
}

BOOL CToolAnnotStickyNote::OnLButtonDown(UINT, POINT point) {
  if (!HasAnnotManager()) return FALSE;
  if (!book->IsOpen() || !host || !host->m_hWnd) return TRUE;
  const HCURSOR previous = SetGestureCursor(kCursorAnnotStickyNote);
  // The library's own band runs until the release; where it ends does not matter.
  CRectTracker band;
  band.TrackRubberBand(host, CPoint(point.x, point.y), TRUE);
  const PagePoint at = PagePointAt(point.x, point.y);
  auto* note = new CTavroStickyNoteAnnot(at.x, at.y);
  // The page comes from the point itself, not from the book's current page, so a note pressed onto
  // a neighbouring visible page lands there.
  note->SetPage(at.page);
  // The manager draws the note's icon itself.
  note->viewerDrawn = 1;
  const int id = AddOrDrop(note, 0, 0);
  if (id != -1 && bookView) {
    // Sent first and posted second: the view has dealt with the first change before the second one
    // can reach it.
    bookView->Send(kBookAnnotsChanged, static_cast<LPARAM>(kv::layers::AnnotChangeValue(0x60000000, id)));
    bookView->Post(kBookAnnotsChanged,
                   static_cast<LPARAM>(kv::layers::AnnotChangeValue(kv::layers::kAnnotOpenedOther, id)));
  }
  ::SetCursor(previous);
  return TRUE;
}
