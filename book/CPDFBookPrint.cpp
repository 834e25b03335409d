// Printing a page onto a printer's device context: placed by the printer's resolution and
// margins, drawn as vectors through a GDI+ device with the areas it cannot draw as vectors
// patched in as bitmaps, or as one page image; and the permission queries beside it.
#include <algorithm>
#include <vector>

#include "book/BookManagers.h"
#include "book/CPDFBook.h"
#include "book/engine/CMyPDF.h"
#include "book/output/PrintPlacement.h"
#include "book/output/PrintRasterAreas.h"
#include "engine/content/settings/EngineSettings.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "engine/document/PdfCatalog.h"
#include "engine/document/PdfDocument.h"
#include "engine/document/geometry/LineGeometry.h"
#include "platform/mfc/base/CSingleLock.h"
#include "platform/mfc/gdi/CDC.h"
#include "services/settings/ViewerPreferences.h"

namespace {

PrinterGeometry ReadPrinter(HDC dc) {
  PrinterGeometry p;
  p.dpi = GetDeviceCaps(dc, LOGPIXELSX);
  p.width = GetDeviceCaps(dc, HORZRES);
  p.height = GetDeviceCaps(dc, VERTRES);
  p.paperWidth = GetDeviceCaps(dc, PHYSICALWIDTH);
  p.paperHeight = GetDeviceCaps(dc, PHYSICALHEIGHT);
  p.offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX);
  p.offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
  return p;
}

// A graphics object on the printer's output context, set up for exact device dots: no
// smoothing, plain sampling and single-bit text, which printers render better themselves.
GpGraphics* PrinterGraphics(HDC dc) {
  GpGraphics* g = nullptr;
  if (gdip::GdipCreateFromHDC(dc, &g) != Gdiplus::Ok || !g) return nullptr;
  gdip::GdipSetPageUnit(g, Gdiplus::UnitPixel);
  gdip::GdipSetPageScale(g, 1.0f);
  gdip::GdipSetSmoothingMode(g, Gdiplus::SmoothingModeNone);
  gdip::GdipSetInterpolationMode(g, Gdiplus::InterpolationModeLowQuality);
  gdip::GdipSetPixelOffsetMode(g, Gdiplus::PixelOffsetModeHalf);
  gdip::GdipSetTextRenderingHint(g, Gdiplus::TextRenderingHintSingleBitPerPixel);
  return g;
}

void DeleteGraphics(GpGraphics* g) {
  gdip::GdipFlush(g, Gdiplus::FlushIntentionFlush);
  gdip::GdipDeleteGraphics(g);
}

// The engine's anti-aliasing off while a page prints (printers get no grey edges), restored
// after.
class AntialiasOff {
public:
  AntialiasOff() : wasOn(gEngineSettings && gEngineSettings->getAntialias()) {
    if (wasOn) gEngineSettings->setAntialias("no");
  }
  ~AntialiasOff() {
    if (wasOn && gEngineSettings) gEngineSettings->setAntialias("yes");
  }
  AntialiasOff(const AntialiasOff&) = delete;
  AntialiasOff& operator=(const AntialiasOff&) = delete;

private:
  bool wasOn;
};

void DrawBitmapPart(GpGraphics* g, GpBitmap* bitmap, const PrintRect& to, int sx, int sy, int sw, int sh) {
  gdip::GdipDrawImageRectRectI(g, bitmap, to.left, to.top, to.right - to.left, to.bottom - to.top, sx, sy, sw,
                               sh, Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
}

}  // namespace

bool CPDFBook::CanPrint() { return streamState != kBookStreamDownloading && IsOpen() && pdf->CanPrint(); }

bool CPDFBook::CanModify() { return streamState != kBookStreamDownloading && IsOpen() && pdf->CanModify(); }

bool CPDFBook::CanCopy() { return IsOpen() && pdf->CanCopy(); }

