#include <cstdio>
#include <cstring>
#include <memory>

#include "book/cache/CImageFileCache.h"
#include "book/engine/BookRenderCall.h"
#include "book/engine/CMyPDF.h"
#include "book/engine/DiskCacheKeys.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/content/graphics/GfxResources.h"
#include "engine/content/interpreter/GfxInterpreter.h"
#include "engine/core/cache/RasterImageCache.h"
#include "engine/core/objects/PdfDict.h"
#include "engine/core/objects/PdfObject.h"
#include "engine/core/parser/CrossRefEntry.h"
#include "engine/core/parser/CrossRefTable.h"
#include "engine/core/stream/MemStream.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/PdfPage.h"
#include "engine/document/render/PageRender.h"
#include "engine/rasterizer/RasterBitmap.h"

namespace {
int depthOf(RasterPixelMode mode) { return mode == mono1 ? 1 : mode == mono8 ? 8 : 24; }
}  // namespace

// A raster device for one render: paper white, the document's shared font manager and a
// reference to its image cache.
RasterOutputDev* CMyPDF::MakePageDevice() {
  const unsigned char paper[3] = {255, 255, 255};
  RasterOutputDev* device = new RasterOutputDev(rgb8, paper, true, true);
  device->startDoc(doc->getXRef(), rasterDevice->getFontManager());
  // A single image run takes the cache from the shared device for a while (under this lock).
  OsLockGuard guard(&rasterDeviceLock);
  if (rasterDevice->imageCache) {
    rasterDevice->imageCache->incRef();
    device->imageCache = rasterDevice->imageCache;
  }
  return device;
}

std::string CMyPDF::DiskKey(const PageRenderParams& params, double resolution, int rotation) {
  if (params.slice) {
    const SliceRect& s = *params.slice;
    return DiskCacheKeys::Slice(params.page, resolution, rotation, s.left, s.top, s.right, s.bottom,
                                layerRevision);
  }
  double box[4] = {0, 0, 0, 0};
  GetPageCropBox(params.page, box);
  return DiskCacheKeys::WholePage(params.page, resolution, rotation, box, layerRevision);
}

RasterBitmap* CMyPDF::RenderRasterPage(const PageRenderParams& params, float dpiA) {
  if (!doc || !rasterDevice || StreamFailed()) return nullptr;
  // Pages of a streamed document arrive progressively; a missing one is never fetched here.
  if (!PageReady(params.page)) return nullptr;
  double resolution = dpiA > 0 ? dpiA : dpi;
  double pageDpi = resolution * GetPageUserUnit(doc, params.page);
  int rotation = params.rotation < 0 ? defaultRotation : params.rotation;
  bool printing = params.printMode > 0;
  std::unique_ptr<RasterOutputDev> device(MakePageDevice());
  BookAbortPoll abort(params.abortCheck, params.abortData);
  RasterBitmap* bitmap = nullptr;
  bool drew = false;

  if (!diskCache || params.printMode != 0) {
    renderPage(doc, params.page, device.get(),
               bookPageParams(pageDpi, rotation, params.slice, printing, params.annotMode, 1), abort.get());
    bitmap = device->detachBitmap();
    drew = true;
  } else {
    std::string key = DiskKey(params, resolution, rotation);
    bitmap = diskCache->Lookup(key);
    if (!bitmap) {
      renderPage(doc, params.page, device.get(), bookPageParams(pageDpi, rotation, params.slice, false, 0, 1),
                 abort.get());
      bitmap = device->detachBitmap();
      // Half-drawn pages are never stored: not after a failed download, not after an abort.
      // (Asked once here, so the check below is for the annotation layer only.)
      if (StreamFailed() || abort.aborted()) {
        delete bitmap;
        return nullptr;
      }
      if (bitmap->width > 1 && bitmap->height > 1)
        diskCache->Add(key, bitmap->data, bitmap->width, bitmap->height, bitmap->rowSize,
                       depthOf(bitmap->mode));
    }
    if (params.annotMode > 0) {
      // The annotation layer over the cached content.
      device->clearOnBeginPage = false;
      device->setBitmap(bitmap);
      renderPage(doc, params.page, device.get(),
                 bookPageParams(pageDpi, rotation, params.slice, false, params.annotMode, 1, false),
                 abort.get());
      bitmap = device->detachBitmap();
      drew = true;
    }
  }
  if (drew && (abort.aborted() || StreamFailed())) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}

RasterBitmap* CMyPDF::RenderRasterUnion(const PageRenderParams& params, float dpiA,
                                        const std::vector<SliceRect>& parts) {
  std::unique_ptr<RasterBitmap> whole(RenderRasterPage(params, dpiA));
  if (!whole || whole->mode != rgb8 || whole->alpha) return nullptr;
  const int originX = params.slice ? params.slice->left : 0, originY = params.slice ? params.slice->top : 0;
  for (const SliceRect& part : parts) {
    const int x = part.left - originX, y = part.top - originY;
    const int w = part.right - part.left, h = part.bottom - part.top;
    if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > whole->width || y + h > whole->height) return nullptr;
  }
  return whole.release();
}

