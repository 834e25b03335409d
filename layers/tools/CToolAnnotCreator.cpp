/*
 * Carries a finished gesture to a stored annotation and gives the creation tools their shared page
 * tests. A tool checks HasAnnotManager, runs its gesture, and hands the new annotation to
 * AddOrDrop, which calls AddNewAnnot and deletes what the manager did not keep. Layout rectangles
 * need the scroll position subtracted before they can be compared with client points.
 */
#include "layers/tools/CToolAnnotCreator.h"

#include <windows.h>

#include <utility>

#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "book/BookManagers.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "platform/mfc/window/CWnd.h"

namespace {

// Book notification 11 for a new annotation: the kind in the high byte, the id in the low 24
// bits (all ones for an id the manager did not give).
LPARAM NewAnnotationNotice(int id) { return 0x10000000 + (id < 0 ? 0xFFFFFF : (id & 0xFFFFFF)); }

}  // namespace

CToolAnnotCreator::CToolAnnotCreator(CPDFBook* book, CWnd* host, int toolId)
    : CToolBase(book, host, toolId) {}

void CToolAnnotCreator::Activate() {
  // Sent rather than posted, so the command has been handled before Activate returns.
  if (host && host->m_hWnd) host->SendMessage(WM_COMMAND, 57632, 0);
}

BOOL CToolAnnotCreator::OnMouseMove(UINT, POINT point) {
  if (book && book->IsOpen()) {
    int page = -1;
    book->ViewToPagePoint(point.x, point.y, &page);
    if (page > 0 && book->IsPageVisible(page)) {
      // A page laid out at top 500 with the view scrolled down by 300 is tested at top 200.
      RECT laid = book->GetPageLayoutRect(page);
      const int scrollX = bookView ? bookView->GetScrollX() : 0;
      const int scrollY = bookView ? bookView->GetScrollY() : 0;
      ::OffsetRect(&laid, -scrollX, -scrollY);
      if (::PtInRect(&laid, point)) return TRUE;
    }
  }
  ::SetCursor(::LoadCursorW(nullptr, IDC_NO));
  return FALSE;
}

int CToolAnnotCreator::AddNewAnnot(BookAnnotation* annotation, int attachment, int extra) {
  BookAnnotManager* manager = book ? book->annotManager : nullptr;
  if (!manager || !annotation) return -1;
  BookTalk* talk = nullptr;
  // The talk's id is set before the PDF object is made; the talk takes over the object number only
  // after CreatePdfAnnot.
  if (BookTalkClient* talks = book->GetTalkClient()) {
    talk = talks->NewTalk(annotation->GetTalkId());
    if (talk) annotation->SetTalkId(talk->GetId());
  }
  manager->ApplyDefaultProperties(annotation);
  manager->CreatePdfAnnot(book->annotEditor, annotation, attachment, extra);
  if (talk) talk->SetObjNum(annotation->GetObjNum());
  double box[4];
  if (host && host->m_hWnd && annotation->GetBoundingBox(box)) {
    RECT area = book->PageToViewRect(annotation->GetPage(), box);
    // Page y can run against view y, so the converted edges may arrive swapped; they are put in
    // order before the area grows.
    if (area.left > area.right) std::swap(area.left, area.right);
    if (area.top > area.bottom) std::swap(area.top, area.bottom);
    ::InflateRect(&area, 5, 5);
    host->InvalidateRect(&area, TRUE);
  }
  const int id = manager->AddAnnot(annotation);
  manager->SetModified(true);
  // Id 5 gives 0x10000005, and a negative id gives 0x10FFFFFF.
  if (bookView) bookView->Post(kBookAnnotsChanged, NewAnnotationNotice(id));
  return id;
}

bool CToolAnnotCreator::HasAnnotManager() const { return book && book->annotManager; }

// Uses book unchecked, so callers must test it first.
PagePoint CToolAnnotCreator::PagePointAt(int x, int y) {
  const POINT origin = bookView ? bookView->GetOrigin() : POINT{0, 0};
  int page = -1;
  return book->ViewToPagePoint(x + origin.x, y + origin.y, &page);
}

bool CToolAnnotCreator::EndsOnPressPage(POINT press, POINT release) {
  if (!book || !host || !host->m_hWnd) return false;
  RECT client = {0, 0, 0, 0};
  ::GetClientRect(host->m_hWnd, &client);
  if (!::PtInRect(&client, release)) return false;
  const int page = PagePointAt(press.x, press.y).page;
  if (page < 1 || !book->IsPageVisible(page)) return false;
  RECT laid = book->GetPageLayoutRect(page);
  ::OffsetRect(&laid, -(bookView ? bookView->GetScrollX() : 0), -(bookView ? bookView->GetScrollY() : 0));
  // The far edges belong to the page too: a band may end on them.
  ::InflateRect(&laid, 1, 1);
  // PtInRect leaves out the right and bottom edges: a page from 100 to 500 grows to 99 to 501, so
  // a release at 500 counts and one at 501 does not.
  return ::PtInRect(&laid, release) != FALSE;
}

void CToolAnnotCreator::InvalidateBand(int x0, int y0, int x1, int y1) {
  if (!host || !host->m_hWnd) return;
  // Points (80, 40) and (20, 90) become 20, 40, 80, 90, then 15, 35, 85, 95 once grown.
  RECT area = {x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, x0 < x1 ? x1 : x0, y0 < y1 ? y1 : y0};
  ::InflateRect(&area, 5, 5);
  host->InvalidateRect(&area, TRUE);
}

// Takes ownership of the annotation: after -1 a non-null one has been deleted, and the caller must
// not touch it.
int CToolAnnotCreator::AddOrDrop(CTavroAnnotation* annotation, int attachment, int extra) {
  if (!annotation) return -1;
  if (!HasAnnotManager()) {
    delete annotation;
    return -1;
  }
  const int id = AddNewAnnot(annotation, attachment, extra);
  // Other managers (the tests' recorders) keep whatever they are given.
  auto* manager = dynamic_cast<CTavroAnnotManager*>(book->annotManager);
  if (manager && manager->FindAnnot(id) != annotation) {
    // Its talk goes with it.
    BookTalkClient* talks = book->GetTalkClient();
    // The talk is deleted only when ForgetTalk returns true.
    if (talks && !annotation->talkId.empty())
      if (BookTalk* talk = talks->FindTalk(annotation->talkId.c_str()))
        if (talks->ForgetTalk(talk)) delete talk;
    delete annotation;
    return -1;
  }
  return id;
}

// Returns the cursor shown before, which the caller puts back when its gesture ends.
HCURSOR CToolAnnotCreator::SetGestureCursor(UINT id) { return ::SetCursor(LoadToolCursor(id)); }
