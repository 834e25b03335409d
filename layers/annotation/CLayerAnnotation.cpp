#include "layers/annotation/CLayerAnnotation.h"

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "annotations/AnnotTextUtils.h"
#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/CTavroFreeTextAnnot.h"
#include "annotations/CTavroLineAnnot.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/CToolBase.h"
#include "layers/annotation/CAnnotScaleTracker.h"
#include "layers/annotation/CAnnotationMoveTracker.h"
#include "layers/annotation/CLineEditTracker.h"
#include "layers/rules/AnnotEditRules.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CFrameWnd.h"
#include "platform/mfc/window/CWnd.h"
#include "shell/WindowHelpers.h"

using kv::layers::AnnotChangeValue;

namespace {

bool KeyDown(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

RECT Normalized(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

void* IdValue(int id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }
int IdOf(void* value) { return static_cast<int>(reinterpret_cast<intptr_t>(value)); }

// Ends of a line as client points, in single precision as the line is edited.
void LineEnds(CPDFBook* book, CTavroLineAnnot* line, POINT* start, POINT* end, float* ends) {
  double sx = 0, sy = 0, ex = 0, ey = 0;
  line->GetLinePoints(&sx, &sy, &ex, &ey);
  ends[0] = (float)sx;
  ends[1] = (float)sy;
  ends[2] = (float)ex;
  ends[3] = (float)ey;
  *start = book->PageToViewPoint(line->page, ends[0], ends[1]);
  *end = book->PageToViewPoint(line->page, ends[2], ends[3]);
}

}  // namespace

CLayerAnnotation::CLayerAnnotation(CPDFBook* book, CWnd* host) : CLayerBase(L"ANNOTATION", book, host), selection(10) {
  selection.InitHashTable(10);
}

CLayerAnnotation::~CLayerAnnotation() = default;

// --- what the layer reaches ---

CTavroAnnotManager* CLayerAnnotation::Manager() {
  return book ? dynamic_cast<CTavroAnnotManager*>(book->annotManager) : nullptr;
}

CPDFAnnotEditor* CLayerAnnotation::Editor() {
  return book ? dynamic_cast<CPDFAnnotEditor*>(book->annotEditor) : nullptr;
}

bool CLayerAnnotation::HasDocument() { return book && book->IsOpen() && Manager(); }

bool CLayerAnnotation::StillHeld(CTavroAnnotation* annot, int id) {
  // Pointers are compared before the annotation is touched: it may be gone.
  CTavroAnnotManager* manager = Manager();
  return manager && annot && manager->FindAnnot(id) == annot;
}

std::vector<std::pair<CTavroAnnotation*, int>> CLayerAnnotation::Selection() {
  std::vector<std::pair<CTavroAnnotation*, int>> kept;
  CTavroAnnotManager* manager = Manager();
  std::vector<void*> gone;
  POSITION pos = selection.GetStartPosition();
  while (pos) {
    void* key = nullptr;
    void* value = nullptr;
    selection.GetNextAssoc(pos, key, value);
    CTavroAnnotation* annot = static_cast<CTavroAnnotation*>(key);
    if (manager && manager->FindAnnot(IdOf(value)) == annot)
      kept.emplace_back(annot, IdOf(value));
    else
      gone.push_back(key);
  }
  for (void* key : gone) selection.RemoveKey(key);
  return kept;
}

bool CLayerAnnotation::IsSelected(CTavroAnnotation* annot) {
  for (const auto& entry : Selection())
    if (entry.first == annot) return true;
  return false;
}

CTavroAnnotation* CLayerAnnotation::GetFirstSelected() {
  const auto list = Selection();
  return list.empty() ? nullptr : list.front().first;
}

void CLayerAnnotation::Notify(WPARAM code, LPARAM value, bool post) {
  if (!bookView) return;
  if (post)
    bookView->Post(code, value);
  else
    bookView->Send(code, value);
}

// --- the base operations ---

int CLayerAnnotation::Attach(CPDFBook* newBook, CWnd* newHost) {
  CLayerBase::Attach(newBook, newHost);
  selection.RemoveAll();
  hoveredAnnot = nullptr;
  hoveredId = -1;
  annotsLoaded = 0;
  return 0;
}

void CLayerAnnotation::Reset() {
  selection.RemoveAll();
  hoveredAnnot = nullptr;
  hoveredId = -1;
  annotsLoaded = 0;
}

void CLayerAnnotation::Delete() {
  if (!HasDocument() || Selection().empty()) return;
  DrawSelectionNow();
  DeleteSelectedAnnots();
  selection.RemoveAll();
  if (host && host->m_hWnd) host->Invalidate(TRUE);
}

void CLayerAnnotation::Deselect() {
  if (Selection().empty()) return;
  DrawSelectionNow();
  selection.RemoveAll();
}

BOOL CLayerAnnotation::CanEdit(int operation) {
  if (operation != kLayerEditSelection || !HasDocument()) return FALSE;
  std::vector<kv::layers::SelectedFacts> facts;
  for (const auto& entry : Selection())
    facts.push_back(kv::layers::SelectedFacts{entry.first->type, entry.first->author, entry.first->flags});
  return kv::layers::CanEditHighlights(facts) ? TRUE : FALSE;
}

void CLayerAnnotation::SetVisible(int flag) {
  CLayerBase::SetVisible(flag);
  if (CTavroAnnotManager* manager = Manager()) manager->annotationsShown = flag ? 1 : 0;
}

int CLayerAnnotation::Enable(bool enable) { return CLayerBase::Enable(enable); }

int CLayerAnnotation::OnScrollBy(int, int, BOOL) { return 0; }

// --- painting ---

void CLayerAnnotation::Paint(CDC* dc) {
  if (!dc || !dc->m_hDC || !HasDocument() || book->IsTurningPage()) return;
  CTavroAnnotManager* manager = Manager();
  int first = 0, last = 0;
  book->GetVisiblePageRange(&first, &last);
  // The range is the layout's; a hostile one is cut to the document.
  if (first < 1) first = 1;
  if (last > book->GetPageCount()) last = book->GetPageCount();
  for (int page = first; page <= last; ++page)
    if (book->IsPageVisible(page)) manager->DrawPage(book, page, dc->m_hDC);
  DrawSelection(dc->m_hDC, 0, 0, nullptr);
}

HPEN CLayerAnnotation::CreateFramePen() {
  LOGBRUSH brush = {BS_HATCHED, RGB(0, 0, 0), HS_BDIAGONAL};
  return ::ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 3, &brush, 0, nullptr);
}

void CLayerAnnotation::DrawSelection(HDC dc, int dx, int dy, const RECT* rect) {
  if (!dc || !HasDocument()) return;
  const auto list = Selection();
  if (list.empty()) return;
  const int oldRop = ::SetROP2(dc, R2_XORPEN);
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  POINT oldOrigin = {0, 0};
  const bool moved = dx != 0 || dy != 0;
  if (moved) ::OffsetViewportOrgEx(dc, dx, dy, &oldOrigin);
  HPEN pen = CreateFramePen();
  HGDIOBJ oldPen = pen ? ::SelectObject(dc, pen) : nullptr;
  const int oldMode = ::SetBkMode(dc, OPAQUE);
  const COLORREF oldBack = ::SetBkColor(dc, kFrameBackground);
  for (const auto& entry : list)
    if (book->IsPageVisible(entry.first->page)) entry.first->DrawSelectionFrame(book, dc, rect);
  ::SetBkColor(dc, oldBack);
  ::SetBkMode(dc, oldMode);
  if (pen) {
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
  }
  ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
  HGDIOBJ framePen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
  for (const auto& entry : list) {
    CTavroAnnotation* annot = entry.first;
    if (!book->IsPageVisible(annot->page)) continue;
    if (annot->CanResize()) {
      RECT r;
      if (rect) {
        r = *rect;
      } else {
        double inner[4] = {0, 0, 0, 0};
        annot->GetInnerRect(inner);
        r = Normalized(book->PageToViewRect(annot->page, inner));
      }
      DrawRectHandles(dc, r.left, r.top, r.right, r.bottom);
    } else if (annot->IsLineShape()) {
      annot->DrawHandles(book, dc);
    }
  }
  ::SelectObject(dc, framePen);
  ::SelectObject(dc, oldBrush);
  ::SetROP2(dc, oldRop);
  if (moved) ::SetViewportOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
}

void CLayerAnnotation::DrawSelectionNow() {
  if (!host || !host->m_hWnd) return;
  HDC dc = ::GetDC(host->m_hWnd);
  if (!dc) return;
  DrawSelection(dc, 0, 0, nullptr);
  ::ReleaseDC(host->m_hWnd, dc);
}

// --- selecting ---

void CLayerAnnotation::SelectAnnot(CTavroAnnotation* annot) {
  CTavroAnnotManager* manager = Manager();
  if (!annot || !manager) return;
  const int id = manager->GetAnnotId(annot);
  void* value = nullptr;
  const bool selected = selection.Lookup(annot, value) != FALSE;
  switch (kv::layers::DecideSelect(selected, KeyDown(VK_CONTROL))) {
    case kv::layers::SelectStep::kKeep:
      return;
    case kv::layers::SelectStep::kRemove:
      selection.RemoveKey(annot);
      return;
    case kv::layers::SelectStep::kReplace:
      selection.RemoveAll();
      [[fallthrough]];
    case kv::layers::SelectStep::kAdd:
      selection.SetAt(annot, IdValue(id));
      Notify(kBookAnnotsChanged, (LPARAM)AnnotChangeValue(kv::layers::kAnnotSelected, id), true);
      return;
  }
}

void CLayerAnnotation::DropHiddenFromSelection() {
  CTavroAnnotManager* manager = Manager();
  if (!manager || !book) return;
  for (const auto& entry : Selection()) {
    CTavroAnnotation* annot = entry.first;
    if (!book->IsPageVisible(annot->page) || !manager->IsAnnotShown(annot, annot->page))
      selection.RemoveKey(annot);
  }
}

CTavroAnnotation* CLayerAnnotation::HitTestSelectionHandles(int* hit, int x, int y) {
  if (!HasDocument()) return nullptr;
  const auto list = Selection();
  for (const auto& entry : list) {
    CTavroAnnotation* annot = entry.first;
    if (!annot->CanResize() || !annot->IsResizable()) continue;
    double inner[4] = {0, 0, 0, 0};
    annot->GetInnerRect(inner);
    const int h = HitTestRectHandles(Normalized(book->PageToViewRect(annot->page, inner)), POINT{x, y});
    if (h >= 0 && h <= 7) {
      if (hit) *hit = h;
      return annot;
    }
  }
  for (const auto& entry : list) {
    CTavroAnnotation* annot = entry.first;
    if (!annot->IsLineShape() || !annot->IsResizable()) continue;
    const int h = annot->HitTest(book, x, y);
    if (h > 0x10000) {
      if (hit) *hit = h;
      return annot;
    }
  }
  return nullptr;
}

bool CLayerAnnotation::CanMoveSelection() {
  if (!HasDocument()) return false;
  const auto list = Selection();
  if (list.empty()) return false;
  for (const auto& entry : list)
    if (!entry.first->CanMove()) return false;
  return true;
}

// --- moving, resizing, deleting ---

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
    auto toPage = [&](int x, int y) {
      int onPage = page;
      return book->ViewToPagePoint(x, y, &onPage);
    };
    const kv::layers::PageOffset offset =
        kv::layers::ClampMoveOffset(annot->box, crop[2], crop[3], kv::layers::PageOffsetOfMove(toPage, dx, dy));
    if (!annot->MoveBy(offset.dx, offset.dy)) continue;
    annot->ReleaseAppearanceImage(book);
    ++moved;
    if (editor && annot->objNum > 0 && editor->LockPage(page) != -1) {
      const int index = editor->FindAnnotByRef(annot->objNum);
      if (index >= 0) editor->MoveAnnot(index, offset.dx, offset.dy);
      editor->UnlockPage();
    }
  }
  if (editor) book->FlushAnnotChanges();
  return moved;
}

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
  return Normalized(book->PageToViewRect(annot->page, r));
}

