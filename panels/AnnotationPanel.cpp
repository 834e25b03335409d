/*
 * Connects two windows to the interfaces that drive them: the annotation list to the panel host,
 * and the pop-up note dialog to the page view's annotation layer. Each wrapper forwards calls once
 * its window exists and ignores them, or answers null, false or nothing, before that. The list
 * wrapper tests the inherited created flag, the note wrapper tests its note pointer and window
 * handle. The layer creates note windows through the maker function that
 * InstallAnnotationNoteWindow registers.
 */
#include "panels/AnnotationPanel.h"

#include "annotations/CTavroAnnotation.h"
#include "book/CPDFBookView.h"
#include "layers/annotation/CLayerAnnotation.h"
#include "panels/CAnnotationViewEx.h"
#include "panels/FloatingPanel.h"
#include "panels/PanelsResource.h"
#include "panels/dialogs/CPopupNoteDlg.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWinApp.h"

namespace {

class AnnotationPanel : public FloatingPanel<CAnnotationViewEx> {
public:
  explicit AnnotationPanel(CWnd* frame) : FloatingPanel(new CAnnotationViewEx(frame)) {
    Make(IDD_ANNOTATION_VIEW_READER, frame, L"CAnnotationViewEx-Saved-Position");
  }
  void Bind(CPDFBook* book) override {
    if (created) view->SetBook(book);
  }
  void OnBookNotify(WPARAM code, LPARAM value) override {
    // SendMessage returns after the list has handled the notice, so the caller sees the tree
    // already updated; an empty handle means there is no window to ask.
    if (created && view->GetSafeHwnd()) view->SendMessage(kBookNotifyMessage, code, value);
  }
  CAnnotationViewEx* View() { return created ? view : nullptr; }
};

// The note window over the page, as the annotation layer drives it.
class PopupNoteWindow : public AnnotNoteWindow {
public:
  PopupNoteWindow(CTavroAnnotation* annot, CPDFBook* book, const CString& talkId)
      : annot(annot), book(book), talkId(talkId) {}
  ~PopupNoteWindow() override {
    Destroy();
    delete note;
  }
  bool Create(CWnd* host) override {
    if (!host || !host->GetSafeHwnd()) return false;
    note = new CPopupNoteDlg(host);
    note->m_annot = annot;
    note->m_book = book;
    note->m_talkId = talkId;
    // The wrapper owns the dialog object and deletes it in its destructor, so the dialog must not
    // delete itself when its window closes.
    note->m_deleteOnClose = 0;
    return note->Create(CPopupNoteDlg::kTemplateChild, host) != FALSE;
  }
  void PlaceOnPage(CPDFBook* target) override {
    if (note) note->PlaceOnPage(target);
  }
  void Show() override {
    if (!note || !note->GetSafeHwnd()) return;
    note->ShowWindow(SW_SHOW);
    // The caret goes behind the last character, so typing continues the note instead of replacing
    // it.
    if (!note->m_readOnly && note->m_edit.GetSafeHwnd()) {
      note->m_edit.SetFocus();
      const int length = note->m_edit.GetWindowTextLength();
      note->m_edit.SetSel(length, length);
    }
  }
  HWND Window() override { return note ? note->GetSafeHwnd() : nullptr; }
  HBITMAP CaptureSnapshot() override { return note ? note->CaptureSnapshot() : nullptr; }
  void SaveToAnnotation(CPDFBook* target) override {
    if (!note || !note->GetSafeHwnd()) return;
    // The edit's text is taken over first, so that the call below writes the current words to the
    // annotation.
    note->SaveText();
    // The note keeps the open state it had before the edit (the copy the window took when it was
    // placed): a closed note opened by its icon is closed again, as its PDF pop-up says.
    const int shownBefore = note->m_popupShown;
    note->SaveToAnnotation(target);
    if (annot && shownBefore <= 0) {
      annot->popupShown = shownBefore;
      annot->SetPopupSnapshot(nullptr);
    }
  }
  void Destroy() override {
    // Destroys the window and keeps the object; a second call, as from the destructor, finds no
    // handle and does nothing.
    if (note && note->GetSafeHwnd()) note->DestroyWindow();
  }

private:
  CTavroAnnotation* annot;
  CPDFBook* book;
  CString talkId;
  CPopupNoteDlg* note = nullptr;
};

AnnotNoteWindow* MakePopupNoteWindow(CTavroAnnotation* annot, CPDFBook* book, const CString& talkId) {
  return new PopupNoteWindow(annot, book, talkId);
}

}  // namespace

HostedPanel* MakeAnnotationPanel(CWnd* frame) { return new AnnotationPanel(frame); }

CAnnotationViewEx* AnnotationViewOf(HostedPanel* panel) {
  auto* annotations = dynamic_cast<AnnotationPanel*>(panel);
  return annotations ? annotations->View() : nullptr;
}

void InstallAnnotationNoteWindow() { SetAnnotNoteWindowMaker(MakePopupNoteWindow); }
