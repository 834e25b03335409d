// What the field model needs of the annotation editor when it changes widgets: the writer's
// copy of a widget's dictionary, the change record that makes the book repaint it, the stored
// appearance after a regeneration, the icon of a push button, and for flattening the drawing of
// a page's widgets into its content and their deletion. AnnotEditorWidgets is the editor's own;
// tests may put a recording double in its place.
#pragma once

#include <vector>

class CPDFAnnotEditor;
class PdfAnnot;
class PdfDict;
class PdfObject;

class FormWidgetEditor {
public:
  virtual ~FormWidgetEditor() = default;
  // The writer-held dictionary of the widget annotation, null when there is none.
  virtual PdfDict* GetWritableWidget(PdfAnnot* widget) = 0;
  virtual int RecordAnnotChange(PdfAnnot* widget) = 0;
  virtual int UpdateWidgetAppearance(PdfAnnot* widget, PdfDict* writableWidget) = 0;
  // Shows the image (or form) in the widget's MK I; null removes it.
  virtual int SetWidgetImage(PdfAnnot* widget, const PdfObject* image) = 0;
  // Draws the widgets' appearances into the page's content: above 0 on success.
  virtual int FlattenAnnots(int page, const std::vector<PdfAnnot*>& widgets) { return 0; }
  // Deletes the widgets from the page and the document; how many were asked for.
  virtual int DeleteAnnots(int page, const std::vector<PdfAnnot*>& widgets) { return 0; }
  virtual void AddAnnotChangeRecord(int page, int kind, double x0, double y0, double x1, double y1) {}
};

class AnnotEditorWidgets : public FormWidgetEditor {
public:
  explicit AnnotEditorWidgets(CPDFAnnotEditor* editorA) : editor(editorA) {}
  PdfDict* GetWritableWidget(PdfAnnot* widget) override;
  int RecordAnnotChange(PdfAnnot* widget) override;
  int UpdateWidgetAppearance(PdfAnnot* widget, PdfDict* writableWidget) override;
  int SetWidgetImage(PdfAnnot* widget, const PdfObject* image) override;
  int FlattenAnnots(int page, const std::vector<PdfAnnot*>& widgets) override;
  int DeleteAnnots(int page, const std::vector<PdfAnnot*>& widgets) override;
  void AddAnnotChangeRecord(int page, int kind, double x0, double y0, double x1, double y1) override;
  CPDFAnnotEditor* GetEditor() const { return editor; }

private:
  CPDFAnnotEditor* editor;
};
