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

GpBitmap* CMyPDF::RenderPage(const PageRenderParams& params, float dpiA) {
  if (params.useGdiplus) return RenderGdiplusPage(params, dpiA);
  // A page the disk cache holds, shown without an annotation layer, goes from the cache's blocks
  // straight into the GDI+ bitmap: one copy, no interpretation.
  if (diskCache && params.printMode == 0 && params.annotMode <= 0 && rasterDevice && !StreamFailed() &&
      PageReady(params.page)) {
    double resolution = dpiA > 0 ? dpiA : dpi;
    int rotation = params.rotation < 0 ? defaultRotation : params.rotation;
    GdiplusRows rows;
    if (diskCache->ReadRows(DiskKey(params, resolution, rotation), &rows)) return rows.finish();
  }
  std::unique_ptr<RasterBitmap> bitmap(RenderRasterPage(params, dpiA));
  return toGdiplus(bitmap.get(), false);
}

std::vector<GpBitmap*> CMyPDF::RenderPageParts(const PageRenderParams& params, float dpiA,
                                               const std::vector<SliceRect>& parts) {
  std::vector<GpBitmap*> out;
  // Each part goes from the render's rows straight into its GDI+ bitmap.
  std::unique_ptr<RasterBitmap> whole(RenderRasterUnion(params, dpiA, parts));
  if (!whole) return out;
  const int originX = params.slice ? params.slice->left : 0, originY = params.slice ? params.slice->top : 0;
  for (const SliceRect& part : parts) {
    GpBitmap* b = toGdiplus(whole.get(), false, part.left - originX, part.top - originY,
                            part.right - part.left, part.bottom - part.top);
    if (!b) {
      for (GpBitmap* made : out) gdip::GdipDisposeImage(made);
      out.clear();
      break;
    }
    out.push_back(b);
  }
  return out;
}

GpBitmap* CMyPDF::RenderGdiplusPage(const PageRenderParams& params, float dpiA) {
  if (!doc || !gdiDevice || StreamFailed() || !PageReady(params.page)) return nullptr;
  double resolution = dpiA > 0 ? dpiA : dpi;
  double pageDpi = resolution * GetPageUserUnit(doc, params.page);
  int rotation = params.rotation < 0 ? defaultRotation : params.rotation;
  BookAbortPoll abort(params.abortCheck, params.abortData);
  OsLockGuard guard(&gdiDeviceLock);
  gdiDevice->setGraphics(nullptr, params.printMode);
  renderPage(doc, params.page, gdiDevice,
             bookPageParams(pageDpi, rotation, params.slice, params.printMode > 0, params.annotMode, 1),
             abort.get());
  std::unique_ptr<GdiplsBitmap> page(gdiDevice->finishPage());
  if (!page || abort.aborted() || StreamFailed()) return nullptr;
  // 8-bit grey or 32-bit ARGB as the device made it.
  return page->getBitmap() ? page->takeBitmap() : nullptr;
}

GpBitmap* CMyPDF::RenderAnnotLayer(float dpiA, int page, int annotNum, bool ignoreNoZoom, bool background,
                                   RenderAbortFn abortCheck, RenderRequest* abortData,
                                   const SliceRect* rect) {
  std::unique_ptr<RasterBitmap> bitmap(
      RenderAnnotLayerBitmap(dpiA, page, annotNum, ignoreNoZoom, background, abortCheck, abortData, rect));
  return toGdiplus(bitmap.get(), true);
}

GpBitmap* CMyPDF::RenderImageXObject(int objNum, int width, int height) {
  std::unique_ptr<RasterBitmap> bitmap(RenderImageXObjectBitmap(objNum, width, height));
  return toGdiplus(bitmap.get(), true);
}

int CMyPDF::RenderForPrint(float dpiA, GpGraphics* graphics, int page, int rotation, const SliceRect* slice,
                           int modeOffset, int annotMode, GpBitmap** imageOut,
                           std::vector<SliceRect>* rasterAreas) {
  if (!doc || !CanPrint() || !PageReady(page) || !gdiDevice) return 0;
  GdiplsOutputDev device(gdiPaper);
  device.maxBitmapGlyph = g_viewerPreferences.MaxBitmapGlyph;
  device.setGraphics(graphics, modeOffset < 1 ? 1 : modeOffset + 1);
  device.startDoc(doc->getXRef(), rasterDevice->getFontManager());
  double resolution = dpiA > 0 ? dpiA : dpi;
  double pageDpi = resolution * GetPageUserUnit(doc, page);
  int turn = rotation < 0 ? defaultRotation : rotation;
  renderPage(doc, page, &device, bookPageParams(pageDpi, turn, slice, true, annotMode, -1), nullptr);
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