void CLayerAnnotation::ResizeWithHandle(CTavroAnnotation* annot, int id, int hit, POINT press) {
  bool found = false;
  const RECT start = ClientRectOf(annot, &found);
  CAnnotScaleTracker tracker(this, hit, start);
  const BOOL accepted = tracker.TrackRubberBand(host, CPoint(press.x, press.y), TRUE);
  tracker.EraseGhost();
  // A paint in the loop may have changed the annotations: the pressed one must still be there.
  if (!accepted || !tracker.started || !StillHeld(annot, id)) return;
  int page = annot->page;
  const PageRect converted = book->ViewToPageRect(tracker.current, &page);
  const double raw[4] = {converted.x0, converted.y0, converted.x1, converted.y1};
  double rect[4];
  if (!kv::layers::NormalizePageRect(raw, rect)) return;
  annot->SetInnerRect(rect[0], rect[1], rect[2], rect[3]);
  annot->ReleaseAppearanceImage(book);
  CPDFAnnotEditor* editor = Editor();
  if (found && editor && editor->LockPage(annot->page) != -1) {
    const int index = editor->FindAnnotByRef(annot->objNum);
    if (index >= 0 && editor->SetAnnotRect(index, true, rect[0], rect[1], rect[2], rect[3])) {
      double back[4];
      if (editor->GetAnnotRect(index, &back[0], &back[1], &back[2], &back[3], false))
        annot->SetBBox(back[0], back[1], back[2], back[3]);
    }
    editor->UnlockPage();
    book->FlushAnnotChanges();
  }
  Manager()->SetModified(true);
  Notify(kBookAnnotsChanged, (LPARAM)AnnotChangeValue(kv::layers::kAnnotReshaped, id), true);
  host->Invalidate(TRUE);
}

