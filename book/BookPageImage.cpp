#include "book/BookPageImage.h"

#include "engine/devices/gdiplus/renderer/GdiplusObjects.h"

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
  int turn = ((degrees % 360) + 360) % 360;
  bool quarter = turn == 90 || turn == 270;
  // At its own size an image is copied pixel for pixel: interpolation would blend its edge
  // pixels with the nothing beyond them, and the seams of tiles would show.
  bool ownSize = quarter ? (width == img->GetHeight() && height == img->GetWidth())
                         : (width == img->GetWidth() && height == img->GetHeight());
  Gdiplus::InterpolationMode mode = Gdiplus::InterpolationModeDefault;
  gdip::GdipGetInterpolationMode(graphics, &mode);
  gdip::GdipSetInterpolationMode(
      graphics, ownSize ? Gdiplus::InterpolationModeNearestNeighbor : Gdiplus::InterpolationModeBilinear);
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
