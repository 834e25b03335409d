/*
 * Routes the annotation layer's menu and toolbar commands to handlers, each with an update handler
 * that sets the item's enabled state and, for tools and filters, its check mark. Handlers start
 * from the book and from the manager that holds the annotations in memory, and return early if a
 * needed one is absent. An edit changes the manager's annotation first and then its PDF object,
 * found by object number while the page is locked; the flush follows once the page is unlocked.
 * Filter commands set the manager's show-all flags and shown sets first, then push the result to
 * the PDF pages and repaint the host window.
 */
#include "layers/annotation/CLayerAnnotation.h"

#include <windows.h>

#include <cmath>
#include <string>

#include "annotations/CTavroAnnotManager.h"
#include "annotations/CTavroAnnotation.h"
#include "annotations/CTavroFreeTextAnnot.h"
#include "annotations/CTavroRedactAnnot.h"
#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "engine/core/base/ByteString.h"
#include "layers/rules/AnnotEditRules.h"
#include "layers/rules/CreationToolRules.h"
#include "layers/tools/CToolAnnotFileAttach.h"
#include "layers/tools/CToolAnnotFreeText.h"
#include "layers/tools/CToolAnnotInk.h"
#include "layers/tools/CToolAnnotMarkup.h"
#include "layers/tools/CToolAnnotShapes.h"
#include "layers/tools/CToolAnnotStamp.h"
#include "layers/tools/CToolAnnotStickyNote.h"
#include "layers/tools/ToolPrompts.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CWnd.h"
#include "shell/EngineSetup.h"

// The layer's commands: choosing a creation tool, the properties of the selected annotation,
// deleting every annotation, and the display filter by author and by type.

BEGIN_MESSAGE_MAP(CLayerAnnotation, CLayerBase)
ON_COMMAND_RANGE(325, 336, OnToolCommand)
ON_UPDATE_COMMAND_UI_RANGE(325, 336, OnUpdateToolCommand)
ON_COMMAND_RANGE(kToolAnnotHighlight, kToolAnnotHighlight, OnToolCommand)
ON_UPDATE_COMMAND_UI_RANGE(kToolAnnotHighlight, kToolAnnotHighlight, OnUpdateToolCommand)
ON_COMMAND_RANGE(kToolAnnotStickyNote, kToolAnnotInk, OnToolCommand)
ON_UPDATE_COMMAND_UI_RANGE(kToolAnnotStickyNote, kToolAnnotInk, OnUpdateToolCommand)
ON_COMMAND_RANGE(kToolAnnotUnderline, kToolAnnotEllipse, OnToolCommand)
ON_UPDATE_COMMAND_UI_RANGE(kToolAnnotUnderline, kToolAnnotEllipse, OnUpdateToolCommand)
ON_COMMAND_RANGE(kToolAnnotStrikeOut, kToolAnnotTextBox, OnToolCommand)
ON_UPDATE_COMMAND_UI_RANGE(kToolAnnotStrikeOut, kToolAnnotTextBox, OnUpdateToolCommand)
ON_COMMAND_RANGE(kToolAnnotTypewriter, kToolAnnotTypewriter, OnToolCommand)
ON_UPDATE_COMMAND_UI_RANGE(kToolAnnotTypewriter, kToolAnnotTypewriter, OnUpdateToolCommand)
ON_COMMAND_RANGE(kToolAnnotStamp, kToolAnnotStamp, OnToolCommand)
ON_UPDATE_COMMAND_UI_RANGE(kToolAnnotStamp, kToolAnnotStamp, OnUpdateToolCommand)
ON_COMMAND_RANGE(kToolAnnotFileAttach, kToolAnnotFileAttach, OnToolCommand)
ON_UPDATE_COMMAND_UI_RANGE(kToolAnnotFileAttach, kToolAnnotFileAttach, OnUpdateToolCommand)
ON_COMMAND(kAnnotPropertiesCommand, OnAnnotProperties)
ON_UPDATE_COMMAND_UI(kAnnotPropertiesCommand, OnUpdateAnnotProperties)
ON_COMMAND(kAnnotDeleteAllCommand, DeleteAllAnnots)
ON_UPDATE_COMMAND_UI(kAnnotDeleteAllCommand, OnUpdateDeleteAllAnnots)
ON_COMMAND(kAnnotShowAllCommand, OnShowAll)
ON_UPDATE_COMMAND_UI(kAnnotShowAllCommand, OnUpdateShowAll)
ON_COMMAND(kAnnotHideAllCommand, OnHideAll)
ON_UPDATE_COMMAND_UI(kAnnotHideAllCommand, OnUpdateHideAll)
ON_COMMAND(kAnnotAllReviewersCommand, OnAllReviewers)
ON_UPDATE_COMMAND_UI(kAnnotAllReviewersCommand, OnUpdateAllReviewers)
ON_COMMAND(kAnnotMyAnnotsOnlyCommand, OnMyAnnotsOnly)
ON_UPDATE_COMMAND_UI(kAnnotMyAnnotsOnlyCommand, OnUpdateMyAnnotsOnly)
ON_COMMAND(kAnnotAllTypesCommand, OnAllTypes)
ON_UPDATE_COMMAND_UI(kAnnotAllTypesCommand, OnUpdateAllTypes)
ON_COMMAND_RANGE(kv::layers::kFirstTypeCommand, kv::layers::kLastTypeCommand, OnTypeToggle)
ON_UPDATE_COMMAND_UI_RANGE(kv::layers::kFirstTypeCommand, kv::layers::kLastTypeCommand, OnUpdateTypeToggle)
ON_COMMAND_RANGE(kv::layers::kFirstReviewerCommand, kv::layers::kLastReviewerCommand, OnReviewerToggle)
ON_UPDATE_COMMAND_UI_RANGE(kv::layers::kFirstReviewerCommand, kv::layers::kLastReviewerCommand,
                           OnUpdateReviewerToggle)
