// The annotation editor: 1,000 annotations of every kind the engine draws (10 pages of 100)
// recoloured and moved through the editor with their appearances rebuilt, then saved
// incrementally, beside a mutool run script making the same changes with update() and saving
// incrementally, in the same run (best of N each, alternating). Then CountAllAnnots of a
// 1,000-page book with 10 annotations a page (the target: under 0.5 s).
//
// usage: bench_annot_edit [--reps N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "bench/BenchEditSession.h"
#include "bench/BenchSupport.h"
#include "engine/content/fontfile/tables/BuiltinFontTables.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfDocument.h"
#include "platform/os/Lock.h"
#include "tests/support/PdfFixture.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/update/XPDUpdater.h"

namespace {

// One annotation of each kind in turn, placed in a 10 x 10 grid of 55-point cells.
std::string annotOfKind(int k, double x, double y) {
  char box[96];
  snprintf(box, sizeof box, "/Rect [%.0f %.0f %.0f %.0f]", x, y, x + 40, y + 40);
  char pts[160];
  switch (k % 12) {
    case 0:
      return std::string("/Subtype /Square ") + box + " /C [1 0 0] /IC [0 0 1] /BS << /W 2 >>";
    case 1:
      return std::string("/Subtype /Circle ") + box + " /C [0 0 1] /CA 0.5";
    case 2:
      snprintf(pts, sizeof pts, "/L [%.0f %.0f %.0f %.0f] /LE [/OpenArrow /Circle]", x + 2, y + 2, x + 38,
               y + 38);
      return std::string("/Subtype /Line ") + box + " /C [0 0.5 0] " + pts;
    case 3:
      snprintf(pts, sizeof pts, "/InkList [[%.0f %.0f %.0f %.0f %.0f %.0f]]", x + 2, y + 2, x + 20, y + 38,
               x + 38, y + 5);
      return std::string("/Subtype /Ink ") + box + " /C [1 0 1] " + pts;
    case 4:
      snprintf(pts, sizeof pts, "/Vertices [%.0f %.0f %.0f %.0f %.0f %.0f]", x + 2, y + 2, x + 38, y + 2,
               x + 20, y + 38);
      return std::string("/Subtype /Polygon ") + box + " /C [0 0 0] /IC [1 1 0] " + pts;
    case 5:
      snprintf(pts, sizeof pts, "/Vertices [%.0f %.0f %.0f %.0f %.0f %.0f]", x + 2, y + 2, x + 38, y + 20,
               x + 2, y + 38);
      return std::string("/Subtype /PolyLine ") + box + " /C [0 0 1] " + pts;
    case 6:
    case 7:
    case 8: {
      static const char* const markup[] = {"Highlight", "Underline", "StrikeOut"};
      snprintf(pts, sizeof pts, "/QuadPoints [%.0f %.0f %.0f %.0f %.0f %.0f %.0f %.0f]", x, y + 30, x + 40,
               y + 30, x, y + 10, x + 40, y + 10);
      return std::string("/Subtype /") + markup[k % 12 - 6] + " " + box + " /C [1 0.8 0] " + pts;
    }
    case 9:
      return std::string("/Subtype /Text ") + box + " /C [1 1 0] /Name /Comment";
    case 10:
      return std::string("/Subtype /FreeText ") + box + " /DA (0 0 1 rg /Helv 9 Tf) /Contents (Note)";
    default:
      return std::string("/Subtype /Redact ") + box + " /IC [0 0 0] /OverlayText (X)";
  }
}

std::string bookPdf(int pages, int perPage) {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  int first = 3 + pages;
  for (int p = 0; p < pages; ++p) kids += std::to_string(3 + p) + " 0 R ";
  f.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int p = 0; p < pages; ++p) {
    std::string annots;
    for (int i = 0; i < perPage; ++i) annots += std::to_string(first + p * perPage + i) + " 0 R ";
    f.object(3 + p, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 560 560] /Annots [" + annots + "] >>");
  }
  for (int p = 0; p < pages; ++p)
    for (int i = 0; i < perPage; ++i)
      f.object(first + p * perPage + i,
               "<< /Type /Annot /P " + std::to_string(3 + p) + " 0 R " +
                   annotOfKind(p * perPage + i, 5 + 55 * (i % 10), 5 + 55 * ((i / 10) % 10)) + " >>");
  return f.finishClassic("/Root 1 0 R");
}

