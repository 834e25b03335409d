/*
 * Shows one page as it will lie on the printed sheet. Show stores the layout, gets the page image
 * from the control's cache or has the book render it, and invalidates the window. OnPaint then
 * lets PaintInto compose sheet, page, frames and shading in a memory bitmap, which it copies to
 * the screen. The image pointer belongs to the cache, so it must not be used after the cache is
 * cleared.
 */
#include "panels/CPrintPreviewCtrl.h"

#include <cwchar>
#include <string>

#include "book/BookPageImage.h"
#include "book/CPDFBook.h"
#include "book/render/PageImageRequest.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "layers/DrawLayers.h"
#include "platform/mfc/gdi/CDC.h"
#include "platform/mfc/window/CPaintDC.h"

namespace {

// The margin left around the sheet on every side.
constexpr int kSheetMargin = 20;

void FillRect(GpGraphics* g, const kv::panels::PreviewRect& r, Gdiplus::ARGB colour) {
  GpSolidFill* brush = nullptr;
  if (gdip::GdipCreateSolidFill(colour, &brush) != Gdiplus::Ok) return;
  gdip::GdipFillRectangleI(g, brush, r.left, r.top, r.Width(), r.Height());
  gdip::GdipDeleteBrush(brush);
}

void FrameRect(GpGraphics* g, const kv::panels::PreviewRect& r, Gdiplus::ARGB colour) {
  GpPen* pen = nullptr;
  if (gdip::GdipCreatePen1(colour, 1.0f, Gdiplus::UnitPixel, &pen) != Gdiplus::Ok) return;
  // GDI+ draws the right and bottom edges at left + width and top + height, so a 100 pixel wide
  // frame covers 101 pixel columns.
  gdip::GdipDrawRectangleI(g, pen, r.left, r.top, r.Width(), r.Height());
  gdip::GdipDeletePen(pen);
}

// Fills outer without inner.
void FillRing(GpGraphics* g, const kv::panels::PreviewRect& outer, const kv::panels::PreviewRect& inner,
              Gdiplus::ARGB colour) {
  // The ring is a region made of the outer rectangle with the inner one excluded, so a translucent
  // colour leaves the inside untouched.
  GpRegion* region = nullptr;
  const Gdiplus::Rect whole(outer.left, outer.top, outer.Width(), outer.Height());
  if (gdip::GdipCreateRegionRectI(&whole, &region) != Gdiplus::Ok) return;
  const Gdiplus::Rect hole(inner.left, inner.top, inner.Width(), inner.Height());
  gdip::GdipCombineRegionRectI(region, &hole, Gdiplus::CombineModeExclude);
  GpSolidFill* brush = nullptr;
  if (gdip::GdipCreateSolidFill(colour, &brush) == Gdiplus::Ok) {
    gdip::GdipFillRegion(g, brush, region);
    gdip::GdipDeleteBrush(brush);
  }
  gdip::GdipDeleteRegion(region);
}

}  // namespace

BEGIN_MESSAGE_MAP(CPrintPreviewCtrl, CStatic)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CPrintPreviewCtrl::CPrintPreviewCtrl() {
  // A preview moves through a few pages of the range: ten images are plenty.
  cache.itemLimit = 10;
}

// The image is forgotten before the cache that owns it is emptied, so the pointer does not dangle
// in between.
CPrintPreviewCtrl::~CPrintPreviewCtrl() {
  image = nullptr;
  cache.Clear();
}

