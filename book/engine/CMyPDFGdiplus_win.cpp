// The Windows build's part of CMyPDF: the GDI+ device, its road of RenderPage, printing, and
// the copy of the raster road's bitmaps into GDI+ bitmaps.
#include <memory>
#include <utility>
#include <string>

#include "book/cache/CImageFileCache.h"
#include "book/engine/BookRenderCall.h"
#include "book/engine/CMyPDF.h"
#include "engine/core/base/PtrList.h"
#include "engine/core/base/RenderCancel.h"
#include "engine/core/cache/CachedBlockStream.h"
#include "engine/core/stream/BaseStream.h"
#include "engine/devices/gdiplus/arith/GdiplsGeometry.h"
#include "engine/devices/gdiplus/device/GdiplsOutputDev.h"
#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "engine/devices/raster/RasterOutputDev.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/render/PageRender.h"
#include "engine/rasterizer/RasterBitmap.h"
#include "services/settings/ViewerPreferences.h"

namespace {
const unsigned char gdiPaper[4] = {255, 255, 255, 0};

// A GDI+ bitmap with the pixels of the raster bitmap's rectangle at (left, top) of width x height
// (inside it): 32-bit ARGB from its colour and alpha plane when withAlpha and it has one, else
// 24-bit RGB (GDI+ keeps blue, green, red in memory). Null when the bitmap cannot be made or its
// bits cannot be locked: a bitmap with unset pixels must never reach the caches or the screen.
GpBitmap* toGdiplus(const RasterBitmap* bitmap, bool withAlpha, int left, int top, int width, int height) {
  if (!bitmap || width < 1 || height < 1) return nullptr;
  if ((long long)width * height * 4 > GdiplsBitmap::maxBytes) return nullptr;
  bool argb = withAlpha && bitmap->alpha;
  GdipNewBitmap out(width, height, argb ? PixelFormat32bppARGB : PixelFormat24bppRGB, gdipLockWrite);
  if (!out.locked) return nullptr;
  for (int y = 0; y < height; ++y) {
    const unsigned char* s = bitmap->row(top + y) + (size_t)left * 3;
    unsigned char* d = out.row(y);
    if (argb) {
      const unsigned char* a = bitmap->alpha + (size_t)(top + y) * bitmap->width + left;
      for (int x = 0; x < width; ++x, s += 3, d += 4) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        d[3] = a[x];
      }
    } else {
      for (int x = 0; x < width; ++x, s += 3, d += 3) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
      }
    }
  }
  return out.done();
}

GpBitmap* toGdiplus(const RasterBitmap* bitmap, bool withAlpha) {
  return bitmap ? toGdiplus(bitmap, withAlpha, 0, 0, bitmap->width, bitmap->height) : nullptr;
}

// A cached RGB bitmap's rows read straight into a locked 24-bit GDI+ bitmap, then turned into
// GDI+'s blue, green, red order in place.
class GdiplusRows : public CImageFileCache::RowTarget {
public:
  bool Begin(int w, int h, int depth) override {
    if (depth != 24 || (long long)w * h * 4 > GdiplsBitmap::maxBytes) return false;
    width = w;
    height = h;
    made.reset(new GdipNewBitmap(w, h, PixelFormat24bppRGB, gdipLockWrite));
    return made->locked;
  }
  unsigned char* Row(int y) override { return made->row(y); }
  GpBitmap* finish() {
    for (int y = 0; y < height; ++y) {
      unsigned char* p = made->row(y);
      for (int x = 0; x < width; ++x, p += 3) std::swap(p[0], p[2]);
    }
    return made->done();
  }

private:
  std::unique_ptr<GdipNewBitmap> made;
  int width = 0, height = 0;
};

}  // namespace

void createGdiDevice(GdiplsOutputDev** device, PdfDocument* doc, RasterOutputDev* rasterDevice) {
  *device = new GdiplsOutputDev(gdiPaper);
  (*device)->maxBitmapGlyph = g_viewerPreferences.MaxBitmapGlyph;
  (*device)->startDoc(doc->getXRef(), rasterDevice->getFontManager());
}

// The device keeps its temporary image data without a name of its own: nothing to hand over.
void setGdiSourceName(GdiplsOutputDev*, const std::string&) {}

void deleteGdiDevice(GdiplsOutputDev** device) {
  delete *device;
  *device = nullptr;
}