void CLayerAnnotation::EditLineEnd(CTavroAnnotation* annot, int id, int hit, POINT press) {
  auto* line = dynamic_cast<CTavroLineAnnot*>(annot);
  if (!line) return;
  const int end = hit - 0x10000;
  POINT a, b;
  float ends[4];
  LineEnds(book, line, &a, &b, ends);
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
  if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
  if (end == 1) {
    ends[0] = p.x;
    ends[1] = p.y;
  } else {
    ends[2] = p.x;
    ends[3] = p.y;
  }
  line->SetInnerRect(ends[0], ends[1], ends[2], ends[3]);
  line->ReleaseAppearanceImage(book);
  CPDFAnnotEditor* editor = Editor();
  if (editor && line->objNum > 0 && editor->LockPage(line->page) != -1) {
    const int index = editor->FindAnnotByRef(line->objNum);
    const double points[4] = {ends[0], ends[1], ends[2], ends[3]};
    if (index >= 0 && editor->SetPoints(index, points, 2, true) > 0) {
      double back[4];
      if (editor->GetAnnotRect(index, &back[0], &back[1], &back[2], &back[3], false))
        line->SetBBox(back[0], back[1], back[2], back[3]);
    }
    editor->UnlockPage();
    book->FlushAnnotChanges();
  }
  Manager()->SetModified(true);
  Notify(kBookAnnotsChanged, (LPARAM)AnnotChangeValue(kv::layers::kAnnotReshaped, id), true);
  host->Invalidate(TRUE);
}