ON_COMMAND(kAnnotOpenNoteCommand, OnOpenNotes)
ON_UPDATE_COMMAND_UI(kAnnotOpenNoteCommand, OnUpdateSelectionNotes)
ON_COMMAND(kAnnotOpenTalkCommand, OnOpenNotes)
ON_UPDATE_COMMAND_UI(kAnnotOpenTalkCommand, OnUpdateSelectionNotes)
ON_COMMAND(kAnnotCloseNoteCommand, OnCloseNotes)
ON_UPDATE_COMMAND_UI(kAnnotCloseNoteCommand, OnUpdateSelectionNotes)
ON_COMMAND(kAnnotCloseTalkCommand, OnCloseNotes)
ON_UPDATE_COMMAND_UI(kAnnotCloseTalkCommand, OnUpdateSelectionNotes)
ON_COMMAND(kAnnotOpenAllNotesCommand, OnOpenAllNotes)
ON_UPDATE_COMMAND_UI(kAnnotOpenAllNotesCommand, OnUpdateDocumentOpen)
ON_COMMAND(kAnnotOpenAllTalksCommand, OnOpenAllNotes)
ON_UPDATE_COMMAND_UI(kAnnotOpenAllTalksCommand, OnUpdateDocumentOpen)
ON_COMMAND(kAnnotCloseAllNotesCommand, OnCloseAllNotes)
ON_UPDATE_COMMAND_UI(kAnnotCloseAllNotesCommand, OnUpdateDocumentOpen)
ON_COMMAND(kAnnotCloseAllTalksCommand, OnCloseAllNotes)
ON_UPDATE_COMMAND_UI(kAnnotCloseAllTalksCommand, OnUpdateDocumentOpen)
ON_COMMAND(kAnnotExportCommand, OnExportAnnots)
ON_UPDATE_COMMAND_UI(kAnnotExportCommand, OnUpdateDocumentOpen)
ON_COMMAND(kAnnotImportCommand, OnImportAnnots)
ON_UPDATE_COMMAND_UI(kAnnotImportCommand, OnUpdateDocumentOpen)
ON_COMMAND(kTalkSendCommand, OnSendTalks)
ON_UPDATE_COMMAND_UI(kTalkSendCommand, OnUpdateSendTalks)
ON_COMMAND(kTalkReceiveCommand, OnReceiveTalks)
ON_UPDATE_COMMAND_UI(kTalkReceiveCommand, OnUpdateReceiveTalks)
ON_COMMAND(kTalkSyncCommand, OnSyncTalks)
ON_UPDATE_COMMAND_UI(kTalkSyncCommand, OnUpdateReceiveTalks)
ON_COMMAND(kTalkConnectCommand, OnConnectTalkServer)
ON_UPDATE_COMMAND_UI(kTalkConnectCommand, OnUpdateConnectTalkServer)
ON_COMMAND_RANGE(kTalkFirstNewCommand, kTalkLastNewCommand, OnNewTalk)
ON_UPDATE_COMMAND_UI_RANGE(kTalkFirstNewCommand, kTalkLastNewCommand, OnUpdateNewTalk)
ON_COMMAND(kTalkerSetupCommand, OnTalkerSetup)
ON_UPDATE_COMMAND_UI(kTalkerSetupCommand, OnUpdateDocumentOpen)
ON_COMMAND(kTalkerSetupMenuCommand, OnTalkerSetup)
ON_UPDATE_COMMAND_UI(kTalkerSetupMenuCommand, OnUpdateDocumentOpen)
ON_COMMAND_RANGE(32946, 32946, OnInertCommand)
ON_UPDATE_COMMAND_UI_RANGE(32946, 32946, OnUpdateInertCommand)
ON_COMMAND_RANGE(33034, 33034, OnInertCommand)
ON_UPDATE_COMMAND_UI_RANGE(33034, 33034, OnUpdateInertCommand)
ON_COMMAND_RANGE(33178, 33178, OnInertCommand)
ON_UPDATE_COMMAND_UI_RANGE(33178, 33178, OnUpdateInertCommand)
END_MESSAGE_MAP()

