/*
 * Renders pages, slices, annotation layers and single image objects into raster bitmaps that the
 * caller owns, with null when there is nothing fit to show. Page content goes through the disk
 * cache: a miss is drawn without annotations, stored, and then the annotations are drawn over it.
 * Page and annotation renders each get a device of their own, while the image render borrows the
 * shared device under rasterDeviceLock. Page and annotation renders note the thread's count of
 * failed fetches before drawing and compare it afterwards, so a bitmap with gaps is discarded.
 */
#include <cstdio>
#include <cstring>
#include <memory>

#include "book/cache/CImageFileCache.h"
#include "book/engine/BookRenderCall.h"
#include "book/engine/CMyPDF.h"
#include "book/engine/DiskCacheKeys.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/core/cache/CachedBlockStream.h"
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
// Modes other than mono1 and mono8 count as 24 bits, the depth written into the cache keys.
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
  // The count is raised before the pointer is copied, which gives the new device its own hold on
  // the cache beside the shared device's.
  if (rasterDevice->imageCache) {
    rasterDevice->imageCache->incRef();
    device->imageCache = rasterDevice->imageCache;
  }
  return device;
}

// The key leaves out the annotation mode because the stored bitmap holds page content alone. The
// layer revision is in it, so a changed revision misses the older entries.
std::string CMyPDF::DiskKey(const BookPageRender& render) {
  const double resolution = render.Resolution();
  const int rotation = render.Rotation();
  const int revision = render.view.layerRevision;
  if (render.slice) {
    const SliceRect& s = *render.slice;
    return DiskCacheKeys::Slice(render.page, resolution, rotation, s.left, s.top, s.right, s.bottom,
                                revision);
  }
  // Zeroed first because GetPageCropBox leaves the array untouched when it fails, and the key must
  // not contain random values.
  double box[4] = {0, 0, 0, 0};
  GetPageCropBox(render.page, box);
  return DiskCacheKeys::WholePage(render.page, resolution, rotation, box, revision);
}

RasterBitmap* CMyPDF::RenderRasterPage(const BookPageRender& render) {
  if (!doc || !rasterDevice || StreamFailed()) return nullptr;
  // Pages of a streamed document arrive progressively; a missing one is never fetched here.
  if (!PageReady(render.page)) return nullptr;
  // Must be read before any drawing: the later checks compare against it to find failures that
  // happened during this render.
  const unsigned failedFetches = CachedBlockStream::failedFetchesOnThisThread();
  // The user unit enlarges the page, so it multiplies the dpi: 150 dpi with a unit of 2 renders at
  // 300. The cache key keeps the plain 150.
  double pageDpi = render.Resolution() * GetPageUserUnit(doc, render.page);
  int rotation = render.Rotation();
  bool printing = render.printMode > 0;
  std::unique_ptr<RasterOutputDev> device(MakePageDevice());
  RenderCancel* cancel = render.cancel;
  RasterBitmap* bitmap = nullptr;
  // Stays false for a cache hit without annotations. That bitmap is already complete, so a cancel
  // arriving now does not throw it away.
  bool drew = false;

  // Print renders neither read nor fill the cache, since its key does not tell print mode from
  // screen mode. Content and annotations are drawn in one pass here.
  if (!diskCache || render.printMode != 0) {
    renderPage(doc, render.page, device.get(),
               bookPageParams(pageDpi, rotation, render.slice, printing, render.annotMode, 1), cancel);
    bitmap = device->detachBitmap();
    drew = true;
  } else {
    std::string key = DiskKey(render);
    bitmap = diskCache->Lookup(key);
    if (!bitmap) {
      // Annotation mode 0 keeps annotations out of the stored bitmap, so one entry serves every
      // annotation mode.
      renderPage(doc, render.page, device.get(), bookPageParams(pageDpi, rotation, render.slice, false, 0, 1),
                 cancel);
      bitmap = device->detachBitmap();
      // Half-drawn pages are never stored: not after a failed download or fetch, not after an
      // abort. (Asked once here, so the check below is for the annotation layer only.)
      if (ReadFailedSince(failedFetches) || renderAborted(cancel)) {
        delete bitmap;
        return nullptr;
      }
      // A bitmap one pixel wide or high is still returned, but not stored.
      if (bitmap->width > 1 && bitmap->height > 1)
        diskCache->Add(key, bitmap->data, bitmap->width, bitmap->height, bitmap->rowSize,
                       depthOf(bitmap->mode));
    }
    if (render.annotMode > 0) {
      // The annotation layer over the cached content.
      device->clearOnBeginPage = false;
      // The device draws onto this bitmap and hands it back through detachBitmap. Clearing is
      // switched off above because starting the page would otherwise wipe the content. The cache
      // entry was added earlier, so it stays free of annotations.
      device->setBitmap(bitmap);
      renderPage(doc, render.page, device.get(),
                 bookPageParams(pageDpi, rotation, render.slice, false, render.annotMode, 1, false), cancel);
      bitmap = device->detachBitmap();
      drew = true;
    }
  }
  if (drew && (renderAborted(cancel) || ReadFailedSince(failedFetches))) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}

