/*
 * Keeps the selected annotations in a map from pointer to id and shows them as XOR frames and
 * handles over the pages. Most readers of the map go through Selection(), which first drops
 * entries the manager no longer holds. Taking the frames off means drawing them once more, so this
 * must happen while the map and the annotations are still unchanged. Selecting draws nothing
 * itself; it posts a notice to the book's view.
 */
#include "layers/annotation/CLayerAnnotation.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "annotations/AnnotTextUtils.h"
#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/CToolBase.h"
#include "layers/rules/AnnotEditRules.h"
#include "layers/textbox/TB_Edit.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CWnd.h"

// The layer's selection and its drawing, the base operations and painting; its edits are in
// CLayerAnnotationEdit.cpp, its input in CLayerAnnotationInput.cpp.

namespace {

// The map holds untyped pointers, so the id is stored as a pointer value; intptr_t matches the
// pointer's width.
void* IdValue(int id) { return reinterpret_cast<void*>(static_cast<intptr_t>(id)); }
int IdOf(void* value) { return static_cast<int>(reinterpret_cast<intptr_t>(value)); }

}  // namespace

CLayerAnnotation::CLayerAnnotation(CPDFBook* book, CWnd* host)
    : CLayerBase(L"ANNOTATION", book, host), selection(10) {
  selection.InitHashTable(10);
}

CLayerAnnotation::~CLayerAnnotation() {
  EndPopupNoteEdit();
  if (textBoxEditor) {
    // The window may be gone while its object remains, so it is destroyed only if it still exists;
    // the object is deleted either way.
    if (textBoxEditor->m_hWnd && ::IsWindow(textBoxEditor->m_hWnd)) textBoxEditor->DestroyWindow();
    delete textBoxEditor;
  }
}

// --- what the layer reaches ---

CTavroAnnotManager* CLayerAnnotation::Manager() {
  // The cast gives null when the book has a manager of another type, so callers test the result.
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

// Lost keys are gathered during the walk and removed after it, because removing an entry could
// invalidate the walk's position. Without a manager every entry counts as lost and the map ends up
// empty. The result is a copy, so callers may change the map while they go through it.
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

// First in the map's hash order, which need not be the one selected first.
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
  // The note is ended while the layer still has its old book and host.
  EndPopupNoteEdit();
  CLayerBase::Attach(newBook, newHost);
  activeEditor = nullptr;
  selection.RemoveAll();
  hoveredAnnot = nullptr;
  hoveredId = -1;
  annotsLoaded = 0;
  return 0;
}

void CLayerAnnotation::Reset() {
  EndPopupNoteEdit();
  // The editor is only hidden and its text is not committed; the object stays in textBoxEditor for
  // the destructor to delete.
  if (activeEditor && activeEditor->m_hWnd) ::ShowWindow(activeEditor->m_hWnd, SW_HIDE);
  activeEditor = nullptr;
  selection.RemoveAll();
  hoveredAnnot = nullptr;
  hoveredId = -1;
  annotsLoaded = 0;
}

void CLayerAnnotation::Delete() {
  if (!HasDocument() || Selection().empty()) return;
  // The frames come off first: once the annotations are deleted, their places can no longer be
  // worked out.
  DrawSelectionNow();
  DeleteSelectedAnnots();
  selection.RemoveAll();
  if (host && host->m_hWnd) host->Invalidate(TRUE);
}

void CLayerAnnotation::Deselect() {
  EndPopupNoteEdit();
  if (activeEditor) {
    // A typewriter whose stored text is still empty goes, whatever was typed; any other edit
    // ends without storing the typed text.
    const auto selected = Selection();
    CTavroAnnotation* edited = selected.size() == 1 ? selected.front().first : nullptr;
    if (edited && edited->IsTypewriter() && edited->contents.empty()) {
      TB_Edit* edit = activeEditor;
      // Cleared before hiding, so that code run by messages from the hiding finds no edit in
      // progress.
      activeEditor = nullptr;
      ::ShowWindow(edit->m_hWnd, SW_HIDE);
      DeleteSelectedAnnots();
      ClearSelection();
      return;
    }
    CloseTextBoxEditor();
  }
  if (Selection().empty()) return;
  DrawSelectionNow();
  selection.RemoveAll();
}

// Only kLayerEditSelection can give TRUE. The rule sees copies of each annotation's type, author
// and flags, not the annotation itself.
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

int CLayerAnnotation::Enable(bool enable) {
  if (!enable) {
    EndPopupNoteEdit();
    if (activeEditor) {
      // Disabling keeps the typed text, unlike Deselect, so the commit must come before the close.
      CommitTextBoxEdit();
      CloseTextBoxEditor();
    }
  }
  return CLayerBase::Enable(enable);
}

int CLayerAnnotation::OnScrollBy(int, int, BOOL) { return 0; }

// --- painting ---

void CLayerAnnotation::Paint(CDC* dc) {
  if (!dc || !dc->m_hDC || !HasDocument() || book->IsTurningPage()) return;
  CTavroAnnotManager* manager = Manager();
  int first = 0, last = 0;
  book->GetVisiblePageRange(&first, &last);
  // The range is the layout's; a hostile one is cut to the document.
  if (first < 1) first = 1;
  // In a document of 10 pages a range of 0 to 12 becomes 1 to 10; with no pages last is 0 and the
  // loop does not run.
  if (last > book->GetPageCount()) last = book->GetPageCount();
  for (int page = first; page <= last; ++page)
    if (book->IsPageVisible(page)) manager->DrawPage(book, page, dc->m_hDC);
  // While a text box is edited its frame follows the typed text in place of the selection.
  if (activeEditor) {
    DrawTextBoxFrame(dc->m_hDC);
    return;
  }
  DrawSelection(dc->m_hDC, 0, 0, nullptr);
}

