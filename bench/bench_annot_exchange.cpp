// The annotation editor's exchange and flattening. First the FDF road: 5,000 notes each with a
// comment reply on one page exported into an FDF file, read back and imported into the same
// document, where every record finds its annotation by name and updates it (the target: the
// whole road under 3 s). Then a page of 500 annotations with appearances flattened into the
// page content, deleted and saved incrementally, beside `qpdf --flatten-annotations=all` of the
// same file, in the same run (best of N each, alternating).
//
// usage: bench_annot_exchange [--reps N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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
#include "engine/document/annots/PdfAnnot.h"
#include "platform/os/Lock.h"
#include "tests/support/PdfFixture.h"
#include "writer/exchange/FdfDocument.h"
#include "writer/exchange/XQzFDFWriter.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/update/XPDUpdater.h"

namespace {

// One page of 560 x 560: notes with their replies, or squares with appearance streams.
std::string notesPdf(int notes) {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  std::string annots;
  for (int i = 0; i < 2 * notes; ++i) annots += std::to_string(10 + i) + " 0 R ";
  f.object(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 560 560] /Annots [" + annots + "] >>");
  for (int i = 0; i < notes; ++i) {
    char box[96];
    snprintf(box, sizeof box, "/Rect [%d %d %d %d]", 5 + 7 * (i % 70), 5 + 7 * ((i / 70) % 70),
             25 + 7 * (i % 70), 25 + 7 * ((i / 70) % 70));
    f.object(10 + 2 * i, std::string("<< /Type /Annot /Subtype /Text /P 3 0 R ") + box + " /NM (note-" +
                             std::to_string(i) + ") /Contents (note " + std::to_string(i) +
                             ") /C [1 1 0] >>");
    f.object(11 + 2 * i, std::string("<< /Type /Annot /Subtype /Text /P 3 0 R ") + box + " /NM (reply-" +
                             std::to_string(i) + ") /IRT " + std::to_string(10 + 2 * i) +
                             " 0 R /Contents (reply) >>");
  }
  return f.finishClassic("/Root 1 0 R");
}

std::string squaresPdf(int count) {
  PdfFixture f;
  f.object(1, "<< /Type /Catalog /Pages 2 0 R >>");
  f.object(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  std::string annots;
  for (int i = 0; i < count; ++i) annots += std::to_string(10 + 2 * i) + " 0 R ";
  f.object(
      3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 560 560] /Contents 4 0 R /Annots [" + annots + "] >>");
  f.stream(4, "", "0 0 1 rg 10 10 100 100 re f");
  for (int i = 0; i < count; ++i) {
    const int x = 5 + 22 * (i % 25), y = 5 + 27 * (i / 25);
    char entries[200];
    snprintf(entries, sizeof entries,
             "<< /Type /Annot /Subtype /Square /P 3 0 R /Rect [%d %d %d %d] /C [1 0 0] /F 4 /AP << /N %d 0 R "
             ">> >>",
             x, y, x + 20, y + 20, 11 + 2 * i);
    f.object(10 + 2 * i, entries);
    f.stream(11 + 2 * i, "/Type /XObject /Subtype /Form /BBox [0 0 20 20]", "1 0 0 RG 2 w 1 1 18 18 re S");
  }
  return f.finishClassic("/Root 1 0 R");
}

// Export, read back, import: the records imported (every one an update).
int exchange(const std::string& path, const std::string& fdfPath, double* exportSeconds) {
  BenchEditSession o;
  if (!openBenchEdit(path, "/tmp/kv-bench-annot-exchange", &o)) return 0;
  CPDFAnnotEditor editor;
  editor.Bind(o.doc, o.updater);
  double t0 = now();
  int exported = 0;
  {
    XQzFDFWriter fdf(nullptr);
    if (fdf.document && fdf.document->isOk()) exported = editor.ExportAnnotsToFdf(&fdf, nullptr);
    if (fdf.saveAs(fdfPath.c_str()) != 0) exported = 0;
  }
  *exportSeconds = now() - t0;
  int imported = 0;
  if (exported > 0) {
    FdfDocument fdf(new ByteString(fdfPath.c_str()), nullptr);
    if (fdf.isOk() && fdf.annots) imported = editor.ImportFdfNotes(fdf.annots);
  }
  editor.Unbind();
  closeBenchEdit(&o);
  return exported == imported ? imported : 0;
}

// Every annotation flattened, then deleted, then the incremental save; the number flattened.
int flattenOurs(const std::string& path, const std::string& saved) {
  BenchEditSession o;
  if (!openBenchEdit(path, "/tmp/kv-bench-annot-exchange", &o)) return 0;
  CPDFAnnotEditor editor;
  editor.Bind(o.doc, o.updater);
  int count = editor.LockPage(1);
  std::vector<PdfAnnot*> all;
  for (int i = 0; i < count; ++i) all.push_back(editor.GetAnnot(i));
  o.doc->lock();
  int flattened = editor.FlattenAnnots(1, all) == 1 ? count : 0;
  editor.DeleteAnnots(1, all);
  o.doc->unlock();
  editor.UnlockPage();
  editor.Unbind();
  if (o.updater->saveUpdateInfo(saved.c_str(), 0) != 1) flattened = 0;
  closeBenchEdit(&o);
  return flattened;
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 3;
  for (int i = 1; i + 1 < argc; ++i)
    if (!strcmp(argv[i], "--reps")) reps = std::max(1, atoi(argv[i + 1]));
  createRefCountLock();
  std::string config = writeTemp("kv-bench-annot-exchange.rc", "\n");
  EngineSettings settings(config.c_str());
  gEngineSettings = &settings;
  buildStandardFontWidths();

  const std::string notes = writeTemp("kv-bench-annot-exchange-notes.pdf", notesPdf(5000));
  const std::string fdfPath = notes + ".fdf";
  double bestRoad = 1e30, bestExport = 1e30;
  int records = 0;
  for (int r = 0; r < reps; ++r) {
    double exportSeconds = 0, t0 = now();
    records = exchange(notes, fdfPath, &exportSeconds);
    bestRoad = std::min(bestRoad, now() - t0);
    bestExport = std::min(bestExport, exportSeconds);
  }
  printf(
      "FDF export and re-import of 5,000 notes with 5,000 replies on one page: %d records in %.1f ms "
      "(export %.1f ms; target under 3000 ms)\n",
      records, bestRoad * 1e3, bestExport * 1e3);

  const std::string squares = writeTemp("kv-bench-annot-exchange-flatten.pdf", squaresPdf(500));
  const std::string ours = squares + ".ours.pdf", theirs = squares + ".qpdf.pdf";
  double bestOurs = 1e30, bestQpdf = 1e30;
  int flattened = 0;
  bool qpdfOk = true;
  for (int r = 0; r < reps; ++r) {
    double t0 = now();
    flattened = flattenOurs(squares, ours);
    bestOurs = std::min(bestOurs, now() - t0);
    Run q = timed({"qpdf", "--flatten-annotations=all", squares, theirs});
    qpdfOk = qpdfOk && q.ok;
    bestQpdf = std::min(bestQpdf, q.seconds);
  }
  printf(
      "A page of 500 annotations flattened, deleted and saved: %d in %.1f ms; qpdf "
      "--flatten-annotations=all %.1f ms%s; ratio %.2f (target at most 1)\n",
      flattened, bestOurs * 1e3, bestQpdf * 1e3, qpdfOk ? "" : " (failed)", bestOurs / bestQpdf);
  return records == 10000 && flattened == 500 && bestRoad < 3.0 ? 0 : 1;
}