void CLayerAnnotation::DeleteSelectedAnnots() {
  CTavroAnnotManager* manager = Manager();
  if (!HasDocument()) return;
  CPDFAnnotEditor* editor = Editor();
  BookTalkClient* talks = book->GetTalkClient();
  bool deleted = false;
  for (const auto& entry : Selection()) {
    CTavroAnnotation* annot = entry.first;
    const int id = entry.second;
    // The pointer may have gone with an earlier deletion's notice: check it again.
    if (manager->FindAnnot(id) != annot) continue;
    if (!annot->talkId.empty()) {
      if (talks) {
        if (BookTalk* talk = talks->FindTalk(annot->talkId.c_str()))
          if (talks->ForgetTalk(talk)) delete talk;
      }
      annot->SetTalkId(L"");
    }
    if (id < 0) continue;
    Notify(kBookAnnotsChanged, (LPARAM)AnnotChangeValue(kv::layers::kAnnotDeleted, id), false);
    if (manager->FindAnnot(id) != annot) continue;
    if (editor && annot->objNum > 0 && editor->LockPage(annot->page) != -1) {
      const int index = editor->FindAnnotByRef(annot->objNum);
      if (index >= 0) editor->DeleteAnnot(index);
      editor->UnlockPage();
    }
    if (hoveredAnnot == annot) hoveredAnnot = nullptr;
    selection.RemoveKey(annot);
    manager->RemoveAnnot(id, 0);
    annot->ReleaseAppearanceImage(book);
    delete annot;
    deleted = true;
  }
  selection.RemoveAll();
  if (!deleted) return;
  if (editor) book->FlushAnnotChanges();
  manager->SetModified(true);
  if (host && host->m_hWnd) host->Invalidate(TRUE);
  Notify(kBookAnnotsChanged, (LPARAM)AnnotChangeValue(kv::layers::kAnnotDeleted, -1), false);
}

