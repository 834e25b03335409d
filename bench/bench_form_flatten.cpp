// Flattening a filled form of 500 text fields: a page of ten filled fields, repeated 50 times
// with qpdf --pages, opened for editing, flattened by the form-field model and saved, beside
// qpdf --flatten-annotations=all --generate-appearances on the same file, in the same run (best
// of N each, alternating). The target: at most 3 times qpdf's time.
//
// usage: bench_form_flatten [--reps N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "annotations/editor/CPDFAnnotEditor.h"
#include "bench/BenchEditSession.h"
#include "bench/BenchSupport.h"
#include "engine/content/fontfile/tables/BuiltinFontTables.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/RefCountLock.h"
#include "forms/FormFieldModel.h"
#include "forms/FormWidgetEditor.h"
#include "tests/support/PdfFixture.h"

namespace {

// Writes a one-page form, lets qpdf join 50 copies of it into one file, then times our open,
// flatten and save of that file in turn with qpdf's own flattening. flattenOurs returns the number
// of widgets, or 0 on failure; main sets the exit code from that count, a qpdf --check of our
// output and the time ratio. The engine settings and font widths are set up before a document is
// opened.
const int fieldsPerPage = 10;
const int copies = 50;

// Objects 10 to 19 are form fields and page annotations at once, so one list serves as the page's
// /Annots and the form's /Fields. They carry a value but no appearance stream, so flattening has
// to include making the appearance.
std::string pagePdf() {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  std::string annots;
  for (int k = 0; k < fieldsPerPage; ++k) annots += std::to_string(10 + k) + " 0 R ";
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>");
  f.object(4, "<< /Fields [" + annots + "] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 5 0 R >> >> >>");
  f.object(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (int k = 0; k < fieldsPerPage; ++k) {
    // The fields go down the page in steps of 70 points: the first spans 720 to 750, the last 90
    // to 120, inside the 792-point height.
    const int y = 720 - 70 * k;
    f.object(10 + k, "<< /Type /Annot /Subtype /Widget /P 3 0 R /F 4 /FT /Tx /T (field" + std::to_string(k) +
                         ") /V (Value number " + std::to_string(k) + ") /DA (/Helv 12 Tf 0 g) /Rect [50 " +
                         std::to_string(y) + " 400 " + std::to_string(y + 30) +
                         "] /MK << /BC [0 0 0] /BG [0.9 0.9 1] >> >>");
  }
  return f.finishClassic("/Root 1 0 R");
}

// Opens the form for editing, flattens it and saves the update; the widgets flattened.
int flattenOurs(const std::string& path, const std::string& out) {
  BenchEditSession s;
  // The update layer's working files go into a folder of their own.
  mkdir("/tmp/kv-bench-flatten", 0700);
  if (!openBenchEdit(path, "/tmp/kv-bench-flatten/", &s)) return 0;
  int widgets = 0;
  {
    // The adapter points to the editor and the model to the adapter, so this order of declaration
    // matters. The block destroys all three before the session they work on is closed.
    CPDFAnnotEditor editor;
    editor.Bind(s.doc, s.updater);
    AnnotEditorWidgets adapter(&editor);
    FormFieldModel model(&adapter);
    model.Load(s.doc, s.updater);
    // Counted before FlattenForm changes the form.
    for (int i = 0; i < model.GetFieldCount(); ++i) widgets += model.GetWidgetCount(i);
    const int flattened = model.FlattenForm();
    const int saved = flattened == 1 ? s.updater->saveUpdateInfo(out.c_str(), 0) : 0;
    if (flattened != 1 || saved != 1) {
      fprintf(stderr, "flattening %d, saving %d\n", flattened, saved);
      // A zero count makes main exit with 1, while the cleanup below still runs.
      widgets = 0;
    }
    model.Clear();
    editor.Unbind();
  }
  closeBenchEdit(&s);
  return widgets;
}

}  // namespace

int main(int argc, char** argv) {
  // The lower bound of 1 below covers text that atoi reads as 0, so at least one round is timed.
  int reps = 5;
  for (int i = 1; i + 1 < argc; ++i)
    if (!strcmp(argv[i], "--reps")) reps = std::max(1, atoi(argv[i + 1]));
  createRefCountLock();
  std::string config = writeTemp("kv-bench-form-flatten.rc", "\n");
  EngineSettings settings(config.c_str());
  // The global points to a local of main, which outlives every use of the engine here.
  gEngineSettings = &settings;
  buildStandardFontWidths();

  const std::string page = writeTemp("kv-bench-flatten-page.pdf", pagePdf());
  const std::string form = page + ".form.pdf";
  // The same page is named 50 times between --pages and the -- that ends the list; 50 pages of 10
  // fields give the 500.
  std::vector<std::string> make = {"qpdf", "--empty", "--pages"};
  for (int c = 0; c < copies; ++c) make.push_back(page);
  make.push_back("--");
  make.push_back(form);
  if (!timed(make).ok) {
    fprintf(stderr, "qpdf could not make the form\n");
    return 1;
  }

  double ours = 1e30, theirs = 1e30;
  int widgets = 0;
  for (int r = 0; r < reps; ++r) {
    double t0 = now();
    widgets = flattenOurs(form, form + ".ours.pdf");
    ours = std::min(ours, now() - t0);
    Run q = timed({"qpdf", "--flatten-annotations=all", "--generate-appearances", form, form + ".qpdf.pdf"});
    if (!q.ok) {
      fprintf(stderr, "qpdf failed to flatten\n");
      return 1;
    }
    theirs = std::min(theirs, q.seconds);
  }
  // Checked after the timed rounds, so it adds to neither figure.
  const bool clean = timed({"qpdf", "--check", form + ".ours.pdf"}).ok;
  const double ratio = ours / theirs;
  printf(
      "flattening a form of %d fields (%d pages): ours %.1f ms (open, flatten, save), qpdf "
      "--flatten-annotations=all --generate-appearances %.1f ms; ratio %.2f (target at most 3); our "
      "copy %s qpdf --check\n",
      widgets, copies, ours * 1e3, theirs * 1e3, ratio, clean ? "passes" : "FAILS");
  return widgets == fieldsPerPage * copies && clean && ratio <= 3.0 ? 0 : 1;
}
