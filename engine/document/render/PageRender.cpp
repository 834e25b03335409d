// Drawing a page: its contents (through the page's operator list where one is kept) and its
// annotations, and single annotations drawn alone or with the page behind them.
#include "engine/document/render/PageRender.h"

#include <cstdio>

#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/PdfPageAttrs.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "engine/document/geometry/LineGeometry.h"

void renderPage(PdfDocument* doc, int pageNum, OutputDev* device, const PageRenderParams& params,
                RenderCancel* cancel) {
  // A negative sliceW means the whole page, so rendering a slice prints no page line.
  if (params.sliceW < 0 && gEngineSettings && gEngineSettings->getPrintCommands())
    printf("***** page %d *****\n", pageNum);
  PdfCatalog* catalog = doc->getCatalog();
  PdfPage* page = catalog ? catalog->getPage(pageNum) : nullptr;
  if (page) page->render(device, params, cancel);
}

// The contents and then the annotations draw through the one interpreter from startPage, and
// deleting it closes the page. An abort already requested returns before pageStart; one that
// arrives during the contents skips the annotations but still reaches the delete.
void PdfPage::render(OutputDev* device, const PageRenderParams& params, RenderCancel* cancel) {
  if (cancel && cancel->abortRequested()) return;
  if (cancel) cancel->pageStart();
  RenderCancelScope decoders(cancel);
  GfxInterpreter* gi = startPage(device, params, cancel);
  if (!gi) return;
  if (params.drawContents) drawContents(gi, false);
  // A negative annotMode draws no annotations at all, while 0 can still draw link-like ones, which
  // drawAnnots sorts out. Without a settings object annotations count as enabled.
  bool annotsWanted = params.annotMode >= 0 && !renderAborted(cancel) && device->needsNonText() &&
                      (!gEngineSettings || gEngineSettings->getDrawAnnotations());
  if (annotsWanted) drawPageAnnots(gi, params);
  delete gi;  // ends the device's page
  if (cancel) cancel->pageDone();
}

void renderAnnot(PdfPage* page, int objNum, OutputDev* device, const PageRenderParams& params,
                 RenderCancel* cancel) {
  PdfAnnot* annot = nullptr;
  if (cancel) cancel->pageStart();
  RenderCancelScope decoders(cancel);
  GfxInterpreter* gi = page->startAnnot(device, objNum, params, cancel, &annot);
  if (!gi) return;
  annot->draw(gi, false, params.ignoreNoZoom, true);
  device->flush();
  delete gi;
}

void renderAnnotBackground(PdfPage* page, int objNum, OutputDev* device, const PageRenderParams& params,
                           RenderCancel* cancel) {
  PageRenderParams whole = params;
  // startAnnot takes a negative sliceW as the whole annotation, so the background covers the full
  // rectangle even when params carries a slice.
  whole.sliceX = whole.sliceY = whole.sliceW = whole.sliceH = -1;
  PdfAnnot* annot = nullptr;
  if (cancel) cancel->pageStart();
  RenderCancelScope decoders(cancel);
  GfxInterpreter* gi = page->startAnnot(device, objNum, whole, cancel, &annot);
  if (!gi) return;
  // With onlyRecorded set, the contents appear only if an operator list is to be had; drawContents
  // then never falls back to running the stream.
  page->drawContents(gi, true);
  if (!renderAborted(cancel)) {
    // annotList cannot be null here, because startAnnot creates it before it can return an
    // interpreter.
    PdfAnnotList* list = page->annotList;
    for (int i = 0; i < list->getCount(); ++i) {
      PdfAnnot* other = list->getAnnot(i);
      if (other->ref.num != objNum) other->draw(gi, false, false, false);
    }
    device->flush();
  }
  if (!renderAborted(cancel)) device->flush();
  delete gi;
}

GfxInterpreter* PdfPage::startPage(OutputDev* device, const PageRenderParams& params, RenderCancel* cancel) {
  if (!device->acceptPageSlice(this, params, cancel)) return nullptr;
  GfxPageSetup setup;
  setup.pageNum = pageNum;
  // The caller's turn adds to the page's own: 270 on a page with Rotate 180 makes 450, hence the
  // wrap.
  setup.rotate = WrapDegrees(params.rotate + attrs->rotate);
  setup.opListMode = params.opListMode;
  setup.hDPI = params.hDPI;
  setup.vDPI = params.vDPI;
  // setup only points at this local array, so the interpreter must have used or copied it by the
  // time its constructor returns.
  double box[4];
  bool crop = true;
  makeBox(setup.rotate, device->isTopDown(), params.hDPI, params.vDPI, params.sliceX, params.sliceY,
          params.sliceW, params.sliceH, box, &crop);
  setup.pageBox = box;
  setup.cropBox = crop ? attrs->cropBox : nullptr;
  if (gEngineSettings && gEngineSettings->getPrintCommands()) {
    const double* m = attrs->mediaBox;
    const double* c = attrs->cropBox;
    printf("***** MediaBox = ll:%g,%g ur:%g,%g\n", m[0], m[1], m[2], m[3]);
    printf("***** CropBox = ll:%g,%g ur:%g,%g\n", c[0], c[1], c[2], c[3]);
    printf("***** Rotate = %d\n", attrs->rotate);
  }
  CrossRefTable* xref = doc->getXRef();
  xref->lock();
  GfxInterpreter* gi =
      new GfxInterpreter(xref, device, attrs->getResources(xref, entryMemo()), setup, cancel);
  xref->unlock();
  return gi;
}

