// A cached picker bitmap: a 32-bit top-down DIB section selected into a memory DC, filled
// by computing the pixels straight into its bits (one GDI call for the whole picture).
#pragma once

#include <windows.h>

#include <cstdint>

class PickerBitmap {
public:
  PickerBitmap() = default;
  ~PickerBitmap() { Drop(); }
  PickerBitmap(const PickerBitmap&) = delete;
  PickerBitmap& operator=(const PickerBitmap&) = delete;

  // A new bitmap of the size, white; FALSE (and nothing held) for an empty size or when
  // the system refuses it.
  BOOL Create(HDC hCompatible, int cx, int cy);
  void Drop();
  bool IsValid() const { return m_hDC != nullptr; }
  HDC GetDC() const { return m_hDC; }
  int Width() const { return m_cx; }
  int Height() const { return m_cy; }
  // COLORREF in, the DIB's byte order out; outside the bitmap nothing happens.
  void SetPixel(int x, int y, COLORREF clr) {
    if (x >= 0 && y >= 0 && x < m_cx && y < m_cy) m_pBits[size_t(y) * size_t(m_cx) + size_t(x)] = ToDib(clr);
  }
  COLORREF GetPixel(int x, int y) const;
  // A block of n x n pixels whose top-left corner is (x, y), clipped to the bitmap.
  void FillBlock(int x, int y, int n, COLORREF clr);
  void FillColumn(int x, COLORREF clr);

  static uint32_t ToDib(COLORREF clr) {
    return (uint32_t(GetRValue(clr)) << 16) | (uint32_t(GetGValue(clr)) << 8) | uint32_t(GetBValue(clr));
  }

private:
  HDC m_hDC = nullptr;
  HBITMAP m_hBitmap = nullptr;
  HGDIOBJ m_hOld = nullptr;
  uint32_t* m_pBits = nullptr;
  int m_cx = 0, m_cy = 0;
};
