// The annotation layer's book notifications: code 11 by kind (selecting, opening for editing,
// notes, the marked text of a new highlight), the editor's changes applied after each and the
// automatic save, the side files loaded once when a document has arrived, the endings of note
// and text-box editing, the highlight file, and the property values 3601 to 3607 sent back for
// the one selected annotation.
#include <windows.h>

#include <cmath>
#include <cstdint>

#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/CTavroFreeTextAnnot.h"
#include "annotations/CTavroHighlightAnnot.h"
#include "annotations/CTavroUnderlineAnnot.h"
#include "annotations/TextMarkupParts.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/ByteString.h"
#include "layers/CToolBase.h"
#include "layers/annotation/CLayerAnnotation.h"
#include "layers/rules/AnnotEditRules.h"
#include "layers/rules/AnnotNoticeRules.h"
#include "layers/rules/CreationToolRules.h"
#include "layers/rules/ReadingRules.h"
#include "layers/textbox/TB_Edit.h"
#include "layers/tools/ToolPrompts.h"
#include "platform/mfc/window/CWnd.h"
#include "shell/AppGlobals.h"
#include "shell/WindowHelpers.h"
#include "talk/CTalkClient.h"
#include "text/CTextSelection.h"
#include "text/CTextService.h"

using kv::layers::AnnotNotice;

namespace {

// The string asking whether to receive the talks after a login.
constexpr UINT kStringReceiveTalksQuestion = 3603;

}  // namespace

// Does nothing until the layer has a host with a live window, so the other methods can call it at
// any stage of setup or closing.
void CLayerAnnotation::Repaint(BOOL erase) {
  if (host && host->m_hWnd) host->Invalidate(erase);
}

// The hovered annotation is reset together with the selection because both hold raw annotation
// pointers; after this call the layer keeps neither of them.
void CLayerAnnotation::ClearSelection() {
  selection.RemoveAll();
  hoveredAnnot = nullptr;
  hoveredId = -1;
}

// Only the annotation change notice gives an answer to its sender; the other codes return 0,
// whether handled or not. Several codes share the editing helpers but differ in how far they go,
// from storing the typed text to also putting the editor window away.
LRESULT CLayerAnnotation::OnViewNotify(WPARAM code, LPARAM value) {
  if (!book) return 0;
  switch (code) {
    case kBookHideFloating:
    case kBookClosing:
    case kBookEnterReader:
    case kBookReaderTakeOver:
      // Note editing ends before the selection is emptied, so the open note is closed while its
      // annotation is still selected.
      EndPopupNoteEdit();
      ClearSelection();
      return 0;
    case kBookPageTurnEnded:
      PrepareOpenNotes();
      return 0;
    case kBookAnnotsChanged: {
      // Without an annotation manager the notice is not the layer's.
      if (!Manager()) return 0;
      // The notice is decoded here a second time because OnAnnotChange returns nothing. The
      // manager and the annotation are looked up only after that call: handling the notice can run
      // a message loop or follow a deletion, so a pointer taken earlier might be stale.
      const AnnotNotice notice = kv::layers::DecodeAnnotNotice(value);
      OnAnnotChange(value);
      CTavroAnnotManager* manager = Manager();
      CTavroAnnotation* annot = manager && notice.id >= 0 ? manager->FindAnnot(notice.id) : nullptr;
      return kv::layers::AnnotNoticeAnswer(notice.kind, annot && annot->type == kAnnotTypeFreeText);
    }
    // The typed text is stored but CloseTextBoxEditor is not called here, unlike at the end of
    // in-place editing.
    case kBookInstallTool:
      EndPopupNoteEdit();
      CommitTextBoxEdit();
      return 0;
    case kBookDownloadState:
      // Other download states are ignored. LoadSideFiles may also have been called on attaching,
      // but it returns without marking itself done while a download is still running, so this call
      // then does the work.
      if (value == kDownloadCompleteDelivered) LoadSideFiles();
      return 0;
    case kBookAttached:
      LoadSideFiles();
      return 0;
    case kBookEndInPlaceEdit:
      EndPopupNoteEdit();
      [[fallthrough]];
    case kTextBoxEditEnded:
      // Commit has to come before close: it reads the text from activeEditor and finds the
      // annotation through the selection, and CloseTextBoxEditor clears both.
      CommitTextBoxEdit();
      CloseTextBoxEditor();
      return 0;
    case kBookFullScreenClosing:
      ExportHighlightsFdf(GetHighlightFdfPath());
      return 0;
    case kBookSelectHandTool:
      // A null annotation means that the annotations of every page are brought up to date in their
      // talks.
      UpdateTalkAppearances(nullptr);
      return 0;
    case kSetFontName:
      // For this code the value is a pointer to the font name; SetSelFontName accepts null and
      // then does nothing. The size, colour and opacity codes carry the number itself.
      SetSelFontName(reinterpret_cast<const ByteString*>(value));
      return 0;
    case kSetFontSize:
      SetSelFontSize(static_cast<int>(value));
      return 0;
    case kSetColor:
      SetSelColor(static_cast<COLORREF>(value));
      return 0;
    case kSetTextColor:
      SetSelTextColor(static_cast<COLORREF>(value));
      return 0;
    case kSetFillColor:
      SetSelFillColor(static_cast<COLORREF>(value));
      return 0;
    case kClearFillColor:
      ClearSelFillColor();
      return 0;
    case kSetOpacity:
      SetSelOpacity(static_cast<int>(value));
      return 0;
    default:
      return 0;
  }
}