void CLayerAnnotation::AnnounceProperties(CTavroAnnotation* annot) {
  if (!annot || !bookView) return;
  auto* freeText = dynamic_cast<CTavroFreeTextAnnot*>(annot);
  kv::layers::PropertyFacts facts;
  facts.type = annot->type;
  facts.textStyle = freeText && annot->HasTextStyle();
  facts.lineStyle = annot->HasLineStyle() != 0;
  facts.fillColor = annot->HasFillColor() != 0;
  for (int code : kv::layers::PropertyCodes(facts)) {
    CString text;
    switch (code) {
      case kv::layers::kPropTextColor:
        Notify(code, (LPARAM)freeText->textColor, false);
        break;
      case kv::layers::kPropFontSize:
        text.Format(L"%d pt", static_cast<int>(std::isfinite(freeText->fontSize) &&
                                                       std::fabs(freeText->fontSize) < 1e9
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
        Notify(code, annot->fillColor != -1 ? 1 : 0, false);
        break;
      default:
        break;
    }
  }
}

// --- input ---

BOOL CLayerAnnotation::OnLButtonDown(UINT, POINT point) {
  if (!book || !book->IsOpen()) return TRUE;
  if (!Manager() || !host || !host->m_hWnd) return FALSE;
  const POINT origin = bookView ? bookView->GetOrigin() : POINT{0, 0};
  const int x = point.x + origin.x, y = point.y + origin.y;
  const bool handTool = bookView && bookView->GetLastToolCommand() == kToolHand;

  int hit = -1;
  if (CTavroAnnotation* annot = HitTestSelectionHandles(&hit, x, y)) {
    if (!handTool) return FALSE;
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
  if (!annot) {
    if (Selection().empty()) return FALSE;
    selection.RemoveAll();
    host->Invalidate(FALSE);
    CString empty;
    Notify(kv::layers::kPropCleared, (LPARAM)&empty, false);
    return FALSE;
  }
  if (!handTool) host->SendMessage(WM_COMMAND, kToolHand, 0);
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
    if (accepted && tracker.started) {
      if (MoveSelectionBy(tracker.offset.x, tracker.offset.y) > 0) {
        Manager()->SetModified(true);
        Notify(kBookAnnotsChanged, (LPARAM)AnnotChangeValue(kv::layers::kAnnotReshaped, -1), true);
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
    case 2:
      return FALSE;
    case 1:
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
  auto* annot = dynamic_cast<CTavroAnnotation*>(book->FindAnnotationAt(point.x + origin.x, point.y + origin.y));
  if (!annot) return FALSE;
  const kv::layers::DoubleClickNotice notice = kv::layers::DoubleClickOf(
      annot->type, annot->toggleLayer || annot->dragDrop, Manager()->GetAnnotId(annot), annot->objNum);
  if (notice.code) Notify(notice.code, (LPARAM)notice.value, true);
  return TRUE;
}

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
    info->uFlags = (info->uFlags & ~TTF_IDISHWND) | 0x80;
    const CString caption = annot->GetCaption();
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

BOOL CLayerAnnotation::OnKeyDown(UINT key, UINT, UINT) {
  if (!HasDocument()) return FALSE;
  kv::layers::Point step;
  if (!kv::layers::NudgeOffset(key, KeyDown(VK_SHIFT), &step)) return FALSE;
  if (!CanMoveSelection()) return FALSE;
  if (MoveSelectionBy(step.x, step.y) > 0) {
    Manager()->SetModified(true);
    Notify(kBookAnnotsChanged, (LPARAM)AnnotChangeValue(kv::layers::kAnnotReshaped, -1), true);
    if (host && host->m_hWnd) host->Invalidate(TRUE);
  }
  return TRUE;
}

HCURSOR CLayerAnnotation::LoadLayerCursor(int id) { return CToolBase::LoadToolCursor(static_cast<UINT>(id)); }
