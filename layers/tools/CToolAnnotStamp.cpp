/*
 * Drags a box, asks for an image file, adds that image to the book and builds the stamp over the
 * box. Each step runs only if the one before it succeeded, so a refused drag opens no dialog. The
 * image goes first, as its number is needed to add the stamp.
 */
#include "layers/tools/CToolAnnotStamp.h"

#include <windows.h>

#include "annotations/CTavroStampAnnot.h"
#include "book/CPDFBook.h"
#include "layers/tools/CShapeTracker.h"
#include "layers/tools/ToolPrompts.h"
#include "platform/mfc/window/CWnd.h"

// Pairs of label and pattern divided by bars, with a double bar at the end, as MFC file dialogs
// expect.
const wchar_t kStampImageFilter[] =
    L"Image File(*.gif;*.jpg;*.jpeg;*.bmp;*.tif)|*.gif;*.jpg;*.jpeg;*.bmp;*.tif||";

CToolAnnotStamp::CToolAnnotStamp(CPDFBook* book, CWnd* host, LPCWSTR name, LPCWSTR path)
    : CToolAnnotCreator(book, host, kToolAnnotStamp),
      imageName(name ? name : L""),
      imagePath(path ? path : L"") {
  cursor = LoadToolCursor(kCursorCapture);
}

BOOL CToolAnnotStamp::OnLButtonDown(UINT, POINT point) {
  if (!HasAnnotManager()) return FALSE;
  if (!book->IsOpen() || !host || !host->m_hWnd) return TRUE;
  const HCURSOR previous = SetGestureCursor(kCursorCrossHair);
  CRectangleTracker tracker(host, book, point.x, point.y);
  const BOOL changed = tracker.TrackRubberBand(host, CPoint(point.x, point.y), TRUE);
  // Erased before the dialog opens, while the window still shows the outline as the tracker left
  // it.
  tracker.EraseShape();
  bool made = false;
  CString path;
  const POINT release = {tracker.end.x, tracker.end.y};
  if (changed && tracker.started && EndsOnPressPage(point, release) &&
      GetToolPrompts()->ChooseOpenFile(kStampImageFilter, kToolOpenFileOptions, host, &path)) {
    const PagePoint a = PagePointAt(tracker.start.x, tracker.start.y);
    const PagePoint b = PagePointAt(tracker.end.x, tracker.end.y);
    // An image the book cannot add gives no stamp: it would show nothing.
    const int image = book->AddImageXObjectFromFile(path);
    if (image != 0) {
      if (CTavroStampAnnot* stamp = CTavroStampAnnot::Create(0.0, a.x, a.y, b.x, b.y)) {
        stamp->SetSubject(imageName);
        stamp->SetPage(book->GetCurrentPage());
        made = AddOrDrop(stamp, image, 0) != -1;
      }
    }
    InvalidateBand(tracker.start.x, tracker.start.y, tracker.end.x, tracker.end.y);
  }
  ::SetCursor(previous);
  // Posted, not sent, so that the tool change is handled after this method has returned.
  if (made) host->PostMessage(WM_COMMAND, kToolHand, 0);
  return TRUE;
}
