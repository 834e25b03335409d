// kvtool links FILE [--page N]: each page's links, one a line:
//   page N
//   link NUM GEN SUBTYPE [x1 y1 x2 y2] quads Q ACTION
// NUM GEN is the annotation's object (0 0 for a direct dictionary, whose SUBTYPE then shows as
// "?"), the rectangle is normalised, Q counts the clickable quadrilaterals (0: the whole
// rectangle), and ACTION is the action the link performs (see ActionText.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/objects/PdfDict.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/links/PdfLink.h"
#include "engine/document/links/PdfLinkList.h"
#include "tools/kvtool/ActionText.h"
#include "tools/kvtool/DocumentOpener.h"

static std::string subtypeOf(PdfDocument* doc, int num, int gen) {
  if (num <= 0) return "?";
  PdfObject obj, subtype;
  doc->getXRef()->fetch(num, gen, &obj);
  if (obj.isDict()) obj.getDict()->lookup("Subtype", &subtype);
  std::string out = subtype.isName() ? subtype.getName() : "?";
  subtype.release();
  obj.release();
  return out;
}

int runLinks(int argc, char** argv) {
  if (argc < 1) {
    fprintf(stderr, "usage: kvtool links FILE [--page N]\n");
    return 2;
  }
  int first = 1, last = -1;
  for (int i = 1; i + 1 < argc; ++i)
    if (!strcmp(argv[i], "--page")) first = last = atoi(argv[++i]);
  std::unique_ptr<PdfDocument> doc = openDocumentOrSay(argv[0]);
  if (!doc) return 1;
  if (last < 0) last = doc->getNumPages();
  for (int p = first; p >= 1 && p <= last && p <= doc->getNumPages(); ++p) {
    PdfPage* page = doc->getCatalog()->getPage(p);
    if (!page) continue;
    printf("page %d\n", p);
    PdfLinkList* links = page->getLinks();
    for (int i = 0; i < links->getCount(); ++i) {
      PdfLink* link = links->getLink(i);
      printf("link %d %d %s [%g %g %g %g] quads %d %s\n", link->getRefNum(), link->getRefGen(),
             subtypeOf(doc.get(), link->getRefNum(), link->getRefGen()).c_str(), link->getX1(), link->getY1(),
             link->getX2(), link->getY2(), link->getQuadCount(),
             describeAction(doc.get(), link->getAction()).c_str());
    }
    delete links;
  }
  return 0;
}