int CPDFBook::PrintPage(CDC* dc, int page, bool fit, bool centre, bool autoRotate, int flags,
                        int maxImageDpi) {
  printPatchRenders = 0;
  printPatchDpi = 0;
  if (!IsOpen() || !pdf->CanPrint()) return 0;
  if (!dc || !dc->m_hDC || page < 1 || page > pdf->GetPageCount()) return 0;
  PdfDocument* doc = pdf->GetDocument();
  double pageWidth = GetPageBoxWidth(doc, page), pageHeight = GetPageBoxHeight(doc, page);
  if (WrapDegrees(doc->getCatalog()->getPageRotate(page)) % 180 != 0) std::swap(pageWidth, pageHeight);
  const PrinterGeometry printer = ReadPrinter(dc->m_hAttribDC ? dc->m_hAttribDC : dc->m_hDC);
  const PrintPlacement at = PlacePrintedPage(printer, pageWidth, pageHeight, fit, centre, autoRotate);
  if (at.resolution <= 0) return 0;
  const int annotMode = (flags & kPrintWithAnnots) ? 1 : -1;
  // The page at dpi (or a slice of it), turned as placed on the paper.
  auto printed = [&](float dpi, const SliceRect* slice) {
    BookPageRender r;
    r.page = page;
    r.dpi = dpi;
    r.rotation = at.rotation;
    r.view = ViewState();
    r.slice = slice;
    r.annotMode = annotMode;
    return r;
  };

  // Render workers take no renderLock and read the anti-aliasing switch while they draw: they
  // are stopped first, so that no screen image is made, and cached, without anti-aliasing.
  CancelRenderRequests(2);
  WaitRenderIdle();
  CSingleLock render(&renderLock, TRUE);
  if (mode == kBookModeText || mode == kClearModeText || streamState == 1) LoadViewerAnnots(page);
  AntialiasOff antialias;

  HDC out = dc->m_hDC;
  if (!(flags & kPrintAsImage)) {
    int query = POSTSCRIPT_PASSTHROUGH;
    const bool passThrough = Escape(out, QUERYESCSUPPORT, sizeof query, (LPCSTR)&query, nullptr) > 0;
    GpGraphics* g = PrinterGraphics(out);
    if (!g) return 0;
    gdip::GdipSetClipRectI(g, at.x, at.y, at.width, at.height, Gdiplus::CombineModeReplace);
    if (at.x != 0 || at.y != 0)
      gdip::GdipTranslateWorldTransform(g, (float)at.x, (float)at.y, Gdiplus::MatrixOrderPrepend);
    std::vector<SliceRect> found;
    found.reserve(8);
    pdf->RenderForPrint(printed(at.resolution, nullptr), g, passThrough ? 2 : 3, nullptr, &found);
    std::vector<PrintRect> areas;
    areas.reserve(found.size());
    for (const SliceRect& r : found) areas.push_back({r.left, r.top, r.right, r.bottom});
    MergePrintRasterAreas(&areas);
    const int divisor = PrintRasterDivisor(printer.dpi);
    for (const PrintPatch& patch : PlanPrintPatches(areas)) {
      const PrintRect& area = areas[(size_t)patch.area];
      GpBitmap* bitmap = nullptr;
      const int d = RenderPrintSlice(at.resolution, divisor, [&](int tryDivisor) {
        const PrintRect s = PrintSliceOf(area, tryDivisor);
        const SliceRect slice = {s.left, s.top, s.right, s.bottom};
        ++printPatchRenders;
        printPatchDpi = std::max(printPatchDpi, at.resolution / tryDivisor);
        pdf->RenderForPrint(printed(at.resolution / tryDivisor, &slice), nullptr, 1, &bitmap);
        return bitmap != nullptr;
      });
      if (!d || !bitmap) continue;
      const PrintRect slice = PrintSliceOf(area, d);
      if (patch.parts.empty()) {
        UINT w = 0, h = 0;
        gdip::GdipGetImageWidth(bitmap, &w);
        gdip::GdipGetImageHeight(bitmap, &h);
        DrawBitmapPart(g, bitmap, PrintSliceTarget(slice, d), 0, 0, (int)w, (int)h);
      }
      for (int index : patch.parts) {
        const PrintRect part = PrintSliceOf(areas[(size_t)index], d);
        DrawBitmapPart(g, bitmap, PrintSliceTarget(part, d), part.left - slice.left, part.top - slice.top,
                       part.right - part.left, part.bottom - part.top);
      }
      gdip::GdipDisposeImage(bitmap);
    }
    DeleteGraphics(g);
    return 1;
  }

  // The image road: one page image stretched onto the page's place.
  const float imageDpi = std::min(at.resolution, (float)maxImageDpi);
  GpGraphics* g = PrinterGraphics(out);
  if (!g) return 0;
  GpBitmap* image = nullptr;
  if (imageDpi > 0) {
    if (g_viewerPreferences.UseGdiplsDev) {
      pdf->RenderForPrint(printed(imageDpi, nullptr), nullptr, 1, &image);
    } else {
      BookPageRender p = printed(imageDpi, nullptr);
      p.printMode = 1;
      image = pdf->RenderPage(p);
    }
  }
  if (image) {
    gdip::GdipDrawImageRectI(g, image, at.x, at.y, at.width, at.height);
    gdip::GdipDisposeImage(image);
  }
  DeleteGraphics(g);
  return 1;
}