void CPrintPreviewCtrl::Show(CPDFBook* printBook, int printPage, const kv::panels::PreviewLayout& placed,
                             bool rotate, bool withMarkup) {
  book = printBook;
  page = printPage;
  layout = placed;
  autoRotate = rotate;
  markup = withMarkup;
  image = nullptr;
  RECT client = {0, 0, 0, 0};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  if (book && book->IsOpen() && layout.valid && page >= 1 && page <= book->GetPageCount()) {
    wchar_t key[32];
    // Page 7 with markup gives "000007+annot" and without it "000007", so the two renderings are
    // cached apart.
    std::swprintf(key, 32, L"%06d%ls", page, markup ? L"+annot" : L"");
    image = cache.Lookup(key);
    if (image) {
      cache.Unlock();
    } else {
      // The image must fit inside the margins: a client 340 pixels wide leaves 300. A window too
      // small for any image leaves the pointer null.
      const int width = client.right - 2 * kSheetMargin, height = client.bottom - 2 * kSheetMargin;
      if (width > 0 && height > 0) {
        PageImageRequest thumbnail = PageImageRequest::Thumbnail(page, width, height);
        thumbnail.useCache = false;
        thumbnail.forPrint = true;
        thumbnail.withAnnots = markup != 0;
        PageImage* rendered = book->RenderPageImage(thumbnail);
        image = cache.Add(key, rendered, false);
      }
    }
  }
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// TRUE tells Windows that the background is dealt with; PaintInto fills the client itself, so an
// erase would only add flicker.
BOOL CPrintPreviewCtrl::OnEraseBkgnd(CDC*) { return TRUE; }

void CPrintPreviewCtrl::OnPaint() {
  // The paint DC is made before the early return because it validates the update region; without
  // it Windows would keep sending WM_PAINT.
  CPaintDC paint(this);
  if (!image || painting) return;
  painting = true;
  RECT client = {0, 0, 0, 0};
  ::GetClientRect(m_hWnd, &client);
  // Drawn off the screen and copied at once: the sheet never flickers through its layers.
  HDC memory = ::CreateCompatibleDC(paint.m_hDC);
  HBITMAP bitmap = ::CreateCompatibleBitmap(paint.m_hDC, client.right, client.bottom);
  if (memory && bitmap) {
    HGDIOBJ old = ::SelectObject(memory, bitmap);
    PaintInto(memory, client);
    ::BitBlt(paint.m_hDC, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
  }
  // A bitmap cannot be deleted while a DC holds it, which is why the old one was selected back
  // first.
  if (bitmap) ::DeleteObject(bitmap);
  if (memory) ::DeleteDC(memory);
  painting = false;
}

void CPrintPreviewCtrl::PaintInto(HDC dc, const RECT& client) {
  ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  if (!image || !layout.valid) return;
  GpGraphics* g = nullptr;
  if (gdip::GdipCreateFromHDC(dc, &g) != Gdiplus::Ok) return;
  gdip::GdipSetPageUnit(g, Gdiplus::UnitWorld);
  gdip::GdipSetClipRectI(g, 0, 0, client.right, client.bottom, Gdiplus::CombineModeReplace);
  kv::panels::PreviewRect whole;
  whole.right = client.right;
  whole.bottom = client.bottom;
  FillRect(g, layout.paper, 0xFFFFFFFF);
  const kv::panels::PreviewRect& p = layout.page;
  DrawBookImage(g, image, autoRotate && layout.rotated ? 90 : 0, p.left, p.top, p.Width(), p.Height());
  FrameRect(g, p, 0x64646464);
  if (!layout.overflow.Empty()) FrameRect(g, layout.overflow, 0xC8C86464);
  // The top byte of each colour is its alpha: 0x64 is 100 of 255, so the page stays visible under
  // the tint of the unprintable margin. The shading therefore has to follow the image.
  FillRing(g, layout.paper, layout.printable, 0x649696DC);
  FillRing(g, whole, layout.paper, 0x64646464);
  FrameRect(g, layout.paper, 0xC8505050);
  FrameRect(g, p, 0x50C8C8C8);
  gdip::GdipFlush(g, Gdiplus::FlushIntentionFlush);
  // The GDI+ graphics is flushed and deleted before plain GDI draws on the same DC, so the drawing
  // layers land on top of the finished page.
  gdip::GdipDeleteGraphics(g);
  if (markup) {
    CDC target;
    target.Attach(dc);
    PaintDrawLayers(&target, page, p.left, p.top, p.right, p.bottom);
    // The DC is the caller's. Without the detach, the CDC's destructor would delete it.
    target.Detach();
  }
}
