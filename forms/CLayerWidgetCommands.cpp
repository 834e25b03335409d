// The widget layer's form-data commands: importing and exporting the form's values as FDF, XFDF
// or form-data XML files, the field highlight, checking and clearing the current page's test
// answers, and storing the form data inside the document before flattening the form.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfTextString.h"
#include "engine/document/annots/PdfAnnot.h"
#include "forms/BookFormFieldModel.h"
#include "forms/BookTestManager.h"
#include "forms/CLayerWidget.h"
#include "forms/FormFieldModel.h"
#include "forms/WidgetLayerRules.h"
#include "platform/mfc/window/CCmdUI.h"
#include "platform/mfc/window/CFileDialog.h"
#include "platform/mfc/window/CWnd.h"
#include "shell/WindowHelpers.h"

namespace {

WidgetFormDataDialogs gProgramDialogs;
// Not null at any time, so the commands use it unchecked. The pointer is borrowed: a replacement
// must stay alive until another one, or null, is set.
WidgetFormDataDialogs* gDialogs = &gProgramDialogs;

// Pairs of label and pattern separated by bars, with a double bar closing the list, as the class
// library's file dialog expects.
const wchar_t kImportFilter[] =
    L"Form Data Files(*.fdf)|*.fdf|XML Form Data File(*.xfdf)|*.xfdf|Tavro Form Data Files(*.xml)|*.xml||";
const wchar_t kExportFilter[] =
    L"FDF Files(*.fdf)|*.fdf|XML Form Data File(*.xfdf)|*.xfdf|Tavro Form Data Files(*.xml)|*.xml||";

// The string resource, or the text when the program's resources lack it.
CString ResourceText(UINT id, LPCWSTR fallback) {
  CString text;
  // An empty resource counts as missing too, so a dialog does not open without a title.
  if (!text.LoadString(id) || text.IsEmpty()) text = fallback;
  return text;
}

bool EmptyText(ByteString* pdfText) {
  // Takes ownership of the string and frees it, so pass only a value the caller may give away.
  // Null, or text that decodes to nothing, is empty; a single space is not.
  std::unique_ptr<ByteString> owned(pdfText);
  if (!owned) return true;
  std::unique_ptr<wchar_t[]> wide(pdfTextToNewWide(owned.get()));
  return !wide || !wide[0];
}

// The full name of a field as text begins with "TAVROTEST_" (case counting).
bool HasTestPrefix(const ByteString* fullName) {
  if (!fullName) return false;
  std::unique_ptr<wchar_t[]> wide(pdfTextToNewWide(fullName));
  // Ten is the length of the prefix, so only the beginning is compared: "TAVROTEST_1" matches and
  // "tavrotest_1" does not. A shorter name differs at its terminator. Unlike EmptyText, this
  // function leaves its argument to the owner.
  return wide && std::wcsncmp(wide.get(), L"TAVROTEST_", 10) == 0;
}

// Imports (import) or exports the file by its format; the book's result, 0 for another format.
int Exchange(CPDFBook* book, bool import, const std::wstring& format, LPCWSTR path) {
  // The comparison counts case and takes the format with or without its dot. The XFDF export
  // result is turned into 1 or 0 so that the protected export can test every format with the same
  // ">= 1".
  if (format == L"fdf" || format == L".fdf")
    return import ? book->ImportFormFdf(path) : book->ExportFormFdf(path);
  if (format == L"xfdf" || format == L".xfdf")
    return import ? book->ImportFormXfdf(path) : (book->ExportFormXfdf(path) ? 1 : 0);
  if (format == L"xml" || format == L".xml")
    return import ? book->ImportFormXml(path) : book->ExportFormXml(path);
  return 0;
}

// The book and its annotation manager changed.
void MarkModified(CPDFBook* book) {
  book->SetModified(true);
  // The annotation manager keeps a modified mark of its own, so both are set; a book without a
  // manager is allowed.
  if (book->annotManager) book->annotManager->SetModified(true);
}

}  // namespace

