/*
 * Manages a DIB section selected into a memory DC and writes its pixels through a direct pointer.
 * Create starts and, on failure, ends with Drop, so the object holds either a complete bitmap or
 * nothing. Drop resets every field and may be repeated.
 */
#include "toolkit/controls/color/PickerBitmap.h"

#include <algorithm>

BOOL PickerBitmap::Create(HDC hCompatible, int cx, int cy) {
  Drop();
  // At the limit, 16384 x 16384 pixels of 4 bytes make 2^30 bytes.
  if (cx <= 0 || cy <= 0 || cx > 16384 || cy > 16384) return FALSE;
  BITMAPINFO bmi = {};
  bmi.bmiHeader.biSize = sizeof(bmi.bmiHeader);
  bmi.bmiHeader.biWidth = cx;
  bmi.bmiHeader.biHeight = -cy;  // top-down rows
  bmi.bmiHeader.biPlanes = 1;
  bmi.bmiHeader.biBitCount = 32;
  bmi.bmiHeader.biCompression = BI_RGB;
  void* pBits = nullptr;
  m_hBitmap = ::CreateDIBSection(hCompatible, &bmi, DIB_RGB_COLORS, &pBits, nullptr, 0);
  if (!m_hBitmap || !pBits) {
    Drop();
    return FALSE;
  }
  m_hDC = ::CreateCompatibleDC(hCompatible);
  if (!m_hDC) {
    Drop();
    return FALSE;
  }
  m_hOld = ::SelectObject(m_hDC, m_hBitmap);
  m_pBits = static_cast<uint32_t*>(pBits);
  m_cx = cx;
  m_cy = cy;
  ::GdiFlush();
  std::fill(m_pBits, m_pBits + size_t(cx) * size_t(cy), 0x00FFFFFFu);
  return TRUE;
}

void PickerBitmap::Drop() {
  if (m_hDC) {
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    if (m_hOld) ::SelectObject(m_hDC, m_hOld);
    ::DeleteDC(m_hDC);
  }
  if (m_hBitmap) ::DeleteObject(m_hBitmap);
  m_hDC = nullptr;
  m_hBitmap = nullptr;
  m_hOld = nullptr;
  m_pBits = nullptr;
  m_cx = m_cy = 0;
}

COLORREF PickerBitmap::GetPixel(int x, int y) const {
  if (!m_pBits || x < 0 || y < 0 || x >= m_cx || y >= m_cy) return CLR_INVALID;
  const uint32_t v = m_pBits[size_t(y) * size_t(m_cx) + size_t(x)];
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

void PickerBitmap::FillBlock(int x, int y, int n, COLORREF clr) {
  const uint32_t v = ToDib(clr);
  // Clipping happens in the loop bounds: x = -2 with n = 4 fills columns 0 and 1.
  for (int yy = std::max(0, y); yy < std::min(m_cy, y + n); ++yy)
    for (int xx = std::max(0, x); xx < std::min(m_cx, x + n); ++xx)
      m_pBits[size_t(yy) * size_t(m_cx) + size_t(xx)] = v;
}

void PickerBitmap::FillColumn(int x, COLORREF clr) {
  if (x < 0 || x >= m_cx) return;
  const uint32_t v = ToDib(clr);
  for (int y = 0; y < m_cy; ++y) m_pBits[size_t(y) * size_t(m_cx) + size_t(x)] = v;
}