std::vector<RasterBitmap*> CMyPDF::RenderRasterParts(const PageRenderParams& params, float dpiA,
                                                     const std::vector<SliceRect>& parts) {
  std::vector<RasterBitmap*> out;
  std::unique_ptr<RasterBitmap> whole(RenderRasterUnion(params, dpiA, parts));
  if (!whole) return out;
  const int originX = params.slice ? params.slice->left : 0, originY = params.slice ? params.slice->top : 0;
  for (const SliceRect& part : parts) {
    const int x = part.left - originX, y = part.top - originY;
    const int w = part.right - part.left, h = part.bottom - part.top;
    RasterBitmap* cut = new RasterBitmap(w, h, 1, rgb8, false, true);
    for (int row = 0; row < h; ++row)
      memcpy(cut->row(row), whole->row(y + row) + (size_t)x * 3, (size_t)w * 3);
    out.push_back(cut);
  }
  return out;
}

RasterBitmap* CMyPDF::RenderAnnotLayerBitmap(float dpiA, int page, int annotNum, bool ignoreNoZoom,
                                             bool background, RenderAbortFn abortCheck,
                                             RenderRequest* abortData, const SliceRect* rect) {
  if (!doc || !rasterDevice || StreamFailed() || !PageReady(page)) return nullptr;
  PdfPage* p = doc->getCatalog()->getPage(page);
  if (!p) return nullptr;
  double resolution = dpiA > 0 ? dpiA : dpi;
  double pageDpi = resolution * GetPageUserUnit(doc, page);
  std::unique_ptr<RasterOutputDev> device(MakePageDevice());
  device->transparentPage = true;
  BookAbortPoll abort(abortCheck, abortData);
  ::PageRenderParams params = bookPageParams(pageDpi, 0, nullptr, false, 1, 1);
  params.ignoreNoZoom = ignoreNoZoom;
  if (background) {
    renderAnnotBackground(p, annotNum, device.get(), params, abort.get());
  } else {
    if (rect) {
      params.sliceX = rect->left;
      params.sliceY = rect->top;
      params.sliceW = rect->right - rect->left;
      params.sliceH = rect->bottom - rect->top;
    }
    renderAnnot(p, annotNum, device.get(), params, abort.get());
  }
  RasterBitmap* bitmap = device->detachBitmap();
  if (abort.aborted() || StreamFailed()) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}

RasterBitmap* CMyPDF::RenderImageXObjectBitmap(int objNum, int width, int height) {
  if (!doc || !rasterDevice || StreamFailed()) return nullptr;
  // The bitmap is made from the caller's sizes, which come from the document: refuse what the
  // device could never hold.
  if (width < 1 || height < 1 || (long long)width * height > RasterOutputDev::maxPagePixels) return nullptr;
  CrossRefTable* xref = doc->getXRef();
  CrossRefEntry* entry = xref->getEntry(objNum);
  if (!entry) return nullptr;
  int gen = entry->type == xrefEntryUncompressed ? entry->gen : 0;

  PdfObject ref, xobjects, resources;
  ref.makeRef(objNum, gen);
  xobjects.makeDict(xref);
  xobjects.getDict()->set("Img", &ref);
  resources.makeDict(xref);
  resources.getDict()->set("XObject", &xobjects);
  char text[96];
  int length = snprintf(text, sizeof text, "q %d 0 0 %d 0 0 cm /Img Do Q\n", width, height);
  PdfObject streamDict;
  streamDict.makeDict(xref);
  PdfObject resourcesCopy;
  resources.copyTo(&resourcesCopy);
  streamDict.getDict()->set("Resources", &resourcesCopy);
  PdfObject content;
  content.makeStream(new MemStream(text, 0, length, &streamDict));

  // The shared device is one object: its own callers and the book's render workers take turns.
  OsLockGuard guard(&rasterDeviceLock);
  RasterImageCache* savedCache = rasterDevice->imageCache;
  bool savedTransparent = rasterDevice->transparentPage;
  rasterDevice->imageCache = nullptr;
  rasterDevice->transparentPage = true;
  double box[4] = {0, 0, (double)width, (double)height};
  GfxPageSetup setup;
  setup.pageBox = box;
  xref->lock();
  GfxResources* levels = new GfxResources(xref, &resources, nullptr);
  GfxInterpreter* gi = new GfxInterpreter(xref, rasterDevice, levels, setup, nullptr);
  xref->unlock();
  gi->display(&content, true);
  delete gi;
  levels->release();
  RasterBitmap* bitmap = rasterDevice->detachBitmap();
  rasterDevice->imageCache = savedCache;
  rasterDevice->transparentPage = savedTransparent;
  content.release();
  resources.release();
  if (StreamFailed()) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}