bool WidgetFormDataDialogs::ChooseFile(CWnd* owner, bool open, const CString& title, const CString& filter,
                                       LPCWSTR extension, DWORD flags, CString* path) {
  CFileDialog dialog(open ? TRUE : FALSE, extension, nullptr, flags, filter, owner, 0, TRUE);
  // The dialog only borrows the title's characters, and title outlives DoModal. On cancel the
  // caller's path is left as it was.
  dialog.m_ofn.lpstrTitle = title;
  if (dialog.DoModal() != IDOK) return false;
  *path = dialog.GetPathName();
  return true;
}

bool WidgetFormDataDialogs::IsProtectedMode() { return IsIEProtectedMode() != FALSE; }

HANDLE WidgetFormDataDialogs::ShowProtectedSaveDialog(HWND owner, const CString& filter, LPCWSTR extension,
                                                      LPWSTR path) {
  return IEShowSaveDialog(owner, L"", nullptr, extension, filter, 1, path);
}

int WidgetFormDataDialogs::SaveProtectedFile(HANDLE state, LPCWSTR path) { return IESaveFile(state, path); }

int WidgetFormDataDialogs::CancelProtectedSave(HANDLE state) { return IECancelSaveFile(state); }

void SetWidgetFormDataDialogs(WidgetFormDataDialogs* dialogs) {
  gDialogs = dialogs ? dialogs : &gProgramDialogs;
}

// Import, export, check and clear share one update handler and need just an open document. The
// handlers test their own conditions again, because the enabled state does not cover all they
// need: checking, for example, also requires tests.
BEGIN_MESSAGE_MAP(CLayerWidget, CLayerBase)
ON_COMMAND(kImportFormDataCommand, OnImportFormData)
ON_UPDATE_COMMAND_UI(kImportFormDataCommand, OnUpdateOpenDocument)
ON_COMMAND(kExportFormDataCommand, OnExportFormData)
ON_UPDATE_COMMAND_UI(kExportFormDataCommand, OnUpdateOpenDocument)
ON_COMMAND(kHighlightFieldsCommand, OnHighlightFields)
ON_UPDATE_COMMAND_UI(kHighlightFieldsCommand, OnUpdateHighlightFields)
ON_COMMAND(kCheckAnswersCommand, OnCheckAnswers)
ON_UPDATE_COMMAND_UI(kCheckAnswersCommand, OnUpdateOpenDocument)
ON_COMMAND(kClearAnswersCommand, OnClearAnswers)
ON_UPDATE_COMMAND_UI(kClearAnswersCommand, OnUpdateOpenDocument)
ON_COMMAND(kSaveFormDataCommand, OnSaveFormDataToDocument)
ON_UPDATE_COMMAND_UI(kSaveFormDataCommand, OnUpdateSaveFormDataToDocument)
END_MESSAGE_MAP()

void CLayerWidget::OnUpdateOpenDocument(CCmdUI* ui) { ui->Enable(book && book->IsOpen()); }

void CLayerWidget::OnUpdateHighlightFields(CCmdUI* ui) {
  // The highlight is a setting of the layer, not of the document, so it can be switched with no
  // book open.
  ui->Enable(TRUE);
  ui->SetCheck(highlightFields ? 1 : 0);
}

void CLayerWidget::OnUpdateSaveFormDataToDocument(CCmdUI* ui) {
  if (!model || !annotEditor) {
    ui->Enable(FALSE);
    return;
  }
  // Saving adds a data stream and flattens the fields, so it is offered only for a form with at
  // least one field in a document that may be changed.
  ui->Enable(model->GetFieldCount() > 0 && book && book->IsOpen() && book->CanModify());
}

void CLayerWidget::OnImportFormData() {
  if (!book || !book->IsOpen()) return;
  const CString title = ResourceText(3554, L"\uC591\uC2DD \uB370\uC774\uD130 \uAC00\uC838\uC624\uAE30");
  CString path;
  if (!gDialogs->ChooseFile(host, true, title, kImportFilter, L".fdf", OFN_EXPLORER | OFN_READONLY, &path))
    return;
  // What the import takes in is not examined and nothing is reported.
  Exchange(book, true, formDataExtension(static_cast<LPCWSTR>(path), false), path);
}