// Every annotation recoloured and moved, then the incremental save; the number edited.
int editOurs(const std::string& path, const std::string& saved) {
  BenchEditSession o;
  if (!openBenchEdit(path, "/tmp/kv-bench-annot-edit", &o)) return 0;
  CPDFAnnotEditor editor;
  editor.Bind(o.doc, o.updater);
  int edited = 0;
  for (int page = 1; page <= o.doc->getNumPages(); ++page) {
    int count = editor.LockPage(page);
    for (int i = 0; i < count; ++i) {
      editor.SetColor(i, 1, 0, 0);
      editor.MoveAnnot(i, 5, 5);
      ++edited;
    }
    if (count >= 0) editor.UnlockPage();
    editor.ClearChanges();
  }
  editor.Unbind();
  int ok = o.updater->saveUpdateInfo(saved.c_str(), 0);
  closeBenchEdit(&o);
  return ok == 1 ? edited : 0;
}

double countAll(const std::string& path, int* count) {
  BenchEditSession o;
  if (!openBenchEdit(path, "/tmp/kv-bench-annot-edit", &o)) return -1;
  CPDFAnnotEditor editor;
  editor.Bind(o.doc, o.updater);
  double t0 = now();
  *count = editor.CountAllAnnots();
  double t = now() - t0;
  editor.Unbind();
  closeBenchEdit(&o);
  return t;
}

const char* const mutoolScript =
    "var doc = new PDFDocument(scriptArgs[0]);\n"
    "function moved(list) { for (var k = 0; k < list.length; ++k) { list[k][0] += 5; list[k][1] += 5; } "
    "return "
    "list; }\n"
    "for (var p = 0; p < doc.countPages(); ++p) {\n"
    "  var annots = doc.loadPage(p).getAnnotations();\n"
    "  for (var i = 0; i < annots.length; ++i) {\n"
    "    var a = annots[i];\n"
    "    a.setColor([1, 0, 0]);\n"
    "    var t = a.getType();\n"
    "    if (t == 'Line') { var l = a.getLine(); a.setLine([l[0][0] + 5, l[0][1] + 5], [l[1][0] + 5, l[1][1] "
    "+ 5]); "
    "}\n"
    "    else if (t == 'Ink') { var ink = a.getInkList(); for (var s = 0; s < ink.length; ++s) "
    "moved(ink[s]); "
    "a.setInkList(ink); }\n"
    "    else if (t == 'Polygon' || t == 'PolyLine') { a.setVertices(moved(a.getVertices())); }\n"
    "    else if (t == 'Highlight' || t == 'Underline' || t == 'StrikeOut') { var q = a.getQuadPoints(); for "
    "(var s "
    "= 0; s < q.length; ++s) moved(q[s]); a.setQuadPoints(q); }\n"
    "    else { var r = a.getRect(); a.setRect([r[0] + 5, r[1] + 5, r[2] + 5, r[3] + 5]); }\n"
    "    a.update();\n"
    "  }\n"
    "}\n"
    "doc.save(scriptArgs[1], 'incremental');\n";

}  // namespace

int main(int argc, char** argv) {
  int reps = 3;
  for (int i = 1; i + 1 < argc; ++i)
    if (!strcmp(argv[i], "--reps")) reps = std::max(1, atoi(argv[i + 1]));
  createRefCountLock();
  std::string config = writeTemp("kv-bench-annot-edit.rc", "\n");
  EngineSettings settings(config.c_str());
  gEngineSettings = &settings;
  buildStandardFontWidths();

  std::string book = writeTemp("kv-bench-annot-edit.pdf", bookPdf(10, 100));
  std::string ours = book + ".ours.pdf", theirs = book + ".mutool.pdf";
  std::string script = writeTemp("kv-bench-annot-edit.js", mutoolScript);
  const BestOfBoth best = bestAgainstMutoolRun(
      reps, [&] { return editOurs(book, ours); }, script, book, theirs);
  const int edited = best.count;
  printf(
      "1,000 annotations of 12 kinds recoloured, moved, rebuilt and saved: %d in %.1f ms; mutool run %.1f "
      "ms; ratio %.2f\n",
      edited, best.ours * 1e3, best.mutool * 1e3, best.ratio());

  std::string large = writeTemp("kv-bench-annot-count.pdf", bookPdf(1000, 10));
  int count = 0;
  double bestCount = 1e30;
  for (int r = 0; r < reps; ++r) bestCount = std::min(bestCount, countAll(large, &count));
  printf("CountAllAnnots of 1,000 pages with 10 annotations each: %d in %.1f ms (target under 500 ms)\n",
         count, bestCount * 1e3);
  return edited == 1000 && count == 10000 ? 0 : 1;
}