HPEN CLayerAnnotation::CreateFramePen() {
  // Only a geometric pen takes a hatch from a brush. The gaps between the hatch lines get the
  // background colour when the mode is OPAQUE, which is why DrawSelection sets both. The caller
  // deletes the pen.
  LOGBRUSH brush = {BS_HATCHED, RGB(0, 0, 0), HS_BDIAGONAL};
  return ::ExtCreatePen(PS_GEOMETRIC | PS_SOLID, 3, &brush, 0, nullptr);
}

// Two passes over one list: hatched frames without filling, then handles filled without an
// outline. Annotations on pages out of view are skipped in both. The device context's settings are
// put back at the end, as the caller may go on drawing with it.
void CLayerAnnotation::DrawSelection(HDC dc, int dx, int dy, const RECT* rect) {
  if (!dc || !HasDocument()) return;
  const auto list = Selection();
  if (list.empty()) return;
  const int oldRop = ::SetROP2(dc, R2_XORPEN);
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
  POINT oldOrigin = {0, 0};
  const bool moved = dx != 0 || dy != 0;
  // Shifting the viewport moves frames and handles together, so the annotations' own coordinates
  // stay untouched during a move.
  if (moved) ::OffsetViewportOrgEx(dc, dx, dy, &oldOrigin);
  HPEN pen = CreateFramePen();
  HGDIOBJ oldPen = pen ? ::SelectObject(dc, pen) : nullptr;
  const int oldMode = ::SetBkMode(dc, OPAQUE);
  const COLORREF oldBack = ::SetBkColor(dc, kFrameBackground);
  for (const auto& entry : list)
    if (book->IsPageVisible(entry.first->page)) entry.first->DrawSelectionFrame(book, dc, rect);
  ::SetBkColor(dc, oldBack);
  ::SetBkMode(dc, oldMode);
  // GDI cannot delete a pen that is still selected, so the old one goes back first.
  if (pen) {
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
  }
  ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
  // White under XOR inverts the pixels below, so a second drawing restores them.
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
        // PDF y grows upwards and client y downwards, so the converted edges may arrive swapped.
        r = NormalizedRect(book->PageToViewRect(annot->page, inner));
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
  switch (kv::layers::DecideSelect(selected, KeyHeld(VK_CONTROL))) {
    case kv::layers::SelectStep::kKeep:
      return;
    case kv::layers::SelectStep::kRemove:
      selection.RemoveKey(annot);
      return;
    // Replacing is emptying and then adding, so both share the notice below; keeping and removing
    // send none.
    case kv::layers::SelectStep::kReplace:
      selection.RemoveAll();
      [[fallthrough]];
    case kv::layers::SelectStep::kAdd:
      selection.SetAt(annot, IdValue(id));
      Notify(kBookAnnotsChanged, (LPARAM)kv::layers::AnnotChangeValue(kv::layers::kAnnotSelected, id), true);
      return;
  }
}

void CLayerAnnotation::DropHiddenFromSelection() {
  CTavroAnnotManager* manager = Manager();
  if (!manager || !book) return;
  // Selection() returns a copy, so keys can be removed inside this loop. Nothing is redrawn here.
  for (const auto& entry : Selection()) {
    CTavroAnnotation* annot = entry.first;
    if (!book->IsPageVisible(annot->page) || !manager->IsAnnotShown(annot, annot->page))
      selection.RemoveKey(annot);
  }
}

// Rectangle handles of the whole selection are tried before line ends, so a handle wins where both
// lie under the point. When nothing is hit, the caller's hit value stays unchanged.
CTavroAnnotation* CLayerAnnotation::HitTestSelectionHandles(int* hit, int x, int y) {
  if (!HasDocument()) return nullptr;
  const auto list = Selection();
  for (const auto& entry : list) {
    CTavroAnnotation* annot = entry.first;
    if (!annot->CanResize() || !annot->IsResizable()) continue;
    double inner[4] = {0, 0, 0, 0};
    annot->GetInnerRect(inner);
    const int h = HitTestRectHandles(NormalizedRect(book->PageToViewRect(annot->page, inner)), POINT{x, y});
    if (h >= 0 && h <= 7) {
      if (hit) *hit = h;
      return annot;
    }
  }
  for (const auto& entry : list) {
    CTavroAnnotation* annot = entry.first;
    if (!annot->IsLineShape() || !annot->IsResizable()) continue;
    const int h = annot->HitTest(book, x, y);
    // Line ends answer 0x10001 or 0x10002; a smaller value is no line end and the search goes on.
    if (h > 0x10000) {
      if (hit) *hit = h;
      return annot;
    }
  }
  return nullptr;
}

// One annotation that cannot move is enough for false, and so is an empty selection.
bool CLayerAnnotation::CanMoveSelection() {
  if (!HasDocument()) return false;
  const auto list = Selection();
  if (list.empty()) return false;
  for (const auto& entry : list)
    if (!entry.first->CanMove()) return false;
  return true;
}

HCURSOR CLayerAnnotation::LoadLayerCursor(int id) { return CToolBase::LoadToolCursor(static_cast<UINT>(id)); }

// The high bit means the key is down; the low bit is only the toggle state, as for Caps Lock.
bool CLayerAnnotation::KeyHeld(int key) { return (::GetKeyState(key) & 0x8000) != 0; }

RECT CLayerAnnotation::NormalizedRect(RECT r) {
  // A rectangle with top 300 and bottom 120 comes back with top 120 and bottom 300; hit tests and
  // handles rely on this order.
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}