void CLayerWidget::OnExportFormData() {
  if (!book || !book->IsOpen()) return;
  const CString title = ResourceText(3551, L"\uC591\uC2DD \uB370\uC774\uD130 \uB0B4\uBCF4\uB0B4\uAE30");
  if (gDialogs->IsProtectedMode()) {
    // The file goes to a temporary place first; the protected save moves it where chosen.
    wchar_t chosen[MAX_PATH] = {};
    HANDLE state =
        gDialogs->ShowProtectedSaveDialog(host ? host->m_hWnd : nullptr, kExportFilter, L"xml", chosen);
    // A null state means that the dialog was cancelled, so there is nothing to save or release.
    if (!state) return;
    const std::wstring path = chosen;
    const size_t dot = path.rfind(L'.');
    const std::wstring suffix = dot != std::wstring::npos && dot != 0 ? path.substr(dot) : path;
    const std::wstring format = formDataExtension(path, true);
    // The source path names the temporary file; a book without one uses its file path instead.
    CString key = book->GetSourcePath();
    if (key.IsEmpty()) key = book->GetFilePath();
    // The temporary file takes over the chosen ending: for "form.xfdf" the suffix is ".xfdf".
    const CString temporary = book->GetTempFilePath(key, suffix.c_str());
    // Once the dialog has returned a state, exactly one of the two calls must end it. An unknown
    // format or an export result below 1 cancels, so a failed export is not moved to the chosen
    // place.
    if (!format.empty() && Exchange(book, false, format, temporary) >= 1)
      gDialogs->SaveProtectedFile(state, temporary);
    else
      gDialogs->CancelProtectedSave(state);
    return;
  }
  CString path;
  if (!gDialogs->ChooseFile(host, false, title, kExportFilter, L".fdf",
                            OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, &path))
    return;
  Exchange(book, false, formDataExtension(static_cast<LPCWSTR>(path), false), path);
}

// Goes through the handler that also takes the host's highlight notification, so command and host
// share one path.
void CLayerWidget::OnHighlightFields() { OnViewNotify(kWidgetHighlight, 2); }

void CLayerWidget::OnCheckAnswers() {
  // tests is null when the book's manager is not a BookTestManager; there is then no checker to
  // ask.
  if (!book || !book->IsOpen() || !model || !tests) return;
  // An open editor commits as it loses the focus.
  if (host && host->m_hWnd) host->SetFocus();
  const int page = book->GetCurrentPage();
  int checked = 0;
  {
    // The hold lasts to the end of this inner block, so it is over before FlushAnnotChanges is
    // called.
    auto hold = tests->Hold();
    for (int i = 0; i < model->GetFieldCount(); ++i) {
      for (int w = 0; w < model->GetWidgetCount(i); ++w) {
        // A field may have widgets on several pages; only those on the current page are checked.
        if (model->GetWidgetPage(i, w) != page) continue;
        TestObject* object = tests->Checker().Find(model->GetWidgetRef(i, w));
        // Find gives null for a widget that has no test object. Objects that are not questions are
        // passed over, so each count stands for one checked question.
        if (!object || !object->isQuestion) continue;
        tests->Checker().CheckAnswer(object, true);
        ++checked;
      }
    }
  }
  if (checked > 0) book->FlushAnnotChanges();
}

void CLayerWidget::OnClearAnswers() {
  if (!book || !book->IsOpen() || !model || !tests || !annotEditor) return;
  // Taking the focus makes an open editor commit now. Done after the clearing, that commit could
  // put the typed answer back.
  if (host && host->m_hWnd) host->SetFocus();
  const int page = book->GetCurrentPage();
  int emptied = 0;
  if (annotEditor->LockPage(page)) {
    auto hold = tests->Hold();
    // Object numbers first: clearing changes appearances, not the page's list.
    std::vector<int> numbers;
    // Runs parallel to numbers: entry k of both describes the same annotation, so each pass must
    // push to both, also when the subtype is null.
    std::vector<bool> widgets;
    for (int k = 0; k < annotEditor->GetAnnotCount(); ++k) {
      numbers.push_back(annotEditor->GetAnnotRefNum(k));
      ByteString* subtype = annotEditor->GetAnnotSubtype(k);
      widgets.push_back(subtype && subtype->compare("Widget") == 0);
    }
    for (size_t k = 0; k < numbers.size(); ++k) {
      // Test objects are dealt with here completely: questions have their answers cleared, others
      // are left alone. The continue keeps them from the name rule below.
      if (TestObject* object = tests->Checker().Find(numbers[k])) {
        if (object->isQuestion) emptied += tests->Checker().ClearAnswers(object, true, true);
        continue;
      }
      if (!widgets[k]) continue;
      const int field = model->FindFieldByWidget(numbers[k]);
      // A widget without a test object is emptied only if its field's name has the test prefix, so
      // ordinary form fields on the page keep their values.
      if (field >= 0 && HasTestPrefix(model->GetFieldName(field)))
        emptied += model->SetFieldValue(field, L"");
    }
    annotEditor->UnlockPage();
  }
  // Marks the book only when something was emptied, so clearing an unanswered page does not make
  // it look changed. The flush runs in either case.
  if (emptied > 0) MarkModified(book);
  book->FlushAnnotChanges();
}

