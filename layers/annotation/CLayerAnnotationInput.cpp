/*
 * Turns mouse, key and tooltip input into selecting, resizing, moving and hovering over
 * annotations. A press or a move tries the selection handles first and the annotation under the
 * pointer second, after shifting the point by the view's origin. Dragging and arrow-style nudging
 * both end in MoveSelectionBy, followed by the modified flag and the same change notice.
 * Annotations remembered across a tracking loop or between hover calls are paired with their
 * manager id, so that a deleted one is noticed before it is touched.
 */
#include "layers/annotation/CLayerAnnotation.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/CToolBase.h"
#include "layers/annotation/CAnnotationMoveTracker.h"
#include "layers/rules/AnnotEditRules.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWnd.h"
#include "shell/WindowHelpers.h"

// The layer's pointer, key and tooltip input.

BOOL CLayerAnnotation::OnLButtonDown(UINT, POINT point) {
  if (!book || !book->IsOpen()) return TRUE;
  if (!Manager() || !host || !host->m_hWnd) return FALSE;
  // Closing the live note first stores its typed text before the press can select, move or resize
  // anything.
  EndPopupNoteEdit();
  const POINT origin = bookView ? bookView->GetOrigin() : POINT{0, 0};
  const int x = point.x + origin.x, y = point.y + origin.y;
  const bool handTool = bookView && bookView->GetLastToolCommand() == kToolHand;

  int hit = -1;
  if (CTavroAnnotation* annot = HitTestSelectionHandles(&hit, x, y)) {
    // With another tool active, a press on a handle is returned as FALSE and the selection stays
    // as it is.
    if (!handTool) return FALSE;
    // Values up to 7 resize, and values above 0x10000 edit a line's end. So 3 resizes an
    // annotation, 0x10001 on a line moves an end, and 9 falls through to the body test below.
    if (hit <= 7 || (hit > 0x10000 && annot->type == kAnnotTypeLine)) {
      DrawSelectionNow();
      selection.RemoveAll();
      SelectAnnot(annot);
      DrawSelectionNow();
      const int id = Manager()->GetAnnotId(annot);
      if (hit <= 7)
        ResizeWithHandle(annot, id, hit, point);
      else
        EditLineEnd(annot, id, hit, point);
      return TRUE;
    }
  }

  BookAnnotation* found = book->FindAnnotationAt(x, y);
  auto* annot = dynamic_cast<CTavroAnnotation*>(found);
  // A press on a note's icon opens its note in the live window.
  if (annot && annot->type == kAnnotTypeStickyNote && handTool) {
    EditPopupNote(annot);
    if (!IsSelected(annot)) SelectAnnot(annot);
    host->Invalidate(FALSE);
    return TRUE;
  }
  if (!annot) {
    if (Selection().empty()) return FALSE;
    selection.RemoveAll();
    host->Invalidate(FALSE);
    // The notice carries the address of this local string, so the receiver must be done with it
    // before Notify returns.
    CString empty;
    Notify(kv::layers::kPropCleared, (LPARAM)&empty, false);
    return FALSE;
  }
  // SendMessage returns after the command has been handled, so the switch to the hand tool is
  // complete before the annotation is selected.
  if (!handTool) host->SendMessage(WM_COMMAND, kToolHand, 0);
  // Taken before the tracking loop, while the pointer is known to be good; the check at the end
  // compares by this id without reading the annotation.
  const int id = Manager()->GetAnnotId(annot);
  SelectAnnot(annot);
  host->Invalidate(FALSE);
  if (CanMoveSelection()) {
    // The new selection is on screen before its ghost is drawn over it.
    host->UpdateWindow();
    HCURSOR previous = ::SetCursor(LoadLayerCursor(kv::layers::kCursorMoveSelection));
    CAnnotationMoveTracker tracker(this, x, y);
    const BOOL accepted = tracker.TrackRubberBand(host, CPoint(point.x, point.y), TRUE);
    tracker.EraseGhost();
    // An accepted press in which the tracker never started is a plain click: it selects and moves
    // nothing.
    if (accepted && tracker.started) {
      if (MoveSelectionBy(tracker.offset.x, tracker.offset.y) > 0) {
        Manager()->SetModified(true);
        Notify(kBookAnnotsChanged, (LPARAM)kv::layers::AnnotChangeValue(kv::layers::kAnnotReshaped, -1),
               true);
        host->Invalidate(TRUE);
      }
    }
    ::SetCursor(previous);
  }
  // The loop may have let a deletion through: announce only what is still there.
  if (Manager() && Manager()->FindAnnot(id) == annot) AnnounceProperties(annot);
  return TRUE;
}

void CLayerAnnotation::SetCursorId(int id) {
  if (book) book->SetPageCursor(id);
}

