/*
 * Prepares the bitmap on construction and copies it out on destruction, so the target DC must
 * outlive this object.
 */
#include "panels/CMemoryDC.h"

CMemoryDC::CMemoryDC(CDC* target, const CRect& rect) : m_target(target), m_rect(rect) {
  if (!target || !target->GetSafeHdc() || rect.Width() <= 0 || rect.Height() <= 0) return;
  if (!CreateCompatibleDC(target)) return;
  m_saved = SaveDC();
  if (!m_bitmap.CreateCompatibleBitmap(target, rect.Width(), rect.Height())) return;
  m_oldBitmap = SelectObject(&m_bitmap);
  m_ready = true;
}

CMemoryDC::~CMemoryDC() {
  if (m_ready)
    m_target->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, 0, 0, SRCCOPY);
  if (GetSafeHdc()) {
    // The old bitmap goes back first, because DeleteObject fails on one still selected.
    if (m_oldBitmap) SelectObject(m_oldBitmap);
    if (m_saved) RestoreDC(m_saved);
  }
  m_bitmap.DeleteObject();
  if (GetSafeHdc()) DeleteDC();
}