int CLayerWidget::FindEmptyRequiredField() {
  if (!book || !model || !annotEditor) return -1;
  for (int page = 1; page <= book->GetPageCount(); ++page) {
    if (!annotEditor->LockPage(page)) continue;
    int found = -1;
    // The test on found ends the search at the first hit, but the way out still passes UnlockPage
    // before the number is returned.
    for (int k = 0; k < annotEditor->GetAnnotCount() && found < 0; ++k) {
      ByteString* subtype = annotEditor->GetAnnotSubtype(k);
      // Hidden widgets are skipped: the caller flashes and focuses the result, so it has to be one
      // the user can see.
      if (!subtype || subtype->compare("Widget") != 0 || !annotEditor->IsAnnotVisible(k)) continue;
      const int num = annotEditor->GetAnnotRefNum(k);
      const int field = model->FindFieldByWidget(num);
      // Bit 2 of the flags marks a required field, the same bit that selects the orange tint in
      // Paint.
      if (field < 0 || !(model->GetFieldFlags(field) & 2)) continue;
      // EmptyText frees the value it is given, so nothing is left to release here.
      if (EmptyText(model->GetFieldValue(field))) found = num;
    }
    annotEditor->UnlockPage();
    if (found >= 0) return found;
  }
  return -1;
}

void CLayerWidget::OnSaveFormDataToDocument() {
  if (book) SaveFormDataToDocument();
}

int CLayerWidget::SaveFormDataToDocument() {
  if (!book || !book->IsOpen() || !model || !annotEditor) return 0;
  // Closes the editor before anything is read, without releasing it first, so that its value can
  // still reach the field. The required-field check and the XML below then see what was typed.
  EndEdit(false);
  const int empty = FindEmptyRequiredField();
  // One empty required field stops the whole save before anything has been stored; the user is
  // shown where it is.
  if (empty >= 0) {
    FlashWidget(empty);
    FocusWidget(empty);
    return 0;
  }
  // The values have to be taken before FlattenForm, which does away with the fields they come
  // from.
  const CString xml = book->GetFormXmlString();
  if (!xml.IsEmpty()) {
    const std::wstring stored = formXmlForDocument(static_cast<LPCWSTR>(xml));
    // The first call only measures. With the length given explicitly the terminator is not
    // counted, so the buffer gets one more byte, which stays 0 and also keeps it non-empty when
    // the length is 0.
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, stored.c_str(), (int)stored.size(), nullptr, 0, nullptr, nullptr);
    std::vector<char> bytes((size_t)length + 1, 0);
    if (length > 0)
      ::WideCharToMultiByte(CP_UTF8, 0, stored.c_str(), (int)stored.size(), bytes.data(), length, nullptr,
                            nullptr);
    // Passes the length without the closing zero byte, so that byte is not part of the stored
    // stream.
    book->AddDataStream(bytes.data(), length);
  }
  // The widgets go with the flattening: nothing may keep pointing at them.
  focusedWidget = 0;
  auto* bookModel = dynamic_cast<BookFormFieldModel*>(book->GetFormModel());
  // Flattens through the book's own wrapper when there is one, and otherwise directly through the
  // inner model.
  const int flattened = bookModel ? bookModel->FlattenForm() : model->FlattenForm();
  // Runs before the result is looked at, so the test manager scans the fields again whether or not
  // the flattening reported success.
  if (testManager) testManager->ScanFields();
  if (!flattened) return 0;
  MarkModified(book);
  book->FlushAnnotChanges();
  return 1;
}
