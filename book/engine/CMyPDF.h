#pragma once
#include <atomic>
#include <string>
#include <vector>

#include "platform/os/Lock.h"

class CachedBlockStream;
class CPageImageFileCache;
class GdiplsOutputDev;
class PdfDocument;
class PdfLinkList;
class PdfObject;
class RasterBitmap;
class RasterOutputDev;
class RenderCancel;
class SecurityHandler;
namespace Gdiplus {
class GpBitmap;
class GpGraphics;
}  // namespace Gdiplus

// A rectangle of a page in device pixels at the resolution of a render.
struct SliceRect {
  int left, top, right, bottom;
};

// The state of the book's view that a render depends on. The book holds it and hands it to
// every render; the engine document keeps none of it.
struct BookViewState {
  float dpi = 72.0f;      // the view's resolution
  int rotation = 0;       // the view rotation in degrees
  int layerRevision = 0;  // the optional-content state shown: the last field of every disk-cache key
};

// One render of a page of the book's document, or of a part of it, in the terms of the book: the
// engine's PageRenderParams of the call are made from it (the resolution times the page's
// /UserUnit, the rotation and slice resolved).
struct BookPageRender {
  int page = 1;
  float dpi = 0;      // 0 or less: the view's
  int rotation = -1;  // degrees; negative: the view's
  BookViewState view;
  // 0 on screen (disk cache used); positive printing (cache bypassed); negative on screen
  // bypassing the cache.
  int printMode = 0;
  const SliceRect* slice = nullptr;  // null: the whole page
  // Below 0 no annotations; 0 those drawn with the contents; 1 also the separate layer; 2
  // that layer with its second option.
  int annotMode = 0;
  bool useGdiplus = false;  // through the GDI+ device; else a raster device made for the call
  // Polled while the page is drawn; null: nothing polls.
  RenderCancel* cancel = nullptr;

  // The resolution and rotation with the view's filled in.
  float Resolution() const { return dpi > 0 ? dpi : view.dpi; }
  int Rotation() const { return rotation < 0 ? view.rotation : rotation; }
};

// The one object through which the book reaches the engine: the open document, the two page
// devices that draw it (GDI+ and raster), the document lock, the pages' link lists and the
// disk cache of rendered raster bitmaps. It turns a page request into an image, answers the
// page geometry and the permissions. No window and no thread of its own: the book's UI thread
// and its render workers call it.
//
// The raster road, the geometry, the permissions and the caches are portable (the native build
// tests them); the GDI+ device and the conversion into GDI+ bitmaps are the Windows build's
// (CMyPDFGdiplus_win.cpp).
//
// Files by concern: CMyPDF.cpp (opening, closing, links, permissions), CMyPDFGeometry.cpp
// (page sizes and boxes, purging the disk cache), CMyPDFRaster.cpp (the raster renders).
class CMyPDF {
public:
  // The texts of a failed open.
  // The pages whose recorded operators an open document keeps at most.
  static constexpr int kRecordedPages = 32;
  static const wchar_t* const damagedText;    // "Cannot open: Damaged document."
  static const wchar_t* const encryptedText;  // "Cannot open: Encrypted document."

  CMyPDF();
  virtual ~CMyPDF();
  CMyPDF(const CMyPDF&) = delete;
  CMyPDF& operator=(const CMyPDF&) = delete;

  // Opens a local file: 1, or 0 when the document is not usable (it stays, for
  // GetOpenErrorText, until Close). password may be null (the installed prompt asks).
  int Open(const wchar_t* path, const char* password, const wchar_t* tempFolder, int cipher);
  // The same over an open block stream (taken over); its caches are always enciphered.
  int OpenStream(CachedBlockStream* stream, const char* password, const wchar_t* tempFolder);
  int Close();
  // After the book saved a copy under path and switches to it: the document goes on reading
  // the copy, keeping its pages, devices and caches. False when there is no usable document
  // or the copy cannot be opened.
  bool ReopenFrom(const wchar_t* path);

  // The raster road of RenderPage: a new RGB bitmap (3 bytes a pixel, top-down, rows unpadded)
  // that the caller owns, or null. Also used by the GDI+ conversion of RenderPage.
  RasterBitmap* RenderRasterPage(const BookPageRender& render);
  // Parts of the page image (each inside render.slice, or the page when it is null) cut from one
  // render on the raster road: a new bitmap for each part, in order, that the caller owns; empty
  // when the render yielded nothing, was aborted or a part lies outside it.
  std::vector<RasterBitmap*> RenderRasterParts(const BookPageRender& render,
                                               const std::vector<SliceRect>& parts);
  // One annotation of render.page (the rectangle render.slice of it, or what lies under it) with
  // an alpha plane, at render's resolution.
  RasterBitmap* RenderAnnotLayerBitmap(const BookPageRender& render, int annotNum, bool ignoreNoZoom,
                                       bool background);
  // One image XObject drawn alone at width x height (72 dpi), with an alpha plane.
  RasterBitmap* RenderImageXObjectBitmap(int objNum, int width, int height);

