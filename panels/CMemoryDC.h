// An off-screen device context: a bitmap of a rectangle's size, compatible with a target DC,
// that is copied to the target at the rectangle's top-left corner when the object goes. What
// is drawn into it lands at bitmap coordinates (0, 0 is the rectangle's top-left corner).
#pragma once

#include "platform/mfc/base/CRect.h"
#include "platform/mfc/gdi/CBitmap.h"
#include "platform/mfc/gdi/CDC.h"

class CMemoryDC : public CDC {
public:
  CMemoryDC(CDC* target, const CRect& rect);
  ~CMemoryDC() override;
  CMemoryDC(const CMemoryDC&) = delete;
  CMemoryDC& operator=(const CMemoryDC&) = delete;

  // Whether the bitmap could be made (without it nothing is copied back).
  bool IsReady() const { return m_ready; }
  const CRect& Rect() const { return m_rect; }

private:
  CDC* m_target;
  CRect m_rect;
  CBitmap m_bitmap;
  CBitmap* m_oldBitmap = nullptr;
  int m_saved = 0;
  bool m_ready = false;
};