GfxInterpreter* PdfPage::startAnnot(OutputDev* device, int objNum, const PageRenderParams& params,
                                    RenderCancel* cancel, PdfAnnot** annot) {
  CrossRefTable* xref = doc->getXRef();
  xref->lock();
  // Made on first use and kept on the page; from then on drawPageAnnots draws from it instead of
  // building a temporary list.
  if (!annotList) annotList = new PdfAnnotList(doc, &annots, pageNum, false);
  *annot = annotList->findAnnot(PdfRef{objNum, -1});
  // The lock is taken and released by hand, so this early return has to unlock too.
  if (!*annot) {
    xref->unlock();
    return nullptr;
  }
  const PdfAnnot* a = *annot;
  double base[4] = {a->xMin, a->yMin, a->xMax, a->yMax};
  GfxPageSetup setup;
  setup.pageNum = pageNum;
  setup.opListMode = 1;
  setup.hDPI = params.hDPI;
  setup.vDPI = params.vDPI;
  // A no-zoom annotation is set up at 72 dpi, one pixel per point, whatever resolution was asked
  // for, unless ignoreNoZoom is set.
  if (!params.ignoreNoZoom && (a->flags & annotFlagNoZoom)) setup.hDPI = setup.vDPI = 72;
  // params.rotate plays no part: only the page's own rotation applies, and a no-rotate annotation
  // leaves setup.rotate at its default.
  if (!(a->flags & annotFlagNoRotate)) setup.rotate = WrapDegrees(attrs->rotate);
  double box[4];
  bool crop;
  // The whole annotation uses its rectangle as it stands. A slice is worked out from the final
  // resolution and rotation, so both must be set before this point.
  if (params.sliceW < 0) {
    for (int i = 0; i < 4; ++i) box[i] = base[i];
  } else {
    makeBoxFrom(base, setup.rotate, device->isTopDown(), setup.hDPI, setup.vDPI, params.sliceX, params.sliceY,
                params.sliceW, params.sliceH, box, &crop);
  }
  setup.pageBox = box;
  GfxInterpreter* gi =
      new GfxInterpreter(xref, device, attrs->getResources(xref, entryMemo()), setup, cancel);
  xref->unlock();
  return gi;
}

// chooseOpList leads to one of three outcomes: draw nothing, replay a list, or run the stream
// directly. onlyRecorded suppresses just the last one.
void PdfPage::drawContents(GfxInterpreter* gi, bool onlyRecorded) {
  OutputDev* device = gi->getDevice();
  if (contents.isNull()) {
    device->flush();
    return;
  }
  // The page's list is keyed by the page object; the page resources are level 0 already.
  PdfCatalog* catalog = doc->getCatalog();
  const PdfRef* key = catalog ? catalog->getPageRef(pageNum) : nullptr;
  GfxOpList* list = nullptr;
  int how = gi->chooseOpList(key, &contents, nullptr, &list);
  if (how == GfxInterpreter::opListSkip) return;
  // The list comes with a reference held for this caller, which must be released once the replay
  // is over.
  if (list) {
    replayContents(gi, list);
    list->release();
  } else if (!onlyRecorded) {
    runContents(gi);
  }
}

// Save and restore keep whatever state the contents leave behind from reaching the annotations
// drawn next with the same interpreter.
void PdfPage::runContents(GfxInterpreter* gi) {
  // The tokenizer fetches the content itself.
  gi->saveState();
  gi->display(&contents, true);
  gi->restoreState();
}

void PdfPage::replayContents(GfxInterpreter* gi, GfxOpList* list) {
  // A replay never reads the content stream's object at all.
  gi->saveState();
  gi->replayOpList(list);
  gi->restoreState();
}

void PdfPage::drawPageAnnots(GfxInterpreter* gi, const PageRenderParams& params) {
  if (!annotList) {
    // Drawing needs no actions: a list made only for this run skips them.
    CrossRefTable* xref = doc->getXRef();
    xref->lock();
    // The lock covers only the building of the list; drawing runs after the unlock, and the list
    // must outlive it.
    PdfAnnotList* temporary = new PdfAnnotList(doc, &annots, pageNum, true);
    xref->unlock();
    drawAnnots(gi, temporary, params);
    delete temporary;
  } else if (annotList->getCount() > 0) {
    if (gEngineSettings && gEngineSettings->getPrintCommands()) printf("***** Annotations\n");
    drawAnnots(gi, annotList, params);
    gi->getDevice()->flush();
  }
}

// Draws in list order, so later annotations paint over earlier ones. With drawContents on and
// annotMode 0 only link-like ones are drawn; with drawContents off and annotMode 1 only the others
// are.
void PdfPage::drawAnnots(GfxInterpreter* gi, PdfAnnotList* list, const PageRenderParams& params) {
  for (int i = 0; i < list->getCount(); ++i) {
    PdfAnnot* annot = list->getAnnot(i);
    // Link-like annotations belong to the contents; the others are drawn on request.
    bool linkLike = annot->isLinkLike();
    if ((params.annotMode != 0 && !linkLike) || (params.drawContents && linkLike))
      annot->draw(gi, params.printing, false, params.annotMode > 1);
  }
}