  // Windows build: the same as GDI+ bitmaps (24-bit RGB, or 32-bit ARGB with alpha; the GDI+
  // road's 8-bit grey or 32-bit ARGB); null on failure.
  Gdiplus::GpBitmap* RenderPage(const BookPageRender& render);
  // RenderRasterParts as 24-bit GDI+ bitmaps (all or none).
  std::vector<Gdiplus::GpBitmap*> RenderPageParts(const BookPageRender& render,
                                                  const std::vector<SliceRect>& parts);
  Gdiplus::GpBitmap* RenderAnnotLayer(const BookPageRender& render, int annotNum, bool ignoreNoZoom,
                                      bool background);
  Gdiplus::GpBitmap* RenderImageXObject(int objNum, int width, int height);
  // Renders render's page (or slice) for printing onto graphics through a GDI+ device made for
  // the call, always to its end (render.cancel is not polled), in draw mode 1 for a mode offset
  // below 1, else the offset + 1. In the collecting modes the areas left to raster rendering are
  // appended to rasterAreas when given. With no graphics and mode offset 1 the device's page image
  // is stored in imageOut. 1 when rendered, 0 when printing is not allowed or the page is not there.
  int RenderForPrint(const BookPageRender& render, Gdiplus::GpGraphics* graphics, int modeOffset,
                     Gdiplus::GpBitmap** imageOut, std::vector<SliceRect>* rasterAreas = nullptr);

  // The page's links, built once; null for a bad page or one not loaded yet.
  PdfLinkList* GetPageLinks(int page);
  // The trailer's Info entry resolved into out (a null object when absent).
  void GetDocInfo(PdfObject* out);
  // Width and height in pixels at dpi with rotation degrees added to the page's own.
  void GetPagePixelSize(float dpi, int* width, int* height, int page, int rotation);
  // x0, y0, x1, y1 of the page's display box in points; 0 for a bad page.
  int GetPageCropBox(int page, double* box);
  // A device rectangle at scale (dpi / 72) of the page, in page space as x0, y0, x1, y1.
  static int DeviceRectToPage(const SliceRect& device, double* out, double scale, PdfDocument* doc, int page);
  // After pages were inserted, deleted or moved: forget the link lists, empty the disk cache.
  void FlushCaches();
  // After a remote document's fetch failed one read: the parsed objects and decoded images kept
  // between renders may have been made from bytes that the failure left out. They are dropped,
  // so that the page is read whole when it is asked for again.
  void DropPartlyReadObjects();
  // Drops the cached bitmaps of page that meet the page-space rectangle (page 0 or less: all).
  void PurgePageFromDiskCache(int page, double x0, double y0, double x1, double y1);

  virtual bool CanPrint();
  virtual bool CanModify();
  virtual bool CanCopy();
  virtual bool CanAddNotes();

  // The text and the (negative) code of the last failed open; 0 without a document.
  int GetOpenErrorText(std::wstring* text, int* code);

  PdfDocument* GetDocument() const { return doc; }
  int GetPageCount() const { return pageCount; }
  CPageImageFileCache* GetDiskCache() const { return diskCache; }
  RasterOutputDev* GetRasterDevice() const { return rasterDevice; }
  OsLock* GetDocLock() { return &docLock; }

  // How many device sets are alive in the process (tests: opens never leak them).
  static int LiveDeviceSets();

  // Settings, written by the book.
  int diskCacheMaxEntries = 40;
  int diskCacheMemoryMB = 4;
  int diskCacheBudgetMB = -1;

private:
  bool OpenDone(const std::string& cacheFolder, int cipher);
  void CreateOutputDevices();
  void CreateCaches(const std::string& name, int cipher);
  void FreeLinks();
  bool StreamFailed() const;
  // StreamFailed, or a fetch on this thread failed since the count was failedFetchesBefore
  // (CachedBlockStream::failedFetchesOnThisThread): a render that read short data is no page.
  bool ReadFailedSince(unsigned failedFetchesBefore) const;
  bool PageReady(int page) const;
  bool Permitted(int bit);
  RasterOutputDev* MakePageDevice();
  // The disk-cache key of a render.
  std::string DiskKey(const BookPageRender& render);
  // The Windows build's GDI+ road of RenderPage.
  Gdiplus::GpBitmap* RenderGdiplusPage(const BookPageRender& render);

  GdiplsOutputDev* gdiDevice = nullptr;
  RasterOutputDev* rasterDevice = nullptr;
  OsLock docLock;
  // Serialise the uses of the single devices themselves (single images, the GDI+ road), which
  // the callers may not do.
  OsLock rasterDeviceLock;
  OsLock gdiDeviceLock;
  CPageImageFileCache* diskCache = nullptr;
  // Read without the lock by GetPageLinks; filled under it.
  std::vector<std::atomic<PdfLinkList*>> pageLinks;
  PdfDocument* doc = nullptr;
  int pageCount = 0;
  // The engine's error code of the last open, or the stream's own when its download failed.
  int openError = 0;
  SecurityHandler* securityHandler = nullptr;
};

// The width and height of a page's display box in points (a zero extent counts as 1), times
// its /UserUnit: the size the page is shown and printed at; 0 for a page outside the document.
double GetPageBoxWidth(PdfDocument* doc, int page);
double GetPageBoxHeight(PdfDocument* doc, int page);
// How many points one unit of the page's boxes is (1 for a page outside the document): the
// page is rendered at that many times the book's resolution.
double GetPageUserUnit(PdfDocument* doc, int page);
