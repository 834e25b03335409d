#include "engine/document/PdfPage.h"

#include <cstdio>

#include "engine/content/settings/EngineSettings.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/content/interpreter/oplist/GfxOpList.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/base/ErrorReport.h"
#include "engine/core/objects/PdfArray.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/cache/XRefObjectCache.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPageAttrs.h"
#include "engine/document/annots/PdfAnnot.h"
#include "engine/document/annots/PdfAnnotList.h"
#include "engine/document/links/PdfLinkList.h"

namespace {
// The raw kinds a page's B, Annots and Contents may have: absent (null), an array, a reference
// or an object held by the writers. Anything else is reported and read as null; the page stays
// usable (its contents still draw when only Annots or B is wrong).
bool takeRawEntry(PdfDict* dict, const char* key, const char* message, int pageNum, PdfObject* out) {
  dict->lookupRaw(key, out);
  if (out->isNone()) out->makeNull();  // absent
  if (out->isNull() || out->isArray() || out->isRef() || out->isXPDObj() || out->isStream()) return true;
  reportError(errSyntaxError, -1, message, pageNum, pdfObjectTypeName(out->type));
  out->release();
  out->makeNull();
  return false;
}
}  // namespace

PdfPage::PdfPage(PdfDocument* docA, int pageNumA, PdfDict* dict, PdfPageAttrs* attrsA)
    : doc(docA), pageNum(pageNumA), attrs(attrsA), ok(true), annotList(nullptr) {
  attrs->clipBoxes();
  takeRawEntry(dict, "B", "Page beads object (page {0:d}) is wrong type ({1:s})", pageNum, &beads);
  PdfObject raw;
  if (takeRawEntry(dict, "Annots", "Page annotations object (page {0:d}) is wrong type ({1:s})", pageNum,
                   &raw)) {
    dict->lookup("Annots", &annots);
  }
  raw.release();
  if (!annots.isArray()) {
    annots.release();
    annots.makeNull();
  }
  if (takeRawEntry(dict, "Contents", "Page contents object (page {0:d}) is wrong type ({1:s})", pageNum,
                   &contents) &&
      !(contents.isRef() || contents.isArray() || contents.isXPDObj())) {
    // Anything but a stream reference or an array of them draws nothing.
    PdfObject resolved;
    contents.fetch(doc ? doc->getXRef() : nullptr, &resolved);
    if (!resolved.isStream()) {
      contents.release();
      contents.makeNull();
    }
    resolved.release();
  }
}

PdfPage::PdfPage(PdfDocument* docA, int pageNumA)
    : doc(docA), pageNum(pageNumA), attrs(new PdfPageAttrs()), ok(true), annotList(nullptr) {
  beads.makeNull();
  annots.makeNull();
  contents.makeNull();
}

PdfPage::~PdfPage() {
  delete annotList;
  delete attrs;
  beads.release();
  annots.release();
  contents.release();
}

const double* PdfPage::getMediaBox() const { return attrs->mediaBox; }
const double* PdfPage::getCropBox() const { return attrs->cropBox; }
int PdfPage::getRotate() const { return attrs->rotate; }

void PdfPage::display(OutputDev* device, int rotate, bool printing, bool drawContents, int annotMode,
                      int opListMode, GfxAbortCheckFunc abortCallback, void* abortData, double hDPI,
                      double vDPI) {
  displaySlice(device, rotate, -1, -1, -1, -1, printing, drawContents, annotMode, opListMode, abortCallback,
               abortData, hDPI, vDPI);
}

void PdfPage::makeBox(int rotate, bool upsideDown, double hDPI, double vDPI, int sliceX, int sliceY,
                      int sliceW, int sliceH, double* box, bool* crop) const {
  makeBoxFrom(attrs->cropBox, rotate, upsideDown, hDPI, vDPI, sliceX, sliceY, sliceW, sliceH, box, crop);
}

