// The form-field model over hostile AcroForms: the walk of the field tree, then every read
// of every field (names, values, options, selections, states, test keys, groups), then a
// value written into the first fields and an incremental save that must reopen with the
// source's page count.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "engine/core/base/ByteString.h"
#include "engine/document/PdfDocument.h"
#include "fuzz/FuzzDocumentInput.h"
#include "fuzz/FuzzUpdateSession.h"
#include "forms/FormFieldModel.h"
#include "forms/FormWidgetEditor.h"
#include "platform/os/Lock.h"
#include "writer/update/XPDUpdater.h"

namespace {

// Fields read and written at most: enough for every road, few enough to stay fast.
const int maxReadFields = 64;
const int maxWrittenFields = 8;

void readField(FormFieldModel& m, int i) {
  delete m.GetFieldValue(i);
  m.GetFieldFlags(i);
  m.GetFormatAction(i);
  for (int w = 0; w < m.GetWidgetCount(i) && w < 4; ++w) {
    m.GetWidgetPage(i, w);
    delete m.GetWidgetExportValue(i, w);
    m.IsWidgetOn(i, w);
    m.GetWidgetCheckStyle(i, w);
  }
  for (int k = -1; k <= m.GetOptionCount(i) && k < 8; ++k) {
    delete m.GetOptionText(i, k);
    delete m.GetOptionExportValue(i, k);
  }
  int selected[4];
  m.GetSelectedIndices(i, selected, 4);
  m.GetSelectedIndex(i);
  m.GetTopIndex(i);
  m.GetMaxLen(i);
  delete m.GetScoreFormat(i);
  delete m.GetFieldNameAttr(i, "TAVRO_STYLE");
  m.GetFieldRealAttr(i, "TAVRO_SCORE", 0);
  m.GetFieldBoolAttr(i, "TAVRO_ON");
  double x0, y0, x1, y1;
  for (int k = 0; k < 3; ++k) m.GetLineDest(i, k, &x0, &y0, &x1, &y1);
  m.IsSigned(i);
  delete m.GetSignatureFilter(i);
  delete m.GetSignatureSubFilter(i);
}

void writeField(FormFieldModel& m, int i, unsigned char pick) {
  static const wchar_t* const texts[] = {L"", L"Yes", L"0", L"\uD55C\uAE00", L"a much longer text value"};
  m.SetFieldValue(i, (pick & 8) ? nullptr : texts[pick % 5]);
  m.SetButtonState(i, 0, (pick & 16) ? 1 : 0);
  m.SetWidgetDisplayText(i, 0, L"1,000", pick & 1);
  int indices[3] = {0, 2, (int)pick - 128};
  m.SetSelectedIndices(i, indices, 1 + pick % 3, (pick & 32) ? 1 : -1);
  m.SetButtonIcon(i, 0, pick);
  m.ClearButtonIcon(i, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (!doc.isOk() || doc.getNumPages() < 1) return 0;
  int pages = doc.getNumPages();
  FuzzUpdateSession session(input);
  if (!session.ok()) return 0;
  OsLock docLock;
  doc.setLock(&docLock);
  {
    CPDFAnnotEditor editor;
    editor.Bind(&doc, &session.updater());
    AnnotEditorWidgets widgets(&editor);
    unsigned char pick = size > 0 ? data[size - 1] : 0;
    FormFieldModel model(&widgets, (pick & 64) == 0);
    model.Load(&doc, &session.updater());
    int count = model.GetFieldCount();
    for (int i = 0; i < count && i < maxReadFields; ++i) readField(model, i);
    int group[16];
    model.CollectGroupFields(nullptr, group, 16);
    model.CollectGroupFields(L"TAVROTEST_G1", group, 16);
    model.FindFieldByName(L"name");
    for (int i = 0; i < count && i < maxWrittenFields; ++i) writeField(model, i, (unsigned char)(pick + i));
    model.Clear();
    editor.Unbind();
  }
  session.saveAndCheck("fuzz_form_fields", 0, pages);
  doc.setLock(nullptr);
  return 0;
}