namespace {

// Gives one byte for each wide character, so the length never changes. Anything from 0x80 up
// becomes a question mark: a name ending in an accented e comes out with '?' in that place, and a
// surrogate pair gives two of them.
std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// A line ending as a PDF name: no ending is /None.
std::string EndingName(const std::wstring& name) { return name.empty() ? std::string("None") : Narrow(name); }

// A null book counts as closed, so handlers can pass their member pointer without testing it
// first.
bool DocumentOpen(CPDFBook* book) { return book && book->IsOpen(); }

}  // namespace

// --- tools ---

void CLayerAnnotation::OnToolCommand(UINT id) {
  // The command id is not switched on directly: ToolCommandOf first maps it to a tool constant,
  // which lets ids of the 325 to 336 range share the cases below with the tool ids themselves.
  // Typewriter and text box share one class and differ only in the constant passed to it.
  if (!DocumentOpen(book)) return;
  CToolBase* tool = nullptr;
  switch (kv::layers::ToolCommandOf(static_cast<int>(id))) {
    case kToolAnnotHighlight:
      tool = new CToolAnnotHighlight(book, host);
      break;
    case kToolAnnotUnderline:
      tool = new CToolAnnotUnderline(book, host);
      break;
    case kToolAnnotStrikeOut:
      tool = new CToolAnnotStrikeOut(book, host);
      break;
    case kToolAnnotStickyNote:
      tool = new CToolAnnotStickyNote(book, host);
      break;
    case kToolAnnotTypewriter:
      tool = new CToolAnnotFreeText(book, host, kToolAnnotTypewriter);
      break;
    case kToolAnnotTextBox:
      tool = new CToolAnnotFreeText(book, host, kToolAnnotTextBox);
      break;
    case kToolAnnotRectangle:
      tool = new CToolAnnotRectangle(book, host);
      break;
    case kToolAnnotEllipse:
      tool = new CToolAnnotEllipse(book, host);
      break;
    case kToolAnnotLine:
      tool = new CToolAnnotLine(book, host);
      break;
    case kToolAnnotInk:
      tool = new CToolAnnotInk(book, host);
      break;
    case kToolAnnotStamp:
      tool = new CToolAnnotStamp(book, host);
      break;
    case kToolAnnotFileAttach:
      tool = new CToolAnnotFileAttach(book, host);
      break;
    default:
      // Leaves before anything is allocated, so an id without a tool neither leaks nor disturbs
      // the current tool.
      return;
  }
  // The host installs it, or deletes it when a tool of that id is current already.
  if (bookView && bookView->host)
    bookView->Send(kBookInstallTool, reinterpret_cast<LPARAM>(tool));
  else
    delete tool;
}

void CLayerAnnotation::OnUpdateToolCommand(CCmdUI* ui) {
  const bool open = DocumentOpen(book);
  ui->Enable(open);
  const int tool = kv::layers::ToolCommandOf(static_cast<int>(ui->m_nID));
  // Compares the mapped tool, not the raw id, with the view's last tool command, so two items that
  // map to the same tool are checked together.
  ui->SetCheck(open && bookView && bookView->GetLastToolCommand() == tool ? 1 : 0);
}

