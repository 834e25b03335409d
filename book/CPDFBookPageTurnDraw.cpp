// Painting a page turn: the book hands the page-turn tool its page images, annotations and the
// shared page shadow, and tells it which pages lie under and on the back of the turning page.
// Also the viewer's annotations drawn over page images in the player modes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "book/BookManagers.h"
#include "book/BookPageImage.h"
#include "book/CPDFBook.h"
#include "book/engine/CMyPDF.h"
#include "book/pageturn/CPageTurnTool.h"
#include "book/pageturn/PageTurnBook.h"
#include "book/pageturn/TurnRaster.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "engine/document/geometry/LineGeometry.h"
#include "services/files/FileRules.h"
#include "services/files/FileUtils.h"

namespace {

// Bits 0x2 (hidden), 0x20 (no view) and 0x10000 (hidden by the viewer) keep an annotation out.
const int kUndrawnFlags = 0x10022;

bool drawnRecord(BookAnnotation* a) {
  int kind = a->GetLinkedRecordKind();
  return kind == 0 || kind == 3;
}

void drawAnnotationsOf(CPDFBook* book, Gdiplus::Graphics* graphics, int page, bool opacityWithMarkerOnly) {
  BookAnnotManager* manager = book->annotManager;
  if (!manager || page < 1) return;
  // An annotation places itself in the page's image at the resolution the image was made at
  // (the page's user unit is the book's coordinate mapping's business).
  float dpi = book->GetViewDpi();
  int count = manager->GetAnnotCount(page);
  for (int i = 0; i < count; ++i) {
    BookAnnotation* a = manager->GetAnnot(i, page);
    if (!a || a->GetPage() != page) continue;
    bool visible = a->GetOpacity() > 0;
    bool marked = a->HasAppearanceMarker() && (a->GetFlags() & kUndrawnFlags) == 0;
    bool draw =
        opacityWithMarkerOnly ? drawnRecord(a) || (marked && visible) : visible && (drawnRecord(a) || marked);
    if (draw) a->Draw(book, graphics, dpi);
  }
}

// Where the pixels of the device context a graphics draws on are: a 32-bit DIB section under a
// plain translation (MM_TEXT, no world transform), whose clip is at most a rectangle.
struct DibTarget {
  BYTE* bits = nullptr;
  int width = 0, height = 0, stride = 0;
  bool topDown = true;
  POINT origin = {0, 0};     // the DIB pixel of logical (0, 0)
  RECT clip = {0, 0, 0, 0};  // in logical units
  BYTE* Row(int y) const { return bits + (size_t)(topDown ? y : height - 1 - y) * stride; }
};

bool dibTargetOf(HDC dc, DibTarget* t) {
  if (!dc || GetMapMode(dc) != MM_TEXT || GetGraphicsMode(dc) == GM_ADVANCED) return false;
  HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
  DIBSECTION dib = {};
  if (!bitmap || GetObjectW(bitmap, sizeof dib, &dib) != sizeof dib || !dib.dsBm.bmBits ||
      dib.dsBm.bmBitsPixel != 32 || dib.dsBmih.biCompression != BI_RGB)
    return false;
  t->bits = static_cast<BYTE*>(dib.dsBm.bmBits);
  t->width = dib.dsBm.bmWidth;
  t->height = std::abs(dib.dsBm.bmHeight);
  t->stride = dib.dsBm.bmWidthBytes;
  LPtoDP(dc, &t->origin, 1);
  // A clip of several rectangles is left to GDI+.
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  int kind = region ? GetClipRgn(dc, region) : -1;
  RECT box = {0, 0, t->width, t->height};
  bool simple = kind == 0 || (kind == 1 && GetRgnBox(region, &box) == SIMPLEREGION);
  if (region) DeleteObject(region);
  if (!simple || kind < 0) return false;
  // The clip region is in device pixels; the DIB's own bounds bound it as well.
  RECT all = {0, 0, t->width, t->height};
  IntersectRect(&box, &box, &all);
  t->clip = {box.left - t->origin.x, box.top - t->origin.y, box.right - t->origin.x,
             box.bottom - t->origin.y};
  if (IsRectEmpty(&box)) return true;  // nothing to draw, whichever way the rows run
  // The order of the rows: the section's header does not keep the sign of its height under
  // every system, so a pixel written into the first row is read back through the device.
  int y = box.top;
  if (t->height > 1 && y == t->height - 1 - y) y = box.top + 1 < box.bottom ? box.top + 1 : box.top;
  if (t->height > 1 && y == t->height - 1 - y) return false;
  uint32_t* probe = reinterpret_cast<uint32_t*>(t->bits + (size_t)y * t->stride) + box.left;
  const uint32_t* mirror =
      reinterpret_cast<uint32_t*>(t->bits + (size_t)(t->height - 1 - y) * t->stride) + box.left;
  const uint32_t kept = *probe, marker = (*mirror ^ 0x00FFFFFFu) & 0x00FFFFFFu;
  GdiFlush();
  *probe = marker;
  const COLORREF read = GetPixel(dc, box.left - t->origin.x, y - t->origin.y);
  *probe = kept;
  if (read == CLR_INVALID) return false;
  t->topDown = read == RGB((marker >> 16) & 0xFF, (marker >> 8) & 0xFF, marker & 0xFF);
  return true;
}

// Copies an opaque or straight-alpha 32-bit image into the graphics' DIB, turned and stretched
// so that its upper-left, upper-right and lower-left corners land on corners[0..2] (world
// units), within the graphics' clip, taking the nearest pixel. GDI+ under Wine resamples a
// turned image over its whole bounding box at tens of nanoseconds a pixel, and a turn draws the
// page on its back turned in every step; this walks only the clip's pixels. False when the
// target or the clip is of a kind it does not handle (the caller draws with GDI+ then).
bool blitTurned(Gdiplus::Graphics* g, const Gdiplus::BitmapData& image, const Gdiplus::PointF corners[3]) {
  if (g->GetPageUnit() != Gdiplus::UnitPixel || g->GetPageScale() != 1.0f) return false;
  Gdiplus::Matrix world;
  if (g->GetTransform(&world) != Gdiplus::Ok) return false;
  float m[6];
  world.GetElements(m);
  // Image pixel (u, v) to device: d = o + u * ex + v * ey.
  const int iw = (int)image.Width, ih = (int)image.Height;
  if (iw <= 0 || ih <= 0) return false;
  auto toDevice = [&](const Gdiplus::PointF& p, double* x, double* y) {
    *x = m[0] * p.X + m[2] * p.Y + m[4];
    *y = m[1] * p.X + m[3] * p.Y + m[5];
  };
  double ox, oy, rx, ry, lx, ly;
  toDevice(corners[0], &ox, &oy);
  toDevice(corners[1], &rx, &ry);
  toDevice(corners[2], &lx, &ly);
  const double ex = (rx - ox) / iw, exy = (ry - oy) / iw, ey = (lx - ox) / ih, eyy = (ly - oy) / ih;
  const double det = ex * eyy - ey * exy;
  if (!std::isfinite(det) || std::fabs(det) < 1e-9) return false;
  // Device to image: the inverse of the 2 x 2 part.
  const double du_dx = eyy / det, du_dy = -ey / det, dv_dx = -exy / det, dv_dy = ex / det;

  Gdiplus::Region clip;
  if (g->GetClip(&clip) != Gdiplus::Ok) return false;
  const bool infinite = clip.IsInfinite(g) != FALSE;
  std::vector<Gdiplus::Rect> scans;
  if (!infinite) {
    UINT count = clip.GetRegionScansCount(&world);
    if (count == 0) return true;  // nothing visible
    if (count > 1u << 16) return false;
    scans.resize(count);
    INT got = (INT)count;
    if (clip.GetRegionScans(&world, scans.data(), &got) != Gdiplus::Ok) return false;
    scans.resize((size_t)std::max(0, got));
  }
  HDC dc = g->GetHDC();  // flushes what GDI+ drew before
  if (!dc) return false;
  DibTarget target;
  bool ok = dibTargetOf(dc, &target);
  if (ok) {
    if (infinite)
      scans.push_back(Gdiplus::Rect(target.clip.left, target.clip.top, target.clip.right - target.clip.left,
                                    target.clip.bottom - target.clip.top));
    const Gdiplus::PixelFormat format = image.PixelFormat;
    const bool alpha = format == PixelFormat32bppARGB, premultiplied = format == PixelFormat32bppPARGB;
    const int bytes = format == PixelFormat24bppRGB ? 3 : 4;
    const BYTE* src = static_cast<const BYTE*>(image.Scan0);
    const int stride = image.Stride;
    for (const Gdiplus::Rect& r : scans) {
      // The image's own device bounds cut the scan as well.
      const int x0 = std::max<int>(r.X, target.clip.left),
                x1 = std::min<int>(r.X + r.Width, target.clip.right);
      const int y0 = std::max<int>(r.Y, target.clip.top),
                y1 = std::min<int>(r.Y + r.Height, target.clip.bottom);
      for (int y = y0; y < y1; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(target.Row(y + target.origin.y)) + target.origin.x;
        // The pixel centre's image position, stepped along the row.
        double u = du_dx * (x0 + 0.5 - ox) + du_dy * (y + 0.5 - oy);
        double v = dv_dx * (x0 + 0.5 - ox) + dv_dy * (y + 0.5 - oy);
        for (int x = x0; x < x1; ++x, u += du_dx, v += dv_dx) {
          if (u < 0 || v < 0 || u >= iw || v >= ih) continue;
          const BYTE* q = src + (size_t)(int)v * stride + (size_t)(int)u * bytes;
          uint32_t p = (uint32_t)q[0] | (uint32_t)q[1] << 8 | (uint32_t)q[2] << 16;
          uint32_t a = alpha || premultiplied ? q[3] : 255;
          if (a == 255) {
            row[x] = p | 0xFF000000u;
          } else if (a) {
            uint32_t d = row[x], out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
              uint32_t sc = (p >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
              uint32_t c = premultiplied ? std::min(255u, sc + (dc * (255 - a) + 127) / 255)
                                         : (sc * a + dc * (255 - a) + 127) / 255;
              out |= c << shift;
            }
            row[x] = out | 0xFF000000u;
          }
        }
      }
    }
  }
  g->ReleaseHDC(dc);
  return ok;
}

// The page-turn tool's view of the book.
class TurnDrawingBook : public PageTurnBook {
public:
  explicit TurnDrawingBook(CPDFBook* b) : book(b) {}
  PageImage* FindPageImage(int page) override {
    if (page < 1 || page > book->pageCount) return nullptr;
    return book->FindPageImageNearestZoom(page);
  }
  void ReleasePageImage(PageImage* image) override { book->ReleasePageImage(image); }
  void GetImageSize(PageImage* image, int* width, int* height) override {
    *width = image->GetWidth();
    *height = image->GetHeight();
  }
  bool CopyPageImage(const TurnSurface& surface, PageImage* image, const TPoint corners[3],
                     const TurnClip& clip) override {
    GpBitmap* bitmap = static_cast<BookPageImage*>(image)->Bitmap();
    Gdiplus::PixelFormat format = PixelFormat32bppARGB;
    gdip::GdipGetImagePixelFormat(bitmap, &format);
    if (format != PixelFormat24bppRGB && format != PixelFormat32bppRGB && format != PixelFormat32bppARGB &&
        format != PixelFormat32bppPARGB)
      format = PixelFormat32bppARGB;
    Gdiplus::Rect all(0, 0, image->GetWidth(), image->GetHeight());
    Gdiplus::BitmapData data = {};
    if (gdip::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead, format, &data) != Gdiplus::Ok)
      return false;
    TurnImage pixels;
    pixels.bits = static_cast<const uint8_t*>(data.Scan0);
    pixels.width = (int)data.Width;
    pixels.height = (int)data.Height;
    pixels.stride = data.Stride;
    pixels.bytesPerPixel = format == PixelFormat24bppRGB ? 3 : 4;
    pixels.hasAlpha = format == PixelFormat32bppARGB;
    pixels.premultiplied = format == PixelFormat32bppPARGB;
    const bool copied = data.Stride > 0 && CopyTurnImage(surface, pixels, corners, clip);
    gdip::GdipBitmapUnlockBits(bitmap, &data);
    return copied;
  }
  int GetShadowProfile(uint8_t* alphas, int capacity) override {
    // The shared shadow fades across its width alike on every row: its middle row is the profile.
    Gdiplus::Bitmap* shadow = GetPageShadowBitmap();
    if (!shadow || capacity <= 0) return 0;
    const int width = std::min<int>((int)shadow->GetWidth(), capacity);
    Gdiplus::Rect row(0, (int)shadow->GetHeight() / 2, width, 1);
    Gdiplus::BitmapData data = {};
    if (width <= 0 ||
        shadow->LockBits(&row, Gdiplus::ImageLockModeRead, PixelFormat32bppARGB, &data) != Gdiplus::Ok)
      return 0;
    const uint8_t* bits = static_cast<const uint8_t*>(data.Scan0);
    for (int x = 0; x < width; ++x) alphas[x] = bits[4 * x + 3];
    shadow->UnlockBits(&data);
    return width;
  }
  void DrawPageImage(Gdiplus::Graphics* graphics, PageImage* image, int degrees, float x, float y,
                     float width, float height) override {
    // The cache's bitmap is drawn through a bitmap over its locked pixels (no copy where the
    // format is kept), so that the services' rotated drawing takes it.
    GpBitmap* bitmap = static_cast<BookPageImage*>(image)->Bitmap();
    Gdiplus::PixelFormat format = PixelFormat32bppARGB;
    gdip::GdipGetImagePixelFormat(bitmap, &format);
    if (format != PixelFormat24bppRGB && format != PixelFormat32bppRGB && format != PixelFormat32bppARGB &&
        format != PixelFormat32bppPARGB)
      format = PixelFormat32bppARGB;
    Gdiplus::Rect all(0, 0, image->GetWidth(), image->GetHeight());
    Gdiplus::BitmapData data = {};
    if (gdip::GdipBitmapLockBits(bitmap, &all, Gdiplus::ImageLockModeRead, format, &data) != Gdiplus::Ok)
      return;
    kv::files::Point turned[3];
    Gdiplus::PointF corners[3] = {{x, y}, {x + width, y}, {x, y + height}};
    if (kv::files::rotatedCorners(degrees, x, y, width, height, turned))
      for (int i = 0; i < 3; ++i) corners[i] = Gdiplus::PointF(turned[i].x, turned[i].y);
    bool drawn = blitTurned(graphics, data, corners);
    if (!drawn) {
      Gdiplus::Bitmap view((INT)data.Width, (INT)data.Height, data.Stride, format, (BYTE*)data.Scan0);
      if (view.GetLastStatus() == Gdiplus::Ok)
        DrawRotatedImage(graphics, &view, degrees, nullptr, x, y, width, height);
    }
    gdip::GdipBitmapUnlockBits(bitmap, &data);
  }
  bool DrawsAnnotations() override { return book->DrawsAnnotationsOverPages(); }
  void DrawPageAnnotations(Gdiplus::Graphics* graphics, int page, float x, float y) override {
    ::DrawPageAnnotations(book, graphics, page, x, y);
  }
  bool ShowsUserTags() override { return book->ShowsUserTags(); }
  // The tabs of the page the turn uncovers, drawn as those of a shown page: deep enough to reach
  // into it (the turn keeps them to the uncovered part).
  void DrawPageUserTags(Gdiplus::Graphics* graphics, int page, const TurnRect& pageRect, int side) override {
    if (page < 1 || page > book->pageCount) return;
    book->DrawPageUserTags(graphics, RECT{pageRect.left, pageRect.top, pageRect.right, pageRect.bottom}, page,
                           page, page, side);
  }
  void DrawPageShadow(Gdiplus::Graphics* graphics, int quarterTurns, float x, float y, float width,
                      float height) override {
    ::DrawPageShadow(graphics, quarterTurns, x, y, width, height);
  }

private:
  CPDFBook* book;
};

}  // namespace

