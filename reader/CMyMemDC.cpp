#include "reader/CMyMemDC.h"

CMyMemDC::CMyMemDC(CDC* target, const RECT* area) : target(target) {
  if (!target || !target->m_hDC) return;
  if (area)
    rect = *area;
  else
    target->GetClipBox(&rect);
  rect.NormalizeRect();
  if (rect.IsRectEmpty()) return;
  if (!CreateCompatibleDC(target)) return;
  if (!bitmap.CreateCompatibleBitmap(target, rect.Width(), rect.Height())) {
    DeleteDC();
    return;
  }
  oldBitmap = ::SelectObject(m_hDC, bitmap.m_hObject);
  // The memory DC's pixel (0, 0) is the rectangle's top-left on the target.
  SetWindowOrg(rect.left, rect.top);
}

CMyMemDC::~CMyMemDC() {
  if (!m_hDC) return;
  Flush();
  ::SelectObject(m_hDC, oldBitmap);
  DeleteDC();
}

void CMyMemDC::Flush() {
  if (!m_hDC || !target) return;
  // Whatever origin the drawing left, the copy takes the bitmap's pixels as they lie.
  POINT origin = {};
  ::SetWindowOrgEx(m_hDC, rect.left, rect.top, &origin);
  ::BitBlt(target->m_hDC, rect.left, rect.top, rect.Width(), rect.Height(), m_hDC, rect.left, rect.top,
           SRCCOPY);
  ::SetWindowOrgEx(m_hDC, origin.x, origin.y, nullptr);
}
