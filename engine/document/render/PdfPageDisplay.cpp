// Drawing a page: its contents (through the page's operator list where one is kept) and its
// annotations, and single annotations drawn alone or with the page behind them.
#include <cstdio>

#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/PdfPageAttrs.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"

void PdfPage::display(OutputDev* device, int rotate, bool printing, bool drawContents, int annotMode,
                      int opListMode, GfxAbortCheckFunc abortCallback, void* abortData, double hDPI,
                      double vDPI) {
  displaySlice(device, rotate, -1, -1, -1, -1, printing, drawContents, annotMode, opListMode, abortCallback,
               abortData, hDPI, vDPI);
}

void PdfPage::displaySlice(OutputDev* device, int rotate, int sliceX, int sliceY, int sliceW, int sliceH,
                           bool printing, bool drawContents, int annotMode, int opListMode,
                           GfxAbortCheckFunc abortCallback, void* abortData, double hDPI, double vDPI) {
  if (!device->acceptPageSlice(this, hDPI, vDPI, rotate, false, true, sliceX, sliceY, sliceW, sliceH,
                               printing, abortCallback, abortData))
    return;
  rotate = (rotate + attrs->rotate) % 360;
  if (rotate < 0) rotate += 360;
  double box[4];
  bool crop = true;
  makeBox(rotate, device->isTopDown(), hDPI, vDPI, sliceX, sliceY, sliceW, sliceH, box, &crop);
  bool printCommands = gEngineSettings && gEngineSettings->getPrintCommands();
  if (printCommands) {
    const double* m = attrs->mediaBox;
    const double* c = attrs->cropBox;
    printf("***** MediaBox = ll:%g,%g ur:%g,%g\n", m[0], m[1], m[2], m[3]);
    printf("***** CropBox = ll:%g,%g ur:%g,%g\n", c[0], c[1], c[2], c[3]);
    printf("***** Rotate = %d\n", attrs->rotate);
  }
  CrossRefTable* xref = doc->getXRef();
  xref->lock();
  GfxInterpreter* gi = new GfxInterpreter(xref, device, pageNum, attrs->getResources(xref), box,
                                          crop ? attrs->cropBox : nullptr, rotate, opListMode, abortCallback,
                                          abortData, hDPI, vDPI);
  xref->unlock();
  if (drawContents) runContents(gi, device, false);
  bool annotsWanted = annotMode >= 0 && !(abortCallback && abortCallback(abortData)) &&
                      device->needsNonText() && (!gEngineSettings || gEngineSettings->getDrawAnnotations());
  if (annotsWanted) {
    if (!annotList) {
      // Drawing needs no actions: a list made only for this run skips them.
      xref->lock();
      PdfAnnotList* temporary = new PdfAnnotList(doc, &annots, pageNum, true);
      xref->unlock();
      drawAnnots(gi, temporary, printing, drawContents, annotMode);
      delete temporary;
    } else if (annotList->getCount() > 0) {
      if (printCommands) printf("***** Annotations\n");
      drawAnnots(gi, annotList, printing, drawContents, annotMode);
      device->flush();
    }
  }
  delete gi;
}

void PdfPage::runContents(GfxInterpreter* gi, OutputDev* device, bool skipWithoutList) {
  if (contents.isNull()) {
    device->flush();
    return;
  }
  // The tokenizer fetches the content itself, so a replay never reads the content stream's
  // object at all. The page's list is keyed by the page object; the page resources are level
  // 0 already.
  PdfCatalog* catalog = doc->getCatalog();
  const PdfRef* key = catalog ? catalog->getPageRef(pageNum) : nullptr;
  GfxOpList* list = nullptr;
  int how = gi->chooseOpList(key, &contents, nullptr, &list);
  if (how == GfxInterpreter::opListSkip || (skipWithoutList && !list)) return;
  gi->opList = list;
  gi->saveState();
  gi->display(&contents, true);
  gi->restoreState();
  gi->opList = nullptr;
  if (list) list->release();
}

void PdfPage::drawAnnots(GfxInterpreter* gi, PdfAnnotList* list, bool printing, bool withContents,
                         int annotMode) {
  for (int i = 0; i < list->getCount(); ++i) {
    PdfAnnot* annot = list->getAnnot(i);
    // Link-like annotations belong to the contents; the others are drawn on request.
    bool linkLike = annot->isLinkLike();
    if ((annotMode != 0 && !linkLike) || (withContents && linkLike))
      annot->draw(gi, printing, false, annotMode > 1);
  }
}