void PdfPage::makeBoxFrom(const double* c, int rotate, bool upsideDown, double hDPI, double vDPI, int sliceX,
                          int sliceY, int sliceW, int sliceH, double* box, bool* crop) {
  if (sliceW < 0 || sliceH < 0 || !(hDPI > 0) || !(vDPI > 0)) {
    // A whole page needs no crop clip of its own (nor can a slice be placed without a
    // resolution).
    for (int i = 0; i < 4; ++i) box[i] = c[i];
    *crop = false;
    return;
  }
  // The slice is in device pixels of the rotated page: turn it back into user space.
  double kx = 72.0 / hDPI, ky = 72.0 / vDPI;
  double x = sliceX, y = sliceY, w = sliceW, h = sliceH;
  switch (rotate) {
    case 90:
      if (upsideDown) {
        box[0] = c[0] + ky * y;
        box[2] = c[0] + ky * (y + h);
      } else {
        box[0] = c[2] - ky * (y + h);
        box[2] = c[2] - ky * y;
      }
      box[1] = c[1] + kx * x;
      box[3] = c[1] + kx * (x + w);
      break;
    case 180:
      box[0] = c[2] - kx * (x + w);
      box[2] = c[2] - kx * x;
      if (upsideDown) {
        box[1] = c[1] + ky * y;
        box[3] = c[1] + ky * (y + h);
      } else {
        box[1] = c[3] - ky * (y + h);
        box[3] = c[3] - ky * y;
      }
      break;
    case 270:
      if (upsideDown) {
        box[0] = c[2] - ky * (y + h);
        box[2] = c[2] - ky * y;
      } else {
        box[0] = c[0] + ky * y;
        box[2] = c[0] + ky * (y + h);
      }
      box[1] = c[3] - kx * (x + w);
      box[3] = c[3] - kx * x;
      break;
    default:
      box[0] = c[0] + kx * x;
      box[2] = c[0] + kx * (x + w);
      if (upsideDown) {
        box[1] = c[3] - ky * (y + h);
        box[3] = c[3] - ky * y;
      } else {
        box[1] = c[1] + ky * y;
        box[3] = c[1] + ky * (y + h);
      }
      break;
  }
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

void PdfPage::setPageNum(int n) {
  if (n == pageNum) return;
  pageNum = n;
  if (!annotList) return;
  for (int i = 0; i < annotList->getCount(); ++i) annotList->getAnnot(i)->pageNum = n;
}

void PdfPage::setContents(PdfObject* newContents) {
  contents.release();
  newContents->copyTo(&contents);
  CrossRefTable* xref = doc ? doc->getXRef() : nullptr;
  PdfCatalog* catalog = doc ? doc->getCatalog() : nullptr;
  const PdfRef* key = catalog ? catalog->getPageRef(pageNum) : nullptr;
  if (xref && xref->opListCache && key && key->num > 0) xref->opListCache->remove(*key);
}

PdfLinkList* PdfPage::getLinks() { return new PdfLinkList(doc, &annots, pageNum); }

PdfAnnotList* PdfPage::getAnnotList(bool create) {
  if (annotList || !create) return annotList;
  annotList = new PdfAnnotList(doc, &annots, pageNum, false);
  BaseStream* stream = doc ? doc->getBaseStream() : nullptr;
  if (stream && stream->getErrorCode() != 0) {
    // Bytes that did not arrive left the list incomplete.
    delete annotList;
    annotList = nullptr;
  }
  return annotList;
}

void PdfPage::findAnnotRef(PdfObject* out, int num) {
  if (!annots.isArray()) return;
  PdfArray* array = annots.getArray();
  for (int i = 0; i < array->getLength(); ++i) {
    PdfObject raw;
    array->getRaw(i, &raw);
    PdfRef ref;
    if (raw.getSourceRef(&ref) && ref.num == num) {
      out->release();
      *out = raw;
      return;
    }
    raw.release();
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
