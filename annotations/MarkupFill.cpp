/*
 * Blends a filled path into a device context or a bitmap so that what lies below can only stay or
 * get darker. Both entry points cut the path's bounds to the target and work in coordinates
 * relative to that rectangle. A solid brush takes a short way: its colour over white is computed
 * once and the path is flattened to polygons. Any other brush, and on the screen any clipped
 * graphics, goes through a mask painted by GDI+.
 */
#include "annotations/MarkupFill.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "annotations/MarkupAnnotRules.h"

using kv::annot::EvenOddSpans;
using kv::annot::MultiplyByte;

namespace {

// The part of the target being changed. Pixel (0, 0) of a mask stands for (x, y) of the target,
// and w and h are at least 1 once clipped has returned true.
struct PixelSpan {
  int x, y, w, h;
};

// The whole pixels that bounds touch, cut to the rectangle (l, t, r, b); false when nothing is
// left. Done in doubles: the bounds of a hostile path need not fit an int.
bool clipped(const Gdiplus::RectF& bounds, double l, double t, double r, double b, PixelSpan* out) {
  // The target's edge is the first argument on purpose: max and min return it when the bound is
  // NaN. Otherwise the bounds grow to whole pixels, so X = 10.3 with a width of 5.4 covers 10 to
  // 16.
  const double x0 = std::max(l, std::floor((double)bounds.X));
  const double y0 = std::max(t, std::floor((double)bounds.Y));
  const double x1 = std::min(r, std::ceil((double)bounds.X + bounds.Width));
  const double y1 = std::min(b, std::ceil((double)bounds.Y + bounds.Height));
  if (!(x1 > x0) || !(y1 > y0)) return false;
  *out = {(int)x0, (int)y0, (int)(x1 - x0), (int)(y1 - y0)};
  return true;
}

// The colour that filling with the solid brush gives on white (blue, green, red, as the
// bitmaps keep their bytes); false for a brush that is not solid.
bool colourOverWhite(Gdiplus::Brush* brush, BYTE* bgr) {
  if (brush->GetType() != Gdiplus::BrushTypeSolidColor) return false;
  Gdiplus::Color c;
  static_cast<Gdiplus::SolidBrush*>(brush)->GetColor(&c);
  const int a = c.GetA();
  // Adding 127 rounds to the nearest value. Channel 0 at alpha 128 gives (255 x 127 + 127) / 255 =
  // 127, while channel 255 stays 255 at every alpha and so leaves the page's channel unchanged.
  auto mix = [a](int v) { return (BYTE)((v * a + 255 * (255 - a) + 127) / 255); };
  bgr[0] = mix(c.GetB());
  bgr[1] = mix(c.GetG());
  bgr[2] = mix(c.GetR());
  return true;
}

// The path's figures as closed polygons moved by (-x, -y), its curves flattened here: Wine's
// own flattening recurses until its stack runs out on page-sized curves, and a band's curves
// are short (their control polygon bounds the pieces they need).
bool flattened(Gdiplus::GraphicsPath* path, int x, int y, std::vector<double>* xy, std::vector<int>* counts) {
  const int n = path->GetPointCount();
  // An empty path counts as success with no polygons, so the caller paints nothing instead of
  // trying the GDI+ way.
  if (n <= 0) return true;
  std::vector<Gdiplus::PointF> points((size_t)n);
  std::vector<BYTE> types((size_t)n);
  if (path->GetPathPoints(points.data(), n) != Gdiplus::Ok ||
      path->GetPathTypes(types.data(), n) != Gdiplus::Ok)
    return false;
  auto add = [&](double px, double py) {
    xy->push_back(px - x);
    xy->push_back(py - y);
    ++counts->back();
  };
  for (int i = 0; i < n; ++i) {
    // The mask strips the close and marker flags. Closing needs no extra point, because both
    // PolyPolygon and EvenOddSpans join the last point to the first.
    const int kind = types[(size_t)i] & Gdiplus::PathPointTypePathTypeMask;
    // The second test makes sure that a figure exists before add raises its count, even if the
    // path did not begin with a start point.
    if (kind == Gdiplus::PathPointTypeStart || counts->empty()) counts->push_back(0);
    // A curve is stored as three points after the one it starts from. An incomplete group at the
    // end of the path falls through and is added as plain points.
    if (kind == Gdiplus::PathPointTypeBezier && i + 2 < n && i > 0) {
      const Gdiplus::PointF &p0 = points[(size_t)i - 1], &p1 = points[(size_t)i], &p2 = points[(size_t)i + 1],
                            &p3 = points[(size_t)i + 2];
      const double length = std::hypot(p1.X - p0.X, p1.Y - p0.Y) + std::hypot(p2.X - p1.X, p2.Y - p1.Y) +
                            std::hypot(p3.X - p2.X, p3.Y - p2.Y);
      // One piece for every two units along the control polygon, from 1 to 64: a length of 30
      // gives 15 pieces. A length that is not finite must not reach the cast, so it gets one
      // piece.
      const int pieces = std::isfinite(length) ? (int)std::clamp(length / 2, 1.0, 64.0) : 1;
      // Starts at 1 because the curve's first point was added before; at k = pieces the sum is
      // exactly p3.
      for (int k = 1; k <= pieces; ++k) {
        const double t = (double)k / pieces, u = 1 - t;
        add(u * u * u * p0.X + 3 * u * u * t * p1.X + 3 * u * t * t * p2.X + t * t * t * p3.X,
            u * u * u * p0.Y + 3 * u * u * t * p1.Y + 3 * u * t * t * p2.Y + t * t * t * p3.Y);
      }
      // Together with the loop's own step this passes all three points of the curve.
      i += 2;
      continue;
    }
    add(points[(size_t)i].X, points[(size_t)i].Y);
  }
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
  // The polygon way does not apply the region, so it is allowed only when there is no clip to
  // respect.
  const bool unclipped = region.IsInfinite(graphics) != FALSE;
  Gdiplus::Matrix matrix;
  graphics->GetTransform(&matrix);
  // A copy is transformed, so the caller's path keeps its own coordinates.
  std::unique_ptr<Gdiplus::GraphicsPath> device(path->Clone());
  if (!device || device->Transform(&matrix) != Gdiplus::Ok) return;
  region.Transform(&matrix);
  Gdiplus::RectF bounds;
  if (device->GetBounds(&bounds) != Gdiplus::Ok) return;
  // GDI+ refuses other calls on the graphics until ReleaseHDC, so the clip and the transform have
  // to be read before this line. Every way out from here on passes the release at the end.
  HDC dc = graphics->GetHDC();
  if (!dc) return;
  // The mask covers no more than the device context can show.
  RECT clip;
  PixelSpan span;
  const int clipKind = GetClipBox(dc, &clip);
  if (clipKind != ERROR && clipKind != NULLREGION &&
      clipped(bounds, clip.left, clip.top, clip.right, clip.bottom, &span)) {
    BYTE bgr[3];
    std::vector<double> xy;
    std::vector<int> counts;
    // The colour and the polygons are filled only as far as these tests get, so bgr may be read
    // only when ownFill is true.
    const bool ownFill =
        unclipped && colourOverWhite(brush, bgr) && flattened(device.get(), span.x, span.y, &xy, &counts);
    // A bitmap like the screen's: copying it onto the page's device context stays cheap.
    HDC screen = GetDC(nullptr);
    HBITMAP mask = CreateCompatibleBitmap(screen, span.w, span.h);
    ReleaseDC(nullptr, screen);
    HDC memory = mask ? CreateCompatibleDC(dc) : nullptr;
    if (memory) {
      HGDIOBJ old = SelectObject(memory, mask);
      // White has all bits set and is therefore neutral for the AND: a page byte of 200 stays 200
      // where the path does not reach.
      PatBlt(memory, 0, 0, span.w, span.h, WHITENESS);
      if (ownFill) {
        std::vector<POINT> polygon(xy.size() / 2);
        for (size_t i = 0; i < polygon.size(); ++i)
          polygon[i] = {(LONG)std::lround(std::clamp(xy[2 * i], -1e7, 1e7)),
                        (LONG)std::lround(std::clamp(xy[2 * i + 1], -1e7, 1e7))};
        // RGB wants red first, while bgr holds blue first.
        HBRUSH fill = CreateSolidBrush(RGB(bgr[2], bgr[1], bgr[0]));
        HGDIOBJ oldBrush = SelectObject(memory, fill);
        // Without the null pen GDI would also outline each polygon with the context's pen.
        HGDIOBJ oldPen = SelectObject(memory, GetStockObject(NULL_PEN));
        // The same even-odd rule that EvenOddSpans applies for the bitmap.
        SetPolyFillMode(memory, ALTERNATE);
        PolyPolygon(memory, polygon.data(), counts.data(), (int)counts.size());
        // GDI cannot delete an object that is still selected, so the old pen and brush go back
        // before the fill brush is deleted.
        SelectObject(memory, oldPen);
        SelectObject(memory, oldBrush);
        DeleteObject(fill);
      } else {
        // Lives only in this block, so its drawing is finished before the mask is copied below.
        Gdiplus::Graphics onMask(memory);
        onMask.SetPageUnit(Gdiplus::UnitPixel);
        onMask.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
        onMask.TranslateTransform((Gdiplus::REAL)-span.x, (Gdiplus::REAL)-span.y);
        // The region was moved to device coordinates above, as the path was, so the two still
        // match.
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
  BYTE bgr[3];
  std::vector<double> xy;
  std::vector<int> counts;
  const bool ownFill = colourOverWhite(brush, bgr) && flattened(path, span.x, span.y, &xy, &counts);
  // Another brush: its mask filled by GDI+, white where the path is not.
  std::unique_ptr<Gdiplus::Bitmap> mask;
  Gdiplus::BitmapData m = {};
  if (!ownFill) {
    // Covers only the visible part of the path, not the whole image.
    mask = std::make_unique<Gdiplus::Bitmap>(span.w, span.h, PixelFormat24bppRGB);
    if (mask->GetLastStatus() != Gdiplus::Ok) return;
    {
      // This graphics has to be gone before LockBits, which fails while the bitmap is in use.
      Gdiplus::Graphics onMask(mask.get());
      onMask.Clear(Gdiplus::Color(255, 255, 255, 255));
      onMask.SetPageUnit(Gdiplus::UnitPixel);
      onMask.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
      onMask.TranslateTransform((Gdiplus::REAL)-span.x, (Gdiplus::REAL)-span.y);
      onMask.FillPath(brush, path);
    }
    Gdiplus::Rect all(0, 0, span.w, span.h);
    if (mask->LockBits(&all, Gdiplus::ImageLockModeRead, PixelFormat24bppRGB, &m) != Gdiplus::Ok) return;
  }
  Gdiplus::Rect under(span.x, span.y, span.w, span.h);
  Gdiplus::BitmapData d = {};
  const UINT readWrite = Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite;
  if (image->LockBits(&under, readWrite, PixelFormat24bppRGB, &d) == Gdiplus::Ok) {
    if (ownFill) {
      // The polygons are relative to the span and the runs are cut to its size, so the writes stay
      // inside the locked rectangle.
      EvenOddSpans(xy.data(), counts.data(), (int)counts.size(), span.w, span.h, [&](int y, int x0, int x1) {
        // The offsets are signed because a bitmap's stride may be negative.
        BYTE* to = static_cast<BYTE*>(d.Scan0) + (ptrdiff_t)y * d.Stride + (ptrdiff_t)x0 * 3;
        for (int x = x0; x < x1; ++x, to += 3) {
          to[0] = MultiplyByte(bgr[0], to[0]);
          to[1] = MultiplyByte(bgr[1], to[1]);
          to[2] = MultiplyByte(bgr[2], to[2]);
        }
      });
    } else {
      for (int y = 0; y < span.h; ++y) {
        const BYTE* from = static_cast<const BYTE*>(m.Scan0) + (ptrdiff_t)y * m.Stride;
        BYTE* to = static_cast<BYTE*>(d.Scan0) + (ptrdiff_t)y * d.Stride;
        // Stops at three bytes per pixel, leaving the padding at the end of a row alone.
        for (int i = 0; i < span.w * 3; ++i) to[i] = MultiplyByte(from[i], to[i]);
      }
    }
    image->UnlockBits(&d);
  }
  // Outside the test above, so the mask is unlocked even when the image could not be locked.
  if (mask) mask->UnlockBits(&m);
}
