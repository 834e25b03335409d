// Exports of every page beside the peers, each run as a process of its own per file:
//   ours    kvtool compose FILE OUT --extract 1,0
//   qpdf    qpdf --empty --pages FILE 1-z -- OUT
//   mutool  mutool merge -o OUT FILE
// over the largest corpus documents and the 154-page character chart (gen-gs-all-ak1.pdf, the
// Adobe-Korea1 chart Ghostscript's example program draws). Reported per file: the three times,
// the ratios ours / qpdf and ours / mutool, each tool's peak resident memory, and the objects
// our output holds beside the objects the exported pages reach in the source and qpdf's count:
// each source object is copied once, so ours is what the pages reach plus the new catalog, page
// tree and information dictionary. Then the median of the ratios and the range of that
// difference. Target: ours / qpdf at most 1.0. With --large, first a generated 1 GiB book of
// image pages exported whole by kvtool compose, with its peak resident memory (target: under
// 64 MiB; stream bytes pass through the update layer's block cache and temporary files).
//
// usage: bench_pages [--kvtool PATH] [--corpus DIR] [--largest N] [--large]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/core/base/ByteString.h"
#include "engine/core/base/RefCountLock.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "tests/support/CorpusManifest.h"

namespace {

// The objects in use in a file's table, as our parser reads it.
int objectsIn(const std::string& path) {
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  CrossRefTable* xref = doc.getXRef();
  if (!doc.isOk() || !xref) return -1;
  int n = 0;
  for (int i = 1; i < xref->size; ++i) n += xref->getEntry(i)->type != xrefEntryFree ? 1 : 0;
  return n;
}

// Adds the objects v refers to, and those its direct arrays and dictionaries refer to, to todo
// when not seen before. The "Parent" of a page or page-tree node is not followed (an export
// takes the pages, not the tree they hang in), nor a stream's "Length" (the copy writes the
// length it has in place).
void referencesOf(const PdfObject* v, std::set<std::pair<int, int>>* seen, std::vector<PdfRef>* todo,
                  int depth) {
  if (depth > 100) return;
  if (v->isRef()) {
    if (seen->insert({v->getRefNum(), v->getRefGen()}).second)
      todo->push_back({v->getRefNum(), v->getRefGen()});
    return;
  }
  if (v->isArray()) {
    for (int i = 0; i < v->getArray()->getLength(); ++i) {
      PdfObject item;
      v->getArray()->getRaw(i, &item);
      referencesOf(&item, seen, todo, depth + 1);
      item.release();
    }
    return;
  }
  PdfDict* dict = v->isDict() ? v->getDict() : v->isStream() ? v->getStream()->getDictionary() : nullptr;
  if (!dict) return;
  bool treeNode = dict->hasType("Page") || dict->hasType("Pages");
  for (int i = 0; i < dict->getLength(); ++i) {
    if (treeNode && !strcmp(dict->getKey(i), "Parent")) continue;
    // A stream's length is written with the stream, not as an object of its own.
    if (v->isStream() && !strcmp(dict->getKey(i), "Length")) continue;
    PdfObject item;
    dict->getValueRaw(i, &item);
    referencesOf(&item, seen, todo, depth + 1);
    item.release();
  }
}

// The objects reachable from a file's pages: every page object, what it refers to (its
// resources, contents, annotations and what they refer to, the fields of its widgets) and the
// attributes it inherits from its ancestors. An export that copies each object once copies
// these, and beside them only the new catalog, page tree and information dictionary.
int reachableFromPages(const std::string& path) {
  PdfDocument doc(new ByteString(path.c_str()), nullptr);
  CrossRefTable* xref = doc.getXRef();
  if (!doc.isOk() || !xref || !doc.getCatalog()) return -1;
  std::set<std::pair<int, int>> seen;
  std::vector<PdfRef> todo;
  for (int i = 1; i <= doc.getNumPages(); ++i) {
    PdfRef* ref = doc.getCatalog()->getPageRef(i);
    if (!ref) continue;
    PdfObject page;
    page.makeRef(ref->num, ref->gen);
    referencesOf(&page, &seen, &todo, 0);
    // Inherited attributes: the first ancestor that has the entry gives it.
    PdfObject node;
    xref->fetch(ref->num, ref->gen, &node);
    for (const char* key : {"Resources", "MediaBox", "CropBox", "Rotate"}) {
      PdfObject at;
      node.copyTo(&at);
      for (int depth = 0; depth < 50 && at.isDict(); ++depth) {
        PdfObject value;
        at.getDict()->lookupRaw(key, &value);
        if (!value.isNull() && !value.isNone()) {
          referencesOf(&value, &seen, &todo, 0);
          value.release();
          break;
        }
        value.release();
        PdfObject parent;
        at.getDict()->lookup("Parent", &parent);
        at.release();
        parent.copyTo(&at);
        parent.release();
      }
      at.release();
    }
    node.release();
  }
  while (!todo.empty()) {
    PdfRef ref = todo.back();
    todo.pop_back();
    PdfObject v;
    xref->fetch(ref.num, ref.gen, &v);
    referencesOf(&v, &seen, &todo, 0);
    v.release();
  }
  return (int)seen.size();
}

// A book of pages, each drawing one 4096 x 4096 grey image stored without a filter (16 MiB),
// bytes of images in all, written to path.
bool writeImageBook(const std::string& path, long long bytes, int* pagesOut) {
  GeneratedPdf pdf(path);
  if (!pdf.ok()) return false;
  const int side = 4096, size = side * side;
  const int pages = (int)(bytes / size);
  pdf.object("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
  std::string kids;
  for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 3 * i) + " 0 R ";
  pdf.object("2 0 obj\n<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
             " >>\nendobj\n");
  std::vector<unsigned char> row(side);
  const std::string content = "q 500 0 0 500 50 150 cm /Im0 Do Q\n";
  for (int i = 0; i < pages; ++i) {
    int page = 3 + 3 * i;
    pdf.object(
        std::to_string(page) +
        " 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 600 800] /Resources << /XObject << /Im0 " +
        std::to_string(page + 2) + " 0 R >> >> /Contents " + std::to_string(page + 1) + " 0 R >>\nendobj\n");
    pdf.object(std::to_string(page + 1) + " 0 obj\n<< /Length " + std::to_string(content.size()) +
               " >>\nstream\n" + content + "\nendstream\nendobj\n");
    pdf.object(std::to_string(page + 2) + " 0 obj\n<< /Type /XObject /Subtype /Image /Width " +
               std::to_string(side) + " /Height " + std::to_string(side) +
               " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " + std::to_string(size) +
               " >>\nstream\n");
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) row[x] = (unsigned char)((x ^ y) + i);
      pdf.write(row.data(), row.size());
    }
    pdf.put("\nendstream\nendobj\n");
  }
  *pagesOut = pages;
  return pdf.finish();
}

