/*
 * Redirects drawing into an off-screen bitmap and later merges it into the parent through a mask.
 * The constructor prepares the layer's graphics, the caller draws on it, and finish() composites;
 * destroying the layer without finish() loses the drawing. The mask and parent are borrowed and
 * must stay alive until finish() returns.
 */
#include "engine/devices/gdiplus/renderer/GdiplsSoftMaskLayer.h"

#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"
#include "engine/devices/gdiplus/arith/GdiplsPixelOps.h"

GdiplsSoftMaskLayer::GdiplsSoftMaskLayer(GpGraphics* parent, GdiplsBitmap* mask, int x, int y, bool discard)
    : mask(mask), x(x), y(y), layerBitmap(nullptr), layerGraphics(nullptr), parent(parent), discard(discard) {
  if (discard) {
    gdip::GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &layerBitmap);
    if (layerBitmap) gdip::GdipGetImageGraphicsContext(layerBitmap, &layerGraphics);
    // Replacing the clip with an empty rectangle makes the drawing vanish.
    if (layerGraphics) gdip::GdipSetClipRectI(layerGraphics, 0, 0, 0, 0, Gdiplus::CombineModeReplace);
    return;
  }
  int w = mask->width, h = mask->height;
  gdip::GdipCreateBitmapFromScan0(w, h, 0, PixelFormat32bppARGB, nullptr, &layerBitmap);
  if (!layerBitmap) return;
  gdip::GdipGetImageGraphicsContext(layerBitmap, &layerGraphics);
  if (!layerGraphics) return;
  gdip::GdipSetPageUnit(layerGraphics, Gdiplus::UnitWorld);
  {
    GdipSolidBrush clear(0x00FFFFFF);
    gdip::GdipFillRectangleI(layerGraphics, clear.brush(), 0, 0, w, h);
  }
  if (!parent) return;
  GdipMatrix m;
  gdip::GdipGetWorldTransform(parent, m.handle);
  gdip::GdipSetWorldTransform(layerGraphics, m.handle);
  Gdiplus::Point p(x, y);
  gdip::GdipTransformPointsI(parent, Gdiplus::CoordinateSpaceDevice, Gdiplus::CoordinateSpaceWorld, &p, 1);
  // Appended, the shift applies after the copied transform, in device pixels. If the parent
  // translates by (10, 20) and the mask is at (30, 40), its device point is (40, 60), and shifting
  // by (-40, -60) puts that corner at the layer's origin.
  gdip::GdipTranslateWorldTransform(layerGraphics, (float)-p.X, (float)-p.Y, Gdiplus::MatrixOrderAppend);
  GdipRegion clip;
  // GDI+ hands out the clip in world coordinates, so the layer's transform must be in place before
  // it is set.
  gdip::GdipGetClip(parent, clip.handle);
  gdip::GdipSetClipRegion(layerGraphics, clip.handle, Gdiplus::CombineModeReplace);
}

GdiplsSoftMaskLayer::~GdiplsSoftMaskLayer() {
  // The graphics draws on the bitmap and therefore goes first.
  if (layerGraphics) gdip::GdipDeleteGraphics(layerGraphics);
  if (layerBitmap) gdip::GdipDisposeImage(layerBitmap);
}

GpGraphics* GdiplsSoftMaskLayer::finish() {
  if (!parent) return nullptr;
  if (discard) return parent;
  int w = mask->width, h = mask->height;
  // Pending drawing has to reach the bitmap before its bits are read.
  if (layerGraphics) gdip::GdipFlush(layerGraphics, Gdiplus::FlushIntentionSync);
  {
    // Both locks end with this block, because GDI+ cannot draw a bitmap while it is locked.
    GdipBitmapLock maskBits(mask->getBitmap(), 0, 0, w, h, gdipLockRead, PixelFormat8bppIndexed);
    if (!maskBits.locked) return nullptr;
    GdipBitmapLock layerBits(layerBitmap, 0, 0, w, h, gdipLockReadWrite, PixelFormat32bppARGB);
    if (!layerBits.locked) return nullptr;
    multiplyAlphaByMask(GdiplsPixels{(unsigned char*)layerBits.data.Scan0, layerBits.data.Stride, w, h, 32},
                        GdiplsPixels{(unsigned char*)maskBits.data.Scan0, maskBits.data.Stride, w, h, 8});
  }
  gdip::GdipDrawImageRectI(parent, layerBitmap, x, y, w, h);
  return parent;
}