// The page is rendered once and the parts are cut from that bitmap, which is freed on return; the
// parts are copies and do not depend on it.
std::vector<RasterBitmap*> CMyPDF::RenderRasterParts(const BookPageRender& render,
                                                     const std::vector<SliceRect>& parts) {
  std::unique_ptr<RasterBitmap> whole(RenderRasterPage(render));
  return cutRenderParts<RasterBitmap>(
      whole.get(), render.slice, parts,
      [](const RasterBitmap* from, int x, int y, int w, int h) {
        // Copied row by row because the two bitmaps can have different row sizes. At 3 bytes per
        // pixel, a part at x 10 and 50 wide takes 150 bytes from byte 30 of the row.
        RasterBitmap* cut = new RasterBitmap(w, h, 1, rgb8, false, true);
        for (int row = 0; row < h; ++row)
          memcpy(cut->row(row), from->row(y + row) + (size_t)x * 3, (size_t)w * 3);
        return cut;
      },
      [](RasterBitmap* cut) { delete cut; });
}

// Draws one annotation, or with background what lies under it, without going through the disk
// cache.
RasterBitmap* CMyPDF::RenderAnnotLayerBitmap(const BookPageRender& render, int annotNum, bool ignoreNoZoom,
                                             bool background) {
  if (!doc || !rasterDevice || StreamFailed() || !PageReady(render.page)) return nullptr;
  const unsigned failedFetches = CachedBlockStream::failedFetchesOnThisThread();
  PdfPage* p = doc->getCatalog()->getPage(render.page);
  if (!p) return nullptr;
  double pageDpi = render.Resolution() * GetPageUserUnit(doc, render.page);
  std::unique_ptr<RasterOutputDev> device(MakePageDevice());
  // Pixels that nothing paints stay transparent, so the result can be laid over a page. The device
  // belongs to this call, so the flag needs no resetting.
  device->transparentPage = true;
  RenderCancel* cancel = render.cancel;
  // What lies under the annotation is drawn whole, whatever the slice.
  ::PageRenderParams params = bookPageParams(pageDpi, 0, render.slice, false, 1, 1);
  params.ignoreNoZoom = ignoreNoZoom;
  if (background)
    renderAnnotBackground(p, annotNum, device.get(), params, cancel);
  else
    renderAnnot(p, annotNum, device.get(), params, cancel);
  RasterBitmap* bitmap = device->detachBitmap();
  if (renderAborted(cancel) || ReadFailedSince(failedFetches)) {
    delete bitmap;
    return nullptr;
  }
  return bitmap;
}

// Draws the object by way of a one-line content stream that names it /Img, with resources built
// around a reference to it. The interpreter then handles it like an image on a page, masks
// included.
RasterBitmap* CMyPDF::RenderImageXObjectBitmap(int objNum, int width, int height) {
  if (!doc || !rasterDevice || StreamFailed()) return nullptr;
  // The bitmap is made from the caller's sizes, which come from the document: refuse what the
  // device could never hold.
  if (width < 1 || height < 1 || (long long)width * height > RasterOutputDev::maxPagePixels) return nullptr;
  CrossRefTable* xref = doc->getXRef();
  CrossRefEntry* entry = xref->getEntry(objNum);
  if (!entry) return nullptr;
  // Objects kept inside object streams have generation 0 by the PDF format; for them the entry's
  // gen field is not a generation.
  int gen = entry->type == xrefEntryUncompressed ? entry->gen : 0;

  PdfObject ref, xobjects, resources;
  ref.makeRef(objNum, gen);
  xobjects.makeDict(xref);
  xobjects.getDict()->set("Img", &ref);
  resources.makeDict(xref);
  resources.getDict()->set("XObject", &xobjects);
  char text[96];
  // A PDF image fills the unit square, so the matrix stretches it to the wanted size: 640 x 480
  // gives "q 640 0 0 480 0 0 cm". Both numbers are positive ints, so the text fits the buffer.
  int length = snprintf(text, sizeof text, "q %d 0 0 %d 0 0 cm /Img Do Q\n", width, height);
  PdfObject streamDict;
  streamDict.makeDict(xref);
  PdfObject resourcesCopy;
  // The stream's dictionary gets a copy, because resources itself is still used for the
  // interpreter and released at the end.
  resources.copyTo(&resourcesCopy);
  streamDict.getDict()->set("Resources", &resourcesCopy);
  PdfObject content;
  content.makeStream(new MemStream(text, 0, length, &streamDict));

  // The shared device is one object: its own callers and the book's render workers take turns.
  OsLockGuard guard(&rasterDeviceLock);
  // The shared device's state is changed for this run and put back below. Do not return between
  // here and the restoring lines, or later renders would lose the image cache and get transparent
  // pages.
  RasterImageCache* savedCache = rasterDevice->imageCache;
  bool savedTransparent = rasterDevice->transparentPage;
  rasterDevice->imageCache = nullptr;
  rasterDevice->transparentPage = true;
  double box[4] = {0, 0, (double)width, (double)height};
  GfxPageSetup setup;
  setup.pageBox = box;
  // The cross-reference lock covers the building of the resources and the interpreter; the drawing
  // runs after it is given up.
  xref->lock();
  GfxResources* levels = new GfxResources(xref, &resources, nullptr);
  GfxInterpreter* gi = new GfxInterpreter(xref, rasterDevice, levels, setup, nullptr);
  xref->unlock();
  gi->display(&content, true);
  // The interpreter was built on these resources, so it goes first.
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
