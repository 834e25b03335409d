// Text layout of generated content: the time per drawText call of single-line, comb, wrapped
// and fitted layouts of 20 to 2,000 characters (Latin in Helvetica, Korean in Nanum Gothic),
// with the layout passes each call took; then the appearances of a 500-field form regenerated
// through the engine's generators and saved incrementally, beside mutool run setting the same
// values (its own appearance regeneration) in the same run. Reports ours / mutool.
//
// usage: bench_typeset [--reps N]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/content/fontfile/tables/BuiltinFontTables.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/base/XBuffer.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/annots/PdfAnnot.h"
#include "writer/fonts/FontEmbedder.h"
#include "writer/incremental/XTavroIncrementalWriter.h"
#include "writer/objects/XPDObj.h"
#include "writer/update/XPDUpdater.h"

namespace {

const char* const nanumGothic = "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

// One row of the layout table. cells only switches the comb on: when it is nonzero, benchLayouts
// passes the text's length as combCells, otherwise 0.
struct Layout {
  const char* name;
  int flags;
  int cells;
};

// Repeats a sentence until it covers length, then cuts it: the Latin one has 64 characters, so 200
// takes four copies (256) cut to 200. A closing 0 follows, so the vector holds length + 1 units
// and callers must pass length, not its size. Every character here is a single UTF-16 unit, so the
// cut cannot split one.
std::vector<uint16_t> sampleText(bool korean, int length) {
  const char16_t* latin = u"The quick brown fox jumps over the lazy dog, (again) and again. ";
  const char16_t* hangul = u"가나다라 마바사 아자차카 타파하 교과서 한국어 읽기 쓰기, (말하기) 듣기. ";
  std::u16string unit = korean ? hangul : latin, text;
  while ((int)text.size() < length) text += unit;
  text.resize((size_t)length);
  std::vector<uint16_t> out(text.begin(), text.end());
  out.push_back(0);
  return out;
}

// Prints one row for each script, length and layout. The text copy, the request and the buffer are
// prepared before the clock starts, so only drawText is timed.
void benchLayouts(int reps) {
  FontEmbedder fonts(nullptr);
  FontEntry* helvetica = fonts.addStandardFont("Helvetica", "PDFDocEncoding");
  helvetica->resourceName = "Helv";
  FontEntry* nanum = fonts.addFont("NanumGothic", nullptr, "Identity-H");
  if (nanum) nanum->resourceName = "Nanum";
  fonts.selected = 0;
  const Layout layouts[] = {{"single", TextSingleLine, 0},
                            {"comb", TextSingleLine | TextAlignCenter, 1},
                            {"wrapped", 0, 0},
                            {"fitted", TextFit, 0}};
  printf("%-8s %-7s %6s %12s %7s\n", "layout", "script", "chars", "us/call", "passes");
  for (bool korean : {false, true}) {
    // Without the Korean font the Latin rows are still measured and the Korean ones are left out.
    if (korean && !nanum) continue;
    for (int length : {20, 200, 2000}) {
      for (const Layout& l : layouts) {
        std::vector<uint16_t> base = sampleText(korean, length);
        XBuffer out(1 << 16, 1 << 16);
        double best = 1e30;
        int passes = 0;
        for (int r = 0; r < reps; ++r) {
          // drawText gets a pointer to writable text, so each repetition starts from a fresh copy.
          std::vector<uint16_t> text = base;
          // Without this the output of the repetitions would pile up in the one buffer.
          out.reset();
          DrawTextRequest rq;
          rq.out = &out;
          rq.text = text.data();
          rq.length = length;
          rq.flags = l.flags;
          // One cell per character: 20 characters across the 300 points make cells 15 points wide.
          rq.combCells = l.cells ? length : 0;
          // A box of 300 points wide and 200 high, as a large multi-line field.
          rq.x1 = 300, rq.y1 = 200;
          // Set again before every call because the size is state of the shared embedder: each
          // layout starts from 12 whatever the previous one left there.
          fonts.fontSize = 12;
          double t0 = now();
          fonts.drawText(&rq);
          // The fastest repetition counts, as other work on the machine can only lengthen a run.
          best = std::min(best, now() - t0);
          // The pass count comes from the last repetition, not from the fastest one.
          passes = fonts.layoutPasses;
        }
        printf("%-8s %-7s %6d %12.1f %7d\n", l.name, korean ? "Korean" : "Latin", length, best * 1e6, passes);
      }
    }
  }
}

// A form of 500 single-line text fields, 50 to a page, each with its value and no appearance.
std::string formPdf() {
  std::vector<std::string> objects;
  const int pages = 10, perPage = 50, fields = pages * perPage;
  // 1 catalog, 2 pages, 3 font, 4.. pages, then the fields.
  std::string kids, fieldRefs;
  // Object numbers are worked out before the objects exist: pages are 4 to 13 and fields 14 to
  // 513. The objects must therefore be pushed in exactly that order, since the one at index i is
  // written as number i + 1.
  for (int p = 0; p < pages; ++p) kids += std::to_string(4 + p) + " 0 R ";
  for (int f = 0; f < fields; ++f) fieldRefs += std::to_string(4 + pages + f) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R /AcroForm << /Fields [" + fieldRefs +
                    "] /DA (/Helv 0 Tf 0 g) /DR << /Font << /Helv 3 0 R >> >> >> >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  for (int p = 0; p < pages; ++p) {
    std::string annots;
    for (int k = 0; k < perPage; ++k) annots += std::to_string(4 + pages + p * perPage + k) + " 0 R ";
    objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [" + annots + "] >>");
  }
  for (int f = 0; f < fields; ++f) {
    int p = f / perPage, k = f % perPage;
    // Two columns of 25 rows: k = 49 gives x = 320 and y = 40, hence the rectangle [320 20 600
    // 40], still inside the page.
    double x = 20 + (k % 2) * 300, y = 760 - (k / 2) * 30;
    char rect[96];
    snprintf(rect, sizeof rect, "[%g %g %g %g]", x, y - 20, x + 280, y);
    objects.push_back("<< /Type /Annot /Subtype /Widget /FT /Tx /T (f" + std::to_string(f) + ") /Rect " +
                      rect + " /P " + std::to_string(4 + p) + " 0 R /DA (/Helv 0 Tf 0 g) /V (Value " +
                      std::to_string(f) + ") >>");
  }
  std::string out = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  size_t xref = out.size();
  // Entry 0 heads the free list, so the 513 objects make 514 entries, the same number as /Size.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  char line[32];
  for (size_t o : offsets) {
    // A cross-reference entry must be exactly 20 bytes, which is why a space stands before the
    // line feed.
    snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

// Regenerates every field's appearance with the real update layer and saves incrementally;
// the number of appearances made.
int regenerateForm(const std::string& path, const std::string& saved) {
  createRefCountLock();
  PdfOpenOptions options;
  PdfDocument* doc = new PdfDocument(new ByteString(path.c_str()), options);
  FILE* f = fopen(path.c_str(), "rb");
  fseek(f, 0, SEEK_END);
  long length = ftell(f);
  fclose(f);
  XTavroIncrementalWriter writer((int)length);
  if (writer.open(doc) != 0) return 0;
  // The table borrows the address of a local object, so the pointer is cleared again before this
  // function returns.
  doc->getXRef()->writer = &writer;
  ByteString prefix("/tmp/kv-bench-typeset");
  XPDUpdater updater(&prefix);
  updater.attachWriter(&writer, 0);
  // As the form model does for many fields: the two-byte fonts are completed once, at the end.
  updater.fontEmbedder->deferWrite = 1;
  PdfObject catalog, acroForm, fieldsArray;
  // Object 1 is the catalog because formPdf writes it first.
  doc->getXRef()->fetch(1, 0, &catalog);
  catalog.getDict()->lookup("AcroForm", &acroForm);
  acroForm.getDict()->lookup("Fields", &fieldsArray);
  int made = 0;
  for (int i = 0; i < fieldsArray.getArray()->getLength(); ++i) {
    PdfObject ref, dict;
    // The raw entry keeps the reference itself, whose number is needed below to store the changed
    // dictionary under the same object.
    fieldsArray.getArray()->getRaw(i, &ref);
    if (!ref.isRef()) continue;
    PdfRef r = ref.getRef();
    doc->getXRef()->fetch(r.num, r.gen, &dict);
    // The page number follows from formPdf's 50 fields to a page: field 120 is on page 3.
    PdfAnnot annot(doc, dict.getDict(), r, 1 + i / 50, true);
    // Field and widget share one dictionary in this form, so it is passed twice.
    annot.generateFieldAppearance(dict.getDict(), dict.getDict(), acroForm.getDict(), &updater, -1);
    if (annot.appearance.isStream()) {
      // The appearance becomes a new object that /AP /N points to, while the field keeps its old
      // number, so the references in /Fields and /Annots stay valid.
      XPDObj* stream = writer.newObject();
      PdfObject value, ap, link;
      annot.appearance.copyTo(&value);
      stream->setValue(&value);
      ap.makeDict(doc->getXRef());
      ap.getDict()->set("N", link.makeXPDObj(stream));
      dict.getDict()->set("AP", &ap);
      writer.getObject(r.num, r.gen)->setValue(&dict);
      ++made;
    } else {
      // Released only on this branch; on the other one dict has been handed to setValue.
      dict.release();
    }
    ref.release();
  }
  fieldsArray.release();
  acroForm.release();
  catalog.release();
  // Has to come after the last appearance, as writing was deferred, and before the save, so that
  // the fonts are part of it.
  updater.fontEmbedder->writeFonts();
  int ok = updater.saveUpdateInfo(saved.c_str(), 1);
  updater.detach();
  doc->getXRef()->writer = nullptr;  // the writer closes the document
  // A failed save counts as no appearances, which makes main return 1.
  return ok == 1 ? made : 0;
}

}  // namespace

int main(int argc, char** argv) {
  int reps = 5;
  // Stops one short of the end so that a value always follows the option; a value that is no
  // number becomes 0 and is raised to 1.
  for (int i = 1; i + 1 < argc; ++i)
    if (!strcmp(argv[i], "--reps")) reps = std::max(1, atoi(argv[i + 1]));
  // Ties the name that benchLayouts gives to addFont to the font's file, so the settings must be
  // in place before the layouts run.
  std::string config =
      writeTemp("kv-bench-typeset.rc", std::string("fontFile NanumGothic ") + nanumGothic + "\n");
  EngineSettings settings(config.c_str());
  gEngineSettings = &settings;
  buildStandardFontWidths();
  // Any value of the variable, even 0, skips the layouts. Single calls are short, hence 20 times
  // the repetitions: 100 by default.
  if (!getenv("KV_BENCH_FORM_ONLY")) benchLayouts(reps * 20);

  std::string form = writeTemp("kv-bench-typeset-form.pdf", formPdf());
  std::string ours = form + ".ours.pdf", theirs = form + ".mutool.pdf";
  // i * 50 + j repeats formPdf's numbering: the widget at index 20 of the page at index 2 gets
  // Value 120.
  std::string script = writeTemp("kv-bench-typeset.js",
                                 "var doc = new PDFDocument(scriptArgs[0]);\n"
                                 "for (var i = 0; i < doc.countPages(); ++i) {\n"
                                 "  var ws = doc.loadPage(i).getWidgets();\n"
                                 "  for (var j = 0; j < ws.length; ++j) {\n"
                                 "    ws[j].setTextValue('Value ' + (i * 50 + j)); ws[j].update();\n"
                                 "  }\n"
                                 "}\n"
                                 "doc.save(scriptArgs[1], 'incremental');\n");
  const BestOfBoth best = bestAgainstMutoolRun(
      reps, [&] { return regenerateForm(form, ours); }, script, form, theirs);
  const int made = best.count;
  printf(
      "\n500-field form: %d appearances regenerated and saved in %.1f ms; mutool run %.1f ms; ratio %.2f\n",
      made, best.ours * 1e3, best.mutool * 1e3, best.ratio());
  // The exit status depends only on all 500 appearances being made and saved, not on the ratio.
  return made == 500 ? 0 : 1;
}