GpBitmap* CMyPDF::RenderPage(const BookPageRender& render) {
  if (render.useGdiplus) return RenderGdiplusPage(render);
  // A page the disk cache holds, shown without an annotation layer, goes from the cache's blocks
  // straight into the GDI+ bitmap: one copy, no interpretation.
  if (diskCache && render.printMode == 0 && render.annotMode <= 0 && rasterDevice && !StreamFailed() &&
      PageReady(render.page)) {
    GdiplusRows rows;
    if (diskCache->ReadRows(DiskKey(render), &rows)) return rows.finish();
  }
  std::unique_ptr<RasterBitmap> bitmap(RenderRasterPage(render));
  return toGdiplus(bitmap.get(), false);
}

std::vector<GpBitmap*> CMyPDF::RenderPageParts(const BookPageRender& render,
                                               const std::vector<SliceRect>& parts) {
  // Each part goes from the render's rows straight into its GDI+ bitmap.
  std::unique_ptr<RasterBitmap> whole(RenderRasterPage(render));
  return cutRenderParts<GpBitmap>(
      whole.get(), render.slice, parts,
      [](const RasterBitmap* from, int x, int y, int w, int h) { return toGdiplus(from, false, x, y, w, h); },
      [](GpBitmap* made) { gdip::GdipDisposeImage(made); });
}

GpBitmap* CMyPDF::RenderGdiplusPage(const BookPageRender& render) {
  if (!doc || !gdiDevice || StreamFailed() || !PageReady(render.page)) return nullptr;
  const unsigned failedFetches = CachedBlockStream::failedFetchesOnThisThread();
  double pageDpi = render.Resolution() * GetPageUserUnit(doc, render.page);
  OsLockGuard guard(&gdiDeviceLock);
  gdiDevice->setGraphics(nullptr, render.printMode);
  renderPage(
      doc, render.page, gdiDevice,
      bookPageParams(pageDpi, render.Rotation(), render.slice, render.printMode > 0, render.annotMode, 1),
      render.cancel);
  std::unique_ptr<GdiplsBitmap> page(gdiDevice->finishPage());
  if (!page || renderAborted(render.cancel) || ReadFailedSince(failedFetches)) return nullptr;
  // 8-bit grey or 32-bit ARGB as the device made it.
  return page->getBitmap() ? page->takeBitmap() : nullptr;
}

GpBitmap* CMyPDF::RenderAnnotLayer(const BookPageRender& render, int annotNum, bool ignoreNoZoom,
                                   bool background) {
  std::unique_ptr<RasterBitmap> bitmap(RenderAnnotLayerBitmap(render, annotNum, ignoreNoZoom, background));
  return toGdiplus(bitmap.get(), true);
}

GpBitmap* CMyPDF::RenderImageXObject(int objNum, int width, int height) {
  std::unique_ptr<RasterBitmap> bitmap(RenderImageXObjectBitmap(objNum, width, height));
  return toGdiplus(bitmap.get(), true);
}

int CMyPDF::RenderForPrint(const BookPageRender& render, GpGraphics* graphics, int modeOffset,
                           GpBitmap** imageOut, std::vector<SliceRect>* rasterAreas) {
  if (!doc || !CanPrint() || !PageReady(render.page) || !gdiDevice) return 0;
  GdiplsOutputDev device(gdiPaper);
  device.maxBitmapGlyph = g_viewerPreferences.MaxBitmapGlyph;
  device.setGraphics(graphics, modeOffset < 1 ? 1 : modeOffset + 1);
  device.startDoc(doc->getXRef(), rasterDevice->getFontManager());
  double pageDpi = render.Resolution() * GetPageUserUnit(doc, render.page);
  renderPage(doc, render.page, &device,
             bookPageParams(pageDpi, render.Rotation(), render.slice, true, render.annotMode, -1), nullptr);
  if (imageOut && !graphics && modeOffset == 1) {
    std::unique_ptr<GdiplsBitmap> image(device.finishPage());
    *imageOut = image && image->getBitmap() ? image->takeBitmap() : nullptr;
  }
  if (rasterAreas && device.collectedRects) {
    for (int i = 0; i < device.collectedRects->length; ++i) {
      const GdiplsRect* r = (const GdiplsRect*)device.collectedRects->items[i];
      rasterAreas->push_back({r->x, r->y, r->x + r->w, r->y + r->h});
    }
  }
  return 1;
}
