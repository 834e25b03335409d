/*
 * Reads one bead: the rectangle R, with its corners put in order, and the page reference P, turned
 * into a page number by the catalog. A malformed rectangle or an unresolved page sets ok to false.
 * The article pointer stays null until the owner sets it.
 */
#include "engine/document/threads/ArticleBead.h"

#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/document/PdfCatalog.h"

ArticleBead::ArticleBead(PdfDict* dict, int objNumA, int objGenA, PdfCatalog* catalog)
    : ok(true),
      objNum(objNumA),
      objGen(objGenA),
      article(nullptr),
      pageNum(0),
      pageRefNum(-1),
      pageRefGen(-1),
      xMin(0),
      yMin(0),
      xMax(0),
      yMax(0) {
  PdfObject rect;
  dict->lookup("R", &rect);
  if (rect.isArray() && rect.getArray()->getLength() == 4) {
    double* values[4] = {&xMin, &yMin, &xMax, &yMax};
    for (int i = 0; i < 4; ++i) {
      PdfObject item;
      rect.getArray()->get(i, &item);
      // An entry that isn't a number leaves its coordinate at 0.
      if (item.isNum()) *values[i] = item.getNum();
      item.release();
    }
    if (xMin > xMax) {
      double t = xMin;
      xMin = xMax;
      xMax = t;
    }
    if (yMin > yMax) {
      double t = yMin;
      yMin = yMax;
      yMax = t;
    }
  } else {
    reportError(errSyntaxError, -1, "Bad bounding box for bead");
    ok = false;
  }
  rect.release();
  PdfObject page;
  dict->lookupRaw("P", &page);
  if (page.isRef()) {
    pageRefNum = page.getRefNum();
    pageRefGen = page.getRefGen();
    if (catalog) pageNum = catalog->findPage(pageRefNum, pageRefGen);
  }
  page.release();
  // Testing ok first avoids a second report for a bad rectangle. A null catalog leaves pageNum at
  // 0 and ends here too.
  if (ok && pageNum <= 0) {
    reportError(errSyntaxError, -1, "Bad page number for bead");
    ok = false;
  }
}
