// The field model as the book sees it (book/BookManagers.h): fields handed out as opaque
// handles, texts as CString. The book binds the annotation editor once, when it is made, and
// loads the model on every open and after every change of the page set. Windows build.
#pragma once

#include <memory>
#include <unordered_map>

#include "book/BookManagers.h"
#include "forms/FormFieldModel.h"
#include "forms/FormWidgetEditor.h"

class BookFormFieldModel : public CFormFieldModel {
public:
  // zapfDingbatsAvailable: as the engine settings found it.
  explicit BookFormFieldModel(bool zapfDingbatsAvailable);
  ~BookFormFieldModel() override;

  void Bind(BookAnnotEditor* editor, XTavroWriter* writer) override;
  void Unbind() override;
  void Load(PdfDocument* doc, XPDUpdater* updater) override;
  int GetFieldCount() override;
  void DeleteFieldList() override;
  CFormField* GetField(int index) override;
  CFormField* FindFieldByName(LPCWSTR name) override;
  CFormField* FindField(int num) override;
  CFormField* FindFieldByRef(int annotNum) override;
  CString GetFieldName(CFormField* field) override;
  int SetFieldValue(CFormField* field, LPCWSTR value) override;
  int GetWidgetCount(CFormField* field) override;
  int GetWidgetPage(CFormField* field, int index) override;
  int GetWidgetRef(CFormField* field, int index, int* gen) override;
  ByteString* GetFieldValue(CFormField* field) override;
  int ImportFdfValues(FdfFieldList* fields) override;
  int ExportFdfValues(XQzFDFWriter* fdf) override;

  // Flattens the model's form and indexes the records left; the model's result.
  int FlattenForm();
  // The model itself, for the widget layer and the test manager.
  FormFieldModel* GetModel() { return &model; }
  // The index of a handle, -1 for none.
  int IndexOf(CFormField* field) const;

private:
  CFormField* HandleOf(int index);
  void IndexFields();

  std::unique_ptr<AnnotEditorWidgets> widgets;
  FormFieldModel model;
  std::unordered_map<const FormField*, int> indexes;
};