// --- properties ---

void CLayerAnnotation::OnUpdateAnnotProperties(CCmdUI* ui) {
  // The same conditions that OnAnnotProperties tests again before it opens the dialog: exactly one
  // annotation has to be selected.
  ui->Enable(DocumentOpen(book) && Manager() && GetSelectedCount() == 1);
}

// Brings the PDF object in line with the annotation in memory, which is taken as the truth. Most
// values are read from the PDF first and written only where they differ; border and line endings
// are written each time. Nothing happens without an editor, for an annotation with no PDF object,
// or when its page cannot be locked.
void CLayerAnnotation::WritePropertiesToPdf(CTavroAnnotation* annot) {
  CPDFAnnotEditor* editor = Editor();
  if (!editor || annot->objNum <= 0 || editor->LockPage(annot->page) == -1) return;
  // The index is looked up under the page lock and used only until UnlockPage. A negative one
  // skips all the writes, but the code still runs on to the unlock below.
  const int index = editor->FindAnnotByRef(annot->objNum);
  if (index >= 0) {
    double r = 0, g = 0, b = 0;
    // A color the PDF does not give is compared as -1, so a stored -1 matches it and causes no
    // write.
    const int32_t pdfColor = editor->GetColor(index, &r, &g, &b) > 0 ? kv::layers::PackPdfColor(r, g, b) : -1;
    if (pdfColor != annot->color) {
      kv::layers::UnpackColor(annot->color, &r, &g, &b);
      editor->SetColor(index, r, g, b);
    }
    // GetDashArray fills this fixed buffer and returns how many entries count, so the buffer has
    // to keep room for kMaxDashCount values.
    double dashes[kMaxDashCount];
    const int dashCount = annot->GetDashArray(dashes);
    // The editor's style number is one above the stored one: a borderStyle of 0 is passed as 1.
    editor->SetBorder(index, annot->borderStyle + 1, dashes, dashCount, annot->GetLineWidth());
    // Opacity is kept as a percentage and written as a fraction, so 50 becomes 0.5. The small
    // tolerance keeps floating-point rounding alone from causing a write.
    const double opacity = annot->opacity / 100.0;
    if (std::fabs(opacity - editor->GetOpacity(index)) > 1e-6) editor->SetOpacity(index, opacity);
    if (annot->HasFillColor()) {
      // Fill follows the same pattern as the main color, with -1 for a fill the PDF does not give,
      // but only for annotations that can have a fill at all.
      const int32_t pdfFill =
          editor->GetFillColor(index, &r, &g, &b) > 0 ? kv::layers::PackPdfColor(r, g, b) : -1;
      if (pdfFill != annot->fillColor) {
        kv::layers::UnpackColor(annot->fillColor, &r, &g, &b);
        editor->SetFillColor(index, r, g, b);
      }
    }
    // The strings made by EndingName are temporaries that live until the end of this full call, so
    // their c_str pointers stay valid while the editor reads them.
    if (annot->HasLineEndings())
      editor->SetLineEndings(index, EndingName(annot->startLineEnding).c_str(),
                             EndingName(annot->endLineEnding).c_str());
    // Free text and redaction keep color and font size in differently named fields. Both are
    // gathered into these locals so that one block below can compare and write them; textStyle
    // tells whether either kind supplied values.
    int32_t textColor = 0;
    double fontSize = 0;
    bool textStyle = false;
    if (auto* text = dynamic_cast<CTavroFreeTextAnnot*>(annot); text && annot->type == kAnnotTypeFreeText) {
      textColor = text->textColor;
      fontSize = text->fontSize;
      textStyle = true;
    }
    auto* redact = annot->type == kAnnotTypeRedact ? dynamic_cast<CTavroRedactAnnot*>(annot) : nullptr;
    if (redact) {
      textColor = redact->overlayTextColor;
      fontSize = redact->overlayFontSize;
      textStyle = true;
    }
    if (textStyle) {
      // A text color the PDF does not give is compared as 0 here, unlike the -1 used for the other
      // colors, so a stored 0 causes no write then.
      const int32_t pdfText =
          editor->GetTextColor(index, &r, &g, &b) > 0 ? kv::layers::PackPdfColor(r, g, b) : 0;
      if (pdfText != textColor) {
        kv::layers::UnpackColor(textColor, &r, &g, &b);
        editor->SetTextColor(index, r, g, b);
      }
      if (std::fabs(editor->GetFontSize(index) - fontSize) > 1e-6) editor->SetFontSize(index, fontSize);
    }
    if (redact) {
      CString pdfOverlay;
      // The returned string belongs to the caller and is deleted once copied. A null result leaves
      // pdfOverlay empty, which compares equal to an empty overlay text.
      if (ByteString* overlay = editor->GetAnnotString(index, "OverlayText")) {
        pdfOverlay = ByteStringToCString(overlay);
        delete overlay;
      }
      if (pdfOverlay != redact->GetOverlayText()) editor->SetOverlayText(index, redact->overlayText.c_str());
      // Both sides are reduced to true or false before comparing, so two different nonzero values
      // do not count as a change.
      if ((editor->GetAnnotBool(index, "Repeat") != 0) != (redact->repeat != 0))
        editor->SetOverlayRepeat(index, redact->repeat != 0);
      // The mark color is compared with the interior color entry, again with -1 when the PDF has
      // none.
      const int32_t pdfInterior =
          editor->GetInteriorColorEntry(index, &r, &g, &b) > 0 ? kv::layers::PackPdfColor(r, g, b) : -1;
      if (pdfInterior != redact->blackMarkColor) {
        kv::layers::UnpackColor(redact->blackMarkColor, &r, &g, &b);
        editor->SetInteriorColorEntry(index, r, g, b);
      }
    }
  }
  editor->UnlockPage();
  // Flushed only after the page is unlocked, and only if the annotation was found, since otherwise
  // nothing was written.
  if (index >= 0) book->FlushAnnotChanges();
}

