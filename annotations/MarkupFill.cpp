#include "annotations/MarkupFill.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "annotations/MarkupAnnotRules.h"

namespace {

struct PixelSpan {
  int x, y, w, h;
};

// The whole pixels that bounds touch, cut to the rectangle (l, t, r, b); false when nothing is
// left. Done in doubles: the bounds of a hostile path need not fit an int.
bool clipped(const Gdiplus::RectF& bounds, double l, double t, double r, double b, PixelSpan* out) {
  const double x0 = std::max(l, std::floor((double)bounds.X));
  const double y0 = std::max(t, std::floor((double)bounds.Y));
  const double x1 = std::min(r, std::ceil((double)bounds.X + bounds.Width));
  const double y1 = std::min(b, std::ceil((double)bounds.Y + bounds.Height));
  if (!(x1 > x0) || !(y1 > y0)) return false;
  *out = {(int)x0, (int)y0, (int)(x1 - x0), (int)(y1 - y0)};
  return true;
}

}  // namespace

void FillPathBitwiseAnd(Gdiplus::Graphics* graphics, Gdiplus::Brush* brush, Gdiplus::GraphicsPath* path) {
  if (!graphics || !brush || !path) return;
  Gdiplus::RectF worldBounds;
  if (path->GetBounds(&worldBounds) != Gdiplus::Ok) return;
  Gdiplus::Region region;
  graphics->GetClip(&region);
  if (!region.IsVisible(worldBounds, graphics)) return;
  const bool unclipped = region.IsInfinite(graphics) != FALSE;
  Gdiplus::Matrix matrix;
  graphics->GetTransform(&matrix);
  std::unique_ptr<Gdiplus::GraphicsPath> device(path->Clone());
  if (!device || device->Transform(&matrix) != Gdiplus::Ok) return;
  region.Transform(&matrix);
  Gdiplus::RectF bounds;
  if (device->GetBounds(&bounds) != Gdiplus::Ok) return;
  HDC dc = graphics->GetHDC();
  if (!dc) return;
  // The mask covers no more than the device context can show.
  RECT clip;
  PixelSpan span;
  const int clipKind = GetClipBox(dc, &clip);
  if (clipKind != ERROR && clipKind != NULLREGION &&
      clipped(bounds, clip.left, clip.top, clip.right, clip.bottom, &span)) {
    HDC screen = GetDC(nullptr);
    HBITMAP mask = CreateCompatibleBitmap(screen, span.w, span.h);
    ReleaseDC(nullptr, screen);
    HDC memory = mask ? CreateCompatibleDC(dc) : nullptr;
    if (memory) {
      HGDIOBJ old = SelectObject(memory, mask);
      PatBlt(memory, 0, 0, span.w, span.h, WHITENESS);
      {
        Gdiplus::Graphics onMask(memory);
        onMask.SetPageUnit(Gdiplus::UnitPixel);
        onMask.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        onMask.TranslateTransform((Gdiplus::REAL)-span.x, (Gdiplus::REAL)-span.y);
        if (!unclipped) onMask.SetClip(&region);
        onMask.FillPath(brush, device.get());
      }
      // White leaves the page as it is; the band darkens what lies below it.
      BitBlt(dc, span.x, span.y, span.w, span.h, memory, 0, 0, SRCAND);
      SelectObject(memory, old);
      DeleteDC(memory);
    }
    if (mask) DeleteObject(mask);
  }
  graphics->ReleaseHDC(dc);
}

void FillPathMultiply(Gdiplus::Bitmap* image, Gdiplus::Brush* brush, Gdiplus::GraphicsPath* path) {
  if (!image || !brush || !path) return;
  Gdiplus::RectF bounds;
  if (path->GetBounds(&bounds) != Gdiplus::Ok) return;
  PixelSpan span;
  if (!clipped(bounds, 0, 0, image->GetWidth(), image->GetHeight(), &span)) return;
  Gdiplus::Bitmap mask(span.w, span.h, PixelFormat24bppRGB);
  if (mask.GetLastStatus() != Gdiplus::Ok) return;
  {
    Gdiplus::Graphics onMask(&mask);
    onMask.Clear(Gdiplus::Color(255, 255, 255, 255));
    onMask.SetPageUnit(Gdiplus::UnitPixel);
    onMask.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    onMask.TranslateTransform((Gdiplus::REAL)-span.x, (Gdiplus::REAL)-span.y);
    onMask.FillPath(brush, path);
  }
  Gdiplus::Rect all(0, 0, span.w, span.h), under(span.x, span.y, span.w, span.h);
  Gdiplus::BitmapData m = {}, d = {};
  if (mask.LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &m) != Gdiplus::Ok) return;
  const UINT readWrite = Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite;
  if (image->LockBits(&under, readWrite, PixelFormat24bppRGB, &d) != Gdiplus::Ok) {
    mask.UnlockBits(&m);
    return;
  }
  for (int y = 0; y < span.h; ++y) {
    const BYTE* from = static_cast<const BYTE*>(m.Scan0) + (ptrdiff_t)y * m.Stride;
    BYTE* to = static_cast<BYTE*>(d.Scan0) + (ptrdiff_t)y * d.Stride;
    for (int i = 0; i < span.w * 3; ++i) to[i] = kv::annot::MultiplyByte(from[i], to[i]);
  }
  image->UnlockBits(&d);
  mask.UnlockBits(&m);
}
