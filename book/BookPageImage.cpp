#include "book/BookPageImage.h"

#include <algorithm>
#include <cstring>

#include "book/render/PaintGeometry.h"
#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"
#include "engine/document/geometry/LineGeometry.h"

namespace {

// A copy of bitmap (width x height) turned clockwise by turn (90, 180 or 270 degrees), every
// pixel moved and none resampled; null when the bits cannot be had. GDI+ draws a turned image by
// sampling it at the corners of its pixels, so that rounding decides which neighbour a pixel
// shows: Wine's leaves a column of the destination out and moves part of a page 270 degrees
// round by one pixel more than the rest, which breaks the lines of text there.
GpBitmap* turnedCopy(GpBitmap* bitmap, int width, int height, int turn) {
  Gdiplus::PixelFormat format = 0;
  gdip::GdipGetImagePixelFormat(bitmap, &format);
  // The renderers' formats are moved as they are; any other is read as 32-bit ARGB.
  if (format != PixelFormat24bppRGB && format != PixelFormat32bppRGB && format != PixelFormat32bppARGB &&
      format != PixelFormat32bppPARGB)
    format = PixelFormat32bppARGB;
  const size_t bytes = format == PixelFormat24bppRGB ? 3 : 4;
  const bool quarter = turn == 90 || turn == 270;
  const int tw = quarter ? height : width, th = quarter ? width : height;
  GdipBitmapLock source(bitmap, 0, 0, width, height, gdipLockRead, format);
  if (!source.locked) return nullptr;
  GdipNewBitmap turned(tw, th, format, gdipLockWrite);
  if (!turned.locked) return nullptr;
  for (int ty = 0; ty < th; ++ty) {
    unsigned char* out = turned.row(ty);
    for (int tx = 0; tx < tw; ++tx, out += bytes) {
      // The source pixel that the turn brings to (tx, ty).
      const int sx = turn == 90 ? ty : width - 1 - (turn == 180 ? tx : ty);
      const int sy = turn == 270 ? tx : height - 1 - (turn == 180 ? ty : tx);
      std::memcpy(out, source.row(sy) + (size_t)sx * bytes, bytes);
    }
  }
  source.unlock();
  return turned.done();
}

}  // namespace

BookPageImage* BookPageImage::Wrap(GpBitmap* bitmap) { return bitmap ? new BookPageImage(bitmap) : nullptr; }

BookPageImage::BookPageImage(GpBitmap* b) : bitmap(b) {
  UINT w = 0, h = 0;
  gdip::GdipGetImageWidth(bitmap, &w);
  gdip::GdipGetImageHeight(bitmap, &h);
  width = (int)w;
  height = (int)h;
}

BookPageImage::~BookPageImage() { gdip::GdipDisposeImage(bitmap); }