// Runs the properties dialog on the one selected annotation. The dialog works on the annotation
// object itself through the request, and its flags then decide what is carried on to the talk, the
// PDF, the defaults and the listeners.
void CLayerAnnotation::OnAnnotProperties() {
  CTavroAnnotManager* manager = Manager();
  if (!DocumentOpen(book) || !manager) return;
  BookTalkClient* talks = book->GetTalkClient();
  if (!talks) return;
  const auto selected = Selection();
  if (selected.size() != 1) return;
  CTavroAnnotation* annot = selected.front().first;
  // A talk id that finds no talk gives null, and the annotation is then treated like one without a
  // talk.
  BookTalk* talk = annot->talkId.empty() ? nullptr : talks->FindTalk(annot->talkId.c_str());
  EndNoteEditing();
  AnnotPropertiesRequest request;
  request.parent = host;
  request.annot = annot;
  request.manager = manager;
  request.talkClient = talks;
  // Read-only when the annotation belongs to a talk that is not local, or has no positive type.
  // For such a request even an OK answer ends the command below, so neither changes nor defaults
  // are taken from it.
  request.readOnly = (talk && !talks->IsLocalTalk(talk)) || annot->type <= 0;
  const INT_PTR answer = GetToolPrompts()->RunAnnotProperties(&request);
  if (answer != IDOK || request.readOnly) return;
  // The dialog may have let the annotation go (an import, a deletion elsewhere): check again.
  const int id = manager->GetAnnotId(annot);
  if (manager->FindAnnot(id) != annot) return;
  if (request.changed) {
    // The cached image is released so that the next paint cannot show the old look. The notice
    // comes last, when the talk, the annotation and the PDF object have already been brought up to
    // date for whoever receives it.
    manager->SetModified(true);
    if (talk) talk->SetPageAppearance(annot->page, annot->ToXmlString());
    annot->ReleaseAppearanceImage(book);
    WritePropertiesToPdf(annot);
    Notify(kBookAnnotsChanged,
           static_cast<LPARAM>(kv::layers::AnnotChangeValue(kv::layers::kAnnotReshaped, id)), true);
  }
  // Independent of the changed flag: confirming the dialog without an edit can still make this
  // annotation's properties the default.
  if (request.useAsDefault) {
    manager->SetDefaultProperties(annot);
    Notify(kBookAnnotsChanged, static_cast<LPARAM>(kv::layers::AnnotChangeValue(0x40000000, id)), true);
  }
  if (request.changed && host && host->m_hWnd) host->Invalidate(TRUE);
}

