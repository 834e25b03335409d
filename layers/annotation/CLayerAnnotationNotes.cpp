// Pop-up notes: one note at a time is a live window in which the user types, every other open
// note is a snapshot drawn with the annotations. Opening and closing keep the PDF's pop-up
// annotation (/Popup with its /Open flag) in step and store the annotation into its talk.
#include <windows.h>

#include <algorithm>
#include <cstdint>

#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "layers/annotation/CLayerAnnotation.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CWnd.h"
#include "talk/CTalk.h"
#include "talk/CTalkClient.h"

namespace {

// The stand-in note window where the program has no note dialog: an edit box of the note's
// text beside the annotation, 200 x 120 pixels unless the annotation keeps a size.
class StandInNoteWindow : public AnnotNoteWindow {
public:
  StandInNoteWindow(CTavroAnnotation* annot) : annot(annot) {}
  ~StandInNoteWindow() override { Destroy(); }
  bool Create(CWnd* hostWnd) override {
    // Without a host window creation fails, and the callers then delete this object.
    host = hostWnd && hostWnd->m_hWnd ? hostWnd->m_hWnd : nullptr;
    if (!host) return false;
    // Created without WS_VISIBLE, so that it can be placed before Show. TakeSnapshot relies on
    // this too, since it never shows the window.
    window = ::CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", annot->contents.c_str(),
                               WS_CHILD | WS_BORDER | ES_MULTILINE | ES_AUTOVSCROLL | WS_VSCROLL, 0, 0, 200,
                               120, host, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (window) ::SendMessageW(window, WM_SETFONT, (WPARAM)::GetStockObject(DEFAULT_GUI_FONT), TRUE);
    return window != nullptr;
  }
  void PlaceOnPage(CPDFBook* book) override {
    if (!window) return;
    // A place is worked out just for a note without a kept size. It is then stored in the
    // annotation, so later calls go straight to the move below.
    if (annot->popupWidth <= 0 || annot->popupHeight <= 0) {
      // Beside the annotation's right edge, its top level with the annotation's top, kept on
      // the page: on the annotation's left where the page ends first.
      annot->popupWidth = 200;
      annot->popupHeight = 120;
      // The box corners may come in either order. Page coordinates grow upwards, so the larger y
      // is the top edge.
      POINT at = book->PageToViewPoint(annot->page, (float)std::max(annot->box[0], annot->box[2]),
                                       (float)std::max(annot->box[1], annot->box[3]));
      double crop[4] = {0, 0, 0, 0};
      // Without a crop box the note keeps the place beside the annotation, even if it runs off the
      // page.
      if (book->GetPageCropBox(annot->page, crop)) {
        const RECT page = book->PageToViewRect(annot->page, crop);
        const LONG right = std::max(page.left, page.right), bottom = std::max(page.top, page.bottom);
        // With the page ending at 600 and the note starting at 500, 500 + 200 is too far. If the
        // annotation's left edge is at 450, the note starts at 250 instead, but never left of the
        // page.
        if (at.x + annot->popupWidth > right) {
          const POINT left =
              book->PageToViewPoint(annot->page, (float)std::min(annot->box[0], annot->box[2]), 0);
          at.x = std::max<LONG>(std::min(page.left, page.right), left.x - annot->popupWidth);
        }
        // With the page bottom at 800 and the note's top at 750, 750 + 120 is too low, so the top
        // moves up to 680, though not above the page's top.
        if (at.y + annot->popupHeight > bottom)
          at.y = std::max<LONG>(std::min(page.top, page.bottom), bottom - annot->popupHeight);
      }
      int onPage = annot->page;
      // The corner is kept as a page point, so that it can be converted again after the view has
      // changed.
      const PagePoint corner = book->ViewToPagePoint(at.x, at.y, &onPage);
      annot->popupLeft = corner.x;
      annot->popupTop = corner.y;
    }
    // The move does not repaint; EditPopupNote and TakeSnapshot invalidate the note's area
    // themselves.
    POINT at = book->PageToViewPoint(annot->page, (float)annot->popupLeft, (float)annot->popupTop);
    ::MoveWindow(window, at.x, at.y, annot->popupWidth, annot->popupHeight, FALSE);
  }
  void Show() override {
    if (!window) return;
    ::ShowWindow(window, SW_SHOW);
    ::SetFocus(window);
    // Typing goes on after the note's text.
    ::SendMessageW(window, EM_SETSEL, (WPARAM)-1, (LPARAM)-1);
  }
  HWND Window() override { return window; }
  // The note as it stands over the page: its text on a pale yellow card with a thin frame.
  HBITMAP CaptureSnapshot() override {
    // The card is drawn from the annotation's contents and size, not from the window, so the
    // window need not be visible. Sizes below 1 are raised to 1.
    const int w = std::max(1, annot->popupWidth), h = std::max(1, annot->popupHeight);
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, w, h);
    ::ReleaseDC(nullptr, screen);
    // Either object may have failed alone, so each is released separately. A null result means
    // there is no snapshot.
    if (!memory || !bitmap) {
      if (bitmap) ::DeleteObject(bitmap);
      if (memory) ::DeleteDC(memory);
      return nullptr;
    }
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    RECT r = {0, 0, w, h};
    HBRUSH card = ::CreateSolidBrush(RGB(255, 252, 214));
    ::FillRect(memory, &r, card);
    ::DeleteObject(card);
    ::FrameRect(memory, &r, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
    // The previous font and bitmap are selected back before the DC is deleted, since the bitmap
    // has to leave the DC before others can use it.
    HGDIOBJ font = ::SelectObject(memory, ::GetStockObject(DEFAULT_GUI_FONT));
    ::SetBkMode(memory, TRANSPARENT);
    ::SetTextColor(memory, RGB(0, 0, 0));
    // The margins are 4 pixels at the sides and 3 above and below: a 200 x 120 card has its text
    // between (4, 3) and (196, 117).
    RECT text = {4, 3, w - 4, h - 3};
    ::DrawTextW(memory, annot->contents.c_str(), static_cast<int>(annot->contents.size()), &text,
                DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    ::SelectObject(memory, font);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    // The bitmap is not deleted here; the caller takes it over, as TakeSnapshot does by handing it
    // to SetPopupSnapshot.
    return bitmap;
  }
  // The typed text into the annotation and, when it changed, its PDF annotation.
  void SaveToAnnotation(CPDFBook* book) override {
    if (!window) return;
    const int length = ::GetWindowTextLengthW(window);
    // One extra character makes room for the terminator that GetWindowTextW writes: a length of 5
    // needs 6, and the resize below cuts it back to 5.
    std::wstring text(static_cast<size_t>(std::max(0, length)) + 1, L'\0');
    ::GetWindowTextW(window, text.data(), length + 1);
    text.resize(static_cast<size_t>(std::max(0, length)));
    // Unchanged text leaves early, so opening and closing a note without typing does not mark the
    // document modified.
    if (text == annot->contents) return;
    annot->SetContents(text.c_str());
    auto* editor = book ? dynamic_cast<CPDFAnnotEditor*>(book->annotEditor) : nullptr;
    auto* manager = book ? dynamic_cast<CTavroAnnotManager*>(book->annotManager) : nullptr;
    // An annotation without a positive object number has nothing to update in the PDF. UnlockPage
    // runs only after a lock that succeeded, and the flush follows once the page is released.
    if (editor && annot->objNum > 0 && editor->LockPage(annot->page) != -1) {
      const int index = editor->FindAnnotByRef(annot->objNum);
      if (index >= 0) editor->SetAnnotContents(index, text.c_str());
      editor->UnlockPage();
      book->FlushAnnotChanges();
    }
    if (!manager) return;
    manager->SetModified(true);
    // The value joins 0x30000000 with the low 24 bits of the annotation's id: id 5 gives
    // 0x30000005.
    if (CPDFBookView* view = book->GetBookView())
      view->Post(kBookAnnotsChanged,
                 (LPARAM)(0x30000000u | (static_cast<uint32_t>(manager->GetAnnotId(annot)) & 0xFFFFFFu)));
  }
  void Destroy() override {
    // The window may already be gone with its parent, hence the IsWindow test. Clearing the handle
    // lets the destructor call this again after an explicit Destroy.
    if (window && ::IsWindow(window)) ::DestroyWindow(window);
    window = nullptr;
  }

private:
  // Not owned. It may be deleted while the note is open, so EndPopupNoteEdit checks that it is
  // still held before SaveToAnnotation runs.
  CTavroAnnotation* annot;
  HWND host = nullptr;
  HWND window = nullptr;
};

AnnotNoteWindow* MakeStandIn(CTavroAnnotation* annot, CPDFBook*, const CString&) {
  return new StandInNoteWindow(annot);
}

// Never null, because the setter below replaces a null maker with MakeStandIn; callers use it
// unchecked.
AnnotNoteWindowMaker gNoteMaker = MakeStandIn;

// The window's rectangle in the host's client coordinates, converted as two points. It is empty
// when either window is missing, and has to be read before the window is destroyed.
RECT ChildRect(HWND window, HWND host) {
  RECT r = {0, 0, 0, 0};
  if (!window || !host) return r;
  ::GetWindowRect(window, &r);
  ::MapWindowPoints(nullptr, host, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

void SetAnnotNoteWindowMaker(AnnotNoteWindowMaker maker) { gNoteMaker = maker ? maker : MakeStandIn; }

CTalkClient* CLayerAnnotation::TalkClient() {
  return book ? dynamic_cast<CTalkClient*>(book->GetTalkClient()) : nullptr;
}

// Makes the note the one live window and returns 1, or 0 if it could not. In popupShown, -1 stands
// for the live window, 1 for open as a snapshot and 0 for closed. Neither the PDF's open flag nor
// the talk is written here.
int CLayerAnnotation::EditPopupNote(CTavroAnnotation* annot) {
  if (!book || !annot || !host || !host->m_hWnd) return 0;
  // Comes before the popupShown test: if this same note is the live one, closing it sets the value
  // back to 1 and it can be opened again.
  EndPopupNoteEdit();
  if (annot->popupShown < 0) return 0;
  AnnotNoteWindow* window = gNoteMaker(annot, book, CString(annot->talkId.c_str()));
  if (!window) return 0;
  if (!window->Create(host)) {
    delete window;
    return 0;
  }
  window->PlaceOnPage(book);
  window->Show();
  // Below zero, so PrepareOpenNotes passes over it while the real window is on screen.
  annot->popupShown = -1;
  const RECT r = ChildRect(window->Window(), host->m_hWnd);
  ::InvalidateRect(host->m_hWnd, &r, TRUE);
  popupNoteWnd = window;
  popupNoteAnnot = annot;
  // Kept beside the pointer so that StillHeld can tell later whether the annotation still exists.
  popupNoteId = Manager() ? Manager()->GetAnnotId(annot) : -1;
  return 1;
}

// Takes the live note down and leaves it open as a snapshot note. The result is 0 in every case,
// so it tells callers nothing.
int CLayerAnnotation::EndPopupNoteEdit() {
  if (!book || !popupNoteWnd) return 0;
  AnnotNoteWindow* window = popupNoteWnd;
  CTavroAnnotation* annot = popupNoteAnnot;
  const int id = popupNoteId;
  // The members are cleared before the focus moves and the window goes: both can send messages
  // that lead back here, and a nested call then finds nothing to close.
  popupNoteWnd = nullptr;
  popupNoteAnnot = nullptr;
  popupNoteId = -1;
  HWND hostWnd = host ? host->m_hWnd : nullptr;
  HWND live = window->Window();
  if (live && hostWnd) {
    HWND focus = ::GetFocus();
    // The focus moves to the host only if it was inside the note; focus held elsewhere is not
    // taken away.
    if (focus && (focus == live || ::IsChild(live, focus))) ::SetFocus(hostWnd);
  }
  // The note's annotation may have gone meanwhile (a deletion or a reload elsewhere): only one
  // the manager still holds is touched.
  const bool held = StillHeld(annot, id);
  // Read while the window still exists; the repaint after its destruction needs it.
  RECT r = ChildRect(live, hostWnd);
  if (held) {
    annot->popupShown = 1;
    window->SaveToAnnotation(book);
  }
  window->Destroy();
  delete window;
  // The area is widened by 4 pixels on each side: (10, 10, 210, 130) becomes (6, 6, 214, 134).
  if (hostWnd) {
    ::InflateRect(&r, 4, 4);
    ::InvalidateRect(hostWnd, &r, TRUE);
  }
  return 0;
}

// Only the corner is converted from page coordinates; width and height are used as pixels. Missing
// size, book, host or view gives an empty rectangle.
RECT CLayerAnnotation::GetPopupSnapshotRect(CTavroAnnotation* annot) {
  RECT r = {0, 0, 0, 0};
  if (!annot || annot->popupWidth <= 0 || annot->popupHeight <= 0 || !book || !host || !bookView) return r;
  const POINT at = book->PageToViewPoint(annot->page, (float)annot->popupLeft, (float)annot->popupTop);
  const POINT origin = bookView->GetOrigin();
  const int x = at.x - origin.x, y = at.y - origin.y;
  return RECT{x, y, x + annot->popupWidth, y + annot->popupHeight};
}

namespace {

// The note's open flag into the PDF: on its pop-up annotation, or a new pop-up where it has none.
void WriteOpenFlag(CPDFAnnotEditor* editor, CTavroAnnotation* annot, int open) {
  if (!editor || annot->objNum <= 0 || editor->LockPage(annot->page) == -1) return;
  const int index = editor->FindAnnotByRef(annot->objNum);
  if (index >= 0) {
    const int popup = editor->GetPopupRef(index);
    // A pop-up reference may exist without being found on the locked page; that case gets a new
    // pop-up as well.
    const int popupIndex = popup > 0 ? editor->FindAnnotByRef(popup) : -1;
    if (popupIndex >= 0) {
      editor->SetAnnotBool(popupIndex, "Open", open != 0);
    } else {
      const double x = annot->popupLeft, y = annot->popupTop;
      // The stored top is the upper edge and page y grows upwards, so the bottom is top minus
      // height: left 100, top 700 and size 200 x 120 give 100, 580, 300, 700.
      editor->CreatePopup(index, open, x, y - annot->popupHeight, x + annot->popupWidth, y);
    }
  }
  editor->UnlockPage();
}

}  // namespace

void CLayerAnnotation::TakeSnapshot(CTavroAnnotation* annot) {
  // Making and destroying the window moves the focus: it is put back.
  HWND focus = ::GetFocus();
  // A window is built just to be drawn: it is created and placed but not shown, and it does not
  // become the layer's live note.
  AnnotNoteWindow* window = gNoteMaker(annot, book, CString(annot->talkId.c_str()));
  if (window && window->Create(host)) {
    window->PlaceOnPage(book);
    annot->SetPopupSnapshot(window->CaptureSnapshot());
    const RECT r = ChildRect(window->Window(), host->m_hWnd);
    window->Destroy();
    ::InvalidateRect(host->m_hWnd, &r, TRUE);
  }
  // Also covers a window whose Create failed, and a null from the maker, for which delete does
  // nothing.
  delete window;
  if (focus && ::IsWindow(focus)) ::SetFocus(focus);
}

// Records a change between open and closed in the PDF and in the talk, then marks the document's
// annotations modified. Both callers have already checked the annotation and the manager, which
// are used unchecked here.
int CLayerAnnotation::NoteOpenChanged(CTavroAnnotation* annot, int open) {
  WriteOpenFlag(Editor(), annot, open);
  if (CTalkClient* talks = TalkClient(); talks && !annot->talkId.empty())
    if (CTalk* talk = talks->FindTalk(annot->talkId.c_str()))
      if (talk->SetAppearance(annot->page, annot->ToXmlString())) talks->modified = TRUE;
  Manager()->SetModified(true);
  Notify(kBookAnnotsChanged, 0x00FFFFFF, true);
  return 1;
}

// Returns 1 only when a closed note becomes open. One that is already open gets its snapshot
// renewed or repainted and returns 0, without another write to the PDF.
int CLayerAnnotation::OpenPopupNote(CTavroAnnotation* annot) {
  CTavroAnnotManager* manager = Manager();
  if (!book || !annot || !manager) return 0;
  EndPopupNoteEdit();
  // Notes on hidden pages get no snapshot now; PrepareOpenNotes makes it once the page is visible.
  if (book->IsPageVisible(annot->page) && manager->IsAnnotShown(annot, annot->page) && host && host->m_hWnd) {
    if (annot->GetPopupSnapshot()) {
      const RECT r = GetPopupSnapshotRect(annot);
      ::InvalidateRect(host->m_hWnd, &r, TRUE);
    } else {
      TakeSnapshot(annot);
    }
  }
  // Read after EndPopupNoteEdit, which may have changed this note from -1 to 1. Both count as
  // open, so neither writes the flag again.
  const int old = annot->popupShown;
  annot->popupShown = 1;
  if (old != 0) return 0;
  return NoteOpenChanged(annot, 1);
}

int CLayerAnnotation::ClosePopupNote(CTavroAnnotation* annot) {
  CTavroAnnotManager* manager = Manager();
  if (!book || !annot || !manager) return 0;
  if (annot->popupShown < 0) {
    // Stores the typed text and sets popupShown to 1; the assignment of 0 further down has to come
    // after it.
    EndPopupNoteEdit();
    annot->SetPopupSnapshot(nullptr);
  } else if (annot->popupShown > 0) {
    annot->SetPopupSnapshot(nullptr);
    if (book->IsPageVisible(annot->page) && manager->IsAnnotShown(annot, annot->page) && host &&
        host->m_hWnd) {
      // The rectangle comes from the annotation's place and size, so it is still valid after the
      // snapshot has been dropped.
      const RECT r = GetPopupSnapshotRect(annot);
      ::InvalidateRect(host->m_hWnd, &r, TRUE);
    }
  } else {
    return 0;
  }
  annot->popupShown = 0;
  return NoteOpenChanged(annot, 0);
}

// Dropping the snapshot first makes OpenPopupNote draw a fresh one instead of repainting the old.
// A live or closed note loses its snapshot and returns 0.
int CLayerAnnotation::RefreshPopupNote(CTavroAnnotation* annot) {
  if (!book || !annot) return 0;
  annot->SetPopupSnapshot(nullptr);
  if (annot->popupShown > 0) {
    OpenPopupNote(annot);
    return 1;
  }
  return 0;
}

// Keeps bitmaps just for open notes that can be seen: those out of view drop theirs, those in view
// get one if it is missing. Pages count from 1, annotations on a page from 0.
void CLayerAnnotation::PrepareOpenNotes() {
  CTavroAnnotManager* manager = Manager();
  if (!HasDocument()) return;
  for (int page = 1; page <= book->GetPageCount(); ++page) {
    const bool shown = book->IsPageVisible(page);
    for (int i = 0; i < manager->GetAnnotCount(page); ++i) {
      CTavroAnnotation* annot = manager->GetAnnot(i, page);
      // Skips closed notes (0) and the live one (-1).
      if (!annot || annot->popupShown <= 0) continue;
      if (!shown || !manager->IsAnnotShown(annot, page))
        annot->SetPopupSnapshot(nullptr);
      else if (!annot->GetPopupSnapshot() && host && host->m_hWnd)
        TakeSnapshot(annot);
    }
  }
}

// --- the note commands ---

void CLayerAnnotation::OnOpenNotes() {
  if (!HasDocument()) return;
  CTavroAnnotation* last = nullptr;
  for (const auto& entry : Selection()) {
    OpenPopupNote(entry.first);
    last = entry.first;
  }
  // Opening a note ends any live edit, so the last one is made live after the loop. Its pointer is
  // checked against the selection again before it is used.
  if (last && IsSelected(last)) EditPopupNote(last);
}

void CLayerAnnotation::OnCloseNotes() {
  if (!HasDocument()) return;
  for (const auto& entry : Selection()) ClosePopupNote(entry.first);
}

void CLayerAnnotation::OnUpdateSelectionNotes(CCmdUI* ui) {
  ui->Enable(book && book->IsOpen() && !Selection().empty());
}

// Goes through OpenPopupNote for each annotation, whatever its type, so an edit in progress ends
// and the note stays open as a snapshot.
void CLayerAnnotation::OnOpenAllNotes() {
  CTavroAnnotManager* manager = Manager();
  if (!HasDocument()) return;
  for (int page = 1; page <= book->GetPageCount(); ++page)
    for (int i = 0; i < manager->GetAnnotCount(page); ++i)
      if (CTavroAnnotation* annot = manager->GetAnnot(i, page)) OpenPopupNote(annot);
}

// Notes already closed return early from ClosePopupNote, so they cause no PDF write and no notice.
void CLayerAnnotation::OnCloseAllNotes() {
  CTavroAnnotManager* manager = Manager();
  if (!HasDocument()) return;
  for (int page = 1; page <= book->GetPageCount(); ++page)
    for (int i = 0; i < manager->GetAnnotCount(page); ++i)
      if (CTavroAnnotation* annot = manager->GetAnnot(i, page)) ClosePopupNote(annot);
}

void CLayerAnnotation::OnUpdateDocumentOpen(CCmdUI* ui) { ui->Enable(book && book->IsOpen()); }
