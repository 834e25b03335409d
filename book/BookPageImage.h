#pragma once
#include "book/cache/PageImage.h"

namespace Gdiplus {
class GpBitmap;
class GpGraphics;
}  // namespace Gdiplus

// A rendered image in the book's caches: a GDI+ bitmap, owned and disposed with the image.
class BookPageImage : public PageImage {
public:
  // Takes the bitmap; null for a null bitmap.
  static BookPageImage* Wrap(Gdiplus::GpBitmap* bitmap);
  ~BookPageImage() override;
  BookPageImage(const BookPageImage&) = delete;
  BookPageImage& operator=(const BookPageImage&) = delete;

  int GetWidth() const override { return width; }
  int GetHeight() const override { return height; }
  Gdiplus::GpBitmap* Bitmap() const { return bitmap; }

private:
  explicit BookPageImage(Gdiplus::GpBitmap* bitmap);
  Gdiplus::GpBitmap* bitmap;
  int width = 0, height = 0;
};

// Draws image into x, y, width, height (the size as shown) turned clockwise by the view
// rotation (0, 90, 180, 270 degrees). An image at its own size is turned pixel for pixel.
int DrawBookImage(Gdiplus::GpGraphics* graphics, const PageImage* image, int degrees, int x, int y, int width,
                  int height);
// Draws, of image turned clockwise by degrees (0, 90, 180, 270) and scaled into x, y, width,
// height, only what falls in the part partLeft, partTop, partRight, partBottom (view pixels):
// the scaling costs by the pixels made.
int DrawBookImagePart(Gdiplus::GpGraphics* graphics, const PageImage* image, int degrees, int x, int y,
                      int width, int height, int partLeft, int partTop, int partRight, int partBottom);
