#include "engine/devices/gdiplus/renderer/GdiplsBitmap.h"

#include <cstdlib>

#include "engine/devices/gdiplus/arith/GdiplsPixelOps.h"

Gdiplus::ColorPalette* makeGdiplusPalette(int count, UINT flags) {
  size_t bytes = sizeof(Gdiplus::ColorPalette) + sizeof(Gdiplus::ARGB) * (count > 1 ? count - 1 : 0);
  Gdiplus::ColorPalette* p = (Gdiplus::ColorPalette*)calloc(1, bytes);
  if (!p) return nullptr;
  p->Flags = flags;
  p->Count = count;
  return p;
}

GdiplsBitmap::GdiplsBitmap(int width, int height, int kind)
    : width(width), height(height), kind(kind), palette(nullptr), bitmap(nullptr) {
  if (width <= 0 || height <= 0) return;
  // Pages, groups and tiles beyond 512 MiB of pixels are not made: GDI+ may hand out such a
  // bitmap and then fail to hold its pixels. Callers see a bitmap that is not ok (a group is
  // then drawn at half the resolution).
  if ((long long)width * height * (kind == 2 ? 4 : 1) > maxBytes) return;
  if (kind == 1) {
    gdip::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat8bppIndexed, nullptr, &bitmap);
    palette = makeGdiplusPalette(256, Gdiplus::PaletteFlagsHasAlpha);
    if (palette) {
      for (int i = 0; i < 256; ++i) palette->Entries[i] = (Gdiplus::ARGB)i * 0x01010101u;
      if (bitmap) gdip::GdipSetImagePalette(bitmap, palette);
    }
  } else if (kind == 2) {
    gdip::GdipCreateBitmapFromScan0(width, height, 0, PixelFormat32bppARGB, nullptr, &bitmap);
  }
}

GdiplsBitmap::~GdiplsBitmap() {
  if (bitmap) gdip::GdipDisposeImage(bitmap);
  free(palette);
}

bool GdiplsBitmap::isOk() const {
  if (!getBitmap()) return false;
  UINT w = 0, h = 0;
  gdip::GdipGetImageWidth(bitmap, &w);
  gdip::GdipGetImageHeight(bitmap, &h);
  return (int)w == width && (int)h == height;
}

GpBitmap* GdiplsBitmap::takeBitmap() {
  GpBitmap* b = bitmap;
  bitmap = nullptr;
  return b;
}

void GdiplsBitmap::readInvertedGray(unsigned char* out) {
  if (kind != 2 || !bitmap) return;
  GdipBitmapLock lock(bitmap, 0, 0, width, height, gdipLockRead, PixelFormat24bppRGB);
  if (!lock.locked) return;
  GdiplsPixels px{(unsigned char*)lock.data.Scan0, lock.data.Stride, width, height, 24};
  invertedGrayFromRgb(px, out);
}
