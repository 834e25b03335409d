// The form-field model's list of a 1,000-page book with 2,000 widgets that carry no /P (each
// widget's page is found through the pages' Annots arrays), from opening the document to the
// built list, beside a mutool run script that opens the same file and lists every page's
// widgets, in the same run (best of N each, alternating). The target: under 1 s.
//
// usage: bench_form_fields [--reps N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/content/fontfile/tables/BuiltinFontTables.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/document/PdfDocument.h"
#include "forms/FormFieldModel.h"
#include "tests/support/PdfFixture.h"

namespace {

const int pages = 1000;
const int perPage = 2;

// Half the fields are text fields of their own, half radio groups whose two widgets lie on
// one page; no widget names its page.
std::string bookPdf() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 3 0 R >>");
  const int firstPage = 10, firstWidget = firstPage + pages, firstGroup = firstWidget + pages * perPage;
  std::string kids, fields;
  for (int p = 0; p < pages; ++p) kids += std::to_string(firstPage + p) + " 0 R ";
  f.object(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  for (int p = 0; p < pages; ++p) {
    int a = firstWidget + p * perPage;
    std::string annots = std::to_string(a) + " 0 R " + std::to_string(a + 1) + " 0 R";
    f.object(firstPage + p,
             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 300] /Annots [" + annots + "] >>");
    if (p % 2 == 0) {
      fields += std::to_string(a) + " 0 R " + std::to_string(a + 1) + " 0 R ";
      for (int w = 0; w < perPage; ++w)
        f.object(a + w, "<< /Type /Annot /Subtype /Widget /FT /Tx /T (t" + std::to_string(a + w) +
                            ") /Rect [10 " + std::to_string(10 + 40 * w) + " 110 " +
                            std::to_string(40 + 40 * w) + "] /DA (/Helv 10 Tf 0 g) >>");
    } else {
      int group = firstGroup + p;
      fields += std::to_string(group) + " 0 R ";
      f.object(group, "<< /FT /Btn /Ff 49152 /T (r" + std::to_string(p) + ") /Kids [" + annots + "] >>");
      for (int w = 0; w < perPage; ++w)
        f.object(a + w, "<< /Type /Annot /Subtype /Widget /Parent " + std::to_string(group) + " 0 R /Rect [" +
                            std::to_string(10 + 30 * w) + " 10 " + std::to_string(30 + 30 * w) +
                            " 30] /AS /Off >>");
    }
  }
  f.object(3, "<< /Fields [" + fields + "] /DA (/Helv 0 Tf 0 g) >>");
  return f.finishClassic("/Root 1 0 R");
}

// Opens the book and builds its field list; the widgets found.
int buildOurs(const std::string& path) {
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  FormFieldModel model;
  model.Load(&doc, nullptr);
  int widgets = 0;
  for (int i = 0; i < model.GetFieldCount(); ++i) widgets += model.GetWidgetCount(i);
  model.Clear();
  return widgets;
}

const char* const mutoolScript =
    "var doc = new PDFDocument(scriptArgs[0]);\n"
    "var n = 0;\n"
    "for (var p = 0; p < doc.countPages(); ++p) n += doc.loadPage(p).getWidgets().length;\n"
    "if (n != 2000) throw new Error('widgets: ' + n);\n";

}  // namespace

int main(int argc, char** argv) {
  int reps = 3;
  for (int i = 1; i + 1 < argc; ++i)
    if (!strcmp(argv[i], "--reps")) reps = std::max(1, atoi(argv[i + 1]));
  createRefCountLock();
  std::string config = writeTemp("kv-bench-form-fields.rc", "\n");
  EngineSettings settings(config.c_str());
  gEngineSettings = &settings;
  buildStandardFontWidths();

  std::string book = writeTemp("kv-bench-form-fields.pdf", bookPdf());
  std::string script = writeTemp("kv-bench-form-fields.js", mutoolScript);
  const BestOfBoth best = bestAgainstMutoolRun(
      reps, [&] { return buildOurs(book); }, script, book, book + ".out");
  printf(
      "field list of 1,000 pages with 2,000 widgets without /P: %d widgets in %.1f ms (target under 1000 "
      "ms); "
      "mutool run listing the widgets %.1f ms; ratio %.2f\n",
      best.count, best.ours * 1e3, best.mutool * 1e3, best.ratio());
  return best.count == pages * perPage && best.ours < 1.0 ? 0 : 1;
}