// Works in two stages: the switch reacts to the kind of notice, then the common tail flushes the
// editor's changes, passes the modified flag on to the book and saves automatically. A break
// inside a case therefore still reaches the tail.
void CLayerAnnotation::OnAnnotChange(LPARAM value) {
  CTavroAnnotManager* manager = Manager();
  if (!manager) return;
  const AnnotNotice notice = kv::layers::DecodeAnnotNotice(value);
  // A negative id names no annotation and an id may also be unknown to the manager. In both cases
  // annot is null, which each case that uses it has to allow for.
  CTavroAnnotation* annot = notice.id >= 0 ? manager->FindAnnot(notice.id) : nullptr;
  switch (notice.kind) {
    case kv::layers::kNoticeClosePopup:
      if (annot) ClosePopupNote(annot);
      break;
    case kv::layers::kNoticeNoteChanged1:
    case kv::layers::kNoticeNoteChanged2:
    case kv::layers::kNoticeNoteChanged3:
      if (annot) RefreshPopupNote(annot);
      break;
    case kv::layers::kNoticeAdded: {
      // A dynamic_cast of a null annotation gives null, so range stays null and the test below
      // stops before it touches annot.
      kv::annot::MarkupRange* range = nullptr;
      if (auto* highlight = dynamic_cast<CTavroHighlightAnnot*>(annot))
        range = &highlight->textRange;
      else if (auto* underline = dynamic_cast<CTavroUnderlineAnnot*>(annot))
        range = &underline->textRange;
      // A negative word index means there is no usable range. Marked text that is already present
      // is kept, so the words are read from the page only when the annotation came without them.
      if (range && range->startWord >= 0 && range->endWord >= 0 && annot->markedText.empty()) {
        if (CTextService* text = book->GetTextService()) {
          CTextSelection* marked = text->SelectText(annot->page, true, false, range->startWord,
                                                    range->startChar, range->endWord, range->endChar);
          if (marked) {
            // The selection object belongs to this code and is deleted below. Empty words are not
            // stored, and markedText then simply stays empty.
            const std::wstring words = kv::annot::SelectionText(marked);
            if (!words.empty()) annot->markedText = words;
            delete marked;
          }
        }
      }
      break;
    }
    case kv::layers::kNoticeDeleted:
    case kv::layers::kNoticeChanged:
      EndPopupNoteEdit();
      // A deletion made elsewhere leaves no entry the manager no longer holds.
      Selection();
      break;
    case kv::layers::kNoticeSelectAndShow: {
      EndPopupNoteEdit();
      if (!annot) break;
      // The id is kept beside the pointer so that StillHeld can check the pair after messages have
      // been handled, when the pointer alone could no longer be relied on.
      const int id = notice.id;
      if (!book->IsPageVisible(annot->page)) {
        // The old selection is drawn and emptied before the page is left, so that nothing selected
        // on the earlier page is carried over.
        DrawSelectionNow();
        ClearSelection();
        book->GoToPage(annot->page, true);
        book->GoToPage(annot->page, true);
        // What the turn queued is handled before the annotation is selected; a quit request
        // met on the way is put back for the thread's own loop.
        MSG msg;
        while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
          if (msg.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(msg.wParam));
            // Leaves only the message loop; the check that the annotation is still held follows in
            // either case.
            break;
          }
          ::TranslateMessage(&msg);
          ::DispatchMessageW(&msg);
        }
        // The pump may have let the annotation go.
        if (!StillHeld(annot, id)) break;
      }
      // An annotation that the manager is not showing is not selected or scrolled to.
      if (!manager->IsAnnotShown(annot, annot->page)) break;
      SelectAnnot(annot);
      Repaint(FALSE);
      // The notification gets the address of a local copy of the box, so the rectangle stays valid
      // even if a receiver lets the annotation go. For the same reason the annotation is checked
      // again before its properties are announced.
      double box[4] = {annot->box[0], annot->box[1], annot->box[2], annot->box[3]};
      Notify(kBookScrollToRect, reinterpret_cast<LPARAM>(box), false);
      if (StillHeld(annot, id)) AnnounceProperties(annot);
      break;
    }
    case kv::layers::kNoticeEditText:
      EndPopupNoteEdit();
      // Only free texts have an in-place editor; for other types this notice just ends note
      // editing.
      if (annot && annot->type == kAnnotTypeFreeText) BeginTextBoxEdit(annot);
      break;
    case kv::layers::kNoticeUnselect:
      if (annot && IsSelected(annot)) {
        // Drawn once with the annotation still in the selection and once without it.
        DrawSelectionNow();
        selection.RemoveKey(annot);
        DrawSelectionNow();
      }
      break;
    default:
      break;
  }
  // The whole value is compared here, not the decoded kind: OnReceiveTalks sends exactly this
  // value after importing pulled talks, when entries of the selection may no longer be held.
  if (notice.kind == kv::layers::kNoticeDeleted || value == 0x10FFFFFF) Selection();
  if (!book->IsOpen()) return;
  // The flush comes before the automatic save, so that the save finds the changes made through the
  // editor.
  book->FlushAnnotChanges();
  if (manager->GetModified()) book->SetModified(true);
  AutoSave();
}