// --- delete all ---

void CLayerAnnotation::OnUpdateDeleteAllAnnots(CCmdUI* ui) {
  CTavroAnnotManager* manager = Manager();
  ui->Enable(DocumentOpen(book) && manager && !manager->idTable.empty());
}

// Works in two passes. The loop takes the annotations off their PDF pages and ends their talks
// while the manager still holds them; only then is the manager told to remove them in one call.
void CLayerAnnotation::DeleteAllAnnots() {
  CTavroAnnotManager* manager = Manager();
  if (!DocumentOpen(book) || !manager || manager->idTable.empty()) return;
  BookTalkClient* talks = book->GetTalkClient();
  // Tested before the question is asked, so the user is never asked to confirm a deletion that
  // could not go on.
  if (!talks) return;
  const int answer = GetToolPrompts()->Ask(
      ToolText(kStringDeleteAllQuestion, L"Do you want to delete all annotations in the document?"),
      ToolText(kStringDeleteAllCaption, L"Deleting All Annotations"), MB_YESNO | MB_ICONINFORMATION, host);
  if (answer != IDYES) return;
  // Note editing, selection and hover state refer to annotations that are about to go. They are
  // cleared before the first one is touched, so no later paint or mouse move can follow an old
  // pointer.
  EndNoteEditing();
  Deselect();
  selection.RemoveAll();
  hoveredAnnot = nullptr;
  hoveredId = -1;
  CPDFAnnotEditor* editor = Editor();
  // Taking annotations off their pages makes the pages' lists again: no render worker may draw
  // from the old ones meanwhile.
  if (editor) book->StopBackgroundWork();
  const int pages = book->GetPageCount();
  for (int page = 1; page <= pages; ++page) {
    // The count is read once and stays right, because this loop removes nothing from the manager.
    // Pages are counted from 1, annotations on a page from 0.
    const int count = manager->GetAnnotCount(page);
    for (int i = 0; i < count; ++i) {
      CTavroAnnotation* annot = manager->GetAnnot(i, page);
      // Redactions stay in the manager below, so they stay in the document too.
      if (!annot || annot->toggleLayer || annot->dragDrop || annot->type == kAnnotTypeRedact) continue;
      // Without an object number there is nothing on the PDF page to delete.
      if (annot->objNum <= 0) continue;
      if (editor && editor->LockPage(annot->page) != -1) {
        // The index is looked up anew for each annotation, since every deletion can shift the ones
        // after it.
        const int index = editor->FindAnnotByRef(annot->objNum);
        if (index >= 0) editor->DeleteAnnot(index);
        editor->UnlockPage();
      }
      if (!annot->talkId.empty()) {
        // A true result from ForgetTalk leaves the talk to the caller, which deletes it. The id is
        // cleared right after, so the annotation does not go on naming a talk that is gone.
        if (BookTalk* talk = talks->FindTalk(annot->talkId.c_str()))
          if (talks->ForgetTalk(talk)) delete talk;
        annot->SetTalkId(L"");
      }
      annot->ReleaseAppearanceImage(book);
    }
  }
  // One flush covers the deletions on all pages.
  if (editor) book->FlushAnnotChanges();
  if (host && host->m_hWnd) host->Invalidate(TRUE);
  manager->RemoveAnnot(-1, 1);
  book->SetModified(true);
  // The id -1 names no single annotation: this one notice stands for the whole deletion.
  Notify(kBookAnnotsChanged, static_cast<LPARAM>(kv::layers::AnnotChangeValue(kv::layers::kAnnotDeleted, -1)),
         true);
  if (host && host->m_hWnd) host->Invalidate(TRUE);
}

// --- the display filter ---

int CLayerAnnotation::ApplyAuthorFilter() {
  // Carries the manager's current filter into the PDF pages and returns the sum of the changes
  // each page reported. Without a manager, an editor or pages the result is 0. The flush is
  // skipped when nothing changed, so applying the same filter again costs little more than the
  // walk over the pages.
  CTavroAnnotManager* manager = Manager();
  CPDFAnnotEditor* editor = Editor();
  if (!manager || !editor || !book || book->GetPageCount() < 1) return 0;
  int changed = 0;
  for (int page = 1; page <= book->GetPageCount(); ++page)
    changed += manager->ApplyAuthorFilterToPdf(editor, page);
  if (changed > 0) book->FlushAnnotChanges();
  return changed;
}