void DrawPageAnnotations(CPDFBook* book, Gdiplus::Graphics* graphics, int page, float x, float y) {
  if (!book || !graphics) return;
  Gdiplus::Matrix saved;
  graphics->GetTransform(&saved);
  graphics->TranslateTransform(x, y);
  drawAnnotationsOf(book, graphics, page, false);
  graphics->SetTransform(&saved);
}

void DrawSpreadAnnotations(CPDFBook* book, Gdiplus::Graphics* graphics) {
  if (!book || !graphics || !book->pdf) return;
  int first = 0, last = -1;
  book->GetSpreadPages(&first, &last);
  int rotation = WrapDegrees(book->GetViewRotation());
  for (int page = first; page <= last; ++page) {
    RECT r = book->GetPageLayoutRect(page);
    Gdiplus::Matrix saved;
    graphics->GetTransform(&saved);
    switch (rotation) {
      case 0:
        graphics->TranslateTransform((float)r.left, (float)r.top);
        break;
      case 90:
        graphics->TranslateTransform((float)r.right, (float)r.top);
        graphics->RotateTransform(90);
        break;
      case 180:
        graphics->TranslateTransform((float)r.right, (float)r.bottom);
        graphics->RotateTransform(180);
        break;
      case 270:
        graphics->TranslateTransform((float)r.left, (float)r.bottom);
        graphics->RotateTransform(270);
        break;
      default:
        break;
    }
    drawAnnotationsOf(book, graphics, page, true);
    graphics->SetTransform(&saved);
  }
}

