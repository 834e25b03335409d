#pragma once
#include "engine/devices/gdiplus/arith/GdiplsGeometry.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "engine/rasterizer/SoftwareBlend.h"

// Blend modes done in software for the GDI+ renderer: an off-screen 32-bit layer over a device
// rectangle of a parent Graphics (or a source bitmap given directly), whose pixels are blended
// with a backdrop (the target bitmap, or the screen captured through the device context) and
// then drawn onto the parent. Without a blend function the layer only serves as an off-screen
// surface.
class GdiplsBlendLayer {
public:
  GdiplsRect rect;          // the device rectangle blended
  GdiplsRect localRect;     // 0, 0, width, height
  GdiplsRect backdropRect;  // where the backdrop is read
  GdiplsRect layerRect;     // where the layer (or source) is read
  Gdiplus::PixelFormat format;
  bool ok;
  bool ownsLayer;
  GpBitmap* layerBitmap;
  GpGraphics* layerGraphics;
  bool ownsBackdrop;
  GpBitmap* backdrop;
  GpGraphics* parent;
  BlendFunction blendFunction;

  // A layer over rect of parent; the backdrop is a bitmap under the parent (read at rect) or
  // null (captured from the parent's device context when finishing).
  GdiplsBlendLayer(BlendFunction blend, GpGraphics* parent, GpBitmap* backdrop, const GdiplsRect& rect);
  // Between two bitmaps: the source's pixels over sourceRect blended with the backdrop's over
  // backdropRect (both rectangles cut to their bitmaps together).
  GdiplsBlendLayer(BlendFunction blend, GpBitmap* source, const GdiplsRect& sourceRect, GpBitmap* backdrop,
                   const GdiplsRect& backdropRect);
  ~GdiplsBlendLayer();
  GdiplsBlendLayer(const GdiplsBlendLayer&) = delete;
  GdiplsBlendLayer& operator=(const GdiplsBlendLayer&) = delete;

  // Blends and draws the layer onto its parent; false when a lock failed (nothing drawn).
  bool finish(bool intoBackdrop);
};
