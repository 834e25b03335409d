// kvtool kinds FILE [--pages A-B]: what each page draws, counted by kind, one line a page:
// "page N: paths P glyphs G type3 T images I shadings S patterns X groups R softmasks M
// annots A vector|shaded|other|blank" (shaded: shadings and perhaps paths, no text or images).
// The render comparison takes its corpus pages from it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "tools/kvtool/ContentKinds.h"
#include "tools/kvtool/DocumentOpener.h"

namespace {

// Annotations listed in the page dictionary.
int annotationCount(PdfDocument& doc, int page) {
  const PdfRef* ref = doc.getCatalog()->getPageRef(page);
  if (!ref) return 0;
  PdfObject pageObj, annots;
  doc.getXRef()->fetch(ref->num, ref->gen, &pageObj);
  int n = 0;
  if (pageObj.isDict()) {
    pageObj.getDict()->lookup("Annots", &annots);
    if (annots.isArray()) n = annots.getArray()->getLength();
    annots.release();
  }
  pageObj.release();
  return n;
}

}  // namespace

int runKinds(int argc, char** argv) {
  if (argc < 1) {
    fprintf(stderr, "usage: kvtool kinds FILE [--pages A-B]\n");
    return 2;
  }
  int first = 1, last = -1;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (!strcmp(argv[i], "--pages")) {
      char* end = nullptr;
      first = (int)strtol(argv[i + 1], &end, 10);
      last = *end == '-' ? (int)strtol(end + 1, nullptr, 10) : first;
    }
  }
  std::unique_ptr<PdfDocument> opened = openDocumentOrSay(argv[0]);
  if (!opened) return 1;
  PdfDocument& doc = *opened;
  if (last < 0 || last > doc.getNumPages()) last = doc.getNumPages();
  if (first < 1) first = 1;
  for (int p = first; p <= last; ++p) {
    ContentKinds k;
    renderPage(&doc, p, &k, PageRenderParams(), nullptr);
    int annots = annotationCount(doc, p);
    const char* verdict = k.vectorOnly()                                               ? "vector"
                          : k.shadedOnly()                                             ? "shaded"
                          : (k.paths || k.glyphs || k.type3 || k.images || k.shadings) ? "other"
                                                                                       : "blank";
    printf(
        "page %d: paths %lld glyphs %lld type3 %lld images %lld shadings %lld patterns %lld "
        "groups %lld softmasks %lld annots %d %s\n",
        p, k.paths, k.glyphs, k.type3, k.images, k.shadings, k.patterns, k.groups, k.softMasks, annots,
        verdict);
  }
  return 0;
}
