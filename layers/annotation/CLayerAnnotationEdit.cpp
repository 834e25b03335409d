/*
 * Applies edits to annotations both in memory and in the PDF. Moves, resizes and line-end drags
 * change the annotation object first, drop its cached image, and repeat the change on the PDF
 * object under the page lock, with a flush after the unlock. The drags run a tracker's own message
 * loop, so the pressed annotation is checked again before it is used. Deletion goes the other way
 * round, from the PDF object to the object in memory. Listeners in the view learn of resizes,
 * deletions and property values through Notify.
 */
#include "layers/annotation/CLayerAnnotation.h"

#include <windows.h>

#include <cmath>

#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/CTavroFreeTextAnnot.h"
#include "annotations/CTavroLineAnnot.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/annotation/CAnnotScaleTracker.h"
#include "layers/annotation/CLineEditTracker.h"
#include "layers/rules/AnnotEditRules.h"
#include "platform/mfc/window/CWnd.h"

// The layer's edits: moving the selection with the page-edge clamp, the handle and line-end drags,
// deleting, and the property notices of a pressed annotation.

namespace {

// Ends of a line as client points, in single precision as the line is edited.
void LineEnds(CPDFBook* book, CTavroLineAnnot* line, POINT* start, POINT* end, float* ends) {
  double sx = 0, sy = 0, ex = 0, ey = 0;
  line->GetLinePoints(&sx, &sy, &ex, &ey);
  // The order is start x, start y, end x, end y. EditLineEnd overwrites one pair and hands on all
  // four.
  ends[0] = (float)sx;
  ends[1] = (float)sy;
  ends[2] = (float)ex;
  ends[3] = (float)ey;
  *start = book->PageToViewPoint(line->page, ends[0], ends[1]);
  *end = book->PageToViewPoint(line->page, ends[2], ends[3]);
}

}  // namespace

// Returns how many annotations really moved; dx and dy are distances in the view, converted to
// page units separately for each annotation.
int CLayerAnnotation::MoveSelectionBy(int dx, int dy) {
  if (!HasDocument()) return 0;
  CPDFAnnotEditor* editor = Editor();
  int moved = 0;
  for (const auto& entry : Selection()) {
    CTavroAnnotation* annot = entry.first;
    if (!annot->CanMove()) continue;
    const int page = annot->page;
    double crop[4] = {0, 0, 0, 0};
    // An annotation on a page the document no longer has stays where it is.
    if (page < 1 || page > book->GetPageCount() || !book->GetPageCropBox(page, crop)) continue;
    // Each conversion gets its own copy of the page number, because ViewToPagePoint takes it by
    // pointer and the page used below must not change.
    auto toPage = [&](int x, int y) {
      int onPage = page;
      return book->ViewToPagePoint(x, y, &onPage);
    };
    // The clamp works from each annotation's own box, so members of one selection may move by
    // different distances near an edge.
    const kv::layers::PageOffset offset = kv::layers::ClampMoveOffset(
        annot->box, crop[2], crop[3], kv::layers::PageOffsetOfMove(toPage, dx, dy));
    // A refused move is not counted and leaves the PDF object alone.
    if (!annot->MoveBy(offset.dx, offset.dy)) continue;
    annot->ReleaseAppearanceImage(book);
    ++moved;
    if (editor && annot->objNum > 0 && editor->LockPage(page) != -1) {
      const int index = editor->FindAnnotByRef(annot->objNum);
      // Uses the clamped offset, not the requested one, so the PDF object and the annotation in
      // memory stay together.
      if (index >= 0) editor->MoveAnnot(index, offset.dx, offset.dy);
      editor->UnlockPage();
    }
  }
  if (editor) book->FlushAnnotChanges();
  return moved;
}

// Prefers the rectangle stored in the PDF and falls back to the annotation's own inner rectangle
// when there is no object, no lock or no match. The foundInPdf argument may be null;
// ResizeWithHandle uses it to decide whether to write back.
RECT CLayerAnnotation::ClientRectOf(CTavroAnnotation* annot, bool* foundInPdf) {
  double r[4] = {0, 0, 0, 0};
  bool found = false;
  CPDFAnnotEditor* editor = Editor();
  if (editor && annot->objNum > 0 && editor->LockPage(annot->page) != -1) {
    const int index = editor->FindAnnotByRef(annot->objNum);
    if (index >= 0) found = editor->GetAnnotRect(index, &r[0], &r[1], &r[2], &r[3], true) != 0;
    editor->UnlockPage();
  }
  if (!found) annot->GetInnerRect(r);
  if (foundInPdf) *foundInPdf = found;
  return NormalizedRect(book->PageToViewRect(annot->page, r));
}

