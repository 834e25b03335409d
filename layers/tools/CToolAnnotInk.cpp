/*
 * Collects the window points of a press-to-release drag, converts them to page points, and either
 * extends the ink annotation left by the previous stroke or creates another. The annotation is
 * remembered between presses as a pointer with its manager id; the two are set and cleared
 * together. InProgress() checks that pair against the manager before a stroke is joined, and
 * Forget() drops it.
 */
#include "layers/tools/CToolAnnotInk.h"

#include <windows.h>

#include <vector>

#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroInkAnnot.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/rules/AnnotEditRules.h"
#include "layers/tools/CInkTracker.h"
#include "platform/mfc/window/CWnd.h"

CToolAnnotInk::CToolAnnotInk(CPDFBook* book, CWnd* host) : CToolAnnotCreator(book, host, kToolAnnotInk) {
  cursor = LoadToolCursor(kCursorAnnotInk);
}

CTavroInkAnnot* CToolAnnotInk::InProgress() {
  if (!inProgress || !book) return nullptr;
  // Pointers are compared before the annotation is touched: another part may have deleted it.
  auto* manager = dynamic_cast<CTavroAnnotManager*>(book->annotManager);
  // An id alone would not do: the lookup must also give back the same pointer. With no match, or a
  // manager of another class, both fields are reset and the next stroke starts a new annotation.
  if (!manager || manager->FindAnnot(inProgressId) != static_cast<CTavroAnnotation*>(inProgress)) {
    inProgress = nullptr;
    inProgressId = -1;
  }
  return inProgress;
}

void CToolAnnotInk::Forget() {
  // Read before the reset, so that repeated clicks with nothing in progress do not repaint the
  // window.
  const bool had = inProgress != nullptr;
  inProgress = nullptr;
  inProgressId = -1;
  if (had && host && host->m_hWnd) host->Invalidate(TRUE);
}

BOOL CToolAnnotInk::OnLButtonDown(UINT, POINT point) {
  if (!HasAnnotManager() || !book->IsOpen() || !host || !host->m_hWnd) return TRUE;
  const HCURSOR previous = SetGestureCursor(kCursorAnnotInk);
  CInkTracker tracker(host, book, point.x, point.y);
  const BOOL changed = tracker.TrackRubberBand(host, CPoint(point.x, point.y), TRUE);
  if (!changed || !tracker.started || tracker.points.size() < 2) {
    tracker.ErasePolyline();
    Forget();
    ::SetCursor(previous);
    return TRUE;
  }
  std::vector<TFPoint> stroke;
  stroke.reserve(tracker.points.size());
  for (const POINT& p : tracker.points) {
    const PagePoint onPage = PagePointAt(p.x, p.y);
    stroke.push_back(TFPoint{onPage.x, onPage.y});
  }
  const int page = book->GetCurrentPage();
  CTavroInkAnnot* ink = InProgress();
  if (ink && ink->GetPage() == page) {
    ink->AddPolyline(stroke.data(), static_cast<int>(stroke.size()));
    ink->ReleaseAppearanceImage(book);
    auto* editor = dynamic_cast<CPDFAnnotEditor*>(book->annotEditor);
    if (editor && ink->objNum > 0 && editor->LockPage(page) != -1) {
      const int index = editor->FindAnnotByRef(ink->objNum);
      if (index >= 0) {
        std::vector<double> points;
        // Points go over as a flat x, y list, but the count passed is in points: a stroke of 3
        // points fills 6 doubles and passes 3. Only the new stroke is handed over, not the
        // polylines already there.
        points.reserve(stroke.size() * 2);
        for (const TFPoint& p : stroke) {
          points.push_back(p.x);
          points.push_back(p.y);
        }
        editor->SetPoints(index, points.data(), static_cast<int>(stroke.size()), false);
      }
      // Pairs with the LockPage() that succeeded, also when the annotation was not found by its
      // reference.
      editor->UnlockPage();
      book->FlushAnnotChanges();
    }
    book->annotManager->SetModified(true);
    if (bookView)
      bookView->Post(kBookAnnotsChanged, static_cast<LPARAM>(kv::layers::AnnotChangeValue(
                                             kv::layers::kAnnotReshaped, inProgressId)));
  } else {
    auto* fresh = new CTavroInkAnnot(stroke.data(), static_cast<int>(stroke.size()));
    fresh->SetPage(page);
    fresh->SetLineWidth(1.0);
    const int id = AddOrDrop(fresh, 0, 0);
    if (id != -1 || dynamic_cast<CTavroAnnotManager*>(book->annotManager) == nullptr) {
      inProgress = fresh;
      inProgressId = id;
    } else {
      inProgress = nullptr;
      inProgressId = -1;
    }
  }
  host->Invalidate(TRUE);
  ::SetCursor(previous);
  return TRUE;
}

BOOL CToolAnnotInk::OnLButtonDblClk(UINT, POINT) {
  Forget();
  return TRUE;
}
