/*
 * Passes the field model's widget requests on to the annotation editor. Without an editor the
 * calls do nothing and return null or 0.
 */
#include "forms/FormWidgetEditor.h"

#include "annotations/editor/CPDFAnnotEditor.h"
#include "engine/core/objects/PdfObject.h"
#include "writer/objects/XPDObj.h"

// The result points into the value of the editor's object and is not a copy, so changes go
// straight into that dictionary. Anything but a dictionary there gives null.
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

int AnnotEditorWidgets::FlattenAnnots(int page, const std::vector<PdfAnnot*>& widgets) {
  // The flattening in FormFieldModel takes 0 or less as a failed page, so a missing editor stops
  // it before any widget is deleted.
  return editor ? editor->FlattenAnnots(page, widgets) : 0;
}

int AnnotEditorWidgets::DeleteAnnots(int page, const std::vector<PdfAnnot*>& widgets) {
  return editor ? editor->DeleteAnnots(page, widgets) : 0;
}

void AnnotEditorWidgets::AddAnnotChangeRecord(int page, int kind, double x0, double y0, double x1,
                                              double y1) {
  if (editor) editor->AddAnnotChangeRecord(page, kind, x0, y0, x1, y1);
}