// Every page of a 1 GiB book of images exported: the export's time and peak resident memory
// beside those of opening the book, and whether the output passes qpdf --check with every page.
void largeExport(const std::string& kvtool) {
  std::string book = writeTemp("bench_pages_images.pdf", ""),
              out = writeTemp("bench_pages_images_out.pdf", "");
  int pages = 0;
  if (book.empty() || !writeImageBook(book, 1LL << 30, &pages)) {
    printf("1 GiB of images: the book could not be written\n");
    return;
  }
  Run opened = timed({kvtool, "pages", book});
  Run a = timed({kvtool, "compose", book, out, "--extract", "1,0"});
  Run check = timed({"qpdf", "--check", out});
  int exported = -1;
  {
    PdfDocument doc(new ByteString(out.c_str()), nullptr);
    if (doc.isOk()) exported = doc.getNumPages();
  }
  printf(
      "1 GiB of images, %d pages: export %.2f s, peak resident %.1f MiB (opening %.1f MiB; target under 64 "
      "MiB)%s; qpdf --check %s, %d pages exported\n",
      pages, a.seconds, a.rssKb / 1024.0, opened.rssKb / 1024.0, a.ok ? "" : " (failed)",
      check.ok ? "passes" : "fails", exported);
  remove(book.c_str());
  remove(out.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::string kvtool = selfDir() + "/../tools/kvtool/kvtool";
  const char* corpusEnv = getenv("KAVIRO_CORPUS");
  std::string corpus = corpusEnv ? corpusEnv : "";
  int largest = 5;
  bool large = false;
  for (int i = 1; i < argc; ++i) {
    if (!strcmp(argv[i], "--kvtool") && i + 1 < argc)
      kvtool = argv[++i];
    else if (!strcmp(argv[i], "--corpus") && i + 1 < argc)
      corpus = argv[++i];
    else if (!strcmp(argv[i], "--largest") && i + 1 < argc)
      largest = atoi(argv[++i]);
    else if (!strcmp(argv[i], "--large"))
      large = true;
  }
  createRefCountLock();
  if (large) largeExport(kvtool);
  std::vector<CorpusEntry> all = readCorpusManifest(corpus), chosen;
  for (const CorpusEntry& e : all) {
    if (e.pages == 154 && !e.isEncrypted()) chosen.push_back(e);
  }
  std::vector<CorpusEntry> plain;
  for (const CorpusEntry& e : all) {
    if (!e.isEncrypted() && e.pages > 0 && e.pages != 154) plain.push_back(e);
  }
  std::sort(plain.begin(), plain.end(),
            [](const CorpusEntry& a, const CorpusEntry& b) { return a.bytes > b.bytes; });
  for (int i = 0; i < largest && i < (int)plain.size(); ++i) chosen.push_back(plain[i]);
  if (chosen.empty()) {
    fprintf(stderr, "bench_pages: no corpus files in %s\n", corpus.c_str());
    return large ? 0 : 1;
  }
  std::string ours = writeTemp("bench_pages_ours.pdf", ""), theirs = writeTemp("bench_pages_qpdf.pdf", ""),
              merged = writeTemp("bench_pages_mutool.pdf", "");
  std::vector<double> vsQpdf, vsMutool, extra;
  printf("%-44s %5s %9s %9s %9s %7s %7s %8s %8s %8s %8s %8s %8s\n", "file", "pages", "ours s", "qpdf s",
         "mutool s", "/qpdf", "/mutool", "ours MB", "qpdf MB", "mut. MB", "ours obj", "reached", "qpdf obj");
  for (const CorpusEntry& e : chosen) {
    std::string src = corpus + "/" + e.file;
    Run a = timed({kvtool, "compose", src, ours, "--extract", "1,0"});
    Run b = timed({"qpdf", "--empty", "--pages", src, "1-z", "--", theirs});
    Run c = timed({"mutool", "merge", "-o", merged, src});
    if (!a.ok || !b.ok) {
      printf("%-44s export failed (ours %d, qpdf %d)\n", e.file.c_str(), a.ok, b.ok);
      continue;
    }
    double rq = a.seconds / b.seconds, rm = c.ok ? a.seconds / c.seconds : 0;
    vsQpdf.push_back(rq);
    if (c.ok) vsMutool.push_back(rm);
    int copied = objectsIn(ours), reached = reachableFromPages(src);
    printf("%-44.44s %5d %9.3f %9.3f %9.3f %7.2f %7.2f %8.1f %8.1f %8.1f %8d %8d %8d\n", e.file.c_str(),
           e.pages, a.seconds, b.seconds, c.seconds, rq, rm, a.rssKb / 1024.0, b.rssKb / 1024.0,
           c.rssKb / 1024.0, copied, reached, objectsIn(theirs));
    // The output holds the objects the pages reach, each once, beside its own catalog, page
    // tree and information dictionary.
    if (copied >= 0 && reached >= 0) extra.push_back(copied - reached);
  }
  printf("median ours / qpdf %.2f (target at most 1.0), ours / mutool %.2f\n", percentile(vsQpdf, 0.5),
         percentile(vsMutool, 0.5));
  printf(
      "objects in our output beyond those the pages reach: min %.0f, max %.0f (a new catalog, page tree and "
      "information dictionary are a few)\n",
      percentile(extra, 0), percentile(extra, 1));
  remove(ours.c_str());
  remove(theirs.c_str());
  remove(merged.c_str());
  return 0;
}
