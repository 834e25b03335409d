// The annotation editor over hostile documents: on every annotation of the first pages every
// getter, then every setter with extreme values, then an incremental save that must reopen in
// our parser with the source's page count.
#include <unistd.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/EnginePaths.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/appearance/AppearanceOps.h"
#include "fuzz/FuzzDocumentInput.h"
#include "fuzz/FuzzUpdateSession.h"
#include "platform/os/Lock.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/update/XPDUpdater.h"

namespace {

// Pages and annotations looked at: enough for every road, few enough to stay fast.
const int maxPages = 3;
// Bounds the reading pass and the editing pass separately, so a page with thousands of annotations
// costs at most 24 turns of each.
const int maxAnnotsPerPage = 24;

// Calls the getters only for their effects on hostile entries, so plain results are dropped and
// returned objects deleted. Dashes and points are asked for twice: once with a null buffer for the
// count, then with a buffer of that size.
void readEverything(CPDFAnnotEditor& e, int i) {
  double x0, y0, x1, y1, r, g, b;
  e.GetAnnotRect(i, &x0, &y0, &x1, &y1, false);
  e.GetAnnotRect(i, &x0, &y0, &x1, &y1, true);
  delete e.GetAnnotName(i);
  delete e.GetAnnotString(i, "Contents");
  delete e.GetAnnotNameEntry(i, "Name");
  e.GetAnnotInt(i, "F", -1);
  e.GetAnnotBool(i, "Open");
  e.GetPopupRef(i);
  e.GetInteriorColorEntry(i, &r, &g, &b);
  e.GetOpacity(i);
  e.GetColor(i, &r, &g, &b);
  e.GetFillColor(i, &r, &g, &b);
  e.GetTextColor(i, &r, &g, &b);
  delete e.GetFontName(i);
  e.GetFontSize(i);
  e.GetAlignment(i);
  e.GetRotation(i);
  e.GetBorderStyle(i);
  e.GetBorderWidth(i);
  int dashes = e.GetBorderDash(i, nullptr);
  // The count comes from the document, so it is bounded before it sizes an allocation.
  if (dashes > 0 && dashes < 1000) {
    double* dash = new double[(size_t)dashes];
    e.GetBorderDash(i, dash);
    delete[] dash;
  }
  int paths = e.GetPathCount(i);
  for (int p = 0; p < paths && p < 8; ++p) {
    int n = e.GetPoints(i, p, nullptr);
    // Each point is an x and a y, so 3 points need 6 doubles.
    if (n > 0 && n < 100000) {
      double* points = new double[2 * (size_t)n];
      e.GetPoints(i, p, points);
      delete[] points;
    }
  }
  e.GetAnnotAction(i, nullptr);
  e.GetAnnotAction(i, "E");
  int replies = e.GetReplies(i, nullptr, 0);
  int buffer[4];
  // Offers no more than the four slots of the buffer: 9 replies are asked for as 4, 2 as 2.
  e.GetReplies(i, buffer, replies < 4 ? replies : 4);
  e.IsAnnotVisible(i);
  e.GetAnnotFlags(i);
  PdfAnnot* a = e.GetAnnot(i);
  ScopedObject dict;
  // Only an annotation with a positive object number can be fetched by reference. A negative
  // generation is asked for as 0.
  if (a && a->ref.num > 0)
    e.GetDocument()->getXRef()->fetch(a->ref.num, a->ref.gen < 0 ? 0 : a->ref.gen, &dict);
  if (a && dict.isDict()) {
    int linked[4];
    for (int kind = 0; kind < 3; ++kind) {
      e.GetLinkedAnnots(a, dict.getDict(), linked, 4, kind);
      // The same question with no room for an answer takes the count-only road.
      e.GetLinkedAnnots(a, dict.getDict(), nullptr, 0, kind);
      e.GetLinkedAnnotsDuration(dict.getDict(), kind);
    }
    e.GetWidgetImage(dict.getDict());
  }
}

// The last decimal digit of pick chooses v and the tens digit w: 234 gives v = NAN (index 4) and w
// = -1e300 (index 3). The bits of the same byte switch flags and the optional steps, so one byte
// fixes the whole sequence and a failure can be repeated.
void editEverything(CPDFAnnotEditor& e, int i, unsigned char pick) {
  const double extremes[] = {0, -1, 1e300, -1e300, NAN, INFINITY, DBL_MIN, 1e-300, 0.5, 65536};
  double v = extremes[pick % 10];
  double w = extremes[(pick / 10) % 10];
  e.SetColor(i, v, 0.5, w);
  e.SetFillColor(i, w, v, 0);
  e.SetTextColor(i, 0, v, 1);
  ByteString font("Helv");
  e.SetFontName(i, &font);
  e.SetFontSize(i, v);
  // Runs from -128 to 127, so negative alignments are tried too.
  e.SetAlignment(i, (int)pick - 128);
  e.SetLineEndings(i, "ClosedArrow", "Bogus");
  double dash[3] = {v, w, 3};
  e.SetBorder(i, pick % 7, dash, 3, w);
  double points[8] = {v, w, 10, 10, w, v, 1e9, -1e9};
  e.SetPoints(i, points, 4, pick & 1);
  // The last character lies beyond U+FFFF, so it needs a surrogate pair wherever the text becomes
  // UTF-16.
  e.SetAnnotContents(i, L"Hostile \u00e9 text \U0001F600");
  e.SetOverlayText(i, L"X");
  e.SetOverlayRepeat(i, pick & 2);
  e.SetInteriorColorEntry(i, v, w, -1);
  e.SetOpacity(i, v);
  e.SetOpacity(i, w);
  e.SetAnnotRect(i, pick & 4, v, w, -v, 100);
  // After the extreme rectangle come two ordinary ones of equal size, 50 by 50, so the second is a
  // pure move by 10.
  e.SetAnnotRect(i, false, 10, 10, 60, 60);
  e.SetAnnotRect(i, false, 20, 20, 70, 70);
  e.MoveAnnot(i, w, v);
  e.SetAnnotIcon(i, "Name", (pick & 8) ? nullptr : "Tavro_Link_Background");
  e.SetAnnotIcon(i, "Name", "Comment");
  e.SetAnnotName(i, "fuzz");
  e.SetAnnotString(i, "Subj", new ByteString("s"));
  e.SetAnnotStringW(i, "T", L"author");
  e.SetAnnotBool(i, "Open", pick & 16);
  e.SetAppearanceStateByName(i, "N1", true);
  e.SetAppearanceStateByName(i, "Off", false);
  e.SetAnnotHidden(i, pick & 32);
  e.SetAnnotFlags(i, pick * 37);
  if (pick & 64) e.MarkAnnotRemoved(i);
  PdfAnnot* a = e.GetAnnot(i);
  if (a && (pick & 128)) {
    PdfObject image;
    // Names the object just before the annotation's own, whatever kind it is: annotation 12 gets
    // 11, and numbers of 1 or less get 1.
    image.makeRef(a->ref.num > 1 ? a->ref.num - 1 : 1, 0);
    e.GetDocument()->lock();
    e.SetWidgetImage(a, &image);
    e.SetWidgetImage(a, nullptr);
    e.GetDocument()->unlock();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1 << 20)) return 0;
  FuzzDocument input(data, size);
  PdfDocument& doc = input.document();
  if (!doc.isOk() || doc.getNumPages() < 1) return 0;
  // Taken before any edit, as the count the saved file must show when it is reopened.
  int pages = doc.getNumPages();
  // Declared after input, so it is destroyed first and detaches while the document still exists.
  FuzzUpdateSession session(input);
  if (!session.ok()) return 0;
  XPDUpdater& updater = session.updater();
  OsLock docLock;
  doc.setLock(&docLock);
  {
    // The inner block ends the editor's life before the save, which detaches the updater the
    // editor was bound to.
    CPDFAnnotEditor editor;
    editor.Bind(&doc, &updater);
    editor.CountAllAnnots();
    unsigned char pick = size > 0 ? data[size - 1] : 0;
    for (int page = 1; page <= pages && page <= maxPages; ++page) {
      int count = editor.LockPage(page);
      if (count < 0) continue;
      for (int i = 0; i < count && i < maxAnnotsPerPage; ++i) readEverything(editor, i);
      // The count is asked again on each turn because the edits may change the list. The sum wraps
      // at 256: a last byte of 250 gives annotation 10 the pick 4.
      for (int i = 0; i < editor.GetAnnotCount() && i < maxAnnotsPerPage; ++i)
        editEverything(editor, i, (unsigned char)(pick + i));
      // Looks for the name that editEverything gave to the annotations.
      editor.FindAnnotByName("fuzz", true);
      editor.GetPageAnnotsDict(page);
      editor.UnlockPage();
      editor.GenerateMissingAppearances(page);
    }
    editor.ClearChanges();
    editor.Unbind();
  }

  session.saveAndCheck("fuzz_annot_editor", 0, pages);
  // docLock is a local, so the document must let go of it before this function returns.
  doc.setLock(nullptr);
  return 0;
}