// Shared ending of the filter commands. Callers must set the manager's flags and sets first,
// because both the pruning of the selection and the PDF pass work from that state.
void CLayerAnnotation::FilterTail() {
  EndNoteEditing();
  DropHiddenFromSelection();
  ApplyAuthorFilter();
  if (host && host->m_hWnd) host->Invalidate(TRUE);
}

// The index counts talkers while the talk client is logged in and the manager's authors otherwise,
// so the same reviewer command can stand for another name after a login. An index without a talker
// gives an empty name.
CString CLayerAnnotation::ReviewerName(int index) {
  BookTalkClient* talks = book ? book->GetTalkClient() : nullptr;
  if (talks && talks->IsLoggedIn()) {
    BookTalker* talker = talks->GetTalkerAt(index);
    return talker ? talker->GetAttribute(L"nm") : CString();
  }
  CTavroAnnotManager* manager = Manager();
  return manager ? manager->GetAuthor(index) : CString();
}

void CLayerAnnotation::OnShowAll() {
  CTavroAnnotManager* manager = Manager();
  if (!DocumentOpen(book) || !manager) return;
  manager->SetShowAllAuthors(1);
  // The set of shown types matters only while showAllTypes is 0. Emptying it here keeps earlier
  // choices from coming back when that flag is next switched off.
  manager->shownTypes.clear();
  manager->showAllTypes = 1;
  FilterTail();
}

void CLayerAnnotation::OnUpdateShowAll(CCmdUI* ui) {
  CTavroAnnotManager* manager = Manager();
  // Stays enabled until both flags are set: with all authors but only some types shown, there is
  // still something to bring back.
  ui->Enable(DocumentOpen(book) && manager && !(manager->showAllAuthors && manager->showAllTypes));
}

void CLayerAnnotation::OnHideAll() {
  CTavroAnnotManager* manager = Manager();
  if (!DocumentOpen(book) || !manager) return;
  manager->SetShowAllAuthors(0);
  // An empty set together with showAllTypes 0 means that no type is shown.
  manager->shownTypes.clear();
  manager->showAllTypes = 0;
  FilterTail();
}

void CLayerAnnotation::OnUpdateHideAll(CCmdUI* ui) {
  CTavroAnnotManager* manager = Manager();
  // Asks for the number of annotations shown, not for the flags, so the item is also disabled when
  // the filter happens to match nothing.
  ui->Enable(DocumentOpen(book) && manager && manager->CountShownAnnots() > 0);
}

void CLayerAnnotation::OnAllReviewers() {
  CTavroAnnotManager* manager = Manager();
  if (!DocumentOpen(book) || !manager) return;
  // The old value is kept because the next line flips the flag, and note editing ends only when
  // the command switches the flag on.
  const bool wasSet = manager->showAllAuthors != 0;
  manager->SetShowAllAuthors(wasSet ? 0 : 1);
  if (!wasSet) EndNoteEditing();
  ApplyAuthorFilter();
  if (host && host->m_hWnd) host->Invalidate(TRUE);
}

void CLayerAnnotation::OnUpdateAllReviewers(CCmdUI* ui) {
  CTavroAnnotManager* manager = Manager();
  ui->Enable(DocumentOpen(book));
  ui->SetCheck(DocumentOpen(book) && manager && manager->showAllAuthors ? 1 : 0);
}

void CLayerAnnotation::OnMyAnnotsOnly() {
  CTavroAnnotManager* manager = Manager();
  if (!DocumentOpen(book) || !manager) return;
  manager->SetShowAllAuthors(0);
  // The stored user name serves only without a login. When logged in, the local talker's name
  // replaces it, taken from the same attribute that ReviewerName reads, so both commands put the
  // same key into the shown authors.
  CString name = manager->userName;
  BookTalkClient* talks = book->GetTalkClient();
  if (talks && talks->IsLoggedIn()) {
    BookTalker* local = talks->GetTalker();
    name = local ? local->GetAttribute(L"nm") : CString();
  }
  manager->ShowAuthor(name);
  FilterTail();
}

