#include "forms/FormWidgetEditor.h"

#include "annotations/editor/CPDFAnnotEditor.h"
#include "engine/core/objects/PdfObject.h"
#include "writer/objects/XPDObj.h"

PdfDict* AnnotEditorWidgets::GetWritableWidget(PdfAnnot* widget) {
  XPDObj* obj = editor ? editor->GetAnnotDict(widget, false) : nullptr;
  return obj && obj->value && obj->value->isDict() ? obj->value->getDict() : nullptr;
}

int AnnotEditorWidgets::RecordAnnotChange(PdfAnnot* widget) {
  return editor ? editor->RecordAnnotChange(widget, false) : 0;
}

int AnnotEditorWidgets::UpdateWidgetAppearance(PdfAnnot* widget, PdfDict* writableWidget) {
  return editor ? editor->UpdateWidgetAppearance(widget, writableWidget, false) : 0;
}

int AnnotEditorWidgets::SetWidgetImage(PdfAnnot* widget, const PdfObject* image) {
  return editor ? editor->SetWidgetImage(widget, image) : 0;
}
