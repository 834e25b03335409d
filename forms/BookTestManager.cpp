/*
 * Connects the test checker to a book's annotation editor and field model. ScanFields() lets the
 * checker collect its test objects, then hides the widgets that are drawn in another way and
 * copies their colours and widths into the objects. Scoring and clearing a group go straight to
 * the checker, which calls back into InvalidateWidget() to record the page areas to redraw.
 * Without the expected editor and model classes, scanning does nothing and the group calls return
 * 0.
 */
#include "forms/BookTestManager.h"

#include <algorithm>
#include <cmath>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "book/CPDFBook.h"
#include "engine/document/annots/PdfAnnot.h"
#include "forms/BookFormFieldModel.h"

// The program's PNG resource of the id as a GDI+ bitmap, null when it cannot be had.
Gdiplus::GpBitmap* LoadMarkPicture(int id);

// The casts give null for other implementations, which the methods test for. source is read from
// model and checker keeps the address of source, so they must be initialised in that order.
BookTestManager::BookTestManager(CPDFBook* bookA, BookAnnotEditor* editorA, CFormFieldModel* modelA)
    : book(bookA),
      editor(dynamic_cast<CPDFAnnotEditor*>(editorA)),
      model(dynamic_cast<BookFormFieldModel*>(modelA)),
      source(model ? model->GetModel() : nullptr),
      checker(&source) {
  // The callback captures this, so the manager must stay at one address while the checker can call
  // it.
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
  // Kept in a variable so that it lasts to the end of the method and covers both the scan and the
  // loop after it.
  auto hold = Hold();
  checker.Scan(checkOnClick);
  // A line answer's pen: its widget's border width and colour.
  FormFieldModel* fields = model->GetModel();
  // A question shows its marks instead of its own appearance, a line answer its lines and a spot
  // its finding: their widgets are marked removed, which keeps them off the page's image.
  checker.ForEach([&](TestObject* object) {
    const bool line = object->kind == TestObjectKind::Line;
    if (!line && !object->isQuestion && object->kind != TestObjectKind::SpotDifference) return;
    const int page = fields->GetWidgetPage(object->fieldIndex, object->widgetIndex);
    // A page that can't be locked is skipped without an unlock. After a successful lock the code
    // must run down to UnlockPage(), so don't return early below this point.
    if (page < 1 || editor->LockPage(page) < 0) return;
    const int index = editor->FindAnnotByRef(object->widgetObjNum);
    if (index >= 0) editor->MarkAnnotRemoved(index);
    // Turns a colour part into a rounded byte, with non-finite input as 0 and the rest limited to
    // 0..1: 0.5 * 255 + 0.5 gives 128.
    auto part = [](double c) {
      return (unsigned)(std::clamp(std::isfinite(c) ? c : 0.0, 0.0, 1.0) * 255 + 0.5);
    };
    // Each value is taken over only if the editor supplies it; otherwise the object keeps what it
    // had. Colours are packed with red in the lowest byte, so (1, 0.5, 0) becomes 255 + 128 * 256
    // = 33023.
    if (index >= 0 && object->kind == TestObjectKind::SpotDifference && object->isQuestion) {
      double r = 0, g = 0, b = 0;
      if (editor->GetColor(index, &r, &g, &b))
        object->strokeColor = (int)(part(r) | part(g) << 8 | part(b) << 16);
      if (editor->GetFillColor(index, &r, &g, &b))
        object->fillColor = (int)(part(r) | part(g) << 8 | part(b) << 16);
      if (editor->GetTextColor(index, &r, &g, &b))
        object->foundColor = (int)(part(r) | part(g) << 8 | part(b) << 16);
      const double opacity = editor->GetOpacity(index);
      // Opacity is cut off, not rounded like the colours: 0.5 gives 127.
      if (std::isfinite(opacity)) object->opacity = (int)(std::clamp(opacity, 0.0, 1.0) * 255);
      const double width = editor->GetBorderWidth(index);
      if (std::isfinite(width) && width >= 0 && width < 1000) object->borderWidth = width;
    }
    if (index >= 0 && line) {
      const double width = editor->GetBorderWidth(index);
      // The width loses its fraction here, so 1.5 becomes 1 and anything below 1 becomes 0.
      if (std::isfinite(width) && width >= 0 && width < 1000) object->lineWidth = (int)width;
      double r = 0, g = 0, b = 0;
      if (editor->GetColor(index, &r, &g, &b)) object->lineColor = part(r) | part(g) << 8 | part(b) << 16;
    }
    editor->UnlockPage();
  });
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

// Returns 0 only when the editor, the model or the object is absent. A widget or page that can't
// be found still gives 1, with no change recorded.
int BookTestManager::InvalidateWidget(const TestObject* object) {
  if (!editor || !model || !object) return 0;
  FormFieldModel* fields = model->GetModel();
  PdfAnnot* widget = fields->GetWidget(object->fieldIndex, object->widgetIndex);
  const int page = fields->GetWidgetPage(object->fieldIndex, object->widgetIndex);
  if (!widget || page < 1) return 1;
  editor->AddAnnotChangeRecord(page, 1, widget->xMin, widget->yMin, widget->xMax, widget->yMax);
  // A line answer's lines reach its destinations: their extent too.
  double extent[4] = {widget->xMin, widget->yMin, widget->xMax, widget->yMax};
  // Each destination is a box given by two corners, taken in either order. A widget spanning x
  // 10..20 with a destination at 50..60 gives an extent of 10..60.
  for (const auto& d : object->dests) {
    extent[0] = std::min({extent[0], d[0], d[2]});
    extent[1] = std::min({extent[1], d[1], d[3]});
    extent[2] = std::max({extent[2], d[0], d[2]});
    extent[3] = std::max({extent[3], d[1], d[3]});
  }
  // A second record is added only when a destination reaches beyond the widget. Exact comparison
  // works because an extent that didn't grow still holds the widget's own numbers.
  if (extent[0] != widget->xMin || extent[1] != widget->yMin || extent[2] != widget->xMax ||
      extent[3] != widget->yMax)
    editor->AddAnnotChangeRecord(page, 1, extent[0], extent[1], extent[2], extent[3]);
  return 1;
}