void CPDFBook::DrawPageTurn(HDC dc) {
  CPageTurnTool* tool = pageTurnTool;
  if (!tool || !dc || (viewMode != 1 && viewMode != 2)) return;
  const int first = viewMode == 2 ? spreadFirstPage : currentPage;
  const bool backward = PageTurnIsBackward(tool);
  const bool r2lHorizontal = readingOrderR2L == 1 && !verticalTurn;
  // The page on the back of the turning page, the page the turn uncovers, whether that one is
  // a page of the book (else the background shows there), and whose tags turn with the page.
  int onBack = 0, uncovered = 0, tags = 0;
  bool exists = false;
  if (viewMode == 1) {
    if (backward) {
      onBack = first - 1;
      exists = !r2lHorizontal;
    } else {
      uncovered = first + 1;
      exists = r2lHorizontal || first + 1 <= pageCount;
      tags = r2lHorizontal ? first + 2 : first + 1;
    }
  } else if (backward) {
    onBack = first - 1, uncovered = first - 2, exists = first >= 3;
    tags = r2lHorizontal ? first - 3 : first - 1;
  } else {
    onBack = first + 2, uncovered = first + 3, exists = first + 3 <= pageCount;
    tags = r2lHorizontal ? first + 4 : first + 2;
  }
  tool->tagPage = userTags ? tags : 0;

  Gdiplus::Graphics graphics(dc);
  graphics.SetPageUnit(Gdiplus::UnitPixel);
  SetFastRenderingModes(&graphics);
  if (DrawsAnnotationsOverPages()) DrawSpreadAnnotations(this, &graphics);
  // The turn's area starts at the document's corner; in single-page mode it spans the page and
  // a virtual one before it (above it when turning vertically).
  float originX = (float)docRect.left, originY = (float)docRect.top;
  if (viewMode == 1) {
    if (verticalTurn)
      originY -= docRect.bottom - docRect.top;
    else if (!r2lHorizontal)
      originX -= docRect.right - docRect.left;
  }
  graphics.TranslateTransform(originX, originY);
  TurnDrawingBook turnBook(this);
  // A device over a DIB section takes the turn into its pixels directly.
  DibTarget target;
  TurnSurface surface;
  const bool direct = dibTargetOf(dc, &target) && target.width > 0 && target.height > 0;
  if (direct) {
    const int rowPixels = target.stride / 4;
    surface.pixels = reinterpret_cast<uint32_t*>(target.Row(0));
    surface.stride = target.topDown ? rowPixels : -rowPixels;
    surface.width = target.width;
    surface.height = target.height;
    surface.originX = target.origin.x + (int)originX;
    surface.originY = target.origin.y + (int)originY;
    surface.clip = {target.clip.left + target.origin.x, target.clip.top + target.origin.y,
                    target.clip.right + target.origin.x, target.clip.bottom + target.origin.y};
  }
  tool->Draw(&turnBook, &graphics, onBack, uncovered, exists ? 1 : 0, backgroundBrush,
             direct ? &surface : nullptr);
}

bool CPDFBook::DrawsAnnotationsOverPages() { return mode == kBookModeText || mode == L"TAVROBOOK_CLEAR"; }