void CLayerAnnotation::OnUpdateMyAnnotsOnly(CCmdUI* ui) {
  CTavroAnnotManager* manager = Manager();
  ui->Enable(DocumentOpen(book));
  // The opposite of the mark set by OnUpdateAllReviewers: with a document open and a manager
  // present, exactly one of the two items is checked.
  ui->SetCheck(DocumentOpen(book) && manager && !manager->showAllAuthors ? 1 : 0);
}

void CLayerAnnotation::OnAllTypes() {
  CTavroAnnotManager* manager = Manager();
  if (!DocumentOpen(book) || !manager) return;
  const bool wasSet = manager->showAllTypes != 0;
  // Emptied in both directions. Switching the flag off therefore leaves no type shown until
  // OnTypeToggle adds one.
  manager->shownTypes.clear();
  manager->showAllTypes = wasSet ? 0 : 1;
  if (!wasSet) EndNoteEditing();
  ApplyAuthorFilter();
  if (host && host->m_hWnd) host->Invalidate(TRUE);
}

void CLayerAnnotation::OnUpdateAllTypes(CCmdUI* ui) {
  CTavroAnnotManager* manager = Manager();
  ui->Enable(DocumentOpen(book));
  ui->SetCheck(DocumentOpen(book) && manager && manager->showAllTypes ? 1 : 0);
}

void CLayerAnnotation::OnTypeToggle(UINT id) {
  CTavroAnnotManager* manager = Manager();
  if (!DocumentOpen(book) || !manager) return;
  const int type = kv::layers::AnnotTypeFromCommand(static_cast<int>(id));
  // A command that maps to no type gives 0 and must not get into the set.
  if (type == 0) return;
  // Leaving the show-all state starts from an empty set, so the first type picked becomes the only
  // one shown instead of being taken away from all.
  if (manager->showAllTypes) {
    manager->shownTypes.clear();
    manager->showAllTypes = 0;
  }
  // Erase reports how many entries it removed, which makes this a toggle. Starting from show-all,
  // picking type 5 finds nothing to erase and leaves the set as 5 alone; picking it again erases
  // it and leaves the set empty.
  if (manager->shownTypes.erase(type) == 0) manager->shownTypes[type] = 1;
  FilterTail();
}

void CLayerAnnotation::OnUpdateTypeToggle(CCmdUI* ui) {
  CTavroAnnotManager* manager = Manager();
  const int type = kv::layers::AnnotTypeFromCommand(static_cast<int>(ui->m_nID));
  ui->Enable(DocumentOpen(book));
  // Presence in the set is what counts, not the stored value. While all types are shown, no single
  // type is checked.
  ui->SetCheck(
      DocumentOpen(book) && manager && !manager->showAllTypes && manager->shownTypes.count(type) ? 1 : 0);
}

void CLayerAnnotation::OnReviewerToggle(UINT id) {
  CTavroAnnotManager* manager = Manager();
  if (!DocumentOpen(book) || !manager) return;
  // The offset from the first reviewer command is the index, so that first command asks for index
  // 0.
  const CString name = ReviewerName(static_cast<int>(id) - kv::layers::kFirstReviewerCommand);
  if (manager->showAllAuthors) manager->SetShowAllAuthors(0);
  const std::wstring key = static_cast<LPCWSTR>(name);
  // The same toggle as for types: a name already shown is erased, and one that is not is added
  // through the manager.
  if (manager->shownAuthors.erase(key) == 0) manager->ShowAuthor(name);
  FilterTail();
}

void CLayerAnnotation::OnUpdateReviewerToggle(CCmdUI* ui) {
  CTavroAnnotManager* manager = Manager();
  ui->Enable(DocumentOpen(book));
  // Stays false while all authors are shown, so single reviewers are checked only when the filter
  // is really by name.
  bool checked = false;
  if (DocumentOpen(book) && manager && !manager->showAllAuthors) {
    const CString name = ReviewerName(static_cast<int>(ui->m_nID) - kv::layers::kFirstReviewerCommand);
    checked = manager->shownAuthors.count(std::wstring(static_cast<LPCWSTR>(name))) > 0;
  }
  ui->SetCheck(checked ? 1 : 0);
}

// Takes the commands 32946, 33034 and 33178 from the message map and does nothing with them.
void CLayerAnnotation::OnInertCommand(UINT) {}

// Availability depends only on an open document, as for the other document-wide commands.
void CLayerAnnotation::OnUpdateInertCommand(CCmdUI* ui) { ui->Enable(DocumentOpen(book)); }