void CLayerAnnotation::AutoSave() {
  CTavroAnnotManager* manager = Manager();
  // With nothing modified this returns at once, so a notice that changed nothing does not write a
  // file.
  if (!manager || !gAutoSaveAnnotation || !manager->GetModified()) return;
  // Talk appearances are renewed before saving, so that the talks written hold the annotations as
  // they are now.
  UpdateTalkAppearances(nullptr);
  const bool hasUrl = !book->GetOpenSource().IsEmpty();
  const CString file = book->GetFilePath();
  const bool protectedMode = !hasUrl && IsIEProtectedMode() != FALSE;
  // A document without a file path is given the same value as a file that cannot be queried, and
  // both count as read-only below. Protected mode is asked about only for a document without an
  // address.
  const DWORD attributes = file.IsEmpty() ? INVALID_FILE_ATTRIBUTES : ::GetFileAttributesW(file);
  const bool readOnly = attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  // A local document is saved in place (which clears the manager's flag); a document from an
  // address writes its annotation file and stays modified, so that the next change writes it
  // again; a read-only or protected one stays modified.
  switch (kv::layers::TagAutoSaveOf(true, true, hasUrl, protectedMode, readOnly)) {
    case kv::layers::TagAutoSave::SaveDocument:
      book->Save(file);
      break;
    case kv::layers::TagAutoSave::SaveUrlFile:
      SaveRemoteAnnotXml(book);
      manager->SetModified(true);
      break;
    default:
      break;
  }
  // The flag is read again because the save may have cleared it; the book is marked only if the
  // manager still has changes.
  if (manager->GetModified()) book->SetModified(true);
}

void CLayerAnnotation::LoadSideFiles() {
  EndPopupNoteEdit();
  ClearSelection();
  CTavroAnnotManager* manager = Manager();
  const bool hasUrl = !book->GetOpenSource().IsEmpty();
  // Runs once per loaded document: annotsLoaded stops the second of the attach and download
  // notifications.
  if (annotsLoaded || !book->IsOpen()) return;
  // Returning before annotsLoaded is set leaves the load open for the notification that the
  // download is complete.
  if (hasUrl && book->GetStreamState() == kBookStreamDownloading) return;
  // Set before the imports, so that a call arriving while they run does not start them again.
  annotsLoaded = 1;
  ImportXmlAnnots(nullptr);
  if (hasUrl) {
    const CString path = GetRemoteAnnotXmlPath(book);
    // The annotation file of a remote document exists only after an earlier save, so its absence
    // is normal and is passed over silently.
    if (!path.IsEmpty() && ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) ImportXmlAnnots(path);
    ClearSelection();
    Repaint(TRUE);
  }
  // Reading annotations in is not an edit. Without this reset the imports above could leave the
  // document marked as changed and start an automatic save at the next notice.
  if (manager) manager->SetModified(false);
  if (CTalkClient* talks = TalkClient(); talks && talks->IsEnabled()) {
    if (!TalkLoggedIn(talks)) ConnectTalkServer();
    if (TalkLoggedIn(talks)) {
      // ConnectTalkServer sets this option after a successful login, so the question is asked only
      // where the option is missing.
      bool receive = (talks->options & CTalkClient::kPullWithoutAsking) != 0;
      if (!receive)
        receive = GetToolPrompts()->Ask(
                      ToolText(kStringReceiveTalksQuestion,
                               L"The Talk was activated.\nDo you want download Talks from the server?"),
                      CString(), MB_YESNO, host) == IDYES;
      // Posted, not called directly, so that the pull starts from the message loop after this load
      // has returned.
      if (receive && host && host->m_hWnd) host->PostMessage(WM_COMMAND, kTalkReceiveCommand, 0);
    }
  }
  ImportFdfIfPresent(GetHighlightFdfPath());
}