int DrawBookImage(GpGraphics* graphics, const PageImage* image, int degrees, int x, int y, int width,
                  int height) {
  const BookPageImage* img = static_cast<const BookPageImage*>(image);
  if (!graphics || !img) return Gdiplus::InvalidParameter;
  int turn = WrapDegrees(degrees);
  bool quarter = turn == 90 || turn == 270;
  // At its own size an image is copied pixel for pixel: interpolation would blend its edge
  // pixels with the nothing beyond them, and the seams of tiles would show.
  bool ownSize = quarter ? (width == img->GetHeight() && height == img->GetWidth())
                         : (width == img->GetWidth() && height == img->GetHeight());
  Gdiplus::InterpolationMode mode = Gdiplus::InterpolationModeDefault;
  gdip::GdipGetInterpolationMode(graphics, &mode);
  gdip::GdipSetInterpolationMode(
      graphics, ownSize ? Gdiplus::InterpolationModeNearestNeighbor : Gdiplus::InterpolationModeBilinear);
  if (ownSize && turn) {
    if (GpBitmap* turned = turnedCopy(img->Bitmap(), img->GetWidth(), img->GetHeight(), turn)) {
      int status = gdip::GdipDrawImageRectRectI(graphics, turned, x, y, width, height, 0, 0, width, height,
                                                Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
      gdip::GdipDisposeImage(turned);
      gdip::GdipSetInterpolationMode(graphics, mode);
      return status;
    }
  }
  // Turned about the destination's top-left corner, then moved so that the turned image fills
  // the destination: the image is drawn into an upright rectangle, which maps whole pixels onto
  // whole pixels.
  GpMatrix* saved = nullptr;
  gdip::GdipCreateMatrix(&saved);
  gdip::GdipGetWorldTransform(graphics, saved);
  float dx = (float)x, dy = (float)y;
  if (turn == 90) dx += width;
  if (turn == 180) dx += width, dy += height;
  if (turn == 270) dy += height;
  gdip::GdipTranslateWorldTransform(graphics, dx, dy, Gdiplus::MatrixOrderPrepend);
  if (turn) gdip::GdipRotateWorldTransform(graphics, (float)turn, Gdiplus::MatrixOrderPrepend);
  int w = quarter ? height : width, h = quarter ? width : height;
  int status = gdip::GdipDrawImageRectRectI(graphics, img->Bitmap(), 0, 0, w, h, 0, 0, img->GetWidth(),
                                            img->GetHeight(), Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
  gdip::GdipSetWorldTransform(graphics, saved);
  gdip::GdipDeleteMatrix(saved);
  gdip::GdipSetInterpolationMode(graphics, mode);
  return status;
}

int DrawBookImagePart(GpGraphics* graphics, const PageImage* image, int degrees, int x, int y, int width,
                      int height, int partLeft, int partTop, int partRight, int partBottom) {
  const BookPageImage* img = static_cast<const BookPageImage*>(image);
  if (!graphics || !img || width <= 0 || height <= 0) return Gdiplus::InvalidParameter;
  int left = std::max(partLeft, x), top = std::max(partTop, y);
  int right = std::min(partRight, x + width), bottom = std::min(partBottom, y + height);
  if (right <= left || bottom <= top) return Gdiplus::Ok;
  const int turn = WrapDegrees(degrees);
  const bool quarter = turn == 90 || turn == 270;
  // The source rectangle that the scaling brings onto the part.
  const ImagePart source = ShownPartOfImage(turn, img->GetWidth(), img->GetHeight(), width, height,
                                            RenderRect{left - x, top - y, right - x, bottom - y});
  Gdiplus::InterpolationMode mode = Gdiplus::InterpolationModeDefault;
  gdip::GdipGetInterpolationMode(graphics, &mode);
  gdip::GdipSetInterpolationMode(graphics, Gdiplus::InterpolationModeBilinear);
  // Turned about the part's top-left corner, then moved so that the turned source fills the
  // part, as DrawBookImage turns a whole image.
  GpMatrix* saved = nullptr;
  if (turn) {
    gdip::GdipCreateMatrix(&saved);
    gdip::GdipGetWorldTransform(graphics, saved);
  }
  float dx = (float)left, dy = (float)top;
  const int pw = right - left, ph = bottom - top;
  if (turn == 90) dx += pw;
  if (turn == 180) dx += pw, dy += ph;
  if (turn == 270) dy += ph;
  if (turn) {
    gdip::GdipTranslateWorldTransform(graphics, dx, dy, Gdiplus::MatrixOrderPrepend);
    gdip::GdipRotateWorldTransform(graphics, (float)turn, Gdiplus::MatrixOrderPrepend);
    dx = dy = 0;
  }
  int status = gdip::GdipDrawImageRectRect(
      graphics, img->Bitmap(), dx, dy, (float)(quarter ? ph : pw), (float)(quarter ? pw : ph),
      (float)source.left, (float)source.top, (float)(source.right - source.left),
      (float)(source.bottom - source.top), Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
  if (saved) {
    gdip::GdipSetWorldTransform(graphics, saved);
    gdip::GdipDeleteMatrix(saved);
  }
  gdip::GdipSetInterpolationMode(graphics, mode);
  return status;
}
