// Form values and annotations in and out through FDF and XFDF files.
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "book/BookResource.h"
#include "book/CPDFBook.h"
#include "book/CPDFBookView.h"
#include "book/engine/CMyPDF.h"
#include "book/output/FormExchangeRules.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "platform/mfc/base/AfxApp.h"
#include "platform/mfc/window/CWnd.h"
#include "platform/mfc/base/StringConversion.h"
#include "platform/os/Lock.h"
#include "services/xml/CFormXMLDoc.h"
#include "writer/exchange/FdfDocument.h"
#include "writer/exchange/XQzFDFWriter.h"
#include "writer/exchange/XfdfDocument.h"
#include "writer/fullsave/XTavroWriter.h"
#include "writer/incremental/XTavroIncrementalWriter.h"

namespace {

// Moves form values and annotations between the open book and FDF or XFDF files. An FDF import has
// the form model or annotation editor apply the parsed lists, while an XFDF import walks the
// records here. Field imports that changed something end in FormValuesImported, annotation imports
// in ReloadImportedAnnots, so the form XML or the annotation list follows the document. Exports
// fill a writer or document object first and save only when something was collected. The FDF paths
// need the update writer also for its temporary folder.
std::u16string fdfU16(const CString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(static_cast<LPCWSTR>(text)),
                        static_cast<size_t>(text.GetLength()));
}

// The FDF file at path, its working files in the writer's temporary folder.
std::unique_ptr<FdfDocument> OpenFdf(LPCWSTR path, XTavroWriter* writer) {
  std::unique_ptr<ByteString> temp(writer->getTempPath());
  return std::make_unique<FdfDocument>(new ByteString(static_cast<const char*>(CW2A(CString(path), CP_UTF8))),
                                       temp ? temp->data : nullptr);
}

// The temporary path belongs to this function and is freed on return; a missing path is passed on
// as null. The result may be unusable, so callers ask FdfWriterReady before filling it.
std::unique_ptr<XQzFDFWriter> NewFdfWriter(XTavroWriter* writer) {
  std::unique_ptr<ByteString> temp(writer->getTempPath());
  return std::make_unique<XQzFDFWriter>(temp ? temp->data : nullptr);
}

bool FdfWriterReady(const XQzFDFWriter& fdf) { return fdf.document && fdf.document->isOk(); }

// What the XFDF field export reads of the form model.
class FormModelFields : public kv::xfdf::XfdfFormModel {
public:
  explicit FormModelFields(CFormFieldModel* modelA) : model(modelA) {}
  int GetFieldCount() override { return model->GetFieldCount(); }
  std::wstring GetFieldName(int index) override {
    CFormField* field = model->GetField(index);
    // An index without a field gives an empty name, and GetFieldValue an empty value, so the
    // indexes still run up to GetFieldCount.
    return field ? std::wstring(static_cast<LPCWSTR>(model->GetFieldName(field))) : std::wstring();
  }
  std::wstring GetFieldValue(int index) override {
    CFormField* field = model->GetField(index);
    if (!field) return std::wstring();
    // The model hands over a new string that is freed here once it has been converted.
    std::unique_ptr<ByteString> pdfText(model->GetFieldValue(field));
    CString value;
    PdfStringToCString(value, pdfText.get());
    return std::wstring(static_cast<LPCWSTR>(value));
  }

private:
  // Borrowed: the model must outlive this adapter, which ExportFormXfdf keeps on its stack for the
  // one export.
  CFormFieldModel* model;
};

}  // namespace

// The collecting comes before the copy: the snapshot is what ImportFormXml puts back after a
// failed load, so it must already hold the values just imported.
void CPDFBook::FormValuesImported() {
  CollectFormXml(formXml);
  formXml->CopyTo(formXmlSnapshot);
  MarkFormsModified();
  if (HostWindow()) view->Post(kBookFormValuesImported, 0);
}