// --- the property setters ---

bool CLayerAnnotation::LockSelectedForSetter(CTavroAnnotation** annot, int* index) {
  // On true the page is left locked in the editor and index is valid on it, and the caller must
  // end with FinishSetter. On false nothing stays locked and the outputs are untouched. The hand
  // tool and exactly one selected annotation are required.
  if (!HasDocument() || !bookView || bookView->GetLastToolCommand() != kToolHand) return false;
  const auto selected = Selection();
  if (selected.size() != 1) return false;
  CPDFAnnotEditor* editor = Editor();
  CTavroAnnotation* a = selected.front().first;
  // LockPage stands last in the condition, so that no lock is taken when one of the other tests
  // fails.
  if (!editor || a->objNum <= 0 || editor->LockPage(a->page) == -1) return false;
  const int i = editor->FindAnnotByRef(a->objNum);
  if (i < 0) {
    editor->UnlockPage();
    return false;
  }
  *annot = a;
  *index = i;
  return true;
}

// Must follow every successful LockSelectedForSetter, also when nothing changed, because it
// releases the page lock. With changed set it also refreshes the note, marks the manager, flushes
// the editor and sends the change notice.
void CLayerAnnotation::FinishSetter(CTavroAnnotation* annot, bool changed) {
  Editor()->UnlockPage();
  if (!changed) return;
  CTavroAnnotManager* manager = Manager();
  const int id = manager->GetAnnotId(annot);
  RefreshPopupNote(annot);
  // The image of the former look is released before the repaint below.
  annot->ReleaseAppearanceImage(book);
  manager->SetModified(true);
  book->FlushAnnotChanges();
  Notify(kBookAnnotsChanged,
         static_cast<LPARAM>(kv::layers::AnnotChangeValue(kv::layers::kAnnotReshaped, id)), false);
  Repaint(TRUE);
}

namespace {

// Tells a colour that was read from one that is not there: a result of 0 or less gives the
// caller's absent value and the three components are ignored.
int32_t PdfColor(int found, double r, double g, double b, int32_t absent) {
  return found > 0 ? kv::layers::PackPdfColor(r, g, b) : absent;
}

}  // namespace

// Shared by the line, text and fill setters through member pointers. The PDF colour is compared in
// packed form, and absentValue is what a missing colour counts as. With 0 for text, setting black
// on a text without a colour writes nothing; with -1 for lines, no ordinary COLORREF matches, so a
// missing colour is always written.
bool CLayerAnnotation::WriteColourIfDiffers(int index, int32_t value, int32_t absentValue,
                                            int (CPDFAnnotEditor::*get)(int, double*, double*, double*),
                                            int (CPDFAnnotEditor::*set)(int, double, double, double)) {
  CPDFAnnotEditor* editor = Editor();
  double r = 0, g = 0, b = 0;
  if (PdfColor((editor->*get)(index, &r, &g, &b), r, g, b, absentValue) == value) return false;
  kv::layers::UnpackColor(value, &r, &g, &b);
  (editor->*set)(index, r, g, b);
  return true;
}

void CLayerAnnotation::SetSelFontName(const ByteString* name) {
  CTavroAnnotation* annot = nullptr;
  int index = -1;
  if (!name || !LockSelectedForSetter(&annot, &index)) return;
  // Other annotation types leave text null and go straight to FinishSetter, which then only
  // unlocks the page.
  auto* text = annot->type == kAnnotTypeFreeText ? dynamic_cast<CTavroFreeTextAnnot*>(annot) : nullptr;
  bool changed = false;
  if (text) {
    const ByteString* own = text->GetFontName();
    if (!own || own->compare(name) != 0) text->SetFontName(name);
    // This string is owned here and deleted below, whereas the annotation's own name above is only
    // borrowed.
    ByteString* pdf = Editor()->GetFontName(index);
    if (!pdf || pdf->compare(name) != 0) {
      Editor()->SetFontName(index, name);
      changed = true;
    }
    delete pdf;
  }
  FinishSetter(annot, changed);
}

