#pragma once
// Thin holders of GDI+ flat-API objects: the native handle and the last failing status. The
// device does not report GDI+ failures; a failed call simply draws less, and the holder keeps
// the status for whoever wants to look.

#include <windows.h>
// The build leaves OLE out of windows.h; the GDI+ headers need its property types.
#include <objidl.h>
// The flat API lives in the GDI+ headers' DllExports namespace.
#include <gdiplus.h>

namespace gdip = Gdiplus::DllExports;
using Gdiplus::GpBitmap;
using Gdiplus::GpBrush;
using Gdiplus::GpGraphics;
using Gdiplus::GpImage;
using Gdiplus::GpImageAttributes;
using Gdiplus::GpMatrix;
using Gdiplus::GpPath;
using Gdiplus::GpPen;
using Gdiplus::GpRegion;
using Gdiplus::GpSolidFill;
using Gdiplus::GpStatus;

struct GdipStatusHolder {
  GpStatus lastStatus = Gdiplus::Ok;
  GpStatus check(GpStatus s) {
    if (s != Gdiplus::Ok) lastStatus = s;
    return s;
  }
};

class GdipPath : public GdipStatusHolder {
public:
  GpPath* handle = nullptr;
  explicit GdipPath(Gdiplus::FillMode mode = Gdiplus::FillModeAlternate) {
    check(gdip::GdipCreatePath(mode, &handle));
  }
  ~GdipPath() {
    if (handle) gdip::GdipDeletePath(handle);
  }
  GdipPath(const GdipPath&) = delete;
  GdipPath& operator=(const GdipPath&) = delete;
};

class GdipPen : public GdipStatusHolder {
public:
  GpPen* handle = nullptr;
  GdipPen(Gdiplus::ARGB color, float width) {
    check(gdip::GdipCreatePen1(color, width, Gdiplus::UnitWorld, &handle));
  }
  ~GdipPen() {
    if (handle) gdip::GdipDeletePen(handle);
  }
  GdipPen(const GdipPen&) = delete;
  GdipPen& operator=(const GdipPen&) = delete;
};

class GdipSolidBrush : public GdipStatusHolder {
public:
  GpSolidFill* handle = nullptr;
  explicit GdipSolidBrush(Gdiplus::ARGB color) { check(gdip::GdipCreateSolidFill(color, &handle)); }
  ~GdipSolidBrush() {
    if (handle) gdip::GdipDeleteBrush(handle);
  }
  GpBrush* brush() const { return handle; }
  GdipSolidBrush(const GdipSolidBrush&) = delete;
  GdipSolidBrush& operator=(const GdipSolidBrush&) = delete;
};

class GdipRegion : public GdipStatusHolder {
public:
  GpRegion* handle = nullptr;
  GdipRegion() { check(gdip::GdipCreateRegion(&handle)); }
  explicit GdipRegion(GpPath* path) { check(gdip::GdipCreateRegionPath(path, &handle)); }
  ~GdipRegion() {
    if (handle) gdip::GdipDeleteRegion(handle);
  }
  GdipRegion(const GdipRegion&) = delete;
  GdipRegion& operator=(const GdipRegion&) = delete;
};

class GdipMatrix : public GdipStatusHolder {
public:
  GpMatrix* handle = nullptr;
  GdipMatrix() { check(gdip::GdipCreateMatrix(&handle)); }
  ~GdipMatrix() {
    if (handle) gdip::GdipDeleteMatrix(handle);
  }
  GdipMatrix(const GdipMatrix&) = delete;
  GdipMatrix& operator=(const GdipMatrix&) = delete;
};

class GdipImageAttributes : public GdipStatusHolder {
public:
  GpImageAttributes* handle = nullptr;
  GdipImageAttributes() { check(gdip::GdipCreateImageAttributes(&handle)); }
  ~GdipImageAttributes() {
    if (handle) gdip::GdipDisposeImageAttributes(handle);
  }
  GdipImageAttributes(const GdipImageAttributes&) = delete;
  GdipImageAttributes& operator=(const GdipImageAttributes&) = delete;
};

// Locked bits of a bitmap, unlocked when the holder goes.
class GdipBitmapLock : public GdipStatusHolder {
public:
  GpBitmap* bitmap;
  Gdiplus::BitmapData data{};
  bool locked = false;
  GdipBitmapLock(GpBitmap* bitmap, int x, int y, int w, int h, UINT flags, Gdiplus::PixelFormat format)
      : bitmap(bitmap) {
    Gdiplus::Rect r(x, y, w, h);
    locked = bitmap && check(gdip::GdipBitmapLockBits(bitmap, &r, flags, format, &data)) == Gdiplus::Ok;
  }
  ~GdipBitmapLock() { unlock(); }
  void unlock() {
    if (locked) gdip::GdipBitmapUnlockBits(bitmap, &data);
    locked = false;
  }
  unsigned char* row(int y) const { return (unsigned char*)data.Scan0 + (long long)y * data.Stride; }
  GdipBitmapLock(const GdipBitmapLock&) = delete;
  GdipBitmapLock& operator=(const GdipBitmapLock&) = delete;
};

// A new bitmap being filled: made w x h in format and locked whole with flags (locked false
// when it could not be made or locked). Disposed of when the holder goes, unless done() has
// handed it over.
class GdipNewBitmap : public GdipBitmapLock {
public:
  GdipNewBitmap(int w, int h, Gdiplus::PixelFormat format, UINT flags)
      : GdipBitmapLock(create(w, h, format), 0, 0, w, h, flags, format) {}
  ~GdipNewBitmap() {
    unlock();
    if (bitmap) gdip::GdipDisposeImage(bitmap);
  }
  // Unlocks the bits and hands the bitmap over.
  GpBitmap* done() {
    unlock();
    GpBitmap* made = bitmap;
    bitmap = nullptr;
    return made;
  }

private:
  static GpBitmap* create(int w, int h, Gdiplus::PixelFormat format) {
    GpBitmap* made = nullptr;
    gdip::GdipCreateBitmapFromScan0(w, h, 0, format, nullptr, &made);
    return made;
  }
};

const UINT gdipLockRead = Gdiplus::ImageLockModeRead;
const UINT gdipLockWrite = Gdiplus::ImageLockModeWrite;
const UINT gdipLockReadWrite = Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeWrite;

// A GDI+ palette of count entries (freed with free()).
Gdiplus::ColorPalette* makeGdiplusPalette(int count, UINT flags);
