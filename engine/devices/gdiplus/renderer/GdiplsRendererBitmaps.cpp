// Compositing of group and pattern-tile bitmaps by the GDI+ renderer: clipped to the target,
// enlarged by whole factors when a group was drawn at reduced resolution, blended in software
// under a blend mode, and in low-quality passes cut to the parts that hold content.
#include <algorithm>
#include <vector>

#include "engine/core/base/PtrList.h"
#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"
#include "engine/devices/gdiplus/renderer/GdiplsBlendLayer.h"
#include "engine/devices/gdiplus/arith/GdiplsContentSplit.h"
#include "engine/devices/gdiplus/arith/GdiplsDrawState.h"
#include "engine/devices/gdiplus/renderer/GdiplsRenderer.h"

int GdiplsRenderer::drawBitmap(GdiplsBitmap* bitmap, int x, int y, int w, int h, int sx, int sy,
                               bool noClip) {
  GpBitmap* b = bitmap ? bitmap->getBitmap() : nullptr;
  if (!b || !graphics || sx < 1 || sy < 1) return 0;
  // Both rectangles are measured in enlarged pixels, so clipping can shift one by the same amount
  // as the other; source positions are divided by the factors only when bitmap pixels are needed.
  GdiplsRect src{0, 0, w * sx, h * sy};
  GdiplsRect dst{x, y, w * sx, h * sy};
  if (!noClip) {
    GdiplsRect s2 = intersectRects(src, GdiplsRect{0, 0, bitmap->width * sx, bitmap->height * sy});
    dst.x += s2.x - src.x;
    dst.y += s2.y - src.y;
    dst.w = s2.w;
    dst.h = s2.h;
    src = s2;
    // What the target cuts off is also cut from the source. At factor 1, a width of 100 drawn at x
    // -10 on a target 80 wide becomes target 0 to 80 and source x 10, width 80.
    GdiplsRect d2 = intersectRects(dst, GdiplsRect{0, 0, width, height});
    src.x += d2.x - dst.x;
    src.y += d2.y - dst.y;
    src.w = d2.w;
    src.h = d2.h;
    dst = d2;
    if (dst.isEmpty() || src.isEmpty()) return 0;
  }
  x = dst.x;
  y = dst.y;

  std::vector<GdiplsRect> content;
  if (!noClip && lowQuality) {
    // The lock ends with this block, before the drawing below, because GDI+ won't draw a bitmap
    // while it is locked.
    GdipBitmapLock bits(b, 0, 0, bitmap->width, bitmap->height, gdipLockRead, PixelFormat32bppARGB);
    if (!bits.locked) return 0;
    GdiplsPixels px{(unsigned char*)bits.data.Scan0, bits.data.Stride, bitmap->width, bitmap->height, 32};
    // The division drops remainders, so the area starts on a whole bitmap pixel. With factor 2 a
    // source x of 3 becomes pixel 1, or 2 when enlarged again, and if nothing is trimmed there the
    // target moves back by 1 to match.
    GdiplsRect r = intersectRects(GdiplsRect{src.x / sx, src.y / sy, src.w / sx, src.h / sy},
                                  GdiplsRect{0, 0, bitmap->width, bitmap->height});
    if (r.isEmpty()) return 0;
    GdiplsRect t = trimToContent(px, r);
    splitIntoContentRects(content, t, 1, px);
    GdiplsRect s2{t.x * sx, t.y * sy, t.w * sx, t.h * sy};
    dst.x += s2.x - src.x;
    dst.y += s2.y - src.y;
    dst.w = s2.w;
    dst.h = s2.h;
    src = s2;
    x = dst.x;
    y = dst.y;
  }
  // Takes a rectangle in bitmap pixels to device pixels. With factor 2, source x 4 and target x
  // 10, bitmap x 3 lands at 6 - 4 + 10 = 12.
  auto mapped = [&](const GdiplsRect& r) {
    return GdiplsRect{r.x * sx - src.x + x, r.y * sy - src.y + y, r.w * sx, r.h * sy};
  };

  BlendFunction blend = state->blendFunction;
  // On a caller's surface with a collecting list, these cases draw nothing and only record where
  // the content lies. They are enlargement on both axes, draw mode 3, and draw mode 4 with a blend
  // function.
  if (lowQuality && !target && collectedRects &&
      ((sx != 1 && sy != 1) || drawMode == 3 || (drawMode == 4 && blend))) {
    // No content rectangles are gathered under noClip, so the whole target rectangle is recorded
    // then.
    if (content.empty()) {
      collectedRects->append(new GdiplsRect(dst));
    } else {
      for (const GdiplsRect& r : content) collectedRects->append(new GdiplsRect(mapped(r)));
    }
    return 0;
  }

  float opacity = (float)state->fillOpacity;
  // On a caller's surface in low quality, very faint bitmaps are raised to a tenth, so 0.02 is
  // drawn as 0.1; draw mode 2 keeps the real value.
  if (lowQuality && drawMode != 2 && !target && opacity < 0.1f) opacity = 0.1f;
  // The bitmap part that the source rectangle covers.
  GdiplsRect part{src.x / sx, src.y / sy, src.w / sx, src.h / sy};
  auto drawPart = [&](GpGraphics* g, const GdiplsRect& d, const GdiplsRect& p,
                      GpImageAttributes* attributes) {
    gdip::GdipDrawImageRectRectI(g, b, d.x, d.y, d.w, d.h, p.x, p.y, p.w, p.h, Gdiplus::UnitPixel, attributes,
                                 nullptr, nullptr);
  };

  if (blend) {
    // The direct blend handles neither opacity nor enlargement, so it needs full opacity and
    // factors of 1. Other cases go through a layer that is drawn into first.
    if (target && opacity == 1.0f && sx <= 1 && sy <= 1) {
      // The blend goes into a copy of the bitmap's part: a pattern tile is drawn again at every
      // step and must reach each one unblended.
      GpBitmap* copy = nullptr;
      gdip::GdipCloneBitmapAreaI(part.x, part.y, part.w, part.h, PixelFormat32bppARGB, b, &copy);
      if (!copy) return 0;
      {
        // GDI+ may still hold back earlier drawing, which must be in the target bitmap before its
        // pixels are used as backdrop.
        gdip::GdipFlush(graphics, Gdiplus::FlushIntentionSync);
        // The inner block destroys the layer before the copy is drawn, so the layer no longer
        // holds the copy or the target.
        GdiplsBlendLayer layer(blend, copy, GdiplsRect{0, 0, part.w, part.h}, target->getBitmap(), dst);
        layer.finish(false);
      }
      gdip::GdipDrawImageRectRectI(graphics, copy, dst.x, dst.y, dst.w, dst.h, 0, 0, part.w, part.h,
                                   Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
      gdip::GdipDisposeImage(copy);
    } else if (target || (lowQuality && drawMode == 2)) {
      GdipImageAttributes attributes;
      setAlphaColorMatrix(attributes.handle, opacity);
      // The scaled, faded image is drawn into the layer, and finish then brings the blended result
      // to the surface. Without a target, in draw mode 2, the layer gets no backdrop bitmap and
      // has only the Graphics to work from.
      GdiplsBlendLayer layer(blend, graphics, target ? target->getBitmap() : nullptr, dst);
      if (layer.layerGraphics) {
        drawPart(layer.layerGraphics, dst, part, attributes.handle);
        layer.finish(true);
      }
    } else {
      // No backdrop to read: a fainter image whose near-white pixels are left out.
      opacity = std::max(opacity * 0.6f, 0.1f);
      // The key range's lower bound carries the alpha the image is drawn with. An opacity of 0.5
      // becomes 0.3 and alpha 76, so the range starts at 0x4CF0F0F0.
      int alpha = opacity < 1 ? (int)(opacity * 255) : 255;
      GdipImageAttributes attributes;
      setAlphaColorMatrix(attributes.handle, opacity);
      gdip::GdipSetImageAttributesColorKeys(attributes.handle, Gdiplus::ColorAdjustTypeBitmap, TRUE,
                                            (Gdiplus::ARGB)alpha << 24 | 0xF0F0F0, 0xFFFFFFFF);
      std::vector<GdiplsRect> parts = content;
      if (parts.empty()) parts.push_back(part);
      for (const GdiplsRect& r : parts) {
        GdiplsRect d = mapped(r);
        // Each content rectangle gets its own layer without a blend function, which keeps layers
        // small and skips the blank areas between them. A layer that can't be made loses only its
        // own part.
        GdiplsBlendLayer layer(nullptr, graphics, nullptr, d);
        if (!layer.layerGraphics) continue;
        drawPart(layer.layerGraphics, d, r, attributes.handle);
        layer.finish(true);
      }
    }
    return 0;
  }

  // Reached only in clipped low-quality passes, where each piece is drawn separately and the empty
  // space between them is not sent to the device.
  if (!content.empty()) {
    GdipImageAttributes* attributes = nullptr;
    if (opacity != 1.0f) {
      attributes = new GdipImageAttributes();
      setAlphaColorMatrix(attributes->handle, opacity);
    }
    for (const GdiplsRect& r : content)
      drawPart(graphics, mapped(r), r, attributes ? attributes->handle : nullptr);
    delete attributes;
  } else if (sx == 1 && sy == 1 && opacity == 1.0f && !lowQuality) {
    if (src.x == 0 && src.y == 0 && src.w == bitmap->width && src.h == bitmap->height)
      gdip::GdipDrawImageI(graphics, b, x, y);
    else
      gdip::GdipDrawImagePointRectI(graphics, b, x, y, src.x, src.y, src.w, src.h, Gdiplus::UnitPixel);
  } else {
    // Attributes are created only for an opacity other than 1; otherwise the pointer stays null
    // and GDI+ draws the image unchanged.
    GdipImageAttributes* attributes = nullptr;
    if (opacity != 1.0f) {
      attributes = new GdipImageAttributes();
      setAlphaColorMatrix(attributes->handle, opacity);
    }
    // Handles enlargement, partial opacity and low-quality drawing without content rectangles.
    // Target and bitmap part differ in size by the factors, and GDI+ does the stretching.
    drawPart(graphics, dst, part, attributes ? attributes->handle : nullptr);
    delete attributes;
  }
  return 0;
}