void CLayerAnnotation::ResizeWithHandle(CTavroAnnotation* annot, int id, int hit, POINT press) {
  bool found = false;
  const RECT start = ClientRectOf(annot, &found);
  CAnnotScaleTracker tracker(this, hit, start);
  const BOOL accepted = tracker.TrackRubberBand(host, CPoint(press.x, press.y), TRUE);
  // Erased before the early return, so a cancelled drag leaves no outline on the screen.
  tracker.EraseGhost();
  // A paint in the loop may have changed the annotations: the pressed one must still be there.
  if (!accepted || !tracker.started || !StillHeld(annot, id)) return;
  int page = annot->page;
  const PageRect converted = book->ViewToPageRect(tracker.current, &page);
  const double raw[4] = {converted.x0, converted.y0, converted.x1, converted.y1};
  double rect[4];
  // A rectangle that cannot be used ends the edit here, before the annotation has been touched.
  if (!kv::layers::NormalizePageRect(raw, rect)) return;
  annot->SetInnerRect(rect[0], rect[1], rect[2], rect[3]);
  annot->ReleaseAppearanceImage(book);
  CPDFAnnotEditor* editor = Editor();
  // The found flag already implies a positive object number, since ClientRectOf looks in the PDF
  // only then.
  if (found && editor && editor->LockPage(annot->page) != -1) {
    const int index = editor->FindAnnotByRef(annot->objNum);
    if (index >= 0 && editor->SetAnnotRect(index, true, rect[0], rect[1], rect[2], rect[3])) {
      double back[4];
      // What was set is the inner rectangle (true above); the full one is read back with false, so
      // the box kept in memory matches what the PDF now holds.
      if (editor->GetAnnotRect(index, &back[0], &back[1], &back[2], &back[3], false))
        annot->SetBBox(back[0], back[1], back[2], back[3]);
    }
    editor->UnlockPage();
    book->FlushAnnotChanges();
  }
  Manager()->SetModified(true);
  Notify(kBookAnnotsChanged, (LPARAM)kv::layers::AnnotChangeValue(kv::layers::kAnnotReshaped, id), true);
  host->Invalidate(TRUE);
}

void CLayerAnnotation::EditLineEnd(CTavroAnnotation* annot, int id, int hit, POINT press) {
  auto* line = dynamic_cast<CTavroLineAnnot*>(annot);
  if (!line) return;
  // Hit codes for line ends start above 0x10000: 0x10001 gives 1, the start point, and any other
  // value is treated as the end point.
  const int end = hit - 0x10000;
  POINT a, b;
  float ends[4];
  LineEnds(book, line, &a, &b, ends);
  // The end that was not pressed stays fixed while the tracker moves the other.
  const POINT fixed = end == 1 ? b : a;
  const POINT moving = end == 1 ? a : b;
  HCURSOR previous = ::SetCursor(LoadLayerCursor(kv::layers::kCursorLineEnd));
  CLineEditTracker tracker(host, book, fixed.x, fixed.y, moving.x, moving.y);
  const BOOL accepted = tracker.TrackRubberBand(host, CPoint(press.x, press.y), TRUE);
  tracker.EraseGhost();
  ::SetCursor(previous);
  if (!accepted || !tracker.started || !StillHeld(annot, id)) return;
  int page = line->page;
  const PagePoint p = book->ViewToPagePoint(tracker.moving.x, tracker.moving.y, &page);
  // A point that is not finite would spoil the stored line, so the drag is dropped before any
  // coordinate is replaced.
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  if (end == 1) {
    ends[0] = p.x;
    ends[1] = p.y;
  } else {
    ends[2] = p.x;
    ends[3] = p.y;
  }
  // For a line these four values are its two points, start first. They are not sorted like the
  // corners of a rectangle, as that could turn the line round.
  line->SetInnerRect(ends[0], ends[1], ends[2], ends[3]);
  line->ReleaseAppearanceImage(book);
  CPDFAnnotEditor* editor = Editor();
  if (editor && line->objNum > 0 && editor->LockPage(line->page) != -1) {
    const int index = editor->FindAnnotByRef(line->objNum);
    const double points[4] = {ends[0], ends[1], ends[2], ends[3]};
    // The 2 counts points, not numbers: four doubles make two points. The box is read back
    // afterwards because it follows from the new ends.
    if (index >= 0 && editor->SetPoints(index, points, 2, true) > 0) {
      double back[4];
      if (editor->GetAnnotRect(index, &back[0], &back[1], &back[2], &back[3], false))
        line->SetBBox(back[0], back[1], back[2], back[3]);
    }
    editor->UnlockPage();
    book->FlushAnnotChanges();
  }
  Manager()->SetModified(true);
  Notify(kBookAnnotsChanged, (LPARAM)kv::layers::AnnotChangeValue(kv::layers::kAnnotReshaped, id), true);
  host->Invalidate(TRUE);
}