// Rebuilds the manager's list through the annotation editor, which the import has just changed,
// and marks both the manager and the book as modified.
void CPDFBook::ReloadImportedAnnots() {
  if (!annotManager) return;
  annotManager->RemoveAll();
  annotManager->LoadPageAnnots(annotEditor, 0);
  annotManager->SetModified(true);
  modified = 1;
}

// Must run before saveAs. The file entry is set in any case, the two identifiers only when the
// trailer yields usable ones.
void CPDFBook::SetFdfIdentity(XQzFDFWriter* fdf) {
  const std::u16string entry = kv::book::FdfFileEntry(fdfU16(sourcePath), fdfU16(GetFilePath()));
  fdf->setFile(reinterpret_cast<const wchar_t*>(entry.c_str()));
  std::vector<std::string> idStrings;
  {
    // Held only while the document's objects are read; the strings are copied out, so the writer
    // is filled after the lock is gone.
    OsLockGuard guard(pdf->GetDocLock());
    CrossRefTable* xref = GetPDFDoc()->getXRef();
    PdfObject raw, id;
    // The entry may be an indirect reference, so it is taken raw and then resolved through the
    // cross-reference table. Without a trailer dictionary the result is no array and no strings
    // are gathered.
    if (xref && xref->trailer.isDict()) xref->trailer.getDict()->lookupRaw("ID", &raw);
    if (xref) raw.fetch(xref, &id);
    raw.release();
    if (id.isArray()) {
      for (int i = 0; i < id.getArray()->getLength() && i < 2; ++i) {
        PdfObject item;
        id.getArray()->get(i, &item);
        const bool isString = item.isString();
        if (isString)
          idStrings.emplace_back(item.getString()->data, static_cast<size_t>(item.getString()->length));
        item.release();
        // Stopping at the first item that is no string keeps the positions right: for [5 (B)]
        // nothing is taken, rather than B moving into first place.
        if (!isString) break;
      }
    }
    id.release();
  }
  const kv::book::FdfIds ids = kv::book::FdfIdsOf(idStrings);
  if (!ids.present) return;
  fdf->setId1(ids.first.c_str());
  fdf->setId2(ids.second.c_str());
}

// Returns the number of notes imported; 0 stands for a refused call, an unreadable file and a file
// without annotations alike.
int CPDFBook::ImportAnnotsFdf(LPCWSTR path) {
  if (!IsOpen() || !writer || !annotEditor || !path) return 0;
  std::unique_ptr<FdfDocument> fdf = OpenFdf(path, writer);
  int count = 0;
  if (fdf->isOk() && fdf->annots && !fdf->annots->annots.empty())
    count = annotEditor->ImportFdfNotes(fdf->annots);
  if (count > 0) ReloadImportedAnnots();
  return count;
}

int CPDFBook::ExportAnnotsFdf(LPCWSTR path, StringHashMap* filter) {
  if (!IsOpen() || !writer || !annotEditor || !path) return 0;
  std::unique_ptr<XQzFDFWriter> fdf = NewFdfWriter(writer);
  if (!FdfWriterReady(*fdf)) return 0;
  SetFdfIdentity(fdf.get());
  if (annotEditor->ExportAnnotsToFdf(fdf.get(), filter) <= 0) return 0;
  // saveAs reports success as 0, which is turned into this method's 1.
  return fdf->saveAs(CW2A(CString(path), CP_UTF8)) == 0 ? 1 : 0;
}

int CPDFBook::ImportFormFdf(LPCWSTR path) {
  if (!IsOpen() || !writer || !formModel || !path) return 0;
  std::unique_ptr<FdfDocument> fdf = OpenFdf(path, writer);
  int count = 0;
  if (fdf->isOk() && fdf->fields && !fdf->fields->fields.empty())
    count = formModel->ImportFdfValues(fdf->fields);
  if (count > 0) FormValuesImported();
  return count;
}