void CLayerAnnotation::SetSelFontSize(int size) {
  CTavroAnnotation* annot = nullptr;
  int index = -1;
  if (!LockSelectedForSetter(&annot, &index)) return;
  auto* text = annot->type == kAnnotTypeFreeText ? dynamic_cast<CTavroFreeTextAnnot*>(annot) : nullptr;
  bool changed = false;
  if (text) {
    if (size >= 0 && std::isfinite(text->fontSize) && size != static_cast<int>(text->fontSize))
      text->fontSize = size;
    CPDFAnnotEditor* editor = Editor();
    if (editor->GetFontSize(index) != static_cast<double>(size)) {
      editor->SetFontSize(index, size);
      changed = true;
      // The size is read back so that the text sent out shows what the editor holds now, such as
      // "12 pt". A value that is not finite or is too large for an int is shown as 0.
      const double now = editor->GetFontSize(index);
      CString shown;
      shown.Format(L"%d pt", static_cast<int>(std::isfinite(now) && std::fabs(now) < 1e9 ? now : 0));
      Notify(kv::layers::kPropFontSize, reinterpret_cast<LPARAM>(&shown), false);
    }
  }
  FinishSetter(annot, changed);
}

void CLayerAnnotation::SetSelColor(COLORREF colour) {
  CTavroAnnotation* annot = nullptr;
  int index = -1;
  if (!LockSelectedForSetter(&annot, &index)) return;
  const int type = annot->type;
  bool changed = false;
  // Besides annotations with a line style, the text markups and file attachments have a colour of
  // their own; other types are left alone.
  if (annot->HasLineStyle() || type == kAnnotTypeHighlight || type == kAnnotTypeUnderline ||
      type == kAnnotTypeStrikeOut || type == kAnnotTypeFileAttach) {
    const int32_t value = static_cast<int32_t>(colour);
    if (annot->color != value) annot->color = value;
    changed = WriteColourIfDiffers(index, value, -1, &CPDFAnnotEditor::GetColor, &CPDFAnnotEditor::SetColor);
  }
  FinishSetter(annot, changed);
}

void CLayerAnnotation::SetSelTextColor(COLORREF colour) {
  CTavroAnnotation* annot = nullptr;
  int index = -1;
  if (!LockSelectedForSetter(&annot, &index)) return;
  auto* text = annot->type == kAnnotTypeFreeText ? dynamic_cast<CTavroFreeTextAnnot*>(annot) : nullptr;
  bool changed = false;
  if (text) {
    const int32_t value = static_cast<int32_t>(colour);
    text->textColor = value;
    changed =
        WriteColourIfDiffers(index, value, 0, &CPDFAnnotEditor::GetTextColor, &CPDFAnnotEditor::SetTextColor);
  }
  FinishSetter(annot, changed);
}

void CLayerAnnotation::SetSelFillColor(COLORREF colour) {
  CTavroAnnotation* annot = nullptr;
  int index = -1;
  if (!LockSelectedForSetter(&annot, &index)) return;
  bool changed = false;
  if (annot->HasFillColor()) {
    const int32_t value = static_cast<int32_t>(colour);
    // The object keeps its fill as the colour itself; none is -1.
    annot->fillColor = value;
    changed = WriteColourIfDiffers(index, value, 0xFFFFFF, &CPDFAnnotEditor::GetFillColor,
                                   &CPDFAnnotEditor::SetFillColor);
  }
  FinishSetter(annot, changed);
}

void CLayerAnnotation::ClearSelFillColor() {
  CTavroAnnotation* annot = nullptr;
  int index = -1;
  if (!LockSelectedForSetter(&annot, &index)) return;
  bool changed = false;
  if (annot->HasFillColor()) {
    // In the object -1 stands for no fill, and in the PDF annotation three components of -1 do.
    annot->fillColor = -1;
    Editor()->SetFillColor(index, -1, -1, -1);
    changed = true;
  }
  FinishSetter(annot, changed);
}

void CLayerAnnotation::SetSelOpacity(int opacity) {
  CTavroAnnotation* annot = nullptr;
  int index = -1;
  if (!LockSelectedForSetter(&annot, &index)) return;
  annot->opacity = opacity;
  CPDFAnnotEditor* editor = Editor();
  bool changed = false;
  // The opacity arrives in percent and is kept so in the object, while the PDF annotation takes a
  // fraction: 50 becomes 0.5.
  const double value = opacity / 100.0;
  if (editor->GetOpacity(index) != value) {
    editor->SetOpacity(index, value);
    changed = true;
  }
  FinishSetter(annot, changed);
}