GfxInterpreter* PdfPage::makeAnnotInterpreter(OutputDev* device, int objNum, bool ignoreNoZoom, int sliceX,
                                              int sliceY, int sliceW, int sliceH,
                                              GfxAbortCheckFunc abortCallback, void* abortData, double hDPI,
                                              double vDPI) {
  CrossRefTable* xref = doc->getXRef();
  xref->lock();
  if (!annotList) annotList = new PdfAnnotList(doc, &annots, pageNum, false);
  PdfAnnot* annot = annotList->findAnnot(PdfRef{objNum, -1});
  if (!annot) {
    xref->unlock();
    return nullptr;
  }
  double base[4] = {annot->xMin, annot->yMin, annot->xMax, annot->yMax};
  if (!ignoreNoZoom && (annot->flags & annotFlagNoZoom)) hDPI = vDPI = 72;
  int rotate = 0;
  if (!(annot->flags & annotFlagNoRotate)) rotate = ((attrs->rotate % 360) + 360) % 360;
  double box[4];
  bool crop;
  if (sliceW < 0) {
    for (int i = 0; i < 4; ++i) box[i] = base[i];
  } else {
    makeBoxFrom(base, rotate, device->isTopDown(), hDPI, vDPI, sliceX, sliceY, sliceW, sliceH, box, &crop);
  }
  GfxInterpreter* gi = new GfxInterpreter(xref, device, pageNum, attrs->getResources(xref), box, nullptr,
                                          rotate, 1, abortCallback, abortData, hDPI, vDPI);
  xref->unlock();
  return gi;
}

void PdfPage::displayAnnot(OutputDev* device, int objNum, bool ignoreNoZoom, GfxAbortCheckFunc abortCallback,
                           void* abortData, double hDPI, double vDPI) {
  displayAnnotSlice(device, objNum, -1, -1, -1, -1, ignoreNoZoom, abortCallback, abortData, hDPI, vDPI);
}

void PdfPage::displayAnnotSlice(OutputDev* device, int objNum, int sliceX, int sliceY, int sliceW, int sliceH,
                                bool ignoreNoZoom, GfxAbortCheckFunc abortCallback, void* abortData,
                                double hDPI, double vDPI) {
  GfxInterpreter* gi = makeAnnotInterpreter(device, objNum, ignoreNoZoom, sliceX, sliceY, sliceW, sliceH,
                                            abortCallback, abortData, hDPI, vDPI);
  if (!gi) return;
  PdfAnnot* annot = annotList->findAnnot(PdfRef{objNum, -1});
  annot->draw(gi, false, ignoreNoZoom, true);
  device->flush();
  delete gi;
}

void PdfPage::displayAnnotBackground(OutputDev* device, int objNum, bool ignoreNoZoom,
                                     GfxAbortCheckFunc abortCallback, void* abortData, double hDPI,
                                     double vDPI) {
  GfxInterpreter* gi = makeAnnotInterpreter(device, objNum, ignoreNoZoom, -1, -1, -1, -1, abortCallback,
                                            abortData, hDPI, vDPI);
  if (!gi) return;
  runContents(gi, device, true);
  bool stopped = abortCallback && abortCallback(abortData);
  if (!stopped) {
    for (int i = 0; i < annotList->getCount(); ++i) {
      PdfAnnot* other = annotList->getAnnot(i);
      if (other->ref.num != objNum) other->draw(gi, false, false, false);
    }
    device->flush();
  }
  if (!(abortCallback && abortCallback(abortData))) device->flush();
  delete gi;
}

void PdfDocument::displayPage(OutputDev* device, int pageNum, int rotate, bool printing, bool drawContents,
                              int annotMode, int opListMode, GfxAbortCheckFunc abortCallback, void* abortData,
                              double hDPI, double vDPI) {
  if (gEngineSettings && gEngineSettings->getPrintCommands()) printf("***** page %d *****\n", pageNum);
  PdfPage* page = catalog ? catalog->getPage(pageNum) : nullptr;
  if (page)
    page->display(device, rotate, printing, drawContents, annotMode, opListMode, abortCallback, abortData,
                  hDPI, vDPI);
}

void PdfDocument::displayPageSlice(OutputDev* device, int pageNum, int rotate, bool printing, int sliceX,
                                   int sliceY, int sliceW, int sliceH, bool drawContents, int annotMode,
                                   int opListMode, GfxAbortCheckFunc abortCallback, void* abortData,
                                   double hDPI, double vDPI) {
  PdfPage* page = catalog ? catalog->getPage(pageNum) : nullptr;
  if (page)
    page->displaySlice(device, rotate, sliceX, sliceY, sliceW, sliceH, printing, drawContents, annotMode,
                       opListMode, abortCallback, abortData, hDPI, vDPI);
}