BOOL CLayerAnnotation::OnMouseMove(UINT, POINT point) {
  if (!HasDocument()) return FALSE;
  const POINT origin = bookView ? bookView->GetOrigin() : POINT{0, 0};
  const int x = point.x + origin.x, y = point.y + origin.y;
  int hit = -1;
  if (HitTestSelectionHandles(&hit, x, y)) {
    SetCursorId(kv::layers::HandleCursor(hit));
    return TRUE;
  }
  auto* annot = dynamic_cast<CTavroAnnotation*>(book->FindAnnotationAt(x, y));
  if (!annot) return FALSE;
  switch (annot->GetToggleLayerState()) {
    // State 2 is treated as if no annotation were there, so the cursor is left alone.
    case 2:
      return FALSE;
    case 1:
      // IDC_HAND is an integer resource id dressed as a pointer, so the cast gives the id back.
      SetCursorId((int)(ULONG_PTR)IDC_HAND);
      return TRUE;
    default:
      SetCursorId(kv::layers::kCursorAnnotBody);
      return TRUE;
  }
}

BOOL CLayerAnnotation::OnLButtonDblClk(UINT, POINT point) {
  if (!HasDocument()) return FALSE;
  const POINT origin = bookView ? bookView->GetOrigin() : POINT{0, 0};
  auto* annot =
      dynamic_cast<CTavroAnnotation*>(book->FindAnnotationAt(point.x + origin.x, point.y + origin.y));
  if (!annot) return FALSE;
  const kv::layers::DoubleClickNotice notice = kv::layers::DoubleClickOf(
      annot->type, annot->toggleLayer || annot->dragDrop, Manager()->GetAnnotId(annot), annot->objNum);
  // A zero code means that this annotation has no double-click notice; the click still returns
  // TRUE.
  if (notice.code) Notify(notice.code, (LPARAM)notice.value, true);
  return TRUE;
}

// The menu depends on the current selection, not on what lies under the pointer. TrackMenuPopup
// gets screen coordinates, hence the conversion.
BOOL CLayerAnnotation::OnRButtonDown(UINT, POINT point) {
  if (!HasDocument() || Selection().empty() || !host || !host->m_hWnd) return FALSE;
  POINT screen = point;
  host->ClientToScreen(&screen);
  CWnd* frame = host->GetParentFrame();
  TrackMenuPopup(kAnnotLayerMenu, frame ? frame : host, screen.x, screen.y);
  return TRUE;
}

int CLayerAnnotation::OnToolHitTest(POINT point, tagTOOLINFOW* info) {
  CTavroAnnotManager* manager = Manager();
  if (!HasDocument()) return -1;
  auto* annot = dynamic_cast<CTavroAnnotation*>(book->FindAnnotationAt(point.x, point.y));
  if (!annot) {
    // The hovered annotation is touched only while the manager still holds it.
    if (StillHeld(hoveredAnnot, hoveredId)) hoveredAnnot->hoverMark = 0;
    hoveredAnnot = nullptr;
    hoveredId = -1;
    return -1;
  }
  if (info) {
    info->hwnd = host ? host->m_hWnd : nullptr;
    info->uId = reinterpret_cast<UINT_PTR>(annot);
    // uId holds an annotation pointer here, so TTF_IDISHWND must be off or the tooltip control
    // would take it for a window handle.
    info->uFlags = (info->uFlags & ~TTF_IDISHWND) | 0x80;
    const CString caption = annot->GetCaption();
    // One more character is counted for the terminator: a caption of 5 characters needs 12 bytes
    // with 2-byte wchar_t.
    const size_t bytes = (static_cast<size_t>(caption.GetLength()) + 1) * sizeof(wchar_t);
    // Freed with free() by the tooltip code that asked.
    info->lpszText = static_cast<LPWSTR>(std::malloc(bytes));
    if (info->lpszText) std::memcpy(info->lpszText, (LPCWSTR)caption, bytes);
    info->rect = RECT{point.x - 50, point.y - 50, point.x + 50, point.y + 50};
  }
  if (annot != hoveredAnnot) {
    annot->hoverMark = 1;
    if (StillHeld(hoveredAnnot, hoveredId)) hoveredAnnot->hoverMark = 0;
    hoveredAnnot = annot;
    hoveredId = manager->GetAnnotId(annot);
  }
  return static_cast<int>(reinterpret_cast<intptr_t>(annot));
}

// FALSE means that the key is no nudge or the selection cannot move. A nudge that moves nothing
// still returns TRUE, but sets no flag and sends no notice.
BOOL CLayerAnnotation::OnKeyDown(UINT key, UINT, UINT) {
  if (!HasDocument()) return FALSE;
  kv::layers::Point step;
  if (!kv::layers::NudgeOffset(key, KeyHeld(VK_SHIFT), &step)) return FALSE;
  if (!CanMoveSelection()) return FALSE;
  if (MoveSelectionBy(step.x, step.y) > 0) {
    Manager()->SetModified(true);
    Notify(kBookAnnotsChanged, (LPARAM)kv::layers::AnnotChangeValue(kv::layers::kAnnotReshaped, -1), true);
    if (host && host->m_hWnd) host->Invalidate(TRUE);
  }
  return TRUE;
}
