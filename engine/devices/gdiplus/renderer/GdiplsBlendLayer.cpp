/*
 * Blends pixels with a backdrop in software, in one of two setups. Built on a parent Graphics, it
 * creates its own transparent 32-bit bitmap, which the caller draws into through layerGraphics;
 * finish then blends it with the backdrop and draws it onto the parent. Built on two bitmaps, it
 * borrows both and finish only blends their common area. The ok flag tells whether construction
 * succeeded, and finish skips the blend without it.
 */
#include "engine/devices/gdiplus/renderer/GdiplsBlendLayer.h"

#include <algorithm>

#include "engine/devices/gdiplus/arith/GdiplsPixelOps.h"

namespace {

GdiplsRect bitmapBounds(GpBitmap* b) {
  UINT w = 0, h = 0;
  if (b) {
    gdip::GdipGetImageWidth(b, &w);
    gdip::GdipGetImageHeight(b, &h);
  }
  return GdiplsRect{0, 0, (int)w, (int)h};
}

// Cuts r to bounds and moves or shrinks other by the same amounts.
void cutTogether(GdiplsRect& r, GdiplsRect& other, const GdiplsRect& bounds) {
  // With r at x -10, 50 wide, and bounds from 0 to 100, the cut r starts at 0 and is 40 wide;
  // other.x then grows by 10 and other.w becomes 40, so both rectangles still pair the same
  // pixels.
  GdiplsRect c = intersectRects(r, bounds);
  other.x += c.x - r.x;
  other.y += c.y - r.y;
  other.w = c.w;
  other.h = c.h;
  r = c;
}

}  // namespace

GdiplsBlendLayer::GdiplsBlendLayer(BlendFunction blend, GpGraphics* parentIn, GpBitmap* backdropIn,
                                   const GdiplsRect& r)
    : rect(r),
      localRect{0, 0, r.w, r.h},
      backdropRect(r),
      layerRect{0, 0, r.w, r.h},
      format(PixelFormat32bppARGB),
      ok(false),
      ownsLayer(false),
      layerBitmap(nullptr),
      layerGraphics(nullptr),
      ownsBackdrop(false),
      backdrop(backdropIn),
      parent(parentIn),
      blendFunction(blend) {
  if (!parent || r.w <= 0 || r.h <= 0) return;
  gdip::GdipCreateBitmapFromScan0(r.w, r.h, 0, PixelFormat32bppARGB, nullptr, &layerBitmap);
  if (!layerBitmap) return;
  ownsLayer = true;
  gdip::GdipGetImageGraphicsContext(layerBitmap, &layerGraphics);
  if (!layerGraphics) return;
  gdip::GdipSetPageUnit(layerGraphics, Gdiplus::UnitWorld);
  {
    GdipSolidBrush clear(0x00FFFFFF);
    gdip::GdipFillRectangleI(layerGraphics, clear.brush(), 0, 0, r.w, r.h);
  }
  GdipMatrix m;
  gdip::GdipGetWorldTransform(parent, m.handle);
  gdip::GdipSetWorldTransform(layerGraphics, m.handle);
  // The layer copies the parent's transform, then shifts it so that the corner of r falls on layer
  // pixel 0, 0. With a parent translated by 30, 40 and r at 10, 10, p becomes 40, 50 and the
  // layer's translation ends as -10, -10. The shift is appended because p is in device pixels,
  // after the world transform.
  Gdiplus::Point p(r.x, r.y);
  gdip::GdipTransformPointsI(parent, Gdiplus::CoordinateSpaceDevice, Gdiplus::CoordinateSpaceWorld, &p, 1);
  gdip::GdipTranslateWorldTransform(layerGraphics, (float)-p.X, (float)-p.Y, Gdiplus::MatrixOrderAppend);
  if (!backdrop) {
    gdip::GdipSetSmoothingMode(layerGraphics, Gdiplus::SmoothingModeNone);
    gdip::GdipSetInterpolationMode(layerGraphics, Gdiplus::InterpolationModeLowQuality);
    gdip::GdipSetTextRenderingHint(layerGraphics, Gdiplus::TextRenderingHintSingleBitPerPixel);
    gdip::GdipSetPixelOffsetMode(layerGraphics, Gdiplus::PixelOffsetModeHalf);
  }
  ok = true;
}

