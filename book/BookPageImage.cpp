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

int DrawBookImage(GpGraphics* graphics, const PageImage* image, int degrees, int x, int y, int width, int height) {
  const BookPageImage* img = static_cast<const BookPageImage*>(image);
  if (!graphics || !img) return Gdiplus::InvalidParameter;
  // The image's top-left, top-right and bottom-left corners on the screen.
  Gdiplus::Point p[3];
  switch (((degrees % 360) + 360) % 360) {
    case 90:
      p[0] = {x + width, y}, p[1] = {x + width, y + height}, p[2] = {x, y};
      break;
    case 180:
      p[0] = {x + width, y + height}, p[1] = {x, y + height}, p[2] = {x + width, y};
      break;
    case 270:
      p[0] = {x, y + height}, p[1] = {x, y}, p[2] = {x + width, y + height};
      break;
    default:
      p[0] = {x, y}, p[1] = {x + width, y}, p[2] = {x, y + height};
      break;
  }
  return gdip::GdipDrawImagePointsRectI(graphics, img->Bitmap(), p, 3, 0, 0, img->GetWidth(), img->GetHeight(),
                                        Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
}