// Returns 1 only when at least one value was exported and the file was saved. Unlike the other
// exports here, it tells the user when there was nothing to export.
int CPDFBook::ExportFormFdf(LPCWSTR path) {
  if (!IsOpen() || !writer || !formModel || !path) return 0;
  std::unique_ptr<XQzFDFWriter> fdf = NewFdfWriter(writer);
  if (!FdfWriterReady(*fdf)) return 0;
  SetFdfIdentity(fdf.get());
  if (formModel->ExportFdfValues(fdf.get()) > 0)
    return fdf->saveAs(CW2A(CString(path), CP_UTF8)) == 0 ? 1 : 0;
  CString text, caption;
  text.LoadString(IDS_BOOK_NO_FORM_VALUES);
  caption.LoadString(IDS_BOOK_EXPORT_FORM_CAPTION);
  // Without a main window the message box is shown with no owner.
  CWnd* main = AfxGetMainWnd();
  ::MessageBoxW(main ? main->GetSafeHwnd() : nullptr, text, caption, MB_OK);
  return 0;
}

int CPDFBook::ImportAnnotsXfdf(LPCWSTR path) {
  if (!IsOpen() || !writer) return 0;
  // Windows floating over the pages hide before anything else happens.
  view->Send(kBookHideFloating, 0);
  kv::xfdf::XfdfAnnotEditor* editor = annotEditor ? annotEditor->GetXfdfEditor() : nullptr;
  if (!editor || !path) return 0;
  kv::xfdf::XfdfDocument xfdf;
  if (!xfdf.load(path) || !xfdf.annots) return 0;
  int count = 0;
  // What this file's records created or updated: an unnamed record never takes another's.
  std::set<std::pair<int, int>> taken;
  // The set is shared by the whole loop, so a later record sees what earlier ones took. A negative
  // result means the record was not applied and is not counted: results 0, -1 and 2 give a count
  // of 2.
  for (const std::unique_ptr<kv::xfdf::XfdfAnnot>& record : *xfdf.annots)
    if (record->apply(*editor, &taken) >= 0) ++count;
  if (count > 0) ReloadImportedAnnots();
  return count;
}

bool CPDFBook::ExportAnnotsXfdf(LPCWSTR path) {
  if (!IsOpen() || !writer) return false;
  view->Send(kBookHideFloating, 0);
  kv::xfdf::XfdfAnnotEditor* editor = annotEditor ? annotEditor->GetXfdfEditor() : nullptr;
  if (!editor || !path) return false;
  kv::xfdf::XfdfDocument xfdf;
  // With nothing collected the target path is never touched.
  if (xfdf.collectAnnots(*editor, pageCount) <= 0) return false;
  return xfdf.save(path, true, false) == 1;
}

int CPDFBook::ImportFormXfdf(LPCWSTR path) {
  if (!IsOpen() || !writer) return 0;
  view->Send(kBookHideFloating, 0);
  if (!formModel || !path) return 0;
  kv::xfdf::XfdfDocument xfdf;
  if (!xfdf.load(path) || !xfdf.fields) return 0;
  int changed = 0;
  // Records are applied in file order, so when a name occurs twice the later value is set last.
  // Invalid records and names the form lacks are passed over without stopping the import.
  for (const std::unique_ptr<kv::xfdf::XfdfField>& record : xfdf.fields->fields) {
    if (!record->valid) continue;
    if (CFormField* field = formModel->FindFieldByName(record->name.c_str()))
      changed += formModel->SetFieldValue(field, record->value.c_str());
  }
  // With no change reported, the form XML, its snapshot and the modified mark stay as they were.
  if (changed > 0) FormValuesImported();
  return changed;
}

bool CPDFBook::ExportFormXfdf(LPCWSTR path) {
  if (!IsOpen() || !writer) return false;
  view->Send(kBookHideFloating, 0);
  if (!formModel || !path) return false;
  kv::xfdf::XfdfDocument xfdf;
  FormModelFields fields(formModel);
  // The adapter lets the collector read names and values by index without knowing the form model's
  // own types.
  xfdf.fields = kv::xfdf::XfdfFieldList::collect(fields);
  if (!xfdf.fields || xfdf.fields->fields.empty()) return false;
  return xfdf.save(path, false, true) == 1;
}