GdiplsBlendLayer::GdiplsBlendLayer(BlendFunction blend, GpBitmap* source, const GdiplsRect& sourceRect,
                                   GpBitmap* backdropIn, const GdiplsRect& backdropRectIn)
    : rect(sourceRect),
      localRect{0, 0, sourceRect.w, sourceRect.h},
      backdropRect(backdropRectIn),
      layerRect(sourceRect),
      format(PixelFormat32bppARGB),
      ok(false),
      ownsLayer(false),
      layerBitmap(source),
      layerGraphics(nullptr),
      ownsBackdrop(false),
      backdrop(backdropIn),
      parent(nullptr),
      blendFunction(blend) {
  cutTogether(layerRect, backdropRect, bitmapBounds(source));
  // The second cut works on what the first one left and trims layerRect again, so both rectangles
  // end with the same size and matching corners.
  cutTogether(backdropRect, layerRect, bitmapBounds(backdrop));
  ok = !layerRect.isEmpty() && !backdropRect.isEmpty();
}

GdiplsBlendLayer::~GdiplsBlendLayer() {
  // The Graphics draws into layerBitmap, so it goes before the bitmap. Bitmaps passed in by the
  // caller are not disposed here.
  if (layerGraphics) gdip::GdipDeleteGraphics(layerGraphics);
  if (ownsLayer && layerBitmap) gdip::GdipDisposeImage(layerBitmap);
  if (ownsBackdrop && backdrop) gdip::GdipDisposeImage(backdrop);
}

bool GdiplsBlendLayer::finish(bool intoBackdrop) {
  // GDI+ may batch drawing; the synchronous flush gets it into the bitmap before the pixels are
  // locked.
  if (layerGraphics) gdip::GdipFlush(layerGraphics, Gdiplus::FlushIntentionSync);
  if (blendFunction && !backdrop && parent && rect.w > 0 && rect.h > 0) {
    // The backdrop of a surface without a bitmap of ours: what its device context shows.
    Gdiplus::Point p(rect.x, rect.y);
    gdip::GdipTransformPointsI(parent, Gdiplus::CoordinateSpaceDevice, Gdiplus::CoordinateSpaceWorld, &p, 1);
    gdip::GdipFlush(parent, Gdiplus::FlushIntentionSync);
    GpBitmap* captured = nullptr;
    gdip::GdipCreateBitmapFromScan0(rect.w, rect.h, 0, PixelFormat32bppARGB, nullptr, &captured);
    if (captured) {
      HDC src = nullptr, dst = nullptr;
      GpGraphics* cg = nullptr;
      gdip::GdipGetImageGraphicsContext(captured, &cg);
      // A Graphics cannot be used while its device context is out, so both contexts are released
      // before anything else touches parent or cg. BitBlt works in device pixels, hence p and not
      // rect as the source corner.
      gdip::GdipGetDC(parent, &src);
      if (cg) gdip::GdipGetDC(cg, &dst);
      if (src && dst) BitBlt(dst, 0, 0, rect.w, rect.h, src, p.X, p.Y, SRCCOPY);
      if (dst) gdip::GdipReleaseDC(cg, dst);
      if (src) gdip::GdipReleaseDC(parent, src);
      if (cg) gdip::GdipDeleteGraphics(cg);
      backdrop = captured;
      ownsBackdrop = true;
      // The captured copy begins at its own 0, 0, not at rect's position on the parent.
      backdropRect = localRect;
    }
  }
  if (blendFunction && layerBitmap && backdrop && ok) {
    if (parent) gdip::GdipFlush(parent, Gdiplus::FlushIntentionSync);
    GdiplsRect common{0, 0, std::min(layerRect.w, backdropRect.w), std::min(layerRect.h, backdropRect.h)};
    if (common.w > 0 && common.h > 0) {
      // Both locks end with this block, before the layer is drawn below; GDI+ refuses to draw a
      // bitmap that is still locked.
      GdipBitmapLock layerBits(layerBitmap, layerRect.x, layerRect.y, common.w, common.h, gdipLockReadWrite,
                               PixelFormat32bppARGB);
      if (!layerBits.locked) return false;
      GdipBitmapLock backBits(backdrop, backdropRect.x, backdropRect.y, common.w, common.h, gdipLockReadWrite,
                              PixelFormat32bppARGB);
      if (!backBits.locked) return false;
      blendPixels(
          blendFunction,
          GdiplsPixels{(unsigned char*)layerBits.data.Scan0, layerBits.data.Stride, common.w, common.h, 32},
          GdiplsPixels{(unsigned char*)backBits.data.Scan0, backBits.data.Stride, common.w, common.h, 32},
          intoBackdrop && !ownsLayer && !ownsBackdrop);
    }
  }
  // The two-bitmap setup has no parent, so nothing is drawn for it. Without a blend function the
  // layer is drawn just as the caller left it.
  if (ownsLayer && parent && layerBitmap)
    gdip::GdipDrawImageRectRectI(parent, layerBitmap, rect.x, rect.y, rect.w, rect.h, 0, 0, rect.w, rect.h,
                                 Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
  return true;
}