void CLayerAnnotation::DeleteSelectedAnnots() {
  CTavroAnnotManager* manager = Manager();
  if (!HasDocument()) return;
  CPDFAnnotEditor* editor = Editor();
  BookTalkClient* talks = book->GetTalkClient();
  // Taking an annotation off its page makes the page's annotation list again: no render worker
  // may be drawing from the old one meanwhile.
  if (editor) book->StopBackgroundWork();
  bool deleted = false;
  for (const auto& entry : Selection()) {
    CTavroAnnotation* annot = entry.first;
    const int id = entry.second;
    // The pointer may have gone with an earlier deletion's notice: check it again.
    if (manager->FindAnnot(id) != annot) continue;
    // The talk goes first and the id is cleared with it, so the annotation no longer names a
    // deleted talk when the notice below is sent.
    if (!annot->talkId.empty()) {
      if (talks) {
        if (BookTalk* talk = talks->FindTalk(annot->talkId.c_str()))
          if (talks->ForgetTalk(talk)) delete talk;
      }
      annot->SetTalkId(L"");
    }
    if (id < 0) continue;
    // Sent while the annotation still exists, so a receiver can still look it up. A receiver may
    // also remove it, hence the second FindAnnot before anything is deleted.
    Notify(kBookAnnotsChanged, (LPARAM)kv::layers::AnnotChangeValue(kv::layers::kAnnotDeleted, id), false);
    if (manager->FindAnnot(id) != annot) continue;
    if (editor && annot->objNum > 0 && editor->LockPage(annot->page) != -1) {
      const int index = editor->FindAnnotByRef(annot->objNum);
      if (index >= 0) editor->DeleteAnnot(index);
      editor->UnlockPage();
    }
    // Hover, selection and manager let go of the pointer before the object is deleted. RemoveAnnot
    // with 0 leaves the object alive, as it is still used and then deleted here.
    if (hoveredAnnot == annot) hoveredAnnot = nullptr;
    selection.RemoveKey(annot);
    manager->RemoveAnnot(id, 0);
    annot->ReleaseAppearanceImage(book);
    delete annot;
    deleted = true;
  }
  // Also drops entries that were skipped above, even when nothing was deleted.
  selection.RemoveAll();
  if (!deleted) return;
  if (editor) book->FlushAnnotChanges();
  manager->SetModified(true);
  if (host && host->m_hWnd) host->Invalidate(TRUE);
  // After the notices for single ids, -1 reports the deletion as a whole.
  Notify(kBookAnnotsChanged, (LPARAM)kv::layers::AnnotChangeValue(kv::layers::kAnnotDeleted, -1), false);
}

void CLayerAnnotation::AnnounceProperties(CTavroAnnotation* annot) {
  if (!annot || !bookView) return;
  auto* freeText = dynamic_cast<CTavroFreeTextAnnot*>(annot);
  kv::layers::PropertyFacts facts;
  facts.type = annot->type;
  // The text cases below use freeText without a null test. They rely on PropertyCodes giving text
  // codes only when this fact is true.
  facts.textStyle = freeText && annot->HasTextStyle();
  facts.lineStyle = annot->HasLineStyle() != 0;
  facts.fillColor = annot->HasFillColor() != 0;
  for (int code : kv::layers::PropertyCodes(facts)) {
    // Made anew for each code, and its address is what some notices carry, so a receiver has to
    // read the text before this pass of the loop ends.
    CString text;
    switch (code) {
      case kv::layers::kPropTextColor:
        Notify(code, (LPARAM)freeText->textColor, false);
        break;
      case kv::layers::kPropFontSize:
        // The cast cuts off the fraction, so 10.5 is shown as "10 pt". Sizes that are not finite
        // or reach 1e9 are shown as 0, because converting a value outside the range of int is
        // undefined.
        text.Format(L"%d pt",
                    static_cast<int>(std::isfinite(freeText->fontSize) && std::fabs(freeText->fontSize) < 1e9
                                         ? freeText->fontSize
                                         : 0));
        Notify(code, (LPARAM)&text, false);
        break;
      case kv::layers::kPropFontName:
        Notify(code, (LPARAM)freeText->GetFontName(), false);
        break;
      case kv::layers::kPropColor:
        Notify(code, (LPARAM)annot->color, false);
        break;
      case kv::layers::kPropFillColor:
        Notify(code, (LPARAM)annot->fillColor, false);
        break;
      case kv::layers::kPropOpacity:
        text.Format(L"%d", annot->opacity);
        Notify(code, (LPARAM)&text, false);
        break;
      case kv::layers::kPropFillFlag:
        // A fill color of -1 means no fill and sends 0; any other color sends 1.
        Notify(code, annot->fillColor != -1 ? 1 : 0, false);
        break;
      default:
        break;
    }
  }
}
