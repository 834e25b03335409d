// What the toolkit's Windows tests share: a 32-bit top-down DIB section selected into a
// memory DC, read back as COLORREF values, and a seam setter that puts the system colours
// and display depth back when it goes.
#pragma once

#include <windows.h>

#include <cstdint>

#include "toolkit/foundation/paint/CSolPaintManager.h"

struct TestDib {
  TestDib(int width, int height, COLORREF fill = RGB(255, 255, 255)) : cx(width), cy(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* p = nullptr;
    bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &p, nullptr, 0);
    bits = static_cast<uint32_t*>(p);
    hdc = ::CreateCompatibleDC(nullptr);
    old = ::SelectObject(hdc, bitmap);
    dc.Attach(hdc);
    dc.FillSolidRect(0, 0, width, height, fill);
  }
  ~TestDib() {
    dc.Detach();
    ::SelectObject(hdc, old);
    ::DeleteDC(hdc);
    ::DeleteObject(bitmap);
  }
  TestDib(const TestDib&) = delete;
  TestDib& operator=(const TestDib&) = delete;

  COLORREF At(int x, int y) const {
    ::GdiFlush();
    const uint32_t v = bits[size_t(y) * size_t(cx) + size_t(x)];
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
  }

  int cx, cy;
  HBITMAP bitmap = nullptr;
  uint32_t* bits = nullptr;
  HDC hdc = nullptr;
  HGDIOBJ old = nullptr;
  CDC dc;
};

// Replaces the paint managers' view of the system for one scope.
struct SystemSeam {
  SystemSeam() : saved(CSolPaintManagerSystem::Get()) {}
  ~SystemSeam() { CSolPaintManagerSystem::Get() = saved; }
  SystemSeam(const SystemSeam&) = delete;
  SystemSeam& operator=(const SystemSeam&) = delete;
  CSolPaintManagerSystem saved;
};

// A colour of its own for every system index.
inline COLORREF DistinctSysColor(int nIndex) {
  return RGB((nIndex * 37 + 11) & 0xFF, (nIndex * 73 + 29) & 0xFF, (nIndex * 151 + 53) & 0xFF);
}

inline int EightBits() { return 8; }
