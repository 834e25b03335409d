#include "forms/BookTestManager.h"

#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "engine/document/annots/PdfAnnot.h"
#include "forms/BookFormFieldModel.h"

// The program's PNG resource of the id as a GDI+ bitmap, null when it cannot be had.
Gdiplus::GpBitmap* LoadMarkPicture(int id);

BookTestManager::BookTestManager(CPDFBook* bookA, BookAnnotEditor* editorA, CFormFieldModel* modelA)
    : book(bookA),
      editor(dynamic_cast<CPDFAnnotEditor*>(editorA)),
      model(dynamic_cast<BookFormFieldModel*>(modelA)),
      source(model ? model->GetModel() : nullptr),
      checker(&source) {
  checker.invalidate = [this](TestObject* object) { InvalidateWidget(object); };
  SetMarkPictures(LoadMarkPicture(359), LoadMarkPicture(360));
}

BookTestManager::~BookTestManager() {
  Clear();
  SetMarkPictures(nullptr, nullptr);
}

void BookTestManager::ScanFields() {
  if (!editor || !model) return;
  const int checkOnClick = book ? book->GetCheckOnClick() : -1;
  auto hold = Hold();
  checker.Scan(checkOnClick);
}

void BookTestManager::Clear() {
  auto hold = Hold();
  checker.Clear();
}

int BookTestManager::ScoreGroup(LPCWSTR group) {
  if (!editor || !model || !group) return 0;
  auto hold = Hold();
  return checker.ScoreGroup(group);
}

int BookTestManager::ClearGroup(LPCWSTR group) {
  if (!editor || !model || !group) return 0;
  auto hold = Hold();
  return checker.ClearGroup(group);
}

int BookTestManager::InvalidateWidget(const TestObject* object) {
  if (!editor || !model || !object) return 0;
  FormFieldModel* fields = model->GetModel();
  PdfAnnot* widget = fields->GetWidget(object->fieldIndex, object->widgetIndex);
  const int page = fields->GetWidgetPage(object->fieldIndex, object->widgetIndex);
  if (!widget || page < 1) return 1;
  editor->AddAnnotChangeRecord(page, 1, widget->xMin, widget->yMin, widget->xMax, widget->yMax);
  return 1;
}
